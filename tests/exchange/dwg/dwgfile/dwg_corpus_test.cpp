// Every drawing of the DWG corpus gives its file header, class section, header variables and
// preview without error, and the header variables agree with what LibreDWG reads from the file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using dwg::CDwgDatabase;

namespace {

const std::filesystem::path CorpusDir = std::filesystem::path(CORVEX_TEST_DATA) / "exchange/dwg";

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir)) {
        if (entry.path().extension() == ".dwg") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The steps of a DWG load that this library has so far, in load order; the first failing one.
std::string LoadFrame(CDwgDatabase& database, const std::filesystem::path& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) {
        return "open";
    }
    if (database.loadDWGFileHedder(file.get()) != 0) {
        return "file header";
    }
    if (database.loadDWGHedder(file.get()) != 0) {
        return "header variables";
    }
    if (database.loadDWGClassSec(file.get()) != 0) {
        return "classes";
    }
    return database.loadDWGImageData(file.get()) != 0 ? "preview" : "";
}

class DwgCorpus : public ::testing::TestWithParam<std::string> {};

// What dwg_peer.mjs prints: "name": value pairs of its header object.
std::map<std::string, std::string> PeerHeader(const std::filesystem::path& path) {
    const std::string command = std::string("node '") + CORVEX_DWG_PEER_SCRIPT + "' '" +
                                CORVEX_NODE_MODULES + "' '" + path.string() + "' 2>/dev/null";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    std::map<std::string, std::string> values;
    const std::regex pair(R"re(^\s*"([^"]+)": ("[^"]*"|[-0-9.eE+]+|null),?$)re");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, pair)) {
            values[match[1]] = match[2];
        }
    }
    return values;
}

uint64_t HexValue(std::string_view hex) {
    return hex.empty() ? 0 : std::stoull(std::string(hex), nullptr, 16);
}

std::string Unquoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

TEST_P(DwgCorpus, FrameAndHeaderVariablesLoad) {
    CDwgDatabase database;
    EXPECT_EQ(LoadFrame(database, CorpusDir / GetParam()), "");
    EXPECT_TRUE(dwg::DwgVersionFromText(database.versionText).has_value());
    EXPECT_GT(database.classList.GetCount(), 0);
    EXPECT_NE(database.headerVars.Find("HANDSEED"), nullptr);
}

TEST_P(DwgCorpus, HeaderVariablesAgreeWithLibreDwg) {
    const std::filesystem::path path = CorpusDir / GetParam();
    CDwgDatabase database;
    ASSERT_EQ(LoadFrame(database, path), "");
    const auto peer = PeerHeader(path);
    ASSERT_FALSE(peer.empty()) << "dwg_peer.mjs printed nothing for " << path;
    const auto& store = database.headerVars;
    for (const char* name : {"EXTMIN _1", "EXTMIN _2", "EXTMIN _3", "EXTMAX _1", "EXTMAX _2",
                             "EXTMAX _3", "LIMMIN _1", "LIMMIN _2", "LIMMAX _1", "LIMMAX _2",
                             "LTSCALE"}) {
        ASSERT_EQ(peer.count(name), 1u) << name;
        const double expected = std::stod(peer.at(name));
        EXPECT_NEAR(store.GetHeaderReal(name, NAN), expected, std::fabs(expected) * 1e-12)
            << name;
    }
    EXPECT_EQ(HexValue(store.Find("HANDSEED")->text), HexValue(Unquoted(peer.at("HANDSEED"))));
    const dwg::CDwgHandle layer = store.GetHeaderHandle("CLAYER");
    EXPECT_EQ(layer.ToUInt64(), HexValue(Unquoted(peer.at("CLAYER"))));
}

INSTANTIATE_TEST_SUITE_P(Files, DwgCorpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
