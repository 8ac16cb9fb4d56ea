#include "print/pdf_content_interpreter.h"

#include "exchange/dxf12/dxf_r12_writer.h"
#include "print/pdf_font.h"
#include "print/pdf_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using model::ElementRecord;
using model::ElementType;
using print::PdfPageFrame;

constexpr double Mm = print::PdfPointToMillimetre;

class RecordingSink final : public print::PdfPageSink {
public:
    void AddElement(ElementRecord& record) override { records.push_back(record); }
    std::vector<ElementRecord> records;
};

print::PdfImportSettings TestSettings() {
    print::PdfImportSettings settings;
    std::copy(exchange::DefaultDxfDashPercentages.begin(),
              exchange::DefaultDxfDashPercentages.end(), settings.dashPatterns.begin());
    // Pen 4 black, pen 1 blue, pen 2 red: the colours the pen rules are checked against.
    settings.penColors = {
        platform::Rgb(255, 255, 255), platform::Rgb(0, 0, 255),     platform::Rgb(255, 0, 0),
        platform::Rgb(255, 0, 255),   platform::Rgb(0, 0, 0),       platform::Rgb(0, 255, 255),
        platform::Rgb(255, 255, 0),   platform::Rgb(128, 128, 128), platform::Rgb(0, 255, 0),
        platform::Rgb(255, 0, 255),   platform::Rgb(0, 128, 0),     platform::Rgb(0, 255, 255),
        platform::Rgb(255, 255, 255)};
    return settings;
}

// The longest destination a map's token holds: 249 UTF-16 units of the character.
std::string LongDestination(char16_t character) {
    std::string destination;
    for (int i = 0; i < 249; ++i) {
        destination += static_cast<char>(character >> 8);
        destination += static_cast<char>(character & 0xFF);
    }
    return destination;
}

// A reader holding the fonts the tests show strings with: /F1 passes bytes unchanged, /V1 is a
// vertical Shift-JIS font, /L1 and /L2 map code 1 to the longest destination of a hiragana and of
// a letter code page 932 lacks.
class Interpreter {
public:
    // maxCost 0: the allowance of the content's size.
    explicit Interpreter(int64_t maxCost = 0)
        : m_settings(TestSettings()), m_interpreter(m_reader, m_settings, sink) {
        m_settings.maxCost = maxCost;
        AddFont("/F1", "/WinAnsiEncoding", "/Type1");
        AddFont("/V1", "/90ms-RKSJ-V", "/Type0");
        AddFont("/L1", "", "/Type1").AddCodeRange("\x01", "\x01", LongDestination(u'\u3042'), 0);
        AddFont("/L2", "", "/Type1").AddCodeRange("\x01", "\x01", LongDestination(u'\u00E9'), 0);
        for (const auto& font : m_reader.m_fonts) {
            font->IndexCodeRanges();
        }
    }
    int Run(const std::string& content, const PdfPageFrame& page = {595 * Mm, 842 * Mm}) {
        sink.records.clear();
        m_bytes.assign(content.begin(), content.end());
        return m_interpreter.InterpretPdfPage(m_bytes, page);
    }
    int Count(const std::string& content) {
        sink.records.clear();
        m_bytes.assign(content.begin(), content.end());
        return m_interpreter.CountPdfPage(m_bytes, {595 * Mm, 842 * Mm});
    }
    print::PdfContentInterpreter& Get() { return m_interpreter; }
    RecordingSink sink;

private:
    print::CPdfFont& AddFont(const std::string& name, const std::string& encoding,
                             const std::string& subtype) {
        auto font = std::make_unique<print::CPdfFont>();
        font->m_name = name;
        font->m_encoding = encoding;
        font->m_subtype = subtype;
        font->m_fontBox = {0.0, -200.0, 1000.0, 800.0};
        m_reader.m_fonts.push_back(std::move(font));
        return *m_reader.m_fonts.back();
    }

    print::PdfReader m_reader;
    print::PdfImportSettings m_settings;
    print::PdfContentInterpreter m_interpreter;
    std::vector<uint8_t> m_bytes;
};

void ExpectLine(const ElementRecord& record, double x1, double y1, double x2, double y2) {
    ASSERT_EQ(record.type, ElementType::Line);
    EXPECT_NEAR(record.line.x1, x1 * Mm, 1e-6);
    EXPECT_NEAR(record.line.y1, y1 * Mm, 1e-6);
    EXPECT_NEAR(record.line.x2, x2 * Mm, 1e-6);
    EXPECT_NEAR(record.line.y2, y2 * Mm, 1e-6);
}

TEST(PdfContentInterpreter, PathsBecomeTheirOutlines) {
    Interpreter run;
    ASSERT_EQ(run.Run("0 0 m 100 0 l 100 100 l h S 50 50 l S"), 0);
    ASSERT_EQ(run.sink.records.size(), 4u);
    ExpectLine(run.sink.records[0], 0, 0, 100, 0);
    ExpectLine(run.sink.records[2], 100, 100, 0, 0);
    // The next line without a move starts where the path was closed.
    ExpectLine(run.sink.records[3], 0, 0, 50, 50);
    EXPECT_EQ(run.sink.records[0].layer, print::PdfImportLayer);
    EXPECT_EQ(run.sink.records[0].state, 0);

    // Filled or stroked, a rectangle is four lines; a closed path that is already closed adds
    // nothing.
    ASSERT_EQ(run.Run("10 20 30 40 re f 0 0 m 5 0 l 0 0 l h"), 0);
    ASSERT_EQ(run.sink.records.size(), 6u);
    ExpectLine(run.sink.records[1], 40, 20, 40, 60);
    ExpectLine(run.sink.records[3], 10, 60, 10, 20);
}

// A clipping path ends with "n" and paints nothing: it adds no line, and the page's budget of
// elements is not spent on it.
TEST(PdfContentInterpreter, APathEndedWithoutPaintingAddsNothing) {
    Interpreter run;
    ASSERT_EQ(run.Run("q 0 0 595 842 re W n 10 10 m 20 10 l S Q 0 0 m 5 5 l n"), 0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    ExpectLine(run.sink.records[0], 10, 10, 20, 10);
    for (const char* paint : {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*"}) {
        ASSERT_EQ(run.Run(std::string("0 0 10 10 re W n 0 0 m 5 5 l ") + paint), 0) << paint;
        EXPECT_EQ(run.sink.records.size(), 1u) << paint;
    }
}

TEST(PdfContentInterpreter, CurvesAreSampledAndEndAtTheirLastPoint) {
    Interpreter run;
    ASSERT_EQ(run.Run("0 0 m 0 100 100 100 100 0 c 200 0 l"), 0);
    ASSERT_GT(run.sink.records.size(), 3u);
    EXPECT_NEAR(run.sink.records.front().line.x1, 0.0, 1e-9);
    const ElementRecord& last = run.sink.records.back();
    ExpectLine(last, 100, 0, 200, 0);
    const ElementRecord& curveEnd = run.sink.records[run.sink.records.size() - 2];
    EXPECT_NEAR(curveEnd.line.x2, 100 * Mm, 1e-6);
    EXPECT_NEAR(curveEnd.line.y2, 0.0, 1e-6);

    ASSERT_EQ(run.Run("0 0 m 50 100 100 0 v"), 0);
    ASSERT_FALSE(run.sink.records.empty());
    EXPECT_NEAR(run.sink.records.back().line.x2, 100 * Mm, 1e-6);
}

TEST(PdfContentInterpreter, ColoursChoosePens) {
    struct Case {
        const char* content;
        int pen;
    };
    const Case cases[] = {
        {"1 0 0 RG", 2},
        {"0 0 1 RG", 4},
        {"0 1 0 RG", 1},
        {"0 0 0 RG", 7},
        // Black is pen 4 of the table; pens 1 and 4 exchange numbers.
        {"0 0 0 1 K", 1},
        {"1 1 0 0 K", 4},
        {"0 1 1 0 K", 2},
        // No exact colour: the first pen of the same class (red, pen 2).
        {"0 0.9 0.8 0 K", 2},
    };
    Interpreter run;
    for (const Case& c : cases) {
        ASSERT_EQ(run.Run(std::string(c.content) + " 0 0 m 1 1 l"), 0) << c.content;
        ASSERT_EQ(run.sink.records.size(), 1u);
        EXPECT_EQ(run.sink.records[0].pen, c.pen) << c.content;
    }
    EXPECT_EQ(print::ClassifyRgb(1, 0, 1), 3);
    EXPECT_EQ(print::ClassifyRgb(0, 1, 1), 5);
    EXPECT_EQ(print::ClassifyRgb(1, 1, 0), 6);
}

TEST(PdfContentInterpreter, DashArraysChooseLineTypes) {
    struct Case {
        const char* array;
        int lineType;
        double pitch; // points
    };
    const Case cases[] = {
        {"[]", 0, 0},
        {"[3]", 1, 6},
        {"[2.5]", 1, 5}, // 0.5 / 0.5 is neither line type 4 nor 5
        {"[5 95]", 4, 100},
        {"[8 2]", 5, 10},
        {"[3 4]", 1, 7},
        {"[1 2 3]", 0, 0},
        {"[85 5 5 5]", 6, 100},
        {"[1 2 3 4]", 2, 10},
        {"[1 2 3 4 5]", 0, 0},
        // Six numbers: the closing bracket does not count among them.
        {"[100 0 0 0 0 0]", 7, 100},
        {"[1 2 3 4 5 6]", 3, 21},
        {"[0 0]", 0, 0},
    };
    Interpreter run;
    for (const Case& c : cases) {
        ASSERT_EQ(run.Run(std::string(c.array) + " 0 d 0 0 m 1 1 l"), 0) << c.array;
        ASSERT_EQ(run.sink.records.size(), 1u);
        EXPECT_EQ(run.sink.records[0].lineType, c.lineType) << c.array;
        EXPECT_NEAR(run.sink.records[0].line.pitch, std::round(c.pitch * Mm * 1e4) / 1e4, 1e-9)
            << c.array;
    }
    // More than six numbers: the last six make the pattern, the rest and "[" stay behind for the
    // next operator (the "[" reading as 0).
    ASSERT_EQ(run.Run("[1 2 3 4 5 6 7] 0 d 5 5 m l"), 0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    EXPECT_EQ(run.sink.records[0].lineType, 3);
    ExpectLine(run.sink.records[0], 5, 5, 0, 1);
}

TEST(PdfContentInterpreter, SavedMatricesStopAtTen) {
    Interpreter run;
    std::string content;
    for (int i = 0; i < 11; ++i) {
        content += "q 1 0 0 1 1 0 cm ";
    }
    // The eleventh save was dropped: the first Q brings back the tenth, saved after nine moves.
    ASSERT_EQ(run.Run(content + "Q 0 0 m 1 0 l Q 0 0 m 1 0 l"), 0);
    ASSERT_EQ(run.sink.records.size(), 2u);
    ExpectLine(run.sink.records[0], 9, 0, 10, 0);
    ExpectLine(run.sink.records[1], 8, 0, 9, 0);
    // q and Q keep only the matrix: the current point goes on.
    ASSERT_EQ(run.Run("2 0 0 2 0 0 cm 0 0 m 10 10 l q Q 20 0 l"), 0);
    ExpectLine(run.sink.records[1], 20, 20, 40, 0);
}

TEST(PdfContentInterpreter, RotatedPagesTurnTheirContent) {
    // A portrait A4 page turned by 90 degrees: its top edge runs along the right side.
    const PdfPageFrame turned{842 * Mm, 595 * Mm, 90.0, 0.0, 0.0};
    Interpreter run;
    ASSERT_EQ(run.Run("0 842 m 595 842 l", turned), 0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    EXPECT_NEAR(run.sink.records[0].line.x1, 842 * Mm, 1e-6);
    EXPECT_NEAR(run.sink.records[0].line.x2, 842 * Mm, 1e-6);
    EXPECT_NEAR(run.sink.records[0].line.y1, 595 * Mm, 1e-6);
    EXPECT_NEAR(run.sink.records[0].line.y2, 0.0, 1e-6);
    EXPECT_NEAR(turned.width, 297.04, 0.01);
    EXPECT_NEAR(turned.height, 209.90, 0.01);

    const PdfPageFrame upsideDown{595 * Mm, 842 * Mm, 180.0, 0.0, 0.0};
    ASSERT_EQ(run.Run("BT /F1 10 Tf 0 0 Td (A) Tj ET 0 0 m 10 0 l", upsideDown), 0);
    ASSERT_EQ(run.sink.records.size(), 2u);
    EXPECT_NEAR(run.sink.records[0].text.direction, 180.0, 1e-9);
    ExpectLine(run.sink.records[1], 595, 842, 585, 842);

    const PdfPageFrame shifted{100 * Mm, 100 * Mm, 270.0, 10 * Mm, 20 * Mm};
    ASSERT_EQ(run.Run("20 10 m 30 10 l", shifted), 0);
    // The origin comes off first, then the quarter turn clockwise.
    ExpectLine(run.sink.records[0], 110, 10, 110, 20);
}

TEST(PdfContentInterpreter, TextsFollowTheWholeRenderingMatrix) {
    Interpreter run;
    ASSERT_EQ(run.Run("2 0 0 2 10 0 cm BT /F1 10 Tf 50 Tz 1 Tc 0 1 -1 0 0 0 Tm 0 -100 Td "
                      "1 0 0 RG 0 1 0 rg (AB) Tj ET"),
              0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    const ElementRecord& text = run.sink.records[0];
    ASSERT_EQ(text.type, ElementType::Text);
    EXPECT_EQ(text.text.string, "AB");
    EXPECT_EQ(text.pen, 1); // the fill pen
    EXPECT_EQ(text.lineType, 0);
    // The page's scale of 2 reaches size and spacing; Tz halves the width only.
    EXPECT_NEAR(text.text.height, 20 * Mm, 1e-6);
    EXPECT_NEAR(text.text.width, 10 * Mm, 1e-6);
    EXPECT_NEAR(text.text.spacing, 1 * Mm, 1e-6);
    EXPECT_NEAR(text.text.direction, 90.0, 1e-9);
    // Text space (0, -100) turned by 90 degrees is (100, 0), then the font box's lower edge
    // (0.2 of the size, also turned) and the page's scale and shift.
    EXPECT_NEAR(text.text.x, (10 + 2 * (100 + 2)) * Mm, 1e-6);
    EXPECT_NEAR(text.text.y, 0.0, 1e-6);

    // T*, ' and the double-quote operator move down by the leading before showing.
    ASSERT_EQ(run.Run("BT /F1 10 Tf 12 TL 100 700 Td (a) ' 2 1 (b) \" T* (c) Tj ET"), 0);
    ASSERT_EQ(run.sink.records.size(), 3u);
    EXPECT_NEAR(run.sink.records[0].text.y, (688 - 2) * Mm, 1e-6);
    EXPECT_NEAR(run.sink.records[1].text.y, (676 - 2) * Mm, 1e-6);
    EXPECT_NEAR(run.sink.records[1].text.spacing, 1 * Mm, 1e-6);
    EXPECT_NEAR(run.sink.records[2].text.y, (664 - 2) * Mm, 1e-6);
}

TEST(PdfContentInterpreter, VerticalFontsAndArrays) {
    Interpreter run;
    ASSERT_EQ(run.Run("BT /V1 10 Tf 100 100 Td <8CC1> Tj ET"), 0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    const ElementRecord& vertical = run.sink.records[0];
    EXPECT_EQ(vertical.lineType, 1);
    EXPECT_EQ(vertical.text.string, "\x8C\xC1");
    EXPECT_NEAR(vertical.text.x, (100 - 5) * Mm, 1e-6);

    // Numbers of a TJ array move the following glyphs back by a thousandth of the font size:
    // -50 at size 10 (a kern) opens 0.5 units over the three characters; -1000 (a word gap)
    // gives a blank, whose half-width cell takes 5 of the 10 units, the rest spread over four.
    ASSERT_EQ(run.Run("BT /F1 10 Tf [(AB) -50 (C)] TJ ET"), 0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    EXPECT_EQ(run.sink.records[0].text.string, "ABC");
    EXPECT_NEAR(run.sink.records[0].text.spacing, 0.5 / 3 * Mm, 1e-6);
    ASSERT_EQ(run.Run("BT /F1 10 Tf [(AB) -1000 (C)] TJ ET"), 0);
    EXPECT_EQ(run.sink.records[0].text.string, "AB C");
    EXPECT_NEAR(run.sink.records[0].text.spacing, 5.0 / 4 * Mm, 1e-6);
    // An offset of a tenth of the size is a gap; a positive one (a kern) never is.
    ASSERT_EQ(run.Run("BT /F1 10 Tf [(A) -99 (B) -100 (C) 500 (D)] TJ ET"), 0);
    EXPECT_EQ(run.sink.records[0].text.string, "AB CD");
    // Word spacing reaches the single-byte spaces alone, scaled like the text.
    ASSERT_EQ(run.Run("BT /F1 10 Tf 3 Tw 50 Tz [(A B) 500 (C)] TJ ET"), 0);
    EXPECT_NEAR(run.sink.records[0].text.spacing, (3 * 0.5 - 2.5) / 4 * Mm, 1e-6);
    // A font the page does not have converts to nothing.
    ASSERT_EQ(run.Run("BT /F9 10 Tf (A) Tj ET"), 0);
    EXPECT_TRUE(run.sink.records.empty());
}

TEST(PdfContentInterpreter, OperandsRunningShort) {
    Interpreter run;
    EXPECT_EQ(run.Run("5 l"), -1);
    EXPECT_EQ(run.Run("0 0 m 1 1 l re"), -1);
    EXPECT_EQ(run.Run("TJ"), -1);
    // An operator outside the table leaves itself and its operand behind: the l takes "w" as 0.
    ASSERT_EQ(run.Run("3 w 5 l"), 0);
    ASSERT_EQ(run.sink.records.size(), 1u);
    ExpectLine(run.sink.records[0], 0, 0, 0, 5);
    ASSERT_EQ(run.Run("1 j l"), 0);
    ExpectLine(run.sink.records[0], 0, 0, 1, 0);
    // A scale that overflows the doubles draws nothing rather than infinite lines.
    const std::string huge = "1" + std::string(300, '0');
    const std::string scale = huge + " 0 0 " + huge + " 0 0 cm ";
    ASSERT_EQ(run.Run(scale + scale + "1 1 m 2 2 l 0 0 5 5 re"), 0);
    EXPECT_TRUE(run.sink.records.empty());
}

TEST(PdfContentInterpreter, TheOperandStackKeepsItsNewestEntries) {
    Interpreter run;
    print::PdfContentInterpreter& interpreter = run.Get();
    for (size_t i = 0; i < print::PdfOperandStackLimit + 10; ++i) {
        interpreter.PushOperand(std::to_string(i));
    }
    EXPECT_EQ(interpreter.OperandCount(), print::PdfOperandStackLimit);
    std::string top;
    ASSERT_TRUE(interpreter.PopOperand(top));
    EXPECT_EQ(top, std::to_string(print::PdfOperandStackLimit + 9));

    std::string content;
    for (size_t i = 0; i < print::PdfOperandStackLimit + 100; ++i) {
        content += "1 ";
    }
    EXPECT_EQ(run.Run(content + "0 0 m 2 2 l"), 0);
    EXPECT_EQ(run.sink.records.size(), 1u);
}

TEST(PdfContentInterpreter, APageMakesNoMoreElementsThanItsBudget) {
    print::PdfImportSettings settings = TestSettings();
    settings.maxCost = 10;
    print::PdfReader reader;
    RecordingSink sink;
    print::PdfContentInterpreter interpreter(reader, settings, sink);
    const std::string content = "0 0 1 1 re 0 0 1 1 re 0 0 1 1 re";
    const std::vector<uint8_t> bytes(content.begin(), content.end());
    EXPECT_EQ(interpreter.InterpretPdfPage(bytes, {}), print::PdfImportTooManyElements);
    EXPECT_EQ(sink.records.size(), 10u);
    settings.maxCost = 12;
    sink.records.clear();
    EXPECT_EQ(interpreter.InterpretPdfPage(bytes, {}), 0);
    EXPECT_EQ(sink.records.size(), 12u);
}

// Counting a page gives the result reading it gives, budget for budget, and makes nothing: lines,
// curves, texts, a clipping path that gives its lines back and a path the page leaves open.
TEST(PdfContentInterpreter, CountingAPageGivesTheResultOfReadingIt) {
    const std::string page = "0 0 1 1 re W n 0 0 m 10 0 20 10 30 0 c S /F1 12 Tf (A) Tj "
                             "0 0 5 5 re f 0 0 m 1 1 l";
    Interpreter run;
    ASSERT_EQ(run.Run(page), 0);
    const int64_t made = static_cast<int64_t>(run.sink.records.size());
    ASSERT_GT(made, 40);
    // Its lines cost one each, its one text PdfTextCost.
    const int64_t cost = made - 1 + print::PdfTextCost;
    for (const int64_t budget : {int64_t{1}, cost - 5, cost - 1, cost, cost + 1}) {
        Interpreter bounded(budget);
        const int counted = bounded.Count(page);
        EXPECT_TRUE(bounded.sink.records.empty()) << budget;
        EXPECT_EQ(counted, bounded.Run(page)) << budget;
        EXPECT_EQ(counted == 0, budget >= cost) << budget;
    }
}

// A string of 997 codes, each of the longest destination a map may give, is converted no further
// than the 256 bytes a text keeps, whether code page 932 holds its characters or each becomes a
// full-width "？": two destinations are looked up, not 997. Their units count against the page's
// budget beside the text's own cost, in Tj and TJ alike.
TEST(PdfContentInterpreter, TextsOfLongDestinationsCostTheUnitsTheyLookUp) {
    const std::string codes = "(" + std::string(997, '\x01') + ")";
    const int64_t cost = print::PdfTextCost + 2 * 249 / print::PdfUnitsPerCost;
    const struct {
        const char* font;
        std::string character;
    } fonts[] = {{"/L1", "\x82\xA0"}, {"/L2", "\x81\x48"}};
    for (const auto& font : fonts) {
        for (const std::string& shown : {codes + " Tj", "[" + codes + " -300 " + codes + "] TJ"}) {
            const std::string page = "BT " + std::string(font.font) + " 9 Tf " + shown + " ET";
            Interpreter fits(cost);
            ASSERT_EQ(fits.Run(page), 0) << font.font << shown.back();
            ASSERT_EQ(fits.sink.records.size(), 1u);
            std::string kept;
            for (int i = 0; i < 128; ++i) {
                kept += font.character;
            }
            EXPECT_EQ(fits.sink.records[0].text.string, kept) << font.font;
            Interpreter tooDear(cost - 1);
            EXPECT_EQ(tooDear.Count(page), print::PdfImportTooManyElements) << font.font;
        }
    }
}

// Mutated content streams never crash the interpreter, and its work stays within the content.
TEST(PdfContentInterpreter, MutatedContentStaysBounded) {
    const std::string seed =
        "q 2 0 0 2 0 0 cm 1 0 0 RG [5 95] 0 d 0 0 m 100 0 l 50 50 100 100 0 100 c h S Q "
        "0 0 0 1 k BT /F1 12 Tf 1 Tc 2 Tw 90 Tz 14 TL 3 Ts 0 Tr 10 10 Td (Hello) Tj T* "
        "[(A) -250 (B)] TJ 1 2 (C) \" (D) ' 1 0 0 1 5 5 Tm ET 10 10 20 20 re f /V1 8 Tf <8CC1> Tj";
    const char alphabet[] = "0123456789.-+ ()<>[]/mlcvyhreRGKkdcmqQBTETdTDTm*Tj'\"TJTcTwTzTLTfTrTs";
    std::mt19937 random(20261214);
    Interpreter run;
    for (int round = 0; round < 3000; ++round) {
        std::string content = seed;
        const int edits = 1 + static_cast<int>(random() % 12);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % content.size();
            switch (random() % 3) {
            case 0:
                content[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                break;
            case 1:
                content.erase(at, 1 + random() % 8);
                break;
            default:
                content.insert(at, content.substr(random() % content.size(), random() % 40));
                break;
            }
            if (content.empty()) {
                content = "q";
            }
        }
        const int result = run.Run(content);
        EXPECT_TRUE(result == 0 || result == -1);
        // Curves give a bounded number of lines per operator.
        EXPECT_LT(run.sink.records.size(), content.size() * 64);
        EXPECT_EQ(run.Get().OperandCount(), 0u);
    }
}

} // namespace
