/*
 * Checks auto-save files: a drawing with a block in front that says which document it came from.
 * The block holds the path, a NUL and one byte for the document kind, and the rest is zero. Tests
 * write through the fixture, then look at the raw bytes, read the origin back or load the drawing
 * into a fresh state. Further cases cover hidden layers, paths that do not fit, broken blocks and
 * moving an unreadable file out of the way.
 */
#include "engine/files/auto_save_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/files/drawing_file_test_support.h"

using namespace files;
using namespace files::testing;

namespace {

class AutoSaveFileTest : public DrawingFileFixture {
protected:
    fs::path AutoSavePath() const { return m_folder / "KS00001.BPS"; }

    // Passes on the writer's result, so callers must check it before they read the file.
    bool AutoSave(std::string_view documentPath, bool displayedLayersOnly = false) {
        return WriteAutoSaveFile(AutoSavePath(), documentPath, displayedLayersOnly, m_cam);
    }

    // Reads up to the first NUL, so the offset must lie inside the file and the date must be
    // terminated there.
    std::string DateAt(const std::vector<uint8_t>& file, size_t offset) {
        return std::string(reinterpret_cast<const char*>(file.data() + offset));
    }
};

} // namespace

TEST_F(AutoSaveFileTest, TheBlockCarriesThePathItsNulAndTheDocumentKind) {
    const std::string document = "/home/u/work/plan.vkt";
    ASSERT_TRUE(AutoSave(document));
    std::vector<uint8_t> file = ReadBytes(AutoSavePath());
    // Guards the indexing below, which runs to the end of the block.
    ASSERT_GT(file.size(), PreviewBlockBytes);
    EXPECT_EQ(std::string(file.begin(), file.begin() + document.size()), document);
    EXPECT_EQ(file[document.size()], 0);
    // The path has 21 characters, so its NUL is byte 21, the kind is byte 22 and the zeros begin
    // at 23.
    EXPECT_EQ(file[document.size() + 1], 1);
    for (size_t i = document.size() + 2; i < PreviewBlockBytes; ++i) {
        ASSERT_EQ(file[i], 0) << i;
    }
    std::optional<AutoSaveOrigin> origin = ReadAutoSaveOrigin(AutoSavePath());
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->documentPath, document);
    EXPECT_EQ(origin->kind, 1);
}

TEST_F(AutoSaveFileTest, ASymbolDocumentAndAnUntitledOneKeepTheirKind) {
    State().document.documentKind = model::SymbolDocumentKind;
    // An untitled document has an empty path: the block begins with the NUL, and the kind follows
    // at byte 1. Reading it must still give an origin, not a missing value.
    ASSERT_TRUE(AutoSave(""));
    std::optional<AutoSaveOrigin> origin = ReadAutoSaveOrigin(AutoSavePath());
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->documentPath, "");
    EXPECT_EQ(origin->kind, 2);
}

TEST_F(AutoSaveFileTest, TheDrawingBehindTheBlockReadsBack) {
    Append(MakeLine(1, 0, 0, 0, 10, 10));
    Append(MakeLine(2, 0, 5, 5, 20, 20));
    ASSERT_TRUE(AutoSave("/home/u/plan.vkt"));
    // Empties the drawing first, so the two elements counted below can only come from the file.
    StartFreshDrawing();
    EXPECT_EQ(Read(AutoSavePath()), DrawingReadComplete);
    EXPECT_EQ(Elements().size(), 2u);
}

TEST_F(AutoSaveFileTest, ASecondAutoSaveRewritesTheFileAndStampsBothDates) {
    ASSERT_TRUE(AutoSave("/home/u/a-much-longer-path-than-the-second/plan.vkt"));
    std::vector<uint8_t> file = ReadBytes(AutoSavePath());
    // Both dates are set far back, because two saves within the same second would otherwise carry
    // equal stamps and prove nothing.
    const std::string old = "01/01/2000 00:00:00";
    std::copy(old.begin(), old.end(), file.begin() + CreationDateOffset);
    std::copy(old.begin(), old.end(), file.begin() + UpdateDateOffset);
    WriteBytes(AutoSavePath(), file);

    ASSERT_TRUE(AutoSave("/b.vkt"));
    file = ReadBytes(AutoSavePath());
    EXPECT_NE(DateAt(file, CreationDateOffset), old);
    // A rewritten file counts as newly created, so its creation and update dates are the same.
    EXPECT_EQ(DateAt(file, CreationDateOffset), DateAt(file, UpdateDateOffset));
    EXPECT_EQ(ReadAutoSaveOrigin(AutoSavePath())->documentPath, "/b.vkt");
    EXPECT_EQ(file[10], 0); // nothing of the longer path is left
}

TEST_F(AutoSaveFileTest, DisplayedDataLeavesHiddenLayersOutButKeepsHiddenPens) {
    Append(MakeLine(1, 5, 0, 0, 10, 10));
    Append(MakeLine(3, 6, 0, 0, 10, 10));
    Append(MakeLine(1, 7, 0, 0, 10, 10));
    model::LayerDisplayTable& display = State().document.layerDisplay;
    display.layerFlags[6] &= static_cast<uint8_t>(~model::LayerShown);
    // Pens are numbered from 1 in the elements but from 0 in the table, hence the - 1; layers
    // index their table directly.
    display.penFlags[3 - 1] &= static_cast<uint8_t>(~model::PenShown);
    // The flags that must be on are set here too, so the result does not rest on the defaults of
    // the table.
    display.layerFlags[7] |= model::LayerShown;
    display.layerFlags[5] |= model::LayerShown;
    display.penFlags[1 - 1] |= model::PenShown;
    Append(MakeLine(3, 5, 1, 1, 2, 2)); // a hidden pen on a shown layer

    ASSERT_TRUE(AutoSave("/a.vkt", true));
    StartFreshDrawing();
    ASSERT_EQ(Read(AutoSavePath()), DrawingReadComplete);
    std::vector<uint16_t> layers;
    for (const model::ElementRecord& r : Elements()) {
        layers.push_back(r.layer);
    }
    // The line on layer 6 is gone. The last 5 is the line with hidden pen 3, which stays because
    // only the layer decides.
    EXPECT_EQ(layers, (std::vector<uint16_t>{5, 7, 5}));
}

TEST_F(AutoSaveFileTest, APathLongerThanTheBlockIsRefusedWithABox) {
    // One character over the limit: the call fails, reports one error and must not leave a file
    // behind.
    std::string tooLong(AutoSavePathCapacity + 1, 'a');
    EXPECT_FALSE(AutoSave(tooLong));
    EXPECT_EQ(m_host.m_errors, std::vector<int>{BadNameError});
    EXPECT_FALSE(fs::exists(AutoSavePath()));

    // Exactly the capacity still fits, with its NUL and kind byte, and reads back uncut.
    std::string longest(AutoSavePathCapacity, 'a');
    ASSERT_TRUE(AutoSave(longest));
    EXPECT_EQ(ReadAutoSaveOrigin(AutoSavePath())->documentPath, longest);
}

TEST_F(AutoSaveFileTest, BlocksWithoutATerminatedPathAndKindAreNotOrigins) {
    EXPECT_FALSE(ReadAutoSaveOrigin(m_folder / "missing.BPS").has_value());
    // A full block without any NUL, so the path has no end.
    WriteBytes(AutoSavePath(), std::vector<uint8_t>(PreviewBlockBytes, 'a'));
    EXPECT_FALSE(ReadAutoSaveOrigin(AutoSavePath()).has_value());
    // The path ends, but the file stops before the kind byte.
    WriteBytes(AutoSavePath(), {'/', 'a', 0});
    EXPECT_FALSE(ReadAutoSaveOrigin(AutoSavePath()).has_value());
    // Four bytes are enough: the origin can be read although the file is shorter than a whole
    // block.
    WriteBytes(AutoSavePath(), {'/', 'a', 0, 2});
    EXPECT_EQ(ReadAutoSaveOrigin(AutoSavePath())->kind, 2);
}

TEST_F(AutoSaveFileTest, MovingAsideNeverReplacesAnEarlierUnreadableFile) {
    // The two files hold different bytes, 1 and 2, so the checks below can tell which one ended up
    // under which name.
    WriteBytes(AutoSavePath(), {1});
    ASSERT_EQ(MoveAutoSaveAside(AutoSavePath()), m_folder / "KS00001.BPS.unreadable");
    WriteBytes(AutoSavePath(), {2});
    // The plain name is taken by now, so a 2 is put into the new name and the earlier file stays
    // as it was.
    ASSERT_EQ(MoveAutoSaveAside(AutoSavePath()), m_folder / "KS00001.BPS.2.unreadable");
    EXPECT_EQ(ReadBytes(m_folder / "KS00001.BPS.unreadable"), std::vector<uint8_t>{1});
    EXPECT_EQ(ReadBytes(m_folder / "KS00001.BPS.2.unreadable"), std::vector<uint8_t>{2});
    EXPECT_FALSE(fs::exists(AutoSavePath()));
    // The file has already been moved, so there is nothing left to move and no new name is
    // returned.
    EXPECT_FALSE(MoveAutoSaveAside(AutoSavePath()).has_value());
}
