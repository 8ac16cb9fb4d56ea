// Every drawing of the DWG corpus gives its file header, class section, header variables and
// preview without error, and the header variables agree with what LibreDWG reads from the file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"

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
#include <random>
#include <sstream>
#include <string>
#include <vector>

using dwg::CDwgDatabase;

namespace {

using dwg_test::CorpusDir;

// std::unique_ptr calls its deleter for non-null pointers only, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The steps of a DWG load that this library has so far, in load order; the first failing one.
std::string LoadFrame(CDwgDatabase& database, const std::filesystem::path& path) {
    // Owned here so that the early returns below close the file as well.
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
    const std::string output = dwg_test::PeerOutput(path);
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (const auto pair = dwg_test::PeerPair(line)) {
            // Lines that are not a plain key and value, such as brackets, give no pair and are
            // skipped. If a key occurs twice, the later value wins.
            values[pair->first] = pair->second;
        }
    }
    // Empty when the tool could not run, since PeerOutput discards its error output. Callers have
    // to check for that before comparing.
    return values;
}

// std::stoull throws on text that does not begin with a hex number or exceeds 64 bits, which fails
// the test; an empty text counts as 0.
uint64_t HexValue(std::string_view hex) {
    return hex.empty() ? 0 : std::stoull(std::string(hex), nullptr, 16);
}

// PeerPair keeps the quotes around texts, so "\"1F\"" becomes "1F", while numbers and null pass
// through unchanged.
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
    // These names, blanks included, are keys both in the header store and in the peer output.
    for (const char* name :
         {"EXTMIN _1", "EXTMIN _2", "EXTMIN _3", "EXTMAX _1", "EXTMAX _2", "EXTMAX _3", "LIMMIN _1",
          "LIMMIN _2", "LIMMAX _1", "LIMMAX _2", "LTSCALE"}) {
        // Stops here when the name is missing, since at() would throw on the next line.
        ASSERT_EQ(peer.count(name), 1u) << name;
        const double expected = std::stod(peer.at(name));
        // The tolerance is relative, so an expected 0 has to match exactly. NAN as the fallback
        // makes a variable missing from the store fail, because no comparison with it holds.
        EXPECT_NEAR(store.GetHeaderReal(name, NAN), expected, std::fabs(expected) * 1e-12) << name;
    }
    // Handles are compared as numbers, so leading zeros and the case of hex digits do not matter.
    EXPECT_EQ(HexValue(store.Find("HANDSEED")->text), HexValue(Unquoted(peer.at("HANDSEED"))));
    const dwg::CDwgHandle layer = store.GetHeaderHandle("CLAYER");
    EXPECT_EQ(layer.ToUInt64(), HexValue(Unquoted(peer.at("CLAYER"))));
}

// A numeric field counts only when the type says it is in use; for other types the text decides.
// Checking the type of one side is enough, as the types have already been found equal.
bool SameValue(const dwg::CDwgHeaderValue& a, const dwg::CDwgHeaderValue& b) {
    return a.name == b.name && a.tags == b.tags && a.type == b.type && a.text == b.text &&
           (a.type != dwg::DwgHeaderType::Real || a.real == b.real) &&
           (a.type != dwg::DwgHeaderType::Long || a.longValue == b.longValue) &&
           (a.type != dwg::DwgHeaderType::Short || a.shortValue == b.shortValue);
}

// An R14 section read and written again gives back every field, apart from those the writer
// takes from elsewhere: the own handle's code, LTSCALE and the unnamed texts.
TEST(DwgCorpusRoundTrip, R14HeaderSectionWrittenAgainKeepsItsFields) {
    const std::filesystem::path path = CorpusDir / "example_r14.dwg";
    CDwgDatabase first;
    ASSERT_EQ(LoadFrame(first, path), "");
    // The writer takes LTSCALE from these sheet header bytes and not from the header variables.
    // Storing the loaded value there first lets the comparison below cover LTSCALE too.
    platform::StoreLeDouble(first.sheetHeader.data() + CDwgDatabase::SheetLinetypeScaleOffset,
                            first.headerVars.GetHeaderReal("LTSCALE", 1.0));
    const auto bytes = dwg_test::SavedBytes(
        dwg::DwgVersion::R14, [&](dwg::CDwgBitWriter& w) { return first.SaveDWGDwghedder(w); });

    CDwgDatabase second;
    // The file header step is not run for this database, so the version and the section locators
    // it would have supplied are set by hand before the header variables are read.
    second.versionText = "AC1014";
    second.locatorSeeker = first.locatorSeeker;
    second.locatorSize = first.locatorSize;
    const dwg_test::BytesFile file(bytes);
    ASSERT_EQ(second.loadDWGHedder(file.Get()), 0);
    const dwg::CDwgHeaderVars& a = first.headerVars;
    const dwg::CDwgHeaderVars& b = second.headerVars;
    // The loop fetches both sides by the same index, so unequal counts must end the test here.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    int compared = 0;
    for (int i = 0; i < a.GetCount(); ++i) {
        const dwg::CDwgHeaderValue& left = *a.GetAt(i);
        const dwg::CDwgHeaderValue& right = *b.GetAt(i);
        const bool unnamedText =
            left.name.rfind("UNKNOWN", 0) == 0 && left.type == dwg::DwgHeaderType::Text;
        // For these fields the name alone is compared; their values may differ after a rewrite.
        if (left.name == "Handle" || unnamedText) {
            EXPECT_EQ(left.name, right.name);
            continue;
        }
        EXPECT_TRUE(SameValue(left, right)) << left.name;
        ++compared;
    }
    // Guards against a pass in which nearly everything was skipped or hardly anything was loaded.
    EXPECT_GT(compared, 200);
}

// Cut and damaged copies end in an error or a load, never in a crash or a hang.
TEST(DwgCorpusDamage, TruncatedAndBitFlippedCopiesFailCleanly) {
    // The fixed seed makes a failing round repeatable. The draws use % on the raw output, as the
    // standard fixes the numbers of mt19937 but not those of its distributions.
    std::mt19937 random(1234);
    for (const char* name : {"example_r13.dwg", "r14_v.dwg", "2000_entities-2d.dwg"}) {
        SCOPED_TRACE(name);
        const auto original = dwg_test::FileBytes((CorpusDir / name).string());
        CDwgDatabase intact;
        ASSERT_EQ(LoadFrame(intact, CorpusDir / name), "");
        // The first locator describes the header variables, so its start plus its size is where
        // they end.
        const int32_t headerEnd = intact.locatorSeeker[0] + intact.locatorSize[0];
        // An empty file, one that breaks off at 40 bytes, and one that lacks the last 30 bytes of
        // the header variables: each must fail in some step.
        for (size_t keep : {size_t{0}, size_t{40}, static_cast<size_t>(headerEnd - 30)}) {
            const std::vector<uint8_t> cut(original.begin(),
                                           original.begin() + static_cast<long>(keep));
            const std::string path = dwg_test::TestFilePath("cut.dwg");
            // The temporary stream is closed at the end of this statement, so the bytes are on
            // file before LoadFrame opens it.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(cut.data()),
                       static_cast<std::streamsize>(cut.size()));
            CDwgDatabase database;
            EXPECT_NE(LoadFrame(database, path), "") << keep << " bytes";
            std::filesystem::remove(path);
        }
        for (int round = 0; round < 40; ++round) {
            auto flipped = original;
            // Keeps the flips within the bytes up to the end of the header variables, where the
            // load steps read, instead of spreading them over the whole drawing.
            const size_t limit = std::min<size_t>(flipped.size(), static_cast<size_t>(headerEnd));
            for (int flip = 0; flip < 8; ++flip) {
                // Flips one random bit of one random byte. Two flips may hit the same bit and
                // cancel out, so a copy differs in at most eight bits.
                flipped[random() % limit] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            const std::string path = dwg_test::TestFilePath("flipped.dwg");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(flipped.data()),
                       static_cast<std::streamsize>(flipped.size()));
            CDwgDatabase database;
            // The result is ignored, because a flipped bit may change a value without making the
            // load fail. What counts is that the call returns.
            LoadFrame(database, path);
            std::filesystem::remove(path);
        }
    }
}

// Takes its parameters from the folder, so a new drawing there is tested without a change here.
// File names become test names with other characters turned into underscores, as in
// "2000_entities_2d", and must stay distinct after that.
INSTANTIATE_TEST_SUITE_P(Files, DwgCorpus, ::testing::ValuesIn(dwg_test::CorpusFiles()),
                         dwg_test::CorpusTestName);

} // namespace
