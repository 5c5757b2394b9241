#pragma once

// An environment variable set, or unset, for the lifetime of the object, and put back as it
// was afterwards: for a case that points a library (libcups, fontconfig) or a child process
// that reads the environment at places of its own.

#include <optional>
#include <string>

namespace kelvorin::test {

class EnvironmentSetting {
public:
    // Unset where value is empty.
    EnvironmentSetting(std::string name, const std::optional<std::string>& value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace kelvorin::test
