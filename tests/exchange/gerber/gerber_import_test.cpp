/*
 * Tests the way a Gerber or drill file takes into the drawing: the content tests that tell what a
 * file is, the pre-scan that derives import settings from it, and the read of one file or its
 * whole folder into elements and named layers. Inputs are written as real files through
 * GerberFolder, since the functions under test take paths. Within a test the drawing keeps the
 * elements of earlier reads, so loops note the record count first and compare only what came after
 * it. The later tests read a file twice, plain and with gaps or a byte order mark added, and
 * demand equal results.
 */
#include "exchange/gerber/gerber_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"
#include "exchange/gerber/excellon_reader.h"
#include "platform/byte_order_mark.h"
#include "tests/exchange/gerber/gerber_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::Describe;
using testing::GerberDrawingTest;
using testing::GerberFolder;
using testing::Num;

// One file text with the five format settings the pre-scan must find in it. The scales have a test
// of their own.
struct PreScanCase {
    const char* name;
    std::string text; // null file: none
    int unit;
    int coordinateMode;
    int zeroOmission;
    int integerDigits;
    int decimalDigits;
};

const PreScanCase PreScanCases[] = {
    {"leading zeros, absolute, 2.5", "%FSLAX25Y25*%\nX0Y0D02*\n", GerberSettingInches,
     GerberSettingAbsolute, 0, 2, 5},
    {"trailing zeros, incremental, 3.6", "%FSTIX36Y36*%\nX0Y0D02*\n", GerberSettingInches,
     GerberSettingIncremental, 1, 3, 6},
    {"a later G71 wins over MO", "%MOIN*%\nG01*\nG71*\n", GerberSettingMillimetres,
     GerberSettingAbsolute, 0, 4, 3},
    {"a later MO wins over G71", "G71*\n%MOIN*%\nG01*\n", GerberSettingInches,
     GerberSettingAbsolute, 0, 4, 3},
    {"G70 and G91 words", "G70*G91*X0Y0D02*", GerberSettingInches, GerberSettingIncremental, 0, 4,
     3},
    {"a later FS wins over G91", "G91*\n%FSLAX23Y23*%\nX0Y0D02*", GerberSettingInches,
     GerberSettingAbsolute, 0, 2, 3},
    {"ordinary blocks without FS or MO take the reader's format, in inches", "G01*X0Y0D02*",
     GerberSettingInches, GerberSettingAbsolute, 0, 4, 3},
    {"MO for millimetres", "%MOMM*%\nX0Y0D02*\n", GerberSettingMillimetres, GerberSettingAbsolute,
     0, 4, 3},
    {"only parameter blocks give the presets", "%FSTIX25Y25*%\n%MOIN*%\n", GerberSettingMillimetres,
     GerberSettingAbsolute, 0, 3, 3},
    {"digits are held to 2 to 6", "%FSLAX17Y17*%\nD02*\n", GerberSettingInches,
     GerberSettingAbsolute, 0, 2, 6},
    {"the Y digits are not looked at", "%FSLAX34Y56*%\nD02*\n", GerberSettingInches,
     GerberSettingAbsolute, 0, 3, 4},
};

TEST(GerberPreScanTest, TheFileGivesItsFormat) {
    GerberFolder folder;
    for (const PreScanCase& c : PreScanCases) {
        SCOPED_TRACE(c.name);
        // The same name serves every case, so each write has to replace the text of the case
        // before.
        GerberImportSettings s = PreScanGerber(folder.Write("scan.gbr", c.text));
        EXPECT_EQ(s.unit, c.unit);
        EXPECT_EQ(s.coordinateMode, c.coordinateMode);
        EXPECT_EQ(s.zeroOmission, c.zeroOmission);
        EXPECT_EQ(s.integerDigits, c.integerDigits);
        EXPECT_EQ(s.decimalDigits, c.decimalDigits);
    }
}

// In an SF block the number after A is the X scale and the number after B the Y scale. A file that
// cannot be opened raises no error: it yields the presets, 3.3 in millimetres at scale 1.
TEST(GerberPreScanTest, ScalesAndAFileThatCannotBeOpened) {
    GerberFolder folder;
    GerberImportSettings scaled = PreScanGerber(folder.Write("sf.gbr", "%SFA2B0.5*%\nD02*\n"));
    EXPECT_EQ(scaled.scaleX, 2);
    EXPECT_EQ(scaled.scaleY, 0.5);
    // The path is only composed and nothing is written there, so the open fails.
    GerberImportSettings missing = PreScanGerber((folder.Path() / "none.gbr").string());
    EXPECT_EQ(missing.integerDigits, 3);
    EXPECT_EQ(missing.decimalDigits, 3);
    EXPECT_EQ(missing.unit, GerberSettingMillimetres);
    EXPECT_EQ(missing.scaleX, 1);
}

// Some bytes with the answers of both content tests. The answers are independent: each drill file
// in the table also passes as Gerber text, so a caller that must tell them apart has to ask
// IsExcellonFile as well.
struct FileTestCase {
    const char* name;
    std::string bytes;
    bool gerberText;
    bool drill;
};

// Bytes from 0x80 up are judged as double-byte text: 0x82 0xa0 is a pair and passes, 0x82 0x0a
// fails because 0x0a is no trail byte, and 0xb1 stands alone. A pair cut by the end of the file
// passes. The control character after 1000 X bytes goes unseen, as only the first 1000 count. The
// NUL case gives its length of 8, because a plain literal would end at the NUL. Without an M48
// header a drill file needs both a tool and a hit.
const FileTestCase FileTestCases[] = {
    {"plain text with line breaks", "G01*\r\nX0Y0D02*\n", true, false},
    {"a drill file", "M48\nMETRIC\n", true, true},
    {"three bytes are too few for a drill file", "M48", true, false},
    {"M48 later in the file", " M48\n", true, false},
    {"a TAB", "G01*\tX0*", true, false},
    {"another control character", "G01*\x1bX0*", false, false},
    {"a NUL", std::string("G01*\0X0*", 8), false, false},
    {"DEL", "G01*\x7f", false, false},
    {"a double-byte character", "G04 \x82\xa0*", true, false},
    {"a lead byte without a trail byte", "G04 \x82\x0a*", false, false},
    {"0x80 is no lead byte", "G04 \x80\x40*", false, false},
    {"half-width kana", "G04 \xb1*", true, false},
    {"a lead byte cut by the end passes", "G04 \x82", true, false},
    {"a control character after the first 1000 bytes", std::string(1000, 'X') + "\x01", true,
     false},
    {"an empty file", "", true, false},
    {"a DXF file", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", true, false},
    {"a rewind stop before the header", "%\r\nM48\r\nMETRIC\r\n", true, true},
    {"comments and blank lines before the header", ";drill\n\n; made by hand\nM48\n", true, true},
    {"tools and hits without a header", ";T01 0.8mm\nT01C0.8\nT01\nX1000Y1000\n", true, true},
    {"tools without hits", "T01C0.8\nT02C1.0\n", true, false},
    {"hits without tools", "X1000Y1000\nM30\n", true, false},
    {"Gerber with tool-like lines", "%FSLAX24Y24*%\nT01C0.8\nX1000Y1000D03*\n", true, false},
    {"Gerber that begins with a lone %", "%\n%FSLAX24Y24*%\n", true, false},
};

TEST(GerberFileTestsTest, ContentTellsDrillAndGerberFiles) {
    GerberFolder folder;
    for (const FileTestCase& c : FileTestCases) {
        SCOPED_TRACE(c.name);
        // Drill and Gerber content alike goes into a .txt file, so the answers can come only from
        // the bytes, not from the extension.
        std::string path = folder.Write("file.txt", c.bytes);
        EXPECT_EQ(IsGerberTextFile(path), c.gerberText);
        EXPECT_EQ(IsExcellonFile(path), c.drill);
    }
    // Paths that are no readable file get false, unlike an empty file, which counts as text.
    EXPECT_FALSE(IsGerberTextFile(folder.Path().string())) << "a folder";
    EXPECT_FALSE(IsExcellonFile((folder.Path() / "none").string()));
}

// Defines tool 1 in the header, ends the header with the lone %, selects the tool and makes one
// hit, so the file adds elements to its layer.
const std::string Drill = "M48\nMETRIC,TZ\nT1C1\n%\nT1\nX1000Y1000\nM30\n";
// One stroke along X and an end of data: the shortest Gerber file here that is sure to add an
// element.
const std::string Stroke = "G01*X0Y0D02*X1000Y0D01*M02*";
// Sets format and unit but draws nothing, for the cases where a file must leave no trace in the
// layers.
const std::string OnlyParameters = "%FSLAX23Y23*%\n%MOMM*%\n";

// The files of one folder and what a read of all of them must leave behind. elementLayers holds a
// layer once for a run of elements, so a file counts once however many elements it gives.
struct FolderCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // the first is the chosen one
    std::vector<std::string> layerNames;                    // from layer 0 on
    std::vector<int> elementLayers;
};

// 104 characters, more than a layer name holds: the first 79 stay and the extension is lost with
// the rest.
const std::string LongName = std::string(100, 'n') + ".gbr";

const FolderCase FolderCases[] = {
    {"a drill file, two Gerber files and a bitmap",
     {{"c.gbr", Stroke}, {"a.drl", Drill}, {"b.gbr", Stroke}, {"d.bmp", std::string("BM\0\0", 4)}},
     {"a.drl", "b.gbr", "c.gbr"},
     {0, 1, 2}},
    {"a file that adds nothing gets no layer",
     {{"a.gbr", OnlyParameters}, {"b.gbr", Stroke}},
     {"b.gbr"},
     {0}},
    {"a single file", {{"only.gbr", Stroke}}, {"only.gbr"}, {0}},
    {"a long name is cut", {{LongName, Stroke}}, {LongName.substr(0, 79)}, {0}},
    {"a file with a control character is not read",
     {{"a.gbr", "G01*\x1bX0Y0D02*X1000Y0D01*"}, {"b.gbr", Stroke}},
     {"b.gbr"},
     {0}},
    {"a file with a TAB is read",
     {{"a.gbr", "G01*\tX0Y0D02*X1000Y0D01*"}, {"b.gbr", Stroke}},
     {"a.gbr", "b.gbr"},
     {0, 1}},
    {"a DXF file is read as Gerber data",
     {{"a.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"}, {"b.gbr", Stroke}},
     {"b.gbr"},
     {0}},
};

// Adds access to the layer names and a short view of the layers used to the drawing fixture.
class GerberFolderTest : public GerberDrawingTest {
protected:
    // A reference to the live table, so tests can plant names before a read as well as look at
    // them afterwards.
    static model::LayerNameTable& Names() { return State().document.layerNames; }

    // The layers of the elements after the first ones, a run of one layer given once.
    static std::vector<int> ElementLayers(size_t first = 0) {
        std::vector<model::ElementRecord> records = Records();
        std::vector<int> layers;
        for (size_t n = first; n < records.size(); ++n) {
            // Only neighbours are merged: layers 0, 0, 1, 0 give 0, 1, 0, so a return to an
            // earlier layer stays visible.
            if (layers.empty() || layers.back() != records[n].layer) {
                layers.push_back(records[n].layer);
            }
        }
        return layers;
    }
};

TEST_F(GerberFolderTest, ReadAllGivesEachFileALayer) {
    GerberImportSettings settings;
    settings.readAll = 1;
    for (const FolderCase& c : FolderCases) {
        SCOPED_TRACE(c.name);
        // Elements of the earlier cases stay in the drawing; this count is where the new ones
        // begin.
        size_t before = Records().size();
        // No case fills layer 5, so this name must be gone after the read: reading a folder clears
        // the names it does not set.
        Names()[5].Set("emptied");
        // A new folder for each case, because the read takes in every file it finds beside the
        // chosen one.
        GerberFolder folder;
        std::string chosen;
        for (const auto& [name, content] : c.files) {
            std::string path = folder.Write(name, content);
            // Keeps the path of the first file written and ignores the later ones.
            chosen = chosen.empty() ? path : chosen;
        }
        EXPECT_EQ(ReadGerberFolder(chosen, settings), GerberFolderRead);
        // Runs over the whole table, not just the layers in use, so that a leftover name such as
        // the planted one is caught.
        for (size_t n = 0; n < Names().size(); ++n) {
            std::string expected = n < c.layerNames.size() ? c.layerNames[n] : "";
            EXPECT_EQ(Names()[n].View(), expected) << "layer " << n;
        }
        EXPECT_EQ(ElementLayers(before), c.elementLayers);
    }
}

// With 130 files for layers 0 to 127, f127, f128 and f129 all land on layer 127. Each of them sets
// its name, so the last one, f129.gbr, remains.
TEST_F(GerberFolderTest, FilesAfterTheLastLayerShareIt) {
    GerberFolder folder;
    std::string chosen;
    for (int n = 0; n < 130; ++n) {
        char name[16];
        // The zero padding makes name order equal to number order; without it f10 would sort
        // before f2 and the expected layers would shift.
        std::snprintf(name, sizeof name, "f%03d.gbr", n);
        std::string path = folder.Write(name, Stroke);
        chosen = chosen.empty() ? path : chosen;
    }
    GerberImportSettings settings;
    settings.readAll = 1;
    EXPECT_EQ(ReadGerberFolder(chosen, settings), GerberFolderRead);
    EXPECT_EQ(Names()[126].View(), "f126.gbr");
    EXPECT_EQ(Names()[127].View(), "f129.gbr");
    EXPECT_EQ(ElementLayers().back(), LastGerberLayer);
}

// Without readAll the other file of the folder is left alone and layer 0 keeps its name. The
// settings passed in must take effect, as the file itself states no format, unit or aperture.
TEST_F(GerberFolderTest, OneFileKeepsTheLayerNamesAndTakesTheSettings) {
    GerberFolder folder;
    Names()[0].Set("copper");
    folder.Write("other.gbr", Stroke);
    std::string chosen = folder.Write("board.gbr", "G01*X0Y0D02*X1Y0D01*X2Y1D03*M02*");
    GerberImportSettings settings;
    settings.integerDigits = 2;
    settings.decimalDigits = 4;
    settings.zeroOmission = 1;
    settings.unit = GerberSettingInches;
    settings.scaleX = 2;
    settings.apertureShape = GerberSettingSquare;
    settings.apertureSize = 0.1;
    EXPECT_EQ(ReadGerberFolder(chosen, settings), GerberFolderRead);
    EXPECT_EQ(Names()[0].View(), "copper");
    // With trailing zeros omitted in 2.4, X1 is filled up to 100000, which is 10 inches or 254 mm,
    // and doubled to 508. The flash at X2Y1 is centred on (1016,254). Its half side is 0.1 inch /
    // 2 = 1.27 mm in both directions, so the X scale moves the aperture but does not stretch it.
    EXPECT_EQ(Elements(), (std::vector<std::string>{"line (0,0)-(508,0)",
                                                    "line (1014.73,252.73)-(1017.27,252.73)",
                                                    "line (1017.27,252.73)-(1017.27,255.27)",
                                                    "line (1017.27,255.27)-(1014.73,255.27)",
                                                    "line (1014.73,255.27)-(1014.73,252.73)"}))
        << "trailing zeros in 2.4 inches, X doubled, a square default aperture of 0.1 inch";
}

// Both blocks say X1000, which is 1 mm in the preset 3.3 format. Read as increments they reach 1
// and then 2; read as absolute positions the second would not move.
TEST_F(GerberFolderTest, IncrementalSettingAddsUp) {
    GerberFolder folder;
    std::string chosen = folder.Write("inc.gbr", "G01*X1000Y0D01*X1000Y0D01*M02*");
    GerberImportSettings settings;
    settings.coordinateMode = GerberSettingIncremental;
    EXPECT_EQ(ReadGerberFolder(chosen, settings), GerberFolderRead);
    EXPECT_EQ(Elements(), (std::vector<std::string>{"line (0,0)-(1,0)", "line (1,0)-(2,0)"}));
}

TEST_F(GerberFolderTest, AFullDrawingKeepsWhatWasReadAndSaysSo) {
    GerberFolder folder;
    std::string chosen = folder.Write("board.gbr", Stroke);
    // Marking the list as not ready makes adding fail at once, which the read reports as a full
    // drawing, without the need to fill one.
    model::ActiveElementListContext().SetElementListReady(false);
    EXPECT_EQ(ReadGerberFolder(chosen, {}), GerberFolderDrawingFull);
    // Puts the flag back for whatever uses the active context next. The check above is an EXPECT,
    // so this line is reached even when it fails.
    model::ActiveElementListContext().SetElementListReady(true);
}

// A read that gives no element says so, alone or with its folder; a file whose parameter block
// runs past its bound is refused, named with the block.
TEST_F(GerberFolderTest, NothingReadAndRefusedFilesSaySo) {
    // The files are written step by step because a folder read sees all that is there: first
    // nothing drawable, then one stroke, and last the refused file, which makes each later folder
    // read fail.
    GerberFolder folder;
    GerberImportSettings readAll;
    readAll.readAll = 1;
    const std::string parameters = folder.Write("params.gbr", OnlyParameters);
    EXPECT_EQ(ReadGerberFolder(parameters, {}), GerberFolderNothingRead);
    EXPECT_EQ(ReadGerberFolder(parameters, readAll), GerberFolderNothingRead);
    // Has a header and a tool but no hit, so the drill reader has nothing to add either.
    const std::string noHits = folder.Write("zero.drl", "M48\nMETRIC,TZ\nT1C1\n%\nG93X0Y0\nM30\n");
    EXPECT_EQ(ReadGerberFolder(noHits, {}), GerberFolderNothingRead);
    const std::string stroke = folder.Write("stroke.gbr", Stroke);
    EXPECT_EQ(ReadGerberFolder(parameters, readAll), GerberFolderRead)
        << "another file of the folder gave elements";
    EXPECT_EQ(ReadGerberFolder(stroke, {}), GerberFolderRead);

    // The macro body alone has MaxGerberParameterChars characters, so with its head the block is
    // over the bound. The stroke before it shows that a valid start does not save the file.
    const std::string huge = folder.Write(
        "huge.gbr", "G01*X0Y0D02*X1000Y0D01*\n%AMHUGE*0 " +
                        std::string(MaxGerberParameterChars, 'c') + "*1,1,1,0,0*%\nM02*");
    std::string errorText;
    EXPECT_EQ(ReadGerberFolder(huge, {}, &errorText), GerberFolderReadError);
    // The message quotes the start of the block and its offset. The bound on the quote counts from
    // after the %: "AMHUGE*0 " is 9 characters, and the rest is filled with c. The blocks before
    // it take 4 + 8 + 11 characters and a line end, hence byte 24.
    EXPECT_EQ(errorText, "huge.gbr: " + std::string(GerberBlockTooLongText) + "%AMHUGE*0 " +
                             std::string(GerberRefusedBlockChars - 9, 'c') + "… (24 バイト目)");
    // Emptied so that the next check sees only what the folder read writes.
    errorText.clear();
    EXPECT_EQ(ReadGerberFolder(stroke, readAll, &errorText), GerberFolderReadError);
    // The chosen file is stroke.gbr, yet the text names huge.gbr: a folder read reports the file
    // that failed, not the one that was picked.
    EXPECT_TRUE(errorText.starts_with("huge.gbr: ")) << errorText;
}

// The oval holes of a board program's drill file are routed paths, which the read leaves out and
// names with their count, for one file and for every file of a folder.
TEST_F(GerberFolderTest, RoutedHolesAreNamedAsLeftOut) {
    GerberFolder folder;
    const std::string copy = (folder.Path() / "ovals.drl").string();
    // Works on a copy, so that the folder read meets just this drill file and board.gbr and not
    // the other fixtures.
    std::filesystem::copy_file(std::filesystem::path(test_support::TestDataFolder()) /
                                   "exchange/gerber/drill_oval_routes.drl",
                               copy);
    folder.Write("board.gbr", Stroke);
    GerberImportSettings readAll;
    readAll.readAll = 1;
    // The same file is read first alone and then with its folder; board.gbr must add no kind to
    // the list in the second pass.
    for (const GerberImportSettings& settings : {GerberImportSettings{}, readAll}) {
        SCOPED_TRACE(settings.readAll == 1 ? "the folder" : "the file");
        GerberLeftOutKinds leftOut;
        EXPECT_EQ(ReadGerberFolder(copy, settings, nullptr, &leftOut), GerberFolderRead);
        ASSERT_EQ(leftOut.size(), 1u);
        EXPECT_EQ(leftOut[0].name, ExcellonRouteKind);
        EXPECT_EQ(leftOut[0].count, 2);
    }
    // Starts with a stale entry to show that the read empties the list itself instead of adding to
    // it. The drill file still lies in the folder, but without readAll its routes are not named.
    GerberLeftOutKinds leftOut{{"stale", 1}};
    EXPECT_EQ(ReadGerberFolder(folder.Write("only.gbr", Stroke), {}, nullptr, &leftOut),
              GerberFolderRead);
    EXPECT_TRUE(leftOut.empty());
}

// Some CAM programs end a parameter block's line with blanks; the file reads as without them.
TEST_F(GerberFolderTest, BlanksAfterAParameterBlockBeforeTheLineEnd) {
    GerberFolder folder;
    // The empty gap is the plain file for comparison. The gap that ends in \r turns the line end
    // into blanks followed by CR LF.
    for (const char* gap : {"", " ", "  \r", "   "}) {
        SCOPED_TRACE(std::string("gap \"") + gap + "\"");
        const size_t before = Records().size();
        const std::string text = std::string("%FSLAX33Y33*%") + gap + "\n%MOMM*%" + gap +
                                 "\n%ADD10C,0.1*%" + gap + "\nD10*" + gap + "\nX0Y0D02*" + gap +
                                 "\nX5000Y0D01*" + gap + "\nM02*" + gap + "\n";
        const std::string chosen = folder.Write("blanks.gbr", text);
        // Uses the pre-scan's settings, so the blanks have to be passed over by both the pre-scan
        // and the read.
        ASSERT_EQ(ReadGerberFolder(chosen, PreScanGerber(chosen)), GerberFolderRead);
        EXPECT_GT(Records().size(), before);
    }
}

// A board file block by block: every kind of parameter block, then word blocks that flash a
// circle and a macro pad and draw a stroke.
const std::vector<std::string> GapBlocks = {"%FSLAX33Y33*%",
                                            "%MOMM*%",
                                            "%AMBOX*21,1,2,1,0,0,0*%",
                                            "%ADD10C,1.5*%",
                                            "%ADD11BOX*%",
                                            "%LPD*%",
                                            "D10*",
                                            "X5000Y5000D03*",
                                            "D11*",
                                            "X8000Y5000D03*",
                                            "G01*X0Y0D02*",
                                            "X1000Y0D01*",
                                            "M02*"};

// The file with the gap after the blocks whose text begins with one of the heads.
std::string WithGaps(const std::string& gap, const std::vector<std::string>& heads) {
    std::string text;
    for (const std::string& block : GapBlocks) {
        const bool after = std::any_of(heads.begin(), heads.end(), [&](const std::string& head) {
            return block.starts_with(head);
        });
        text += block + (after ? gap : "\n");
    }
    return text;
}

// A named set of block beginnings. A head matches as a prefix, so "%FS" picks one block and "%"
// every parameter block.
struct GapPlace {
    const char* name;
    std::vector<std::string> heads;
};

// The place between word blocks leaves out M02, while the last one includes it and so also puts
// the gap at the very end of the file.
const GapPlace GapPlaces[] = {
    {"after FS", {"%FS"}},
    {"after MO", {"%MO"}},
    {"after AM", {"%AM"}},
    {"after AD", {"%AD"}},
    {"after LP", {"%LP"}},
    {"between word blocks", {"D", "X", "G"}},
    {"after every block", {"%", "D", "X", "G", "M"}},
};

// Blanks, tabs and line ends between blocks are passed over wherever they stand, by the file
// tests, the pre-scan and the read: the file gives the same settings and elements as without.
TEST_F(GerberFolderTest, GapsBetweenBlocksChangeNothing) {
    GerberFolder folder;
    const std::string plain = folder.Write("plain.gbr", WithGaps("", {}));
    // The plain file sets the measure: each variant is compared with its settings and elements,
    // not with numbers written here.
    const GerberImportSettings plainSettings = PreScanGerber(plain);
    ASSERT_EQ(ReadGerberFolder(plain, plainSettings), GerberFolderRead);
    const std::vector<std::string> expected = Elements();
    // The circle flash gives 1 element, the macro pad 4 lines and the stroke 1. The fixed count
    // keeps the comparison from holding between two empty lists.
    ASSERT_EQ(expected.size(), 6u) << "a circle, a rectangle of four lines and a stroke";
    for (const char* gap : {" ", "\t", "\r\n", "\n\n", " \t\r\n\t"}) {
        for (const GapPlace& place : GapPlaces) {
            SCOPED_TRACE(place.name + std::string(" gap \"") + gap + "\"");
            const size_t before = Records().size();
            const std::string path = folder.Write("gaps.gbr", WithGaps(gap, place.heads));
            const GerberImportSettings settings = PreScanGerber(path);
            EXPECT_EQ(settings.unit, plainSettings.unit);
            EXPECT_EQ(settings.integerDigits, plainSettings.integerDigits);
            EXPECT_EQ(settings.decimalDigits, plainSettings.decimalDigits);
            ASSERT_EQ(ReadGerberFolder(path, settings), GerberFolderRead);
            const std::vector<std::string> all = Elements();
            // Elements pile up from variant to variant, so only those from the count taken before
            // this read are compared.
            EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), expected);
        }
    }
}

const std::string Mark(platform::Utf8ByteOrderMark);

// Runs the same table with the mark in front. The mark must not count as content: "M48" stays too
// short for a drill file although the marked file has six bytes, and an empty file with a mark is
// still text.
TEST(GerberFileTestsTest, AByteOrderMarkAtTheStartChangesNoAnswer) {
    GerberFolder folder;
    for (const FileTestCase& c : FileTestCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.Write("marked.txt", Mark + c.bytes);
        EXPECT_EQ(IsGerberTextFile(path), c.gerberText);
        EXPECT_EQ(IsExcellonFile(path), c.drill);
    }
}

// Turns a whole import into lines of text, so that two imports can be compared in one check that
// shows each difference.
class GerberByteOrderMarkTest : public GerberFolderTest {
protected:
    // The file imported as the import command does, as lines: the pre-scan's format, the read's
    // result, the elements it added with their layers and the kinds it left out.
    static std::vector<std::string> Import(const std::string& path, int readAll = 0) {
        GerberImportSettings settings = PreScanGerber(path);
        std::vector<std::string> lines = {"format unit=" + std::to_string(settings.unit) +
                                          " mode=" + std::to_string(settings.coordinateMode) +
                                          " zeros=" + std::to_string(settings.zeroOmission) +
                                          " digits=" + std::to_string(settings.integerDigits) +
                                          "." + std::to_string(settings.decimalDigits) + " scale=" +
                                          Num(settings.scaleX) + "," + Num(settings.scaleY)};
        // Set after the pre-scan, whose result replaces the whole settings object.
        settings.readAll = readAll;
        const std::vector<model::ElementRecord> before = Records();
        GerberLeftOutKinds leftOut;
        // The result goes into the lines too, so two reads that differ only in success do not pass
        // as equal. The same call fills leftOut for the loop below.
        lines.push_back("result " +
                        std::to_string(ReadGerberFolder(path, settings, nullptr, &leftOut)));
        const std::vector<model::ElementRecord> after = Records();
        // Starts at the old size, which leaves out elements of earlier imports and lets two
        // imports in one drawing be compared.
        for (size_t n = before.size(); n < after.size(); ++n) {
            lines.push_back(Describe(after[n]) + " layer=" + std::to_string(after[n].layer));
        }
        for (const GerberLeftOutKind& kind : leftOut) {
            lines.push_back("left out " + kind.name + " " + std::to_string(kind.count));
        }
        return lines;
    }

    // Copies the names out, so they outlast the next folder read, which rewrites the table.
    static std::vector<std::string> LayerNames() {
        std::vector<std::string> names;
        for (const model::FixedText<80>& name : Names()) {
            names.emplace_back(name.View());
        }
        return names;
    }
};

// Reads in binary mode, so CR LF and other bytes reach the copies unchanged. A file that cannot be
// opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Windows editors and CAM programs may begin a file with a UTF-8 byte order mark: every Gerber
// and drill fixture reads with it as without it, by the file tests, the pre-scan and the read.
TEST_F(GerberByteOrderMarkTest, AMarkAtTheStartOfAFixtureChangesNothing) {
    const std::filesystem::path fixtures =
        std::filesystem::path(test_support::TestDataFolder()) / "exchange/gerber";
    std::vector<std::filesystem::path> files;
    // Looks at the folder itself and not at those below it, so the files of board_folder are left
    // to the next test.
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".gbr" || extension == ".drl") {
            files.push_back(entry.path());
        }
    }
    // The order of a directory listing is not defined; sorting makes each run go through the
    // fixtures alike.
    std::sort(files.begin(), files.end());
    // Guards against a loop that passes because it found few or no fixtures.
    ASSERT_GE(files.size(), 20u);
    GerberFolder folder;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string text = FileText(file);
        const std::vector<std::string> plain = Import(folder.Write("plain.txt", text));
        // The format and result lines are there for every import, so a file that gave something
        // has at least a third line.
        ASSERT_GT(plain.size(), 2u) << "the fixture gives elements";
        EXPECT_EQ(Import(folder.Write("marked.txt", Mark + text)), plain);
    }
}

// The read of a whole folder whose files begin with the mark gives each file its layer as
// without the marks.
TEST_F(GerberByteOrderMarkTest, AFolderOfMarkedFilesReadsAsWithoutTheMarks) {
    const std::filesystem::path board =
        std::filesystem::path(test_support::TestDataFolder()) / "exchange/gerber/board_folder";
    GerberFolder folder;
    // The two sets go into separate folders under the same file names, because a folder read takes
    // its layer names from the files.
    for (const char* name : {"copper.gbr", "holes.drl"}) {
        const std::string text = FileText(board / name);
        folder.Write(std::string("plain/") + name, text);
        folder.Write(std::string("marked/") + name, Mark + text);
    }
    const std::vector<std::string> plain = Import((folder.Path() / "plain/copper.gbr").string(), 1);
    // Taken before the marked folder is read, as that read sets the names anew.
    const std::vector<std::string> plainNames = LayerNames();
    // Shows that the drill file was read as well and got the second layer; otherwise equal lists
    // could mean that both reads missed it.
    ASSERT_EQ(plainNames[1], "holes.drl");
    EXPECT_EQ(Import((folder.Path() / "marked/copper.gbr").string(), 1), plain);
    EXPECT_EQ(LayerNames(), plainNames);
}

// A file in three parts. The test puts the mark between before and block, so the mark stands at
// the start of a block in the middle of the file.
struct MidFileMarkCase {
    const char* name;
    std::string before;
    std::string block; // the block the mark begins
    std::string after;
};

// Losing the middle block must show in the result. In the Gerber case the point stays at (0,0), so
// one line to (2,0) remains where the plain file gives two lines; in the drill case two hits
// remain of three.
const MidFileMarkCase MidFileMarkCases[] = {
    {"Gerber", "%FSLAX33Y33*%\n%MOMM*%\nG01*\nX0Y0D02*\n", "X1000Y0D01*\n", "X2000Y0D01*\nM02*\n"},
    {"drill", "M48\nMETRIC,TZ\nT1C1\n%\nT1\nX1000Y1000\n", "X2000Y2000\n", "X3000Y3000\nM30\n"},
};

// Further on in a file the mark is read as any other bytes: the block it begins cannot be
// parsed and adds nothing.
TEST_F(GerberByteOrderMarkTest, AMarkFurtherOnLosesItsBlock) {
    GerberFolder folder;
    for (const MidFileMarkCase& c : MidFileMarkCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> marked =
            Import(folder.Write("marked.txt", c.before + Mark + c.block + c.after));
        // The marked file must equal the one without the block, and the next check shows that the
        // block does matter, without which this equality would prove nothing.
        EXPECT_EQ(marked, Import(folder.Write("without.txt", c.before + c.after)));
        EXPECT_NE(marked, Import(folder.Write("plain.txt", c.before + c.block + c.after)));
    }
}

} // namespace
} // namespace exchange
