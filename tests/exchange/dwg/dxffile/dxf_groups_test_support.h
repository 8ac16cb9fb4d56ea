#pragma once
// DXF groups as (code, value) pairs for the tests of the object readers and writers: what a
// writer put into a file, and a stream opened for reading on given groups.

#include "exchange/dwg/dxffile/dxf_stream.h"

#include "tests/exchange/dwg/test_file_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dwg_test {

using DxfGroups = std::vector<std::pair<int, std::string>>;

// The groups a writer puts into a file of the given output version.
inline DxfGroups WrittenGroups(const std::function<int(dwg::CDxfStream&)>& write, int version,
                               int expectedResult = 0) {
    const std::string path = TestFilePath("written.dxf");
    {
        dwg::CDxfStream stream;
        stream.SetVersion(version);
        EXPECT_EQ(stream.Open(path, "wt"), 0);
        EXPECT_EQ(write(stream), expectedResult);
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    DxfGroups groups;
    std::string codeLine;
    std::string valueLine;
    while (std::getline(text, codeLine) && std::getline(text, valueLine)) {
        if (!valueLine.empty() && valueLine.back() == '\r') {
            valueLine.pop_back();
        }
        groups.emplace_back(std::stoi(codeLine), valueLine);
    }
    return groups;
}

inline std::string GroupsText(const DxfGroups& groups) {
    std::string text;
    for (const auto& [code, value] : groups) {
        text += std::to_string(code) + "\r\n" + value + "\r\n";
    }
    return text;
}

// The groups that follow the group 9 of a HEADER variable, up to the next group 9 or 0; none
// when the variable was not written.
inline DxfGroups VariableGroups(const DxfGroups& groups, const std::string& variable) {
    DxfGroups value;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].first == 9 && groups[i].second == variable) {
            for (size_t k = i + 1;
                 k < groups.size() && groups[k].first != 9 && groups[k].first != 0; ++k) {
                value.push_back(groups[k]);
            }
            break;
        }
    }
    return value;
}

// A stream opened for reading on the groups, with the first group read and current.
class GroupStream {
public:
    explicit GroupStream(const DxfGroups& groups, int version = 2)
        : m_path(TestFilePath("read.dxf")) {
        std::ofstream(m_path, std::ios::binary) << GroupsText(groups);
        EXPECT_EQ(stream.Open(m_path, "rb"), 0);
        stream.SetVersion(version);
        EXPECT_EQ(stream.ReadGroup(), 0);
    }
    ~GroupStream() {
        stream.Close();
        std::remove(m_path.c_str());
    }
    GroupStream(const GroupStream&) = delete;
    GroupStream& operator=(const GroupStream&) = delete;

    dwg::CDxfStream stream;

private:
    std::string m_path;
};

} // namespace dwg_test
