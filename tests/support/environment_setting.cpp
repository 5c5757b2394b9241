/*
 * Keeps the variable's former state, sets or unsets it, and writes that state back on destruction.
 */
#include "tests/support/environment_setting.h"

#include <cstdlib>
#include <utility>

namespace kelvorin::test {

namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

} // namespace

EnvironmentSetting::EnvironmentSetting(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
        // Copied before Put changes the environment; a variable that was set but empty is restored
        // as empty, not unset.
        old_ = old;
    }
    Put(name_, value);
}

EnvironmentSetting::~EnvironmentSetting() {
    Put(name_, old_);
}

} // namespace kelvorin::test
