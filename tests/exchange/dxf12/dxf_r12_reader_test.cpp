#include "exchange/dxf12/dxf_r12_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/model/editing_steps.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

Groups Line(double y) {
    std::string value = platform::FormatRealShortest(y);
    return {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, value}, {11, "5"}, {21, value}};
}

Groups Lines(int count) {
    Groups groups;
    for (int n = 0; n < count; ++n) {
        Groups line = Line(n);
        groups.insert(groups.end(), line.begin(), line.end());
    }
    return groups;
}

class CountingProgress : public DxfProgressReporter {
public:
    bool ReportProgress(uint64_t position, uint64_t fileSize) override {
        ++m_calls;
        m_lastPosition = position;
        m_fileSize = fileSize;
        return m_calls != m_cancelAtCall;
    }

    int m_calls = 0;
    int m_cancelAtCall = -1;
    uint64_t m_lastPosition = 0;
    uint64_t m_fileSize = 0;
};

class DxfR12ReaderTest : public DxfImportTest {
protected:
    // An element of the drawing before the import, in a step of its own.
    void AddExistingElement() {
        model::ElementRecord line = model::testing::MakeLine(1, 1, 2, 2);
        ASSERT_EQ(model::AddElement(line), model::ListDone);
        model::CommitStep(List());
    }
};

struct EndCase {
    const char* name;
    std::string text;
    int16_t result;
    int32_t elements;
};

TEST_F(DxfR12ReaderTest, IsDoneOnlyAtTheEndOfFileGroup) {
    const Groups entities = Section("ENTITIES", Lines(2));
    std::string complete = DxfText({entities});
    const std::vector<EndCase> cases = {
        {"complete", complete, DxfReadDone, 2},
        {"end group with more after its name", DxfText({entities}, false) + "0\nEOFX\n",
         DxfReadDone, 2},
        {"no end group", DxfText({entities}, false), DxfReadCutOff, 0},
        {"cut inside the section", complete.substr(0, complete.find("LINE") + 30), DxfReadCutOff,
         0},
        {"empty", "", DxfReadNotDxf, 0},
        {"a letter", "Dear reader,\n\nthis is no drawing.\n", DxfReadNotDxf, 0},
        {"section name in lower case", DxfText({Section("entities", Lines(2))}), DxfReadDone, 0},
        {"section name without its SECTION group",
         DxfText({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}}), Groups{{2, "ENTITIES"}},
                  Lines(1), Groups{{0, "ENDSEC"}}}),
         DxfReadDone, 1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddExistingElement();
        EXPECT_EQ(Import(c.text), c.result);
        EXPECT_EQ(LiveElements(), 1 + c.elements);
    }
}

TEST_F(DxfR12ReaderTest, AFailedReadTakesItsElementsBackOut) {
    AddExistingElement();
    ASSERT_EQ(Import(DxfText({Section("ENTITIES", Lines(50))}, false)), DxfReadCutOff);
    EXPECT_EQ(LiveElements(), 1);
    // Undo then takes back the step before the import, not the import.
    model::UndoStep(List());
    EXPECT_EQ(LiveElements(), 0);
}

TEST_F(DxfR12ReaderTest, ReportsProgressEveryTwentyFirstGroupAndStopsOnCancel) {
    std::string text = DxfText({Section("ENTITIES", Lines(100))});
    int groups = static_cast<int>(std::count(text.begin(), text.end(), '\n')) / 2;
    CountingProgress progress;
    ASSERT_EQ(Import(text, {}, &progress), DxfReadDone);
    EXPECT_EQ(progress.m_calls, groups / 21);
    EXPECT_EQ(progress.m_fileSize, text.size());
    EXPECT_GT(progress.m_lastPosition, 0u);

    AddExistingElement();
    CountingProgress cancelling;
    cancelling.m_cancelAtCall = 10;
    EXPECT_EQ(Import(text, {}, &cancelling), DxfReadCancelled);
    EXPECT_EQ(cancelling.m_calls, 10);
    EXPECT_EQ(LiveElements(), 1 + 100);
}

TEST_F(DxfR12ReaderTest, ReportsADrawingThatTakesNoMoreElements) {
    AddExistingElement();
    // Every page of the list is in use and the last one is full.
    model::ElementList& list = List();
    model::ElementList saved = list;
    list.pageFill = static_cast<int32_t>(model::ElementPageBytes);
    list.pagesInUse = model::ElementPageSlots;
    int16_t result = Import(DxfText({Section("ENTITIES", Lines(3))}));
    list.pageFill = saved.pageFill;
    list.pagesInUse = saved.pagesInUse;
    EXPECT_EQ(result, DxfReadDrawingFull);
    EXPECT_EQ(LiveElements(), 1);
}

// Damaged copies of a real file: bytes changed, lines dropped or doubled, numbers made huge. The
// read either ends at the file's end or fails and leaves the drawing as it was.
TEST_F(DxfR12ReaderTest, ReadsDamagedFilesWithoutHarm) {
    std::ifstream in((test_support::TestDataFolder() + "/exchange/dxf12/dxf_import_r12.dxf"),
                     std::ios::binary);
    std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(original.empty());
    std::mt19937 random(1234);
    const std::vector<std::string> replacements = {"1e308", "-1e308", "0",    "-1",     "99999",
                                                   "\xff",  "%%",     "\\U+", "ENDSEC", "EOF"};
    for (int round = 0; round < 60; ++round) {
        std::string text = original;
        for (int change = 0; change < 8; ++change) {
            size_t at = random() % text.size();
            size_t length = random() % 12;
            const std::string& with = replacements[random() % replacements.size()];
            text.replace(at, length, round % 2 == 0 ? with : text.substr(at / 2, length));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        int32_t before = LiveElements();
        int16_t result = Import(text);
        ASSERT_TRUE(result == DxfReadDone || result == DxfReadFailed || result == DxfReadCutOff ||
                    result == DxfReadNotDxf)
            << result;
        if (result != DxfReadDone) {
            EXPECT_EQ(LiveElements(), before);
        }
    }
}

// The kinds passed over in the ENTITIES section are counted in the order first met, and so are
// those of the block copies it places.
TEST_F(DxfR12ReaderTest, CountsTheEntityKindsItPassesOver) {
    Groups entities = Lines(1);
    for (const char* kind : {"HATCH", "IMAGE", "HATCH", "3DFACE", "HATCH"}) {
        entities.push_back({0, kind});
        entities.push_back({8, "0"});
    }
    entities.push_back({0, "INSERT"});
    entities.push_back({2, "B"});
    const Groups blocks = Section("BLOCKS", {{0, "BLOCK"},
                                             {2, "B"},
                                             {0, "WIPEOUT"},
                                             {0, "LINE"},
                                             {10, "0"},
                                             {20, "0"},
                                             {11, "1"},
                                             {21, "1"},
                                             {0, "ENDBLK"}});
    DxfSkippedKinds skipped;
    ASSERT_EQ(
        ReadDxfR12(nullptr,
                   m_folder.Write("kinds.dxf", DxfText({blocks, Section("ENTITIES", entities)})),
                   {}, m_sheet, &skipped),
        DxfReadDone);
    ASSERT_EQ(skipped.size(), 4u);
    EXPECT_EQ(skipped[0].name, "HATCH");
    EXPECT_EQ(skipped[0].count, 3);
    EXPECT_EQ(skipped[1].name, "IMAGE");
    EXPECT_EQ(skipped[1].count, 1);
    EXPECT_EQ(skipped[2].name, "3DFACE");
    EXPECT_EQ(skipped[2].count, 1);
    EXPECT_EQ(skipped[3].name, "WIPEOUT");
    EXPECT_EQ(skipped[3].count, 1);

    // Many kinds, and names that are long or not printable, stay bounded.
    Groups many;
    for (int n = 0; n < 40; ++n) {
        many.push_back({0, "KIND" + std::to_string(n) + "\x01" + std::string(60, 'X')});
    }
    skipped.clear();
    ASSERT_EQ(ReadDxfR12(nullptr, m_folder.Write("many.dxf", DxfText({Section("ENTITIES", many)})),
                         {}, m_sheet, &skipped),
              DxfReadDone);
    ASSERT_EQ(skipped.size(), MaxDxfSkippedKinds);
    EXPECT_EQ(skipped[0].name, "KIND0?" + std::string(DxfSkippedNameLength - 6, 'X'));
}

// What a block copy that model space places passes over is missing from the drawing: it is
// named under its kind once per copy, nested copies included, while the block's lines are read.
// A block placed only by a layout is named by its INSERT, one placed nowhere not at all, and an
// attribute template is no entity of the drawing.
TEST_F(DxfR12ReaderTest, KindsPassedOverInBlockCopiesOfModelSpaceAreNamed) {
    auto block = [](const std::string& name, const Groups& body) {
        Groups groups = {{0, "BLOCK"}, {2, name}, {10, "0"}, {20, "0"}};
        groups.insert(groups.end(), body.begin(), body.end());
        groups.push_back({0, "ENDBLK"});
        return groups;
    };
    Groups drawn = {{0, "HATCH"},   {8, "0"}, {0, "3DSOLID"}, {8, "0"},
                    {0, "WIPEOUT"}, {8, "0"}, {0, "ATTDEF"},  {8, "0"}};
    const Groups line = Line(0);
    drawn.insert(drawn.end(), line.begin(), line.end());
    Groups blocks = block("H", drawn);
    for (const Groups& more : {block("N", {{0, "INSERT"}, {2, "H"}, {0, "3DSOLID"}}),
                               block("U", {{0, "HATCH"}}), block("P", {{0, "WIPEOUT"}})}) {
        blocks.insert(blocks.end(), more.begin(), more.end());
    }
    const Groups entities = {{0, "INSERT"}, {2, "H"},  {0, "INSERT"}, {2, "N"},
                             {0, "INSERT"}, {67, "1"}, {2, "P"}};
    const int32_t before = LiveElements();
    DxfSkippedKinds skipped;
    ASSERT_EQ(ReadDxfR12(nullptr,
                         m_folder.Write("blocks.dxf", DxfText({Section("BLOCKS", blocks),
                                                               Section("ENTITIES", entities)})),
                         {}, m_sheet, &skipped),
              DxfReadDone);
    EXPECT_EQ(LiveElements() - before, 2) << "the line of each copy of H";
    struct Named {
        std::string name;
        int64_t count;
    };
    const std::vector<Named> expected = {
        {"HATCH", 2}, {"3DSOLID", 3}, {"WIPEOUT", 2}, {"PAPERSPACE:INSERT", 1}};
    ASSERT_EQ(skipped.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(skipped[i].name, expected[i].name) << i;
        EXPECT_EQ(skipped[i].count, expected[i].count) << expected[i].name;
    }
}

// Only model space is drawn: a layout's entities (group 67), and the block copies one of them
// places, add nothing and are counted as left out under their kinds.
TEST_F(DxfR12ReaderTest, PaperSpaceEntitiesAreLeftOutAndCounted) {
    const Groups blocks = Section("BLOCKS", {{0, "BLOCK"},
                                             {2, "B"},
                                             {10, "0"},
                                             {20, "0"},
                                             {0, "LINE"},
                                             {10, "0"},
                                             {20, "0"},
                                             {11, "1"},
                                             {21, "1"},
                                             {0, "ENDBLK"}});
    const Groups entities = {
        {0, "LINE"}, {8, "0"},  {10, "0"}, {20, "0"}, {11, "5"},   {21, "0"},    {0, "LINE"},
        {67, "1"},   {8, "0"},  {10, "0"}, {20, "0"}, {11, "9"},   {21, "9"},    {0, "TEXT"},
        {67, "1"},   {8, "0"},  {10, "1"}, {20, "1"}, {40, "2.5"}, {1, "PAPER"}, {0, "INSERT"},
        {67, "1"},   {2, "B"},  {10, "3"}, {20, "3"}, {0, "LINE"}, {67, "0"},    {10, "0"},
        {20, "0"},   {11, "0"}, {21, "7"}};
    const int32_t before = LiveElements();
    DxfSkippedKinds skipped;
    ASSERT_EQ(
        ReadDxfR12(nullptr,
                   m_folder.Write("paper.dxf", DxfText({blocks, Section("ENTITIES", entities)})),
                   {}, m_sheet, &skipped),
        DxfReadDone);
    EXPECT_EQ(LiveElements() - before, 2);
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(skipped[0].name, "PAPERSPACE:LINE");
    EXPECT_EQ(skipped[1].name, "PAPERSPACE:TEXT");
    EXPECT_EQ(skipped[2].name, "PAPERSPACE:INSERT");
}

TEST_F(DxfR12ReaderTest, FailsWhenThereIsNoFileOrNoDrawing) {
    EXPECT_EQ(ReadDxfR12(nullptr, (m_folder.Path() / "none.dxf").string(), {}, m_sheet),
              DxfReadFailed);
    State().currentElementList = nullptr;
    EXPECT_EQ(Import(DxfText({Section("ENTITIES", Lines(1))})), DxfReadFailed);
    State().currentElementList = &State().document.mainElementList;
}

} // namespace
} // namespace exchange
