#pragma once
// Temporary files of the DWG and DXF tests.

#include <gtest/gtest.h>

#include <string>

namespace dwg_test {

// A file name of the running test's own, so tests that run at once never share one.
inline std::string TestFilePath(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + suffix;
    for (char& c : name) {
        c = (c == '/' || c == '\\') ? '_' : c;
    }
    return ::testing::TempDir() + name;
}

} // namespace dwg_test
