// The layouts (names, tab orders) and the draw-order tables (entry counts) of every corpus
// drawing agree with what LibreDWG reads from the file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgObject;

namespace {

// One entry of the peer's list, of either kind; sortTable decides which meaning number has and
// whether name is filled.
struct PeerLayout {
    bool sortTable = false;
    uint64_t handle = 0;
    std::string name;
    int number = 0; // the tab order, or the sort table's entry count
};

// Only the first character is tested, and the last is dropped with it: "Layout1" in quotes, nine
// characters, gives the seven between them. Two quotes alone give an empty string, a single quote
// comes back unchanged, and so does an unquoted number.
std::string Unquoted(const std::string& value) {
    return value.size() >= 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : value;
}

// The "layouts" of dwg_peer.mjs: a "layout" or "sortTable" line opens each.
std::vector<PeerLayout> PeerLayouts(const std::filesystem::path& path) {
    std::vector<PeerLayout> layouts;
    std::istringstream lines(dwg_test::PeerOutput(path));
    for (std::string line; std::getline(lines, line);) {
        const auto pair = dwg_test::PeerPair(line);
        // Lines of the output that hold no key and value are passed over.
        if (!pair) {
            continue;
        }
        const std::string& key = pair->first;
        const std::string value = Unquoted(pair->second);
        if (key == "layout" || key == "sortTable") {
            // The handle is read as hexadecimal, so "1F" becomes 31. Name and number stay empty
            // and 0 until later lines fill them.
            layouts.push_back({key == "sortTable", std::stoull(value, nullptr, 16), {}, 0});
        } else if (!layouts.empty() && key == "layoutName") {
            // The value belongs to the entry opened last. The check for an empty list keeps back()
            // from being called before the first entry, where it would be undefined.
            layouts.back().name = value;
        } else if (!layouts.empty() && (key == "tabOrder" || key == "sortEntries")) {
            layouts.back().number = std::stoi(value);
        }
    }
    return layouts;
}

int CountOfType(const CDwgDatabase& database, int type) {
    // Both calls must get this same iterator, as it is all that NextOfType is given to go on from.
    dwg::TypeIterator iterator{0, type};
    int count = 0;
    for (auto* o = database.FirstOfType(iterator); o != nullptr;
         o = database.NextOfType(iterator)) {
        ++count;
    }
    return count;
}

// The parameter is a file name relative to CorpusDir.
class DwgLayoutCorpus : public ::testing::TestWithParam<std::string> {};

// The peer's list drives the comparison, each entry looked up by handle. The counts at the end
// cover the other direction: an object of ours that the peer does not list, or an empty peer
// output for a drawing with layouts, makes them differ.
TEST_P(DwgLayoutCorpus, LayoutsAndSortTablesAgreeWithLibreDwg) {
    const std::filesystem::path path = dwg_test::CorpusDir / GetParam();
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path.string()), 0) << database.errorText;
    int layouts = 0;
    int sortTables = 0;
    for (const PeerLayout& expected : PeerLayouts(path)) {
        // The trace shows the handle in decimal, though the peer writes it in hexadecimal.
        SCOPED_TRACE("handle " + std::to_string(expected.handle));
        const CDwgObject* object = database.FindByHandle(CDwgDatabase::MakeHandle(expected.handle));
        ASSERT_NE(object, nullptr);
        if (expected.sortTable) {
            ++sortTables;
            const auto* table = dynamic_cast<const dwg::CDwgSortEntsTable*>(object);
            ASSERT_NE(table, nullptr);
            // The stored count and the lengths of both handle lists are compared separately, since
            // a short list could otherwise hide behind a correct count.
            EXPECT_EQ(table->entryCount, expected.number);
            EXPECT_EQ(table->sortHandles.GetCount(), expected.number);
            EXPECT_EQ(table->entityHandles.GetCount(), expected.number);
            continue;
        }
        ++layouts;
        const auto* layout = dynamic_cast<const dwg::CDwgLayout*>(object);
        ASSERT_NE(layout, nullptr);
        // CountOfType goes by this number, not by the class, so a layout under another number
        // would pass the cast but be missing from the final count.
        EXPECT_EQ(layout->typeNumber, dwg::DwgTypeLayout);
        EXPECT_EQ(layout->layoutName, expected.name);
        EXPECT_EQ(layout->tabOrder, expected.number);
        // The layout's block reference must lead to an object of the drawing; its kind is not
        // checked.
        EXPECT_NE(database.FindByHandle(layout->paperSpaceBlockRef), nullptr);
    }
    EXPECT_EQ(CountOfType(database, dwg::DwgTypeLayout), layouts);
    EXPECT_EQ(CountOfType(database, dwg::DwgTypeSortEntsTable), sortTables);
}

// Makes one test for each corpus file, with CorpusTestName naming it.
INSTANTIATE_TEST_SUITE_P(Files, DwgLayoutCorpus, ::testing::ValuesIn(dwg_test::CorpusFiles()),
                         dwg_test::CorpusTestName);

} // namespace

// The example drawing saved as R13, R14 and R2000: the viewports of the older files take from
// their MVIEW extended data what the R2000 record holds, and keep no extended data.
TEST(DwgViewportVersions, MViewSettingsAgreeWithTheR2000Records) {
    // Loaded once, as the reference for both older files.
    CDwgDatabase r2000;
    ASSERT_EQ(r2000.LoadDwg((dwg_test::CorpusDir / "example_2000.dwg").string()), 0);
    for (const char* name : {"example_r13.dwg", "example_r14.dwg"}) {
        SCOPED_TRACE(name);
        CDwgDatabase database;
        ASSERT_EQ(database.LoadDwg((dwg_test::CorpusDir / name).string()), 0);
        dwg::TypeIterator iterator{0, dwg::DwgTypeViewport};
        int viewports = 0;
        for (auto* o = database.FirstOfType(iterator); o != nullptr;
             o = database.NextOfType(iterator)) {
            const auto& old = static_cast<const dwg::CDwgViewport&>(*o);
            // Viewports are paired by handle, so the three files must agree in their handles. The
            // checked cast also turns an object of another class into null, which ends the test
            // before any field is read.
            const auto* expected =
                dynamic_cast<const dwg::CDwgViewport*>(r2000.FindByHandle(old.ownHandle));
            ASSERT_NE(expected, nullptr);
            ++viewports;
            EXPECT_EQ(old.GetXDataCount(), 0);
            EXPECT_DOUBLE_EQ(old.viewHeight, expected->viewHeight);
            EXPECT_DOUBLE_EQ(old.viewCentreX, expected->viewCentreX);
            EXPECT_DOUBLE_EQ(old.viewCentreY, expected->viewCentreY);
            EXPECT_DOUBLE_EQ(old.viewDirection.z, expected->viewDirection.z);
            EXPECT_DOUBLE_EQ(old.lensLength, expected->lensLength);
            EXPECT_DOUBLE_EQ(old.gridSpacingX, expected->gridSpacingX);
            EXPECT_EQ(old.circleZoom, expected->circleZoom);
            EXPECT_EQ(old.frozenLayerCount, expected->frozenLayerCount);
            // Only the view mode bits are compared; the other status bits may differ between the
            // versions.
            EXPECT_EQ(old.statusFlags & dwg::ViewportViewModeMask,
                      expected->statusFlags & dwg::ViewportViewModeMask);
        }
        // Without this count, a file whose viewports were not loaded would pass, as the loop would
        // compare nothing.
        EXPECT_EQ(viewports, 2);
    }
}
