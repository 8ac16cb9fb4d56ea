/*
 * Tests writing drawing elements to a stock file and reading them back, either as live elements at
 * a point or as hidden ones for a drag preview. Elements are appended to the fixture's list,
 * written, and then judged by a separate Python reader, so that writer and reader cannot agree on
 * the same mistake. Other files are assembled byte by byte to feed the readers input the writer
 * would not produce. File coordinates are millimetres while the list holds drawing units, which is
 * why several tests set the unit value first. Read failures are collected as codes in the
 * fixture's host.
 */
#include "engine/files/stock_file.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/element_file_record.h"
#include "engine/model/drawing_header.h"
#include "platform/byte_order.h"
#include "tests/engine/files/drawing_file_test_support.h"

// Handed to posix_spawn so that the Python reader runs with the environment of the test.
extern char** environ;

namespace files {
namespace {

using model::ElementRecord;
using model::ElementType;
using testing::FixturePath;
using testing::ReadBytes;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Adds a stock path, a layer selection and a box size to the drawing fixture, whose folder,
// element list and host the tests share.
class StockFileTest : public testing::DrawingFileFixture {
protected:
    void SetUp() override {
        // The base has to run first, because the stock path is built from its folder.
        DrawingFileFixture::SetUp();
        m_stock = m_folder / "stock.sbs";
        // Selects each layer; a test sets an entry to 0 to leave that layer out.
        m_layers.fill(1);
    }

    // Records before firstIndex are left out. The size of the written elements comes back in
    // m_box.
    int16_t WriteStock(StockCorner corner, int32_t firstIndex = 0) {
        return WriteStockFile(m_stock, corner, m_layers, firstIndex, List(), m_box);
    }

    // The independent reader's lines; empty when it refused the file.
    std::vector<std::string> PythonReport() {
        const std::string script = FixturePath("read_stock_file.py").string();
        const std::string stock = m_stock.string();
        const std::string report = (m_folder / "report.txt").string();
        // posix_spawn takes non-const pointers, hence the casts. They point into the strings
        // above, which must stay in place until the call is made.
        std::vector<char*> argv = {
            const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
            const_cast<char*>(stock.c_str()), const_cast<char*>(report.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        // The order matters: the child is waited for only if it was started, and its exit code is
        // looked at only if it ended by itself.
        const bool ran = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
                         waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0;
        if (!ran) {
            return {};
        }
        std::vector<std::string> lines;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // A stock file made by hand: the tag and header of the current drawing (unless bare), then
    // the records as given, in millimetres.
    std::vector<uint8_t> StockBytes(const std::vector<ElementRecord>& records, bool tagged = true) {
        std::vector<uint8_t> bytes;
        if (tagged) {
            bytes.resize(model::DrawingHeaderBytes);
            model::EncodeDrawingHeader(State().document.header, bytes);
            // Written after the header is encoded, over its first nine bytes: eight characters and
            // the closing NUL.
            std::memcpy(bytes.data(), "STOCK V1", 9);
        }
        for (const ElementRecord& r : records) {
            const bool text = r.type == ElementType::Text;
            // Counts the string with its NUL, so "AB" gives 3; other records have nothing after
            // their fixed part and store 0.
            const auto trailer = static_cast<uint32_t>(text ? r.text.string.size() + 1 : 0);
            std::vector<uint8_t> image(FileRecordLength(r.type));
            EncodeFileRecord(r, trailer, image);
            bytes.insert(bytes.end(), image.begin(), image.end());
            // The string follows the fixed-length image directly, and the next record starts right
            // after its NUL.
            if (text) {
                bytes.insert(bytes.end(), r.text.string.begin(), r.text.string.end());
                bytes.push_back(0);
            }
        }
        return bytes;
    }

    // The live records of the list.
    std::vector<ElementRecord> Live() {
        std::vector<ElementRecord> out;
        for (const ElementRecord& r : Elements()) {
            if ((r.state & model::StateDeletedBit) == 0) {
                out.push_back(r);
            }
        }
        return out;
    }

    fs::path m_stock;
    StockLayerSelection m_layers{};
    StockBoxSize m_box;
};

// A line with pen 3 on layer 1 whose depth, speeds and pitch are all set, so that a test can tell
// whether a writer kept or cleared them.
ElementRecord MachinedLine(double x1, double y1, double x2, double y2) {
    ElementRecord r = testing::MakeLine(3, 1, x1, y1, x2, y2);
    r.line.depth = -1.5;
    r.line.cutSpeed = 20;
    r.line.plungeSpeed = 5;
    r.lineType = 1;
    r.line.pitch = 2;
    return r;
}

// The expected text is searched for within a report line, so it needs to hold only the fields that
// the corner changes.
struct CornerCase {
    StockCorner corner;
    std::string firstLine;
    std::string arcTurned;
};

// The chosen corner becomes the origin and the box is turned by 0, 90, 180 or 270 degrees. For
// UpperLeft the corner is (10,40): the line's ends become (0,-20) and (40,0), and a quarter turn
// makes them (20,0) and (0,40). The arc's rotation of 10 grows by the same angle.
TEST_F(StockFileTest, CornerCodesMoveAndTurnTheBoxIntoTheFirstQuadrant) {
    const CornerCase cases[] = {
        {StockCorner::LowerLeft, "x1=0.000000 y1=0.000000 x2=40.000000 y2=20.000000", "rot=10"},
        {StockCorner::UpperLeft, "x1=20.000000 y1=0.000000 x2=0.000000 y2=40.000000", "rot=100"},
        {StockCorner::UpperRight, "x1=40.000000 y1=20.000000 x2=0.000000 y2=0.000000", "rot=190"},
        {StockCorner::LowerRight, "x1=0.000000 y1=40.000000 x2=20.000000 y2=0.000000", "rot=280"},
    };
    Append(MachinedLine(10, 20, 50, 40));
    Append(test_support::ArcRecord(30, 30, 2, 1, 0, 90, 10, {.layer = 1}));
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        ASSERT_EQ(WriteStock(c.corner), StockWritten);
        // The size is that of the box before turning: 40 by 20 also for the quarter turns, where
        // the written line spans 20 by 40.
        EXPECT_DOUBLE_EQ(m_box.width, 40);
        EXPECT_DOUBLE_EQ(m_box.height, 20);
        std::vector<std::string> lines = PythonReport();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "header tag=1 unit=1.000000");
        EXPECT_NE(lines[1].find(c.firstLine), std::string::npos) << lines[1];
        // The decimals close the number; without them "rot=10" would also be found in
        // "rot=100.000000".
        EXPECT_NE(lines[2].find(c.arcTurned + ".000000"), std::string::npos) << lines[2];
    }
}

TEST_F(StockFileTest, StoredRecordsAreOnLayerOneWithPenEightAndWithoutMachiningValues) {
    Append(MachinedLine(0, 0, 10, 0));
    // Deleted and far outside the first line: if it were counted, it would show up both as a
    // record and in the box.
    ElementRecord deleted = MachinedLine(0, 0, 99, 99);
    deleted.state = model::StateDeleted;
    Append(deleted);
    Append(testing::MakeLine(2, 5, 0, 0, 50, 50)); // on an unselected layer
    Append(test_support::TextRecord({.x = 0, .y = 0, .width = 3, .height = 3, .string = "AB"},
                                    {.pen = 4, .layer = 1}));
    m_layers[5] = 0;
    ASSERT_EQ(WriteStock(StockCorner::LowerLeft), StockWritten);
    const std::vector<std::string> lines = PythonReport();
    ASSERT_EQ(lines.size(), 3u);
    // Pen 3 has become 8, and depth and speeds are cleared, but the pitch of 2 is kept.
    EXPECT_EQ(lines[1], "line layer=1 pen=8 x1=0.000000 y1=0.000000 x2=10.000000 y2=0.000000 "
                        "pitch=2.000000 depth=inf cut=0 plunge=0");
    EXPECT_EQ(lines[2].substr(0, 20), "text layer=1 pen=8 x");
    // The reader prints the string as hexadecimal bytes: 41 and 42 are "A" and "B".
    EXPECT_NE(lines[2].find("text=4142"), std::string::npos);

    // From the second record on only the text qualifies.
    ASSERT_EQ(WriteStock(StockCorner::LowerLeft, 1), StockWritten);
    EXPECT_EQ(PythonReport().size(), 2u);
}

TEST_F(StockFileTest, NothingToWriteRemovesTheOldFileAndWritesNone) {
    Append(MachinedLine(0, 0, 10, 0));
    ASSERT_EQ(WriteStock(StockCorner::LowerLeft), StockWritten);
    // With no layer selected nothing qualifies, and the file of the first write must not stay
    // behind to be imported as if it were current.
    m_layers.fill(0);
    EXPECT_EQ(WriteStock(StockCorner::LowerLeft), StockNothingWritten);
    EXPECT_FALSE(fs::exists(m_stock));

    m_layers.fill(1);
    // A file that cannot be created gives the same result as an empty selection, so the return
    // value alone does not tell the two apart.
    m_stock = m_folder / "missing" / "stock.sbs";
    EXPECT_EQ(WriteStock(StockCorner::LowerLeft), StockNothingWritten);
}

TEST_F(StockFileTest, InchDrawingWritesMillimetresAndPlacesDrawingUnits) {
    // One drawing unit is now 25.4 mm. The line from 1 to 2 moves to 0 to 1 and is stored as 0 to
    // 25.4.
    State().document.unitValue = 25.4;
    Append(MachinedLine(1, 0, 2, 0));
    ASSERT_EQ(WriteStock(StockCorner::LowerLeft), StockWritten);
    EXPECT_NE(PythonReport()[1].find("x1=0.000000 y1=0.000000 x2=25.400000"), std::string::npos);

    // On the way back 25.4 and 50.8 mm become 1 and 2 units, to which the insertion point (100,10)
    // is added.
    WriteBytes(m_stock, StockBytes({test_support::LineRecord(25.4, 0, 50.8, 0, {.layer = 1})}));
    const int32_t before = List().recordCount;
    ImportStockFile(m_stock, 100, 10);
    std::vector<ElementRecord> live = Live();
    ASSERT_EQ(List().recordCount, before + 1);
    EXPECT_DOUBLE_EQ(live.back().line.x1, 101);
    EXPECT_DOUBLE_EQ(live.back().line.x2, 102);
    EXPECT_DOUBLE_EQ(live.back().line.y2, 10);
    EXPECT_TRUE(m_host.m_errors.empty());
}

// The copy and move preview: records relative to the base point in millimetres, with their own
// layer, pen and machining values; pitches stored so that the readers' pitch factor gives them
// back; bitmaps left out.
TEST_F(StockFileTest, SelectionIsWrittenRelativeToTheBasePointAndReadBackAsItWas) {
    State().document.unitValue = 25.4;
    State().document.header.scaleNumerator = 2;
    State().document.header.scaleDenominator = 1;
    State().pitchSwitch = 0;
    State().pitchScales = {2, 2};
    ElementRecord line = MachinedLine(11, 20, 12, 20);
    // Layer 0 differs from the layer 1 that the stock writer gives its records, so the report
    // shows that a selection keeps its own.
    line.layer = 0;
    const std::vector<ElementRecord> selection = {
        line,
        test_support::BitmapRecord(10, 20, 12, 22),
        test_support::TextRecord({.x = 10, .y = 21, .width = 1, .height = 1, .string = "Z"},
                                 {.pen = 3, .layer = 4})};
    ASSERT_EQ(WriteSelectionToStock(m_stock, {10, 20}, selection), StockWritten);
    const std::vector<std::string> report = PythonReport();
    ASSERT_EQ(report.size(), 3u);
    // The line's start is 11 - 10 = 1 unit from the base point, thus 25.4 mm. The pitch is 2 x
    // 25.4 x 2 = 101.6, the last factor being the one the reader takes out again.
    EXPECT_EQ(report[1], "line layer=0 pen=3 x1=25.400000 y1=0.000000 x2=50.800000 y2=0.000000 "
                         "pitch=101.600000 depth=-1.500000 cut=20 plunge=5");
    EXPECT_NE(report[2].find("text layer=4 pen=3 x=0.000000 y=25.400000 w=25.400000"),
              std::string::npos);

    const int32_t before = List().recordCount;
    ReadStockFile(m_stock);
    // Two records were stored, and reading adds a pair for each. The line comes back at 1, still
    // relative to the base point and not at its old 11.
    ASSERT_EQ(List().recordCount, before + 4);
    ElementRecord back;
    model::ReadElement(List(), before, back);
    EXPECT_DOUBLE_EQ(back.line.x1, 1);
    EXPECT_DOUBLE_EQ(back.line.x2, 2);
    EXPECT_DOUBLE_EQ(back.line.pitch, 2);
    EXPECT_TRUE(m_host.m_errors.empty());

    // A file that cannot be made is reported, not taken for written.
    EXPECT_EQ(WriteSelectionToStock(m_folder / "missing" / "stock.sbs", {0, 0}, selection),
              StockNothingWritten);
}

TEST_F(StockFileTest, ImportReadsTheWrittenRecordsAtThePointAndABareFileFromOffsetZero) {
    Append(MachinedLine(10, 20, 50, 40));
    Append(test_support::TextRecord({.x = 10, .y = 20, .width = 3, .height = 3, .string = "X"},
                                    {.layer = 1}));
    ASSERT_EQ(WriteStock(StockCorner::LowerLeft), StockWritten);
    ImportStockFile(m_stock, 5, 5);
    std::vector<ElementRecord> live = Live();
    // The two originals come first, then the two imported ones. The box starts at (0,0) in the
    // file, so the line runs from 5 to y = 20 + 5 = 25.
    ASSERT_EQ(live.size(), 4u);
    EXPECT_DOUBLE_EQ(live[2].line.x1, 5);
    EXPECT_DOUBLE_EQ(live[2].line.y2, 25);
    EXPECT_EQ(live[2].pen, StockPen);
    EXPECT_EQ(live[3].text.string, "X");
    EXPECT_DOUBLE_EQ(live[3].text.x, 5);

    WriteBytes(m_stock, StockBytes({test_support::LineRecord(1, 2, 3, 4, {.layer = 1})}, false));
    ImportStockFile(m_stock, 0, 0);
    live = Live();
    ASSERT_EQ(live.size(), 5u);
    EXPECT_DOUBLE_EQ(live[4].line.y2, 4);
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(StockFileTest, ReadAddsHiddenPairsForTheDragPreview) {
    for (int i = 0; i < 3; ++i) {
        Append(testing::MakeLine(1, 1, i, 0, i + 10, 5));
    }
    ASSERT_EQ(WriteStock(StockCorner::LowerLeft), StockWritten);
    const int32_t before = List().recordCount;
    ReadStockFile(m_stock);
    // Each of the three lines adds two records, and the placement lists their indices in the order
    // they were added.
    ASSERT_EQ(List().recordCount, before + 6);
    const model::FeedbackPlacement& placement = State().feedbackPlacement;
    ASSERT_EQ(placement.count, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(placement.entries[i], before + i);
        ElementRecord r;
        model::ReadElement(List(), before + i, r);
        // Preview records carry the deleted state, so Live() and the stock writer pass over them.
        EXPECT_EQ(r.state, model::StateDeleted);
    }
    EXPECT_DOUBLE_EQ(placement.extents.x0, 0);
    // The lines start at 0, 1 and 2 and are 10 wide, so the last one ends at 12.
    EXPECT_DOUBLE_EQ(placement.extents.x1, 12);
    EXPECT_DOUBLE_EQ(placement.extents.y1, 5);
}

// Every cut and many single-byte changes of a valid file: the readers stop with one -13 at most
// and never read beyond the file.
TEST_F(StockFileTest, TruncatedAndMutatedFilesEndWithOneReadErrorAndNeverCrash) {
    ElementRecord text = test_support::TextRecord(
        {.x = 1, .y = 1, .width = 3, .height = 3, .string = "AB"}, {.layer = 1});
    // The text has to stay the last record: the length patched further down is found by counting
    // back from the end of the file.
    const std::vector<uint8_t> good = StockBytes(
        {test_support::LineRecord(0, 0, 10, 0, {.layer = 1}),
         test_support::ArcRecord(5, 5, 2, 2, 0, 360, 0, {.layer = 1}), text});
    std::vector<std::vector<uint8_t>> corpus;
    for (size_t length = 0; length < good.size(); ++length) {
        corpus.emplace_back(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
    }
    for (size_t at = 0; at < good.size(); at += 7) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x07}, uint8_t{0xFF}}) {
            corpus.push_back(good);
            corpus.back()[at] = value;
        }
    }
    std::vector<uint8_t> longText = good;
    // The last three bytes are "AB" and its NUL, and the four before them hold the length. 302 is
    // one more than the 301 that 300 bytes and a NUL need.
    platform::StoreLe32(longText.data() + good.size() - 3 - 4, 302); // past 300 bytes and NUL
    corpus.push_back(longText);
    std::vector<uint8_t> badUnit = good;
    platform::StoreLeDouble(badUnit.data() + 592, std::nan(""));
    corpus.push_back(badUnit);

    for (const std::vector<uint8_t>& bytes : corpus) {
        WriteBytes(m_stock, bytes);
        m_host.m_errors.clear();
        ImportStockFile(m_stock, 0, 0);
        ReadStockFile(m_stock);
        // Two readers ran on the file, and each may report one error.
        ASSERT_LE(m_host.m_errors.size(), 2u);
        for (int code : m_host.m_errors) {
            EXPECT_EQ(code, ReadFailedError);
        }
    }
    WriteBytes(m_stock, longText);
    m_host.m_errors.clear();
    ImportStockFile(m_stock, 0, 0);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError});
    WriteBytes(m_stock, badUnit);
    m_host.m_errors.clear();
    // The corpus runs have left elements in the list, so the check compares with the count just
    // before the import instead of with zero.
    const int32_t before = List().recordCount;
    ImportStockFile(m_stock, 0, 0);
    EXPECT_EQ(List().recordCount, before);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError});

    m_host.m_errors.clear();
    ImportStockFile(m_folder / "none.sbs", 0, 0);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError});
}

} // namespace
} // namespace files
