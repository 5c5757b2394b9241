#pragma once

// Rows of the parameterised tables carry a name as their first member: it names the gtest case
// and is what gtest prints for the row, so ctest names stay readable.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

namespace kelvorin {

// In an unnamed namespace like the rows themselves, where gtest's lookup finds it.
namespace {

// A table row: a struct whose first member is its name.
template <typename Case>
concept NamedRow = std::is_member_object_pointer_v<decltype(&Case::name)>;

template <NamedRow Case> void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

} // namespace

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

} // namespace kelvorin
