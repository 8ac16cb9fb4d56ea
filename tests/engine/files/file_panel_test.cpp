/*
 * Checks the panel that describes a drawing beside its memo, from choosing the file to writing the
 * memo back. The fixture builds small drawing files byte by byte in a temporary folder, and the
 * tests read them through ReadFilePanelContent or MakeSavePanelContent and compare the resulting
 * text lines, dates, icon and memo. AcceptSavePanel is tested with a counted question in place of
 * a user. The layout test at the end is plain arithmetic and needs no files.
 */
#include "engine/files/file_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/files/drawing_file.h"
#include "engine/files/icon_image.h"

namespace files {
namespace {

namespace fs = std::filesystem;

class FilePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "file_panel_XXXXXX";
        // mkdtemp replaces the six X characters in the buffer itself, so the folder name may be
        // taken over only after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    void Put(const std::string& name, std::string_view bytes) const {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file before the test reads it. Binary mode keeps line ends and the 0x1A byte as
        // given.
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A drawing file as far as the panel reads it: an icon with one white pixel, the dates and
    // the header.
    void PutDrawing(const std::string& name, const model::DrawingHeader& header,
                    size_t keep = ElementDrawRequestOffset) const {
        // Everything not set below stays zero. The length is also the smallest the panel accepts,
        // which the test with a file one byte shorter relies on.
        std::string bytes(ElementDrawRequestOffset, '\0');
        // Only the low bytes of the two 16-bit sizes are written. That is enough because 84 and 59
        // each fit in one byte and the high bytes are already zero.
        bytes[0] = static_cast<char>(SmallIcon.width);
        bytes[2] = static_cast<char>(SmallIcon.height);
        bytes[4 + SmallIcon.RowBytes()] = '\x80'; // blue plane of stored row 1
        // The 19 characters are copied without a terminator; the zero fill behind them ends the
        // text.
        std::memcpy(&bytes[CreationDateOffset], "01/02/2003 04:05:06", 19);
        std::memcpy(&bytes[UpdateDateOffset], "12/31/2024 23:59:58", 19);
        std::vector<uint8_t> image(model::DrawingHeaderBytes);
        model::EncodeDrawingHeader(header, image);
        std::memcpy(&bytes[HeaderOffset], image.data(), image.size());
        // A smaller keep cuts the file off after it has been fully built, which gives truncated
        // files with otherwise valid contents.
        Put(name, bytes.substr(0, keep));
    }

    // Flattens each text to "column/line label+value", so one comparison covers position and
    // wording, and a failure prints readable lines.
    static std::vector<std::string> Lines(const FilePanelContent& content) {
        std::vector<std::string> lines;
        for (const PanelText& text : PanelTexts(content)) {
            lines.push_back(std::to_string(text.column) + "/" + std::to_string(text.line) + " " +
                            text.label + text.value);
        }
        return lines;
    }

    fs::path m_folder;
};

TEST_F(FilePanelTest, ChosenNamesShowTheNativeOrOlderDrawing) {
    // A foreign extension or none leads to .VKT, while .vuz stays the older type and is only put
    // in upper case.
    EXPECT_EQ(PanelFilePath(Path("plan.zmn")), fs::path(Path("plan.VKT")));
    EXPECT_EQ(PanelFilePath(Path("plan")), fs::path(Path("plan.VKT")));
    EXPECT_EQ(PanelFilePath(Path("plan.vuz")), fs::path(Path("plan.VUZ")));
    // Once a matching file exists, its own spelling wins: the result is "Plan.vkt" and no longer
    // the built "Plan.VKT".
    Put("Plan.vkt", "");
    EXPECT_EQ(PanelFilePath(Path("Plan.zmn")), fs::path(Path("Plan.vkt")));
}

TEST_F(FilePanelTest, NewHeaderShowsPaperScaleUnitDatesAndAuthor) {
    model::DrawingHeader header;
    header.SetDefaults();
    header.paperWidth = 420;
    header.paperHeight = 297;
    header.scaleDenominator = 1;
    header.scaleNumerator = 50;
    header.unitValue = 25.4;
    header.unitName.Set("in");
    header.workTableModel.Set("\x8e\x52\x93\x63"); // a CP932 name
    PutDrawing("plan.VKT", header);
    // The 0x1A byte ends the memo text and must not appear in the content. The lower-case
    // extension also shows that the memo is found whatever its case.
    Put("plan.mkt", "first line\r\nsecond\x1a");

    const std::optional<FilePanelContent> content = ReadFilePanelContent(Path("plan.zmn"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->path, fs::path(Path("plan.VKT")));
    EXPECT_EQ(content->memoPath, fs::path(Path("plan.mkt")));
    EXPECT_EQ(content->memo, "first line\r\nsecond");
    EXPECT_EQ(MemoForEdit(content->memo), "first line\nsecond");
    // Stored row 1 is the top line of the picture, the last line of the bottom-up decoded form.
    EXPECT_EQ(content->icon[(SmallIcon.height - 1) * SmallIcon.dibRowBytes], 0x10);
    EXPECT_EQ(Lines(*content), (std::vector<std::string>{
                                   "0/1 保存名:plan.VKT    ",
                                   "0/3 用紙サイズ:420.000*297.000",
                                   "0/4 縮尺:1.000/50.000",
                                   "0/5 目盛単位:in [1in=25.400mm]",
                                   "1/3 新規作成日時:01/02/2003 04:05:06",
                                   "1/4 最終更新日時:12/31/2024 23:59:58",
                                   "1/5 作成者氏名:\x8e\x52\x93\x63",
                               }));
}

TEST_F(FilePanelTest, OlderHeaderShowsPaperAndUnitNames) {
    model::DrawingHeader header;
    header.SetDefaults();
    header.formatTag.Set("");
    header.oldPaperType = 2;
    header.oldScaleNumerator = 2.5;
    header.unitCode = 2;
    PutDrawing("old.vuz", header);
    // The memo of a .vuz drawing ends in MET instead of MKT. Here the whole name differs in case
    // from the drawing, so the search has to ignore case in the base name too.
    Put("OLD.MET", "memo");

    const std::optional<FilePanelContent> content = ReadFilePanelContent(Path("old.vuz"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->path, fs::path(Path("old.vuz")));
    EXPECT_EQ(content->memo, "memo");
    const std::vector<std::string> lines = Lines(*content);
    EXPECT_EQ(lines[1], "0/3 用紙サイズ:A-2");
    EXPECT_EQ(lines[2], "0/4 縮尺:1/2.5");
    EXPECT_EQ(lines[3], "0/5 目盛単位:\xb2\xdd\xc1");
}

TEST_F(FilePanelTest, AShortOrMissingFileGivesNoPanel) {
    model::DrawingHeader header;
    header.SetDefaults();
    PutDrawing("short.vkt", header, ElementDrawRequestOffset - 1);
    EXPECT_FALSE(ReadFilePanelContent(Path("short.vkt")));
    EXPECT_FALSE(ReadFilePanelContent(Path("missing.vkt")));
    PutDrawing("whole.vkt", header);
    EXPECT_TRUE(ReadFilePanelContent(Path("whole.vkt")));
}

TEST_F(FilePanelTest, LongMemosAreReadWhole) {
    model::DrawingHeader header;
    header.SetDefaults();
    PutDrawing("long.VKT", header);
    // 70000 characters are more than a 16-bit length can count, so a reader with such a limit
    // would return a shortened memo.
    const std::string memo(70000, 'm');
    Put("long.MKT", memo);
    const std::optional<FilePanelContent> content = ReadFilePanelContent(Path("long.vkt"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->memo, memo);
}

TEST_F(FilePanelTest, SavePanelTakesTheCreationDateOfAnExistingFile) {
    model::DrawingHeader header;
    header.SetDefaults();
    // The time is passed in, so the expected dates are computed from the same value and do not
    // depend on the clock.
    const std::time_t now = 1700000000;
    FilePanelContent fresh = MakeSavePanelContent(Path("new.dxf"), header, {}, true, now);
    EXPECT_EQ(fresh.path, fs::path(Path("new.VKT")));
    EXPECT_EQ(fresh.creationDate, FormatPanelDate(now));
    EXPECT_EQ(fresh.updateDate, FormatPanelDate(now));
    EXPECT_EQ(SavePanelTitle(fresh.path), "保存-[" + Path("new.VKT") + "]");

    PutDrawing("plan.VKT", header);
    Put("plan.MKT", "old memo");
    FilePanelContent existing = MakeSavePanelContent(Path("plan.vkt"), header, {}, true, now);
    EXPECT_EQ(existing.creationDate, "01/02/2003 04:05:06");
    EXPECT_EQ(existing.memo, "old memo");
    // With the flag off, the memo on disk is left out, although the same call with the flag on
    // returned "old memo".
    EXPECT_EQ(MakeSavePanelContent(Path("plan.vkt"), header, {}, false, now).memo, "");
}

TEST_F(FilePanelTest, SavePanelOkAsksAboutAnExistingFileAndWritesTheMemoOfItsFormat) {
    int questions = 0;
    // The inner function takes yes by copy, because the parameter is gone once answer returns, but
    // questions by reference, so that the count runs on across calls.
    auto answer = [&](bool yes) {
        return [&questions, yes] {
            ++questions;
            return yes;
        };
    };
    // No such file exists, so the question is not asked and the prepared "no" has no effect.
    SavePanelOutcome outcome = AcceptSavePanel(Path("new.VKT"), "note", answer(false));
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(outcome.save);
    EXPECT_TRUE(outcome.memoWritten);
    EXPECT_EQ(Read("new.MKT"), "note");

    Put("old.VUZ", "drawing");
    outcome = AcceptSavePanel(Path("old.VUZ"), "older", answer(false));
    EXPECT_EQ(questions, 1);
    // A "no" stops everything: neither the drawing is to be saved nor the memo written.
    EXPECT_FALSE(outcome.save);
    EXPECT_FALSE(fs::exists(Path("old.MET")));

    outcome = AcceptSavePanel(Path("old.VUZ"), "older", answer(true));
    EXPECT_TRUE(outcome.save);
    EXPECT_EQ(Read("old.MET"), "older");

    Put("kept.VKT", "drawing");
    Put("kept.MKT", "kept memo");
    // An empty memo text leaves an existing memo file alone; it neither empties nor deletes it.
    outcome = AcceptSavePanel(Path("kept.VKT"), "", answer(true));
    EXPECT_TRUE(outcome.save);
    EXPECT_FALSE(outcome.memoWritten);
    EXPECT_EQ(Read("kept.MKT"), "kept memo");
}

TEST(FilePanelLayoutTest, ChildrenFollowTheDialogBaseUnits) {
    // With base units of 8 by 16 pixels, one dialog unit is 8/4 = 2 pixels wide and 16/8 = 2 high,
    // so the button of 100 by 28 pixels measures 50 by 14 units. The memo field starts at 144 and
    // takes the remaining 400 - 144 = 256 pixels, and the buttons are placed from the right edge.
    const PanelLayout layout = LayoutPanel(800, 400, 8, 16);
    EXPECT_EQ(layout.memoEdit.y, 144);
    EXPECT_EQ(layout.memoEdit.height, 256);
    EXPECT_EQ(layout.memoEdit.width, 800);
    EXPECT_EQ(layout.okButton.x, 800 - 112);
    EXPECT_EQ(layout.okButton.y, 16);
    EXPECT_EQ(layout.okButton.width, 100);
    EXPECT_EQ(layout.okButton.height, 28);
    EXPECT_EQ(layout.cancelButton.y, 28 + 20);
    EXPECT_EQ(layout.columnX[0], 40 + 84);
    EXPECT_EQ(layout.columnX[1], 40 + 84 + 280);
    EXPECT_EQ(layout.ruleY, 143);
    EXPECT_EQ(MemoFromEdit("a\nb"), "a\r\nb");
}

} // namespace
} // namespace files
