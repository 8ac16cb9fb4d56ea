#include "print/pdf_page_import.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "exchange/text/code_page_text.h"
#include "print/pdf_reader.h"
#include "tests/print/pdf_reader_test_support.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/memory_figures.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <span>
#include <sstream>

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr double Mm = print::PdfPointToMillimetre;
constexpr double PageHeight = 841.8898;

std::string ImportFixture(const std::string& name) {
    return test_support::TestDataFolder() + "/print/pdf_import/" + name;
}

print::PdfImportSettings DefaultSettings() {
    print::PdfImportSettings settings;
    std::copy(exchange::DefaultDxfDashPercentages.begin(),
              exchange::DefaultDxfDashPercentages.end(), settings.dashPatterns.begin());
    settings.penColors.fill(platform::Rgb(0, 0, 0));
    return settings;
}

class RecordingSink final : public print::PdfPageSink {
public:
    void AddElement(ElementRecord& record) override { records.push_back(record); }
    std::vector<ElementRecord> records;
};

// The records the interpreter makes of a page of a file, as the import frames them.
std::vector<ElementRecord> PageRecords(const std::string& path, int page) {
    print::PdfReader reader;
    std::vector<uint8_t> content;
    print::PdfPageBox box;
    EXPECT_EQ(reader.OpenPdf(path, content, box, page), print::PdfOpenOk);
    const print::PdfPageFrame frame = print::PdfPageFrameOf(box, reader.m_pageRotation);
    const print::PdfImportSettings settings = DefaultSettings();
    RecordingSink sink;
    print::PdfContentInterpreter interpreter(reader, settings, sink);
    EXPECT_EQ(interpreter.InterpretPdfPage(content, frame), 0);
    return sink.records;
}

struct Segment {
    double x1, y1, x2, y2;
};

// The segments the fixture script drew on page 1, in points.
const Segment DrawnLines[] = {
    {72, 72, 300, 72},    {72, 72, 72, 300},   {100, 500, 400, 500}, {50, 600, 150, 600},
    {150, 600, 150, 650}, {150, 650, 50, 650}, {50, 650, 50, 600},
};

bool SameLine(double x1, double y1, double x2, double y2, const Segment& s) {
    constexpr double Tolerance = 1e-4;
    return std::fabs(x1 - s.x1 * Mm) < Tolerance && std::fabs(y1 - s.y1 * Mm) < Tolerance &&
           std::fabs(x2 - s.x2 * Mm) < Tolerance && std::fabs(y2 - s.y2 * Mm) < Tolerance;
}

struct WordBox {
    std::string word;
    double xMin, yMin, xMax, yMax;
};

// Each word's box as pdftotext reads it (points, y downwards from the page's top).
std::vector<WordBox> PdftotextWords(const std::string& path) {
    print_test::ScratchFolder folder;
    const print_test::ToolResult run = print_test::RunTool(
        {"/usr/bin/pdftotext", "-bbox", "-f", "1", "-l", "1", path, folder.Sub("words.html")},
        folder.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string html = print_test::ReadWholeFile(folder.Sub("words.html"));
    const std::regex pattern(
        R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    std::vector<WordBox> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()),
                         std::stod(m[3].str()), std::stod(m[4].str())});
    }
    return words;
}

TEST(PdfPageImport, TheFixturesAreSoundPdf) {
    print_test::ScratchFolder folder;
    for (const char* name : {"page.pdf", "one_page.pdf"}) {
        print_test::ExpectQpdfAccepts(ImportFixture(name), folder.Path());
    }
    EXPECT_EQ(print::CountPdfPages(ImportFixture("page.pdf")), 4);
    EXPECT_EQ(print::CountPdfPages(ImportFixture("one_page.pdf")), 1);
    EXPECT_EQ(print::CountPdfPages(folder.Sub("missing.pdf")), print::PdfOpenFailed);
    // The script makes them byte for byte with reportlab as installed.
    const print_test::ToolResult run = print_test::RunTool(
        {"/usr/bin/python3", ImportFixture("make_import_fixtures.py"), folder.Sub("made")},
        folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"page.pdf", "one_page.pdf"}) {
        EXPECT_TRUE(print_test::ReadWholeFile(folder.Sub(std::string("made/") + name)) ==
                    print_test::ReadWholeFile(ImportFixture(name)))
            << name;
    }
}

TEST(PdfPageImport, LinesLandWhereTheScriptDrewThem) {
    const std::vector<ElementRecord> records = PageRecords(ImportFixture("page.pdf"), 1);
    for (const Segment& drawn : DrawnLines) {
        const auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) {
            return r.type == ElementType::Line &&
                   SameLine(r.line.x1, r.line.y1, r.line.x2, r.line.y2, drawn);
        });
        ASSERT_NE(found, records.end()) << drawn.x1 << " " << drawn.y1;
        if (drawn.y1 == 500) {
            EXPECT_EQ(found->pen, 4); // blue
            EXPECT_EQ(found->lineType, 1);
            EXPECT_NEAR(found->line.pitch, 3.175, 1e-9); // 9 points
        }
        if (drawn.y2 == 72) {
            EXPECT_EQ(found->pen, 2); // red
        }
    }
    // The curve ends where the script ended it.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const ElementRecord& r) {
        return r.type == ElementType::Line && std::fabs(r.line.x2 - 300 * Mm) < 1e-6 &&
               std::fabs(r.line.y2 - 100 * Mm) < 1e-6;
    }));

    // Pages 2 to 4 draw the same line on boxes turned by 90, 180 and 270 degrees to portrait.
    const Segment turnedLines[] = {{100, 741.8898, 100, 641.8898},
                                   {495.2756, 741.8898, 395.2756, 741.8898},
                                   {495.2756, 100, 495.2756, 200}};
    for (int page = 2; page <= 4; ++page) {
        const std::vector<ElementRecord> turned = PageRecords(ImportFixture("page.pdf"), page);
        ASSERT_EQ(turned.size(), 1u);
        EXPECT_TRUE(SameLine(turned[0].line.x1, turned[0].line.y1, turned[0].line.x2,
                             turned[0].line.y2, turnedLines[page - 2]))
            << page;
    }
}

// pdftotext reads the page independently: every text starts at its first word's box, and is
// about as high as that box.
TEST(PdfPageImport, TextsLandOnPdftotextsWordBoxes) {
    const std::string path = ImportFixture("one_page.pdf");
    const std::vector<ElementRecord> records = PageRecords(path, 1);
    const std::vector<WordBox> words = PdftotextWords(path);
    struct Expected {
        const char* text;
        const char* firstWord;
        double size;
    };
    const Expected expected[] = {{"PLAIN", "PLAIN", 12},
                                 {"SCALED", "SCALED", 24},
                                 {"SP ACED", "SP", 12},
                                 {"\x93\xfa\x96{\x8c\xea", "日本語", 14},
                                 {"\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8", "漢字かな", 15}};
    for (const Expected& e : expected) {
        const auto text = std::find_if(records.begin(), records.end(), [&](const auto& r) {
            return r.type == ElementType::Text && r.text.string == e.text;
        });
        ASSERT_NE(text, records.end()) << e.firstWord;
        const auto word = std::find_if(words.begin(), words.end(),
                                       [&](const WordBox& w) { return w.word == e.firstWord; });
        ASSERT_NE(word, words.end()) << e.firstWord;
        EXPECT_NEAR(text->text.x, word->xMin * Mm, 0.5) << e.firstWord;
        // Below the baseline by the font box's lower edge, or on it for a font without a box:
        // never farther from the box's bottom than a quarter of the size.
        EXPECT_NEAR(text->text.y, (PageHeight - word->yMax) * Mm, 0.25 * e.size * Mm)
            << e.firstWord;
        EXPECT_NEAR(text->text.height, e.size * Mm, 1e-6) << e.firstWord;
        EXPECT_NEAR(text->text.direction, 0.0, 1e-9);
    }
    // The TJ number opens the word gap pdftotext sees between "SP" and "ACED": a blank, whose
    // half-width cell takes up the gap of half the size, so the spacing stays as it was.
    const auto spaced = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.type == ElementType::Text && r.text.string == "SP ACED";
    });
    EXPECT_NEAR(spaced->text.spacing, 0.0, 1e-6);
}

// Texts of fonts under /WinAnsiEncoding read as pdftotext reads them, in the drawing's code page:
// the micro sign becomes the Greek mu that stands in for it, a character the code page lacks its
// full-width question mark.
TEST(PdfPageImport, WinAnsiTextsReadAsPdftotextReadsThem) {
    const std::string path = ImportFixture("winansi.pdf");
    print_test::ScratchFolder folder;
    const print_test::ToolResult run =
        print_test::RunTool({"/usr/bin/pdftotext", path, folder.Sub("text.txt")}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string peer = print_test::ReadWholeFile(folder.Sub("text.txt"));
    struct Expected {
        const char* utf8;
        const char* cp932;
    };
    const Expected expected[] = {{"45\u00b0 \u00b10.1 5 \u00b5m", "45\x81\x8b \x81\x7d"
                                                                  "0.1 5 \x83\xcam"},
                                 {"\u00c4nderung", "\x81\x48nderung"}};
    const std::vector<ElementRecord> records = PageRecords(path, 1);
    for (const Expected& e : expected) {
        EXPECT_NE(peer.find(e.utf8), std::string::npos) << peer;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const ElementRecord& r) {
            return r.type == ElementType::Text && r.text.string == e.cp932;
        })) << e.utf8;
    }
}

// A page of a typesetter of Type 1 fonts: ligature glyphs, quotes and dashes named by the font's
// /Differences and WinAnsiEncoding, words parted by the offsets of TJ arrays. Every line reads as
// pdftotext reads it, in the drawing's code page.
TEST(PdfPageImport, LigaturesQuotesAndWordGapsReadAsPdftotextReadsThem) {
    const std::string path = ImportFixture("ligatures.pdf");
    print_test::ScratchFolder folder;
    const print_test::ToolResult run =
        print_test::RunTool({"/usr/bin/pdftotext", path, folder.Sub("text.txt")}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream peer(print_test::ReadWholeFile(folder.Sub("text.txt")));
    std::vector<std::string> peerLines;
    for (std::string line; std::getline(peer, line);) {
        if (!line.empty() && line != "\f") {
            peerLines.push_back(exchange::Utf8ToShiftJis(line, line.size() * 2));
        }
    }
    std::vector<std::string> texts;
    for (const ElementRecord& r : PageRecords(path, 1)) {
        if (r.type == ElementType::Text) {
            texts.push_back(r.text.string);
        }
    }
    std::sort(peerLines.begin(), peerLines.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, peerLines);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\x81\x5c Font configuration files"),
              texts.end());
    // The script makes it byte for byte with reportlab as installed.
    const print_test::ToolResult made = print_test::RunTool(
        {"/usr/bin/python3", ImportFixture("make_ligature_fixture.py"), folder.Path()},
        folder.Path());
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(print_test::ReadWholeFile(folder.Sub("ligatures.pdf")) ==
                print_test::ReadWholeFile(path));
}

// The words of a text, parted by blanks.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// pdftotext's text of the page in the drawing's code page, each presentation form of a ligature
// (U+FB00 to U+FB06, which the code page lacks) spelt in its letters.
std::string PdftotextInCodePage(const std::string& path) {
    print_test::ScratchFolder folder;
    const print_test::ToolResult run =
        print_test::RunTool({"/usr/bin/pdftotext", path, folder.Sub("text.txt")}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    std::string text = print_test::ReadWholeFile(folder.Sub("text.txt"));
    const std::pair<std::string, std::string> spelt[] = {
        {"\uFB00", "ff"},  {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"},
        {"\uFB04", "ffl"}, {"\uFB05", "st"}, {"\uFB06", "st"}};
    for (const auto& [form, letters] : spelt) {
        for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at)) {
            text.replace(at, form.size(), letters);
        }
    }
    return exchange::Utf8ToShiftJis(text, text.size() * 2);
}

// Pages of typesetters that leave their glyphs' names to the fonts: pdfTeX's page without
// ToUnicode maps, whose Type 1 fonts keep their codes in their built-in encodings (ligatures at
// codes below 32, TeX's quotes at the codes of the backslash and the straight double quote), and
// a page whose ToUnicode map gives its ligatures as presentation forms. Their words are
// pdftotext's, in the drawing's code page.
TEST(PdfPageImport, TypesetPagesReadAsPdftotextReadsThem) {
    const struct {
        const char* fixture;
        const char* telling; // a text the page makes
    } cases[] = {
        {"tex_builtin_encoding.pdf", "The differences between \x81\x67tricks\x81\x68 and "
                                     "\x81\x65quotes\x81\x66 affect the first office"},
        {"ligature_map.pdf", "of baffling flow in offices and raffles"},
    };
    for (const auto& c : cases) {
        const std::string path = ImportFixture(c.fixture);
        std::string texts;
        std::vector<std::string> made;
        for (const ElementRecord& r : PageRecords(path, 1)) {
            if (r.type == ElementType::Text) {
                texts += r.text.string + " ";
                made.push_back(r.text.string);
            }
        }
        EXPECT_EQ(Words(texts), Words(PdftotextInCodePage(path))) << c.fixture;
        EXPECT_NE(std::find(made.begin(), made.end(), c.telling), made.end()) << c.fixture;
    }
    // The map's page is made byte for byte by its script; pdfTeX's is stored as pdfTeX made it.
    print_test::ScratchFolder folder;
    const print_test::ToolResult made = print_test::RunTool(
        {"/usr/bin/python3", ImportFixture("make_ligature_map_fixture.py"), folder.Path()},
        folder.Path());
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(print_test::ReadWholeFile(folder.Sub("ligature_map.pdf")) ==
                print_test::ReadWholeFile(ImportFixture("ligature_map.pdf")));
}

std::vector<const dwg::CDwgLine*> DatabaseLines(const dwg::CDwgDatabase& database) {
    std::vector<const dwg::CDwgLine*> lines;
    for (const dwg::CDwgObject* child : database.GetModelSpaceRecord()->GetChildren()) {
        if (const auto* line = dynamic_cast<const dwg::CDwgLine*>(child)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The page as records in a form that compares whole.
std::vector<std::string> RecordLines(const std::vector<ElementRecord>& records) {
    std::vector<std::string> lines;
    for (const ElementRecord& r : records) {
        lines.push_back(r.type == ElementType::Text
                            ? "text " + std::to_string(r.text.x) + " " + std::to_string(r.text.y) +
                                  " " + r.text.string
                            : "line " + std::to_string(r.pen) + " " + std::to_string(r.lineType) +
                                  " " + std::to_string(r.line.x1) + " " +
                                  std::to_string(r.line.y1) + " " + std::to_string(r.line.x2) +
                                  " " + std::to_string(r.line.y2));
    }
    return lines;
}

// Written again with its objects in object streams and a cross-reference stream (as PDF 1.5 and
// later writers do), every page imports as its classic form does.
TEST(PdfPageImport, ObjectStreamsImportAsTheClassicForm) {
    print_test::ScratchFolder folder;
    const std::string packed = folder.Sub("packed.pdf");
    const print_test::ToolResult run = print_test::RunTool(
        {"qpdf", "--object-streams=generate", ImportFixture("page.pdf"), packed}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(print_test::ReadWholeFile(packed).find("/ObjStm"), std::string::npos);
    EXPECT_EQ(print::CountPdfPages(packed), 4);
    for (int page = 1; page <= 4; ++page) {
        const std::vector<std::string> classic =
            RecordLines(PageRecords(ImportFixture("page.pdf"), page));
        EXPECT_FALSE(classic.empty()) << page;
        EXPECT_EQ(RecordLines(PageRecords(packed, page)), classic) << page;
    }
}

TEST(PdfPageImport, ThePageFillsTheDatabase) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(print::ImportPdfPage(database, ImportFixture("page.pdf"), 1, DefaultSettings()), 0);
    ASSERT_NE(database.GetModelSpaceRecord(), nullptr);
    const std::vector<const dwg::CDwgLine*> lines = DatabaseLines(database);
    for (const Segment& drawn : DrawnLines) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const dwg::CDwgLine* line) {
                                    return SameLine(line->start.x, line->start.y, line->end.x,
                                                    line->end.y, drawn);
                                }))
            << drawn.x1 << " " << drawn.y1;
    }
    int texts = 0;
    for (const dwg::CDwgObject* child : database.GetModelSpaceRecord()->GetChildren()) {
        texts += dynamic_cast<const dwg::CDwgText*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(texts, 5);
}

// A page of 120,000 fine strokes (a circuit board's hatched copper, a few megabytes of content in a
// file of a few hundred kilobytes) opens whole: the element allowance goes by the content.
TEST(PdfPageImport, APageOfFineStrokesOpens) {
    print_test::ScratchFolder folder;
    const std::string path = folder.Sub("fine_strokes.pdf");
    const print_test::ToolResult made = print_test::RunTool(
        {"/usr/bin/python3", ImportFixture("make_fine_strokes.py"), path}, folder.Path());
    ASSERT_EQ(made.status, 0) << made.output;
    dwg::CDwgDatabase database;
    ASSERT_EQ(print::ImportPdfPage(database, path, 1, DefaultSettings()), 0);
    EXPECT_EQ(DatabaseLines(database).size(), 120000u);
}

// Pages as dense as real prints of circuit boards open whole, whatever their files compress to:
// 120,000 strokes in about ten kilobytes, and 1,000 round pads of four Bezier curves each (160
// lines a pad) in some fifty kilobytes.
TEST(PdfPageImport, DensePagesOfStrokesAndPadsOpen) {
    print_test::ScratchFolder folder;
    const print_test::ToolResult made = print_test::RunTool(
        {"/usr/bin/python3", ImportFixture("make_dense_pages.py"), folder.Path()}, folder.Path());
    ASSERT_EQ(made.status, 0) << made.output;
    const struct {
        const char* name;
        size_t lines;
        size_t maxFileBytes;
    } cases[] = {
        {"dense_strokes.pdf", 120000, 16 * 1024},
        {"round_pads.pdf", 160000, 64 * 1024},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Sub(c.name);
        EXPECT_LE(print_test::ReadWholeFile(path).size(), c.maxFileBytes) << c.name;
        dwg::CDwgDatabase database;
        ASSERT_EQ(print::ImportPdfPage(database, path, 1, DefaultSettings()), 0) << c.name;
        EXPECT_EQ(DatabaseLines(database).size(), c.lines) << c.name;
    }
}

// A board's Gerber file of 2,350 round pads on a 0.1 inch grid and 2,000 tracks between them.
std::string BoardGerber() {
    std::ostringstream gerber;
    gerber << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.2*%\n%ADD11C,0.25*%\nD10*\n";
    const auto at = [](int column, double row) {
        return "X" + std::to_string(5000000 + column * 2540000) + "Y" +
               std::to_string(static_cast<int64_t>(5000000 + row * 2540000));
    };
    for (int row = 0; row < 47; ++row) {
        for (int column = 0; column < 50; ++column) {
            gerber << at(column, row) << "D03*\n";
        }
    }
    gerber << "D11*\n";
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 50; ++column) {
            gerber << at(column, row + 0.5) << "D02*\n"
                   << "X" << 6500000 + column * 2540000 << "D01*\n";
        }
    }
    gerber << "M02*\n";
    return gerber.str();
}

// gerbv's print of the board, made at test time, opens whole: each pad a filled circle of two
// curves (80 lines), each track a stroke, 190,000 elements in all, as dense as real board
// prints are.
TEST(PdfPageImport, ABoardPrintOfGerbvOpens) {
    print_test::ScratchFolder folder;
    print_test::WriteWholeFile(folder.Sub("board.gbr"), BoardGerber());
    const print_test::ToolResult printed = print_test::RunTool(
        {"/usr/bin/gerbv", "-x", "pdf", "-o", folder.Sub("board.pdf"), folder.Sub("board.gbr")},
        folder.Path());
    ASSERT_EQ(printed.status, 0) << printed.output;
    dwg::CDwgDatabase database;
    ASSERT_EQ(print::ImportPdfPage(database, folder.Sub("board.pdf"), 1, DefaultSettings()), 0);
    EXPECT_EQ(DatabaseLines(database).size(), 2350u * 80 + 2000);
}

// Pages whose content streams begin with one holding nothing but a line break (as some DVI
// converters write every page) or nothing at all read as one content: the matrix of the second
// stream places the line of the third.
TEST(PdfPageImport, AContentArrayLedByAnEmptyStreamKeepsItsCoordinates) {
    for (const std::string first : {"\n", "\r\n", " ", ""}) {
        const std::string file = print_test::BuildPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>",
            "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R 6 0 R] >>",
            print_test::StreamBody(first),
            print_test::StreamBody("1 0 0 1 72 720 cm"),
            print_test::StreamBody("0 -50 m 144 -50 l S"),
        });
        print_test::ScratchFolder folder;
        const std::string path = folder.Sub("led.pdf");
        print_test::WriteWholeFile(path, file);
        const std::vector<ElementRecord> records = PageRecords(path, 1);
        ASSERT_EQ(records.size(), 1u) << static_cast<int>(first.size());
        EXPECT_TRUE(SameLine(records[0].line.x1, records[0].line.y1, records[0].line.x2,
                             records[0].line.y2, {72, 670, 216, 670}))
            << records[0].line.x1 << " " << records[0].line.y1 << " " << records[0].line.x2;
    }
}

// A page may cost three times what the real prints that cost the most for their file's size
// cost, at least the fixed part that small dense pages need: gerbv's prints of its example board
// open, the hostile page of a million lines in 44 kilobytes does not. What a page takes in memory
// goes by its cost with the margin, and fits where it leaves the reserve of the shared memory, or
// half of it where that is less, and stays within the process's own limits, which keep none.
TEST(PdfPageImport, ThePageAllowanceGoesByTheFileAndTheMemory) {
    constexpr int64_t Fixed = print::PdfPageFixedCost;
    constexpr int64_t PerKilobyte = print::PdfCostPerFileKilobyte;
    const struct {
        uint64_t fileBytes;
        int64_t allowance;
    } files[] = {
        {0, Fixed},
        {44140, 43 * PerKilobyte},     // a million lines inflated
        {75105, 73 * PerKilobyte},     // gerbv's print of ekf2's drill0.exc: 217,486 lines
        {488749, 477 * PerKilobyte},   // of two copper layers: 955,860 lines
        {1919111, 1874 * PerKilobyte}, // of fifteen layers: 3,825,386 lines
        {uint64_t{1} << 50, int64_t{INT32_MAX} * PerKilobyte},
    };
    for (const auto& c : files) {
        EXPECT_EQ(print::PdfPageCostAllowance(c.fileBytes), c.allowance) << c.fileBytes;
    }
    EXPECT_GE(PerKilobyte, 3 * 2963);
    EXPECT_LT(print::PdfPageCostAllowance(44140), 1000000);

    constexpr int64_t Margin = 100 + print::PdfPageMemoryMarginPercent;
    constexpr print::PdfUnitBytes Line = print::PdfLineUnitBytes;
    constexpr print::PdfUnitBytes Text = print::PdfTextUnitBytes;
    const struct {
        int64_t cost;
        int64_t textCost;
        uint64_t resident;
        uint64_t addressSpace;
    } pages[] = {
        {0, 0, 0, 0},
        {100, 0, Line.resident * Margin, Line.addressSpace * Margin},
        {100, 100, Text.resident * Margin, Text.addressSpace * Margin},
        {300, 200, (Line.resident + 2 * Text.resident) * Margin,
         (Line.addressSpace + 2 * Text.addressSpace) * Margin},
        {INT64_MAX, 0, UINT64_MAX, UINT64_MAX},
        {INT64_MAX, INT64_MAX / 2, UINT64_MAX, UINT64_MAX},
    };
    for (const auto& c : pages) {
        const print::PdfPageMemoryNeed need = print::PdfPageMemory(c.cost, c.textCost);
        EXPECT_EQ(need.resident, c.resident) << c.cost << " " << c.textCost;
        EXPECT_EQ(need.addressSpace, c.addressSpace) << c.cost << " " << c.textCost;
    }
    // A page of 600 MB resident and 700 MB of address space, and one of 1 MB.
    constexpr print::PdfPageMemoryNeed Page{uint64_t{600} << 20, uint64_t{700} << 20};
    constexpr print::PdfPageMemoryNeed Small{uint64_t{1} << 20, uint64_t{1} << 20};
    constexpr uint64_t Reserve = print::PdfSharedMemoryReserve;
    constexpr print::PdfPageMemoryNeed OfReserve{Reserve, 0};
    constexpr uint64_t None = UINT64_MAX;
    const struct {
        print::PdfPageMemoryNeed page;
        uint64_t shared;
        uint64_t own;
        bool fits;
    } rooms[] = {
        {Page, Page.resident + Reserve, None, true},
        {Page, Page.resident + Reserve - 1, None, false},
        {Page, None, Page.addressSpace, true},
        {Page, None, Page.addressSpace - 1, false},
        {Page, Reserve - 1, None, false},
        {Page, Page.resident + Reserve, Page.addressSpace, true},
        // Where less than twice the reserve is left, a page may take half of it.
        {Small, 2 * Small.resident, None, true},
        {Small, 2 * Small.resident - 1, None, false},
        {Small, 0, None, false},
        {{0, 0}, 0, 0, true},
        // The two meet at twice the reserve.
        {OfReserve, 2 * Reserve, None, true},
        {OfReserve, 2 * Reserve - 1, None, false},
        {{Reserve + 1, 0}, 2 * Reserve, None, false},
    };
    for (const auto& c : rooms) {
        EXPECT_EQ(print::PdfPageFitsMemory(c.page, {c.shared, c.own}), c.fits)
            << c.page.resident << " " << c.shared << " " << c.own;
    }
}

// The least shared memory left that holds a page of this resident memory: twice it where that
// leaves less than the reserve, else it with the reserve.
uint64_t LeastSharedHolding(uint64_t resident) {
    constexpr uint64_t Reserve = print::PdfSharedMemoryReserve;
    return resident < Reserve ? 2 * resident : resident + Reserve;
}

// A file of one page of count lines (rectangles, and strokes for what is left over), its content
// Flate-compressed, padded by a stream no page names to at least fileBytes.
std::string PageOfLines(int64_t count, size_t fileBytes) {
    std::string content;
    for (int64_t i = 0; i < count / 4; ++i) {
        content += "0 0 1 1 re S\n";
    }
    for (int64_t i = 0; i < count % 4; ++i) {
        content += "0 0 m 1 1 l S\n";
    }
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        print_test::StreamBody(print_test::Deflated(content), " /Filter /FlateDecode"),
        print_test::StreamBody(""),
    };
    const size_t bare = print_test::BuildPdf(bodies).size();
    bodies.back() =
        print_test::StreamBody(std::string(fileBytes > bare ? fileBytes - bare : 0, 'x'));
    return print_test::BuildPdf(bodies);
}

// Pages just within and just past each bound: the fixed part of a small file, the part of a file
// of 40 KB by its size, and the memory left; a page past its allowance is refused as too dear
// whatever the memory, one that only the memory cannot hold with the memory message. Neither
// leaves a line in the database.
TEST(PdfPageImport, APageOpensWithinEachBoundAndIsRefusedPastIt) {
    constexpr platform::MemoryLeft Plenty{uint64_t{64} << 30, uint64_t{64} << 30};
    constexpr size_t FileBytes = 40 * 1024;
    constexpr int64_t OfFile = 40 * print::PdfCostPerFileKilobyte;
    constexpr int64_t OfMemory = 50000;
    const platform::MemoryLeft Memory{
        LeastSharedHolding(print::PdfPageMemory(OfMemory, 0).resident), UINT64_MAX};
    const struct {
        const char* bound;
        int64_t lines;
        size_t fileBytes;
        platform::MemoryLeft memory;
        int result;
    } cases[] = {
        {"fixed", print::PdfPageFixedCost, 0, Plenty, 0},
        {"fixed", print::PdfPageFixedCost + 1, 0, Plenty, print::PdfImportTooManyElements},
        {"file", OfFile, FileBytes, Plenty, 0},
        {"file", OfFile + 1, FileBytes, Plenty, print::PdfImportTooManyElements},
        {"memory", OfMemory, 0, Memory, 0},
        {"memory", OfMemory + 1, 0, Memory, print::PdfOpenNoMemory},
        {"both", OfFile + 1, FileBytes, Memory, print::PdfImportTooManyElements},
    };
    print_test::ScratchFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.Sub("lines.pdf");
        print_test::WriteWholeFile(path, PageOfLines(c.lines, c.fileBytes));
        print::PdfImportSettings settings = DefaultSettings();
        settings.memoryLeft = c.memory;
        dwg::CDwgDatabase database;
        EXPECT_EQ(print::ImportPdfPage(database, path, 1, settings), c.result)
            << c.bound << " " << c.lines;
        EXPECT_EQ(DatabaseLines(database).size(), c.result == 0 ? static_cast<size_t>(c.lines) : 0u)
            << c.bound << " " << c.lines;
    }
}

// A system of so much memory available and free swap, the process in no control group.
std::vector<test_support::FigureChange> SystemAlone(uint64_t availableMegabytes,
                                                    uint64_t freeSwapMegabytes) {
    return {{"unified/proc/self/cgroup", "0::/\n"},
            {"unified/proc/meminfo",
             "MemAvailable: " + std::to_string(availableMegabytes * 1024) +
                 " kB\nSwapFree: " + std::to_string(freeSwapMegabytes * 1024) + " kB\n"}};
}

std::string Megabytes(uint64_t megabytes) {
    return std::to_string(megabytes << 20) + "\n";
}

// Pages of a thousand lines and of a print of two copper layers (955,860 lines, 670 MB) against
// what the machine's figures leave (tests/data/platform/memory_figures, of a system of 16 GB
// available and 8 GB of free swap whose process's control group holds 512 MB beyond its file
// cache and may put 768 MB in swap, and whose parent holds 576 MB beyond its own): little
// available and no group, free swap or none, a group of 300 MB whose swap limits leave it swap
// or allow it none, and a group without a limit that allows little or no swap under a parent of
// 500 MB. The small page opens however little is left; a page that does not fit gets the memory
// message and leaves the database without a line.
TEST(PdfPageImport, APageOpensWhereTheMachinesFiguresLeaveItRoom) {
    constexpr int64_t SmallLines = 1000;
    constexpr int64_t TwoLayerLines = 955860;
    print_test::ScratchFolder folder;
    const std::string small = folder.Sub("small.pdf");
    const std::string twoLayers = folder.Sub("two_layers.pdf");
    print_test::WriteWholeFile(small, PageOfLines(SmallLines, 0));
    print_test::WriteWholeFile(
        twoLayers,
        PageOfLines(TwoLayerLines, (TwoLayerLines / print::PdfCostPerFileKilobyte + 1) * 1024));
    const std::string scope = "unified/groups/work.slice/import.scope";
    const test_support::FigureChange scopeOf300{scope + "/memory.max", Megabytes(512 + 300)};
    const test_support::FigureChange noSwap{scope + "/memory.swap.max", "0\n"};
    const test_support::FigureChange noOwnLimit{scope + "/memory.max", "max\n"};
    const test_support::FigureChange parentOf500{"unified/groups/work.slice/memory.max",
                                                 Megabytes(576 + 500)};
    constexpr int NoMemory = print::PdfOpenNoMemory;
    const struct {
        const char* what;
        std::vector<test_support::FigureChange> changes;
        int64_t lines;
        int result;
    } cases[] = {
        {"100 MB", SystemAlone(100, 0), SmallLines, 0},
        {"200 MB", SystemAlone(200, 0), SmallLines, 0},
        {"300 MB", SystemAlone(300, 0), SmallLines, 0},
        {"200 MB and 2 GB of swap", SystemAlone(200, 2048), SmallLines, 0},
        {"100 MB", SystemAlone(100, 0), TwoLayerLines, NoMemory},
        {"300 MB", SystemAlone(300, 0), TwoLayerLines, NoMemory},
        {"900 MB", SystemAlone(900, 0), TwoLayerLines, NoMemory},
        {"900 MB and 2 GB of swap", SystemAlone(900, 2048), TwoLayerLines, 0},
        {"a group of 100 MB that allows no swap",
         {{scope + "/memory.max", Megabytes(512 + 100)}, noSwap},
         SmallLines,
         0},
        {"a group of 300 MB that allows no swap", {scopeOf300, noSwap}, TwoLayerLines, NoMemory},
        {"a group of 300 MB whose swap limit leaves it 256 MB",
         {scopeOf300, {scope + "/memory.swap.max", Megabytes(128 + 256)}},
         TwoLayerLines,
         NoMemory},
        {"a group of 300 MB whose parent's swap limit leaves it 768 MB",
         {scopeOf300},
         TwoLayerLines,
         0},
        // The parent's room with its 768 MB of swap would hold the page, but none or little of
        // that swap is the process's to use.
        {"a group that allows no swap under a parent of 500 MB",
         {noOwnLimit, parentOf500, noSwap},
         TwoLayerLines,
         NoMemory},
        {"a group whose swap limit leaves it 10 MB under a parent of 500 MB",
         {noOwnLimit, parentOf500, {scope + "/memory.swap.max", Megabytes(128 + 10)}},
         TwoLayerLines,
         NoMemory},
    };
    for (const auto& c : cases) {
        const test_support::MemoryFigures figures;
        for (const test_support::FigureChange& change : c.changes) {
            figures.Change(change);
        }
        print::PdfImportSettings settings = DefaultSettings();
        settings.memoryLeft = figures.Read("unified");
        dwg::CDwgDatabase database;
        EXPECT_EQ(
            print::ImportPdfPage(database, c.lines == SmallLines ? small : twoLayers, 1, settings),
            c.result)
            << c.what << ", " << c.lines << " lines";
        EXPECT_EQ(DatabaseLines(database).size(), c.result == 0 ? static_cast<size_t>(c.lines) : 0u)
            << c.what << ", " << c.lines << " lines";
    }
}

int DatabaseTexts(const dwg::CDwgDatabase& database) {
    int texts = 0;
    for (const dwg::CDwgObject* child : database.GetModelSpaceRecord()->GetChildren()) {
        texts += dynamic_cast<const dwg::CDwgText*>(child) != nullptr ? 1 : 0;
    }
    return texts;
}

// The hostile corpus's pages of lines and of texts, each at its known cost (every unit of the
// second a text's), against the memory left just above and just below what it takes: in the
// memory shared with the rest of the machine its resident memory with the reserve, or half of
// what is left where that is less, to spare, under
// the process's own limit its address space with nothing but the page's margin. A page that does
// not fit gets the memory message and leaves the database without an element.
TEST(PdfPageImport, APageOpensWhereWhatItTakesFitsInTheMemoryLeft) {
    const struct {
        const char* page;
        int64_t cost;
        int64_t textCost;
        size_t lines;
        int texts;
    } pages[] = {
        {"lines_at_allowance.pdf", print::PdfPageFixedCost, 0, print::PdfPageFixedCost, 0},
        {"outside_texts_at_allowance.pdf", print::PdfPageFixedCost, print::PdfPageFixedCost, 0,
         print::PdfPageFixedCost / print::PdfTextCost},
    };
    constexpr uint64_t None = UINT64_MAX;
    for (const auto& p : pages) {
        const std::string path = test_support::TestDataFolder() + "/hostile/" + p.page;
        const print::PdfPageMemoryNeed takes = print::PdfPageMemory(p.cost, p.textCost);
        const uint64_t shared = LeastSharedHolding(takes.resident);
        const struct {
            platform::MemoryLeft left;
            int result;
        } rooms[] = {
            {{shared, None}, 0},
            {{shared - 1, None}, print::PdfOpenNoMemory},
            {{None, takes.addressSpace}, 0},
            {{None, takes.addressSpace - 1}, print::PdfOpenNoMemory},
        };
        for (const auto& r : rooms) {
            print::PdfImportSettings settings = DefaultSettings();
            settings.memoryLeft = r.left;
            dwg::CDwgDatabase database;
            ASSERT_EQ(print::ImportPdfPage(database, path, 1, settings), r.result)
                << p.page << " " << r.left.shared << " " << r.left.own;
            const bool opened = r.result == 0;
            EXPECT_EQ(DatabaseLines(database).size(), opened ? p.lines : 0u) << p.page;
            EXPECT_EQ(DatabaseTexts(database), opened ? p.texts : 0) << p.page;
        }
    }
}

// The hostile corpus's page of short texts whose characters code page 932 lacks costs just what
// a page of a small file may: it opens with every text, and one unit less of allowance refuses it.
TEST(PdfPageImport, APageOfShortTextsAtItsAllowanceOpensWhole) {
    const std::string path =
        test_support::TestDataFolder() + "/hostile/outside_texts_at_allowance.pdf";
    print::PdfImportSettings settings = DefaultSettings();
    dwg::CDwgDatabase database;
    ASSERT_EQ(print::ImportPdfPage(database, path, 1, settings), 0);
    EXPECT_EQ(DatabaseTexts(database), print::PdfPageFixedCost / print::PdfTextCost);
    settings.maxCost = print::PdfPageFixedCost - 1;
    dwg::CDwgDatabase refused;
    EXPECT_EQ(print::ImportPdfPage(refused, path, 1, settings), print::PdfImportTooManyElements);
}

// A page is walked for its allowance before anything is made: the page whose content inflates
// beyond what its file could hold as a real stream, refused, leaves the database without a line.
TEST(PdfPageImport, AnInflatedPagePastItsAllowanceIsRefusedBeforeBuildingAnything) {
    dwg::CDwgDatabase database;
    const std::string path = test_support::TestDataFolder() + "/hostile/line_bomb.pdf";
    EXPECT_EQ(print::ImportPdfPage(database, path, 1, DefaultSettings()),
              print::PdfImportTooManyElements);
    EXPECT_TRUE(DatabaseLines(database).empty());
}

// A page of a million path operators: a move, a line and a stroke in turn.
std::string MillionOperatorContent() {
    std::string content;
    content.reserve(333334 * 14);
    for (int i = 0; i < 333334; ++i) {
        content += "0 0 m 1 1 l S\n";
    }
    return content;
}
constexpr int64_t MillionOperatorTokens = 333334 * 7;

class ProgressSink final : public print::PdfPageSink {
public:
    void AddElement(ElementRecord&) override { ++elements; }
    bool GoOn(int64_t done, int64_t total) override {
        asked.push_back(done);
        EXPECT_GT(total, 0);
        return !cancelAt || asked.size() < static_cast<size_t>(cancelAt);
    }
    int64_t elements = 0;
    int cancelAt = 0;
    std::vector<int64_t> asked;
};

// A page of curves of a real page's size, compressed as the hostile corpus's pages are, asks for
// far more lines than its allowance: it is refused with nothing made, having counted its lines
// through no more of its content than the allowance takes.
TEST(PdfPageImport, APageOfCurvesPastItsAllowanceIsRefusedBeforeItsEnd) {
    print_test::ScratchFolder folder;
    const std::string path = folder.Sub("curves.pdf");
    const print_test::ToolResult made = print_test::RunTool(
        {"/usr/bin/python3", test_support::SourceFolder() + "/tools/make-hostile-corpus",
         "--curves", "0.05", "22", "f", path},
        folder.Path());
    ASSERT_EQ(made.status, 0) << made.output;
    dwg::CDwgDatabase database;
    EXPECT_EQ(print::ImportPdfPage(database, path, 1, DefaultSettings()),
              print::PdfImportTooManyElements);
    EXPECT_TRUE(DatabaseLines(database).empty());

    print::PdfReader reader;
    std::vector<uint8_t> content;
    print::PdfPageBox box;
    ASSERT_EQ(reader.OpenPdf(path, content, box, 1), print::PdfOpenOk);
    const uint64_t fileBytes = print_test::ReadWholeFile(path).size();
    print::PdfImportSettings settings = DefaultSettings();
    settings.maxCost = print::PdfPageCostAllowance(fileBytes);
    ASSERT_GT(content.size(), fileBytes * 16);
    ProgressSink sink;
    print::PdfContentInterpreter interpreter(reader, settings, sink);
    EXPECT_EQ(interpreter.CountPdfPage(content, print::PdfPageFrameOf(box, 0.0)),
              print::PdfImportTooManyElements);
    EXPECT_EQ(sink.elements, 0);
    ASSERT_FALSE(sink.asked.empty());
    EXPECT_LT(sink.asked.back(), static_cast<int64_t>(content.size() / 4 * 3));
}

TEST(PdfPageImport, ALongPageAsksForCancelAllAlong) {
    const std::string content = MillionOperatorContent();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()),
                                         content.size());
    print::PdfReader reader;
    print::PdfImportSettings settings = DefaultSettings();
    settings.maxCost = MillionOperatorTokens;
    const print::PdfPageFrame frame{100, 100, 0, 0, 0};
    {
        ProgressSink sink;
        print::PdfContentInterpreter interpreter(reader, settings, sink);
        EXPECT_EQ(interpreter.InterpretPdfPage(bytes, frame), 0);
        EXPECT_EQ(sink.elements, 333334);
        // Asked after every so many tokens, not once for the page: the position grows steadily.
        ASSERT_EQ(static_cast<int64_t>(sink.asked.size()),
                  MillionOperatorTokens / print::PdfProgressTokens);
        for (size_t i = 1; i < sink.asked.size(); ++i) {
            EXPECT_GT(sink.asked[i], sink.asked[i - 1]);
            EXPECT_LE(sink.asked[i] - sink.asked[i - 1], print::PdfProgressTokens * 3);
        }
    }
    ProgressSink cancelling;
    cancelling.cancelAt = 3;
    print::PdfContentInterpreter interpreter(reader, settings, cancelling);
    EXPECT_EQ(interpreter.InterpretPdfPage(bytes, frame), print::PdfImportCancelled);
    EXPECT_EQ(cancelling.asked.size(), 3u);
    EXPECT_LE(cancelling.elements, 3 * print::PdfProgressTokens / 7 + 1);
}

struct CancelCounter {
    int calls = 0;
};

int CancelAtOnce(void* userData, int, int total, int* cancel) {
    EXPECT_EQ(total, 1000);
    ++static_cast<CancelCounter*>(userData)->calls;
    *cancel = 1;
    return 1;
}

// The database's progress callback (the busy dialog's cancel in the program) ends the page, and
// the database's PDF forwarder gives the page to the reader it was lent.
TEST(PdfPageImport, TheBusyDialogsCancelEndsAPage) {
    print_test::ScratchFolder folder;
    const std::string path = folder.Sub("million.pdf");
    print_test::WriteWholeFile(path, print_test::BuildPdf(print_test::OnePageBodies(
                                         MillionOperatorContent(), "<< /Type /Font >>")));
    dwg::CDwgDatabase database;
    CancelCounter counter;
    database.SetProgressCallback(&counter, CancelAtOnce);
    EXPECT_EQ(database.ImportPdfFile(nullptr, path), -1);
    print::PdfImportModules modules(1);
    database.pdfPageReader = &modules;
    EXPECT_EQ(database.ImportPdfFile(nullptr, path), print::PdfImportCancelled);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_LE(DatabaseLines(database).size(), 2u * print::PdfProgressTokens);
}

int RecordProgress(void* userData, int done, int total, int*) {
    EXPECT_EQ(total, 1000);
    static_cast<std::vector<int>*>(userData)->push_back(done);
    return 1;
}

// The busy dialog's bar runs once through a page: the walk that counts its elements fills the
// first tenth, making them the rest.
TEST(PdfPageImport, TheProgressRunsOnceThroughCountingAndMaking) {
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        content += "0 0 m 1 1 l S\n";
    }
    print_test::ScratchFolder folder;
    const std::string path = folder.Sub("strokes.pdf");
    print_test::WriteWholeFile(path, print_test::BuildPdf(print_test::OnePageBodies(content, "")));
    dwg::CDwgDatabase database;
    std::vector<int> done;
    database.SetProgressCallback(&done, RecordProgress);
    database.progressInterval = 0;
    ASSERT_EQ(print::ImportPdfPage(database, path, 1, DefaultSettings()), 0);
    EXPECT_EQ(DatabaseLines(database).size(), 20000u);
    ASSERT_FALSE(done.empty());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_LE(done.front(), 100);
    EXPECT_GT(done.back(), 900);
    EXPECT_TRUE(std::any_of(done.begin(), done.end(), [](int d) { return d > 100; }));
}

TEST(PdfPageImport, FailuresAreReported) {
    print_test::ScratchFolder folder;
    struct Case {
        std::string name;
        std::string bytes;
        int result;
    };
    const std::string shortContent = "5 l";
    const std::vector<Case> cases = {
        {"short.pdf", print_test::BuildPdf(print_test::OnePageBodies(shortContent, "")), -1},
        {"encrypted.pdf",
         print_test::BuildPdf(print_test::OnePageBodies("0 0 m 1 1 l", ""), "/Encrypt 9 0 R"),
         print::PdfOpenEncrypted},
        {"nothing.pdf", "%PDF-1.4\nnothing here\n", -1},
    };
    for (const Case& c : cases) {
        print_test::WriteWholeFile(folder.Sub(c.name), c.bytes);
        dwg::CDwgDatabase database;
        EXPECT_EQ(print::ImportPdfPage(database, folder.Sub(c.name), 1, DefaultSettings()),
                  c.result)
            << c.name;
    }
    dwg::CDwgDatabase database;
    EXPECT_EQ(print::ImportPdfPage(database, ImportFixture("page.pdf"), 5, DefaultSettings()), -1);
}

} // namespace
