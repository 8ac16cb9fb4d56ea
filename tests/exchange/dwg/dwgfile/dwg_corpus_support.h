#pragma once
// The DWG corpus of the tests and its reading by LibreDWG through dwg_peer.mjs, shared by the
// tests that compare our reader with it.

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dwg_test {

inline const std::filesystem::path CorpusDir =
    std::filesystem::path(test_support::TestDataFolder()) / "exchange/dwg";

inline std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir)) {
        if (entry.path().extension() == ".dwg") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A test name from a corpus file name.
inline std::string CorpusTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

// What dwg_peer.mjs prints for the file: JSON with one value per line.
inline std::string PeerOutput(const std::filesystem::path& path) {
    const std::string source = test_support::SourceFolder();
    const std::string command = "node '" + source + "/tests/tools/dwg_peer.mjs' '" + source +
                                "/build/npm/node_modules' '" + path.string() + "' 2>/dev/null";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    return output;
}

// One `"key": value` line of that output: the key and the value as it stands (a text with its
// quotes, a number or null), the comma after it dropped; nothing for any other line. Scanned by
// hand: std::regex recurses per character and overflows the stack on the long value lines.
inline std::optional<std::pair<std::string, std::string>> PeerPair(const std::string& line) {
    const size_t open = line.find_first_not_of(' ');
    if (open == std::string::npos || line[open] != '"') {
        return std::nullopt;
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos || close == open + 1 || line.compare(close, 3, "\": ") != 0) {
        return std::nullopt;
    }
    std::string value = line.substr(close + 3);
    if (!value.empty() && value.back() == ',') {
        value.pop_back();
    }
    if (!value.empty() && value.front() == '"') {
        size_t i = 1;
        while (i < value.size() && value[i] != '"') {
            i += value[i] == '\\' ? 2 : 1;
        }
        if (i != value.size() - 1) {
            return std::nullopt;
        }
    } else if (value != "null" &&
               (value.empty() || value.find_first_not_of("-0123456789.eE+") != std::string::npos)) {
        return std::nullopt;
    }
    return std::pair{line.substr(open + 1, close - open - 1), value};
}

} // namespace dwg_test
