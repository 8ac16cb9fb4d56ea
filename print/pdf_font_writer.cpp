/*
 * Puts TrueType characters into a page's content and writes the font objects that content refers
 * to. DrawTrueTypeChar measures a character with an unturned font, has RegisterPdfFont find or add
 * a record for the face, and writes a text block that names the font by its object number. The
 * records in the document's m_fontRecords join the two halves: their object numbers are reserved
 * at registration, and WritePdfFonts later fills them with objects. It therefore has to run after
 * the last character is drawn, or a page would name a font that has no object. The glyphs are not
 * embedded; the objects carry the name, widths and measures of a face.
 */
#include "print/pdf_font_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/truncation.h"
#include "platform/angle_units.h"
#include "platform/number_text.h"
#include "print/page_geometry.h"
#include "print/page_pens.h"
#include "print/pdf_document.h"
#include "print/pdf_matrix.h"

namespace print {

namespace {

using display::TruncToInt;

// A font made this high gives its measures in thousandths of the height, so they go into /Widths
// and the descriptor without scaling.
constexpr int32_t MetricsHeight = 1000;
// "あ": a face that has it is written as a Japanese font.
constexpr uint16_t JapaneseProbeCode = 0x82A0;
// "% フォント名[" in code page 932: the comment before a Japanese font's object.
constexpr std::string_view FontNameComment =
    "% \x83t\x83H\x83\x93\x83g\x96\xbc[";

// Compares contour by contour, in order and with exact coordinates. That suffices because both
// outlines come from the same font at the same size. The sizes are compared first so that the
// indexes into b stay in range.
bool SameOutline(const platform::GlyphOutline& a, const platform::GlyphOutline& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].start == b[i].start) || a[i].curves.size() != b[i].curves.size()) {
            return false;
        }
        for (size_t j = 0; j < a[i].curves.size(); ++j) {
            if (a[i].curves[j].kind != b[i].curves[j].kind ||
                a[i].curves[j].points != b[i].curves[j].points) {
                return false;
            }
        }
    }
    return true;
}

// A face has Japanese characters when it draws "あ" with a glyph of its own: engines give a
// face's missing-character glyph for codes it lacks, and code 0 always stands for that glyph.
bool IsJapaneseFace(const platform::TrueTypeFont& font) {
    platform::GlyphOutline probe;
    if (!font.GlyphOutlineOf(JapaneseProbeCode, probe)) {
        return false;
    }
    platform::GlyphOutline missing;
    // A face that gives no outline for code 0 has nothing to confuse the probe with, so drawing
    // the probe is enough.
    return !font.GlyphOutlineOf(0, missing) || !SameOutline(probe, missing);
}

// The sum of the space before the ink, the ink and the space after it; the outer two may be
// negative where a glyph overhangs, so -20, 540 and 30 make 550. A code without widths gives 0,
// which MeasureChar relies on to reject a character.
int Advance(const platform::TrueTypeFont& font, uint16_t code) {
    platform::AbcWidths abc;
    if (!font.CharAbcWidths(code, abc)) {
        return 0;
    }
    return abc.a + abc.b + abc.c;
}

// The height of the ink above the baseline; 0 for a character without an outline.
int InkTop(const platform::TrueTypeFont& font, uint16_t code) {
    platform::GlyphOutline outline;
    if (!font.GlyphOutlineOf(code, outline)) {
        return 0;
    }
    // Starting from 0 keeps a glyph that lies wholly below the baseline at 0 instead of a negative
    // height.
    double top = 0;
    for (const platform::OutlineContour& contour : outline) {
        top = std::max(top, contour.start.y);
        for (const platform::OutlineCurve& curve : contour.curves) {
            for (const platform::OutlinePoint& point : curve.points) {
                top = std::max(top, point.y);
            }
        }
    }
    return TruncToInt(top);
}

// The measures of the descriptor, from the font made 1000 high.
struct DescriptorMetrics {
    // Zero or negative: only an overhang to the left of the origin moves it.
    int left = 0;
    // Negative below the baseline, as PDF expects; it serves both as the lower edge of the box and
    // as /Descent.
    int bottom = 0;
    int right = 0;
    int top = 0;
    int capHeight = 0;
    int xHeight = 0;
    int maxWidth = 0;
    int averageWidth = 0;
};

// The engine gives no font box: the box spans the ascent and descent and the widest printable
// character, with the largest overhang to the left.
DescriptorMetrics MeasureDescriptor(const platform::TrueTypeFont& font,
                                    const platform::OutlineTextMetrics& metrics) {
    DescriptorMetrics m;
    m.top = metrics.ascent;
    m.bottom = -metrics.descent;
    m.averageWidth = metrics.averageCharWidth;
    std::vector<uint16_t> codes;
    for (uint16_t code = 0x20; code < 0x7F; ++code) {
        codes.push_back(code);
    }
    // With the probe among the codes, the full-width advance of a Japanese face counts towards the
    // widest character, not just its narrower ASCII.
    codes.push_back(JapaneseProbeCode);
    for (const uint16_t code : codes) {
        platform::AbcWidths abc;
        if (font.CharAbcWidths(code, abc)) {
            m.maxWidth = std::max(m.maxWidth, abc.a + abc.b + abc.c);
            m.left = std::min(m.left, abc.a);
        }
    }
    m.right = m.maxWidth;
    // E and z have flat tops, so the overshoot of round letters does not enter the two heights.
    m.capHeight = InkTop(font, 'E');
    m.xHeight = InkTop(font, 'z');
    return m;
}

std::string Number(int value) {
    return std::to_string(value);
}

// The generation is 0 here and in the references ending in "0 R" below; the two have to agree.
std::string ObjectLine(int32_t number) {
    return std::to_string(number) + " 0 obj";
}

// Writes the objects of one record. Each method returns false at the first line that cannot be
// written, so a chain of calls joined by && stops there. The document and the record are held by
// reference and must outlive the writer. The name arrives already escaped, because a face name may
// hold code page 932 bytes that cannot stand bare in a PDF name.
class FontObjectWriter {
public:
    FontObjectWriter(CPdfDocument& pdf, const PdfFontRecord& record, std::string encodedName)
        : m_pdf(pdf), m_record(record), m_name(std::move(encodedName)) {}

    bool Lines(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines) {
            if (m_pdf.WritePdfLine(line) != CPdfDocument::Ok) {
                return false;
            }
        }
        return true;
    }

    // The offset is recorded before the object line goes out, since a cross-reference entry has to
    // point at the first byte of that line. The dictionary is left open: each caller adds its
    // entries and closes it with ">>" and "endobj".
    bool Object(int32_t number) {
        return m_pdf.RecordObjectOffset(number) >= 0 && Lines({ObjectLine(number), "<<"});
    }

    // The composite font that page content names. Its encoding makes the strings of the page code
    // page 932 bytes, which is how DrawTrueTypeChar writes them. Faces with "@" use this
    // horizontal encoding too, because VerticalCharMatrix turns the glyph itself.
    bool Type0() {
        return Object(m_record.fontNumber) &&
               Lines({" /Type /Font", " /Subtype /Type0", " /BaseFont /" + m_name,
                      " /DescendantFonts [ " + Number(m_record.secondNumber) + " 0 R ]",
                      " /Encoding /90ms-RKSJ-H", ">>", "endobj", ""});
    }

    // There is no width list, so every character counts as 1000 wide. That does not shift any
    // text, because DrawTrueTypeChar gives each character a text matrix of its own.
    bool CidFont() {
        return Object(m_record.secondNumber) &&
               Lines({" /Type /Font", " /Subtype /CIDFontType2", " /BaseFont /" + m_name,
                      " /WinCharSet 128",
                      " /FontDescriptor " + Number(m_record.descriptorNumber) + " 0 R",
                      " /CIDSystemInfo", " <<", "  /Registry(Adobe)", "  /Ordering(Japan1)",
                      "  /Supplement 2", " >>", " /DW 1000", ">>", "endobj", ""});
    }

    // Here secondNumber is the descriptor, while for a Japanese font it is the descendant font and
    // the descriptor has a third number.
    bool TrueType(const platform::TrueTypeFont& font) {
        if (!Object(m_record.fontNumber) ||
            !Lines({" /Type /Font", " /Subtype /TrueType", " /BaseFont /" + m_name,
                    " /FirstChar 0", " /LastChar 255", " /Encoding /WinAnsiEncoding",
                    " /FontDescriptor " + Number(m_record.secondNumber) + " 0 R", " /Widths ["})) {
            return false;
        }
        // Sixteen rows of sixteen make the 256 widths that /FirstChar 0 and /LastChar 255 promise;
        // row 4, column 1 is code 65, "A". A code without widths still writes a 0, so the later
        // ones keep their places.
        for (int row = 0; row < 16; ++row) {
            std::string line;
            for (int column = 0; column < 16; ++column) {
                line += Number(Advance(font, static_cast<uint16_t>(row * 16 + column))) + " ";
            }
            if (!Lines({line})) {
                return false;
            }
        }
        return Lines({" ]", ">>", "endobj"});
    }

    // The number is passed in because its field in the record differs between the two kinds of
    // font. No font file is referenced, so a viewer has to find the face by its name or choose a
    // substitute from these measures.
    bool Descriptor(int32_t number, const DescriptorMetrics& m) {
        return Object(number) &&
               Lines({" /Type /FontDescriptor", " /FontName /" + m_name,
                      " /Flags " + Number(m_record.flags),
                      " /FontBBox [ " + Number(m.left) + " " + Number(m.bottom) + " " +
                          Number(m.right) + " " + Number(m.top) + " ]",
                      " /StemV 92", " /StemH 92", " /ItalicAngle 0",
                      " /CapHeight " + Number(m.capHeight), " /XHeight " + Number(m.xHeight),
                      " /Ascent " + Number(m.top), " /Descent " + Number(m.bottom),
                      " /MaxWidth " + Number(m.maxWidth), " /AvgWidth " + Number(m.averageWidth),
                      ">>", "endobj", ""});
    }

private:
    CPdfDocument& m_pdf;
    const PdfFontRecord& m_record;
    std::string m_name;
};

// The style follows the face name after a comma, as in "Name,BoldItalic". Both flags together are
// tested first, since either single test would also match them.
std::string StyledName(const PdfFontRecord& record) {
    if (record.bold == 1 && record.italic == 1) {
        return record.faceName + ",BoldItalic";
    }
    if (record.italic == 1) {
        return record.faceName + ",Italic";
    }
    return record.bold == 1 ? record.faceName + ",Bold" : record.faceName;
}

// Makes the face again from its record alone, because the font that was registered is no longer at
// hand. The width follows the recorded ratio: 0.5 asks for an average width of 500 at a height of
// 1000.
int16_t WriteFont(CPdfDocument& pdf, const PdfFontRecord& record,
                  const platform::FontEngine& engine) {
    platform::LogFont description;
    description.height = MetricsHeight;
    description.width = TruncToInt(record.widthRatio * MetricsHeight);
    description.weight = record.bold == 1 ? platform::FontWeightBold : 0;
    description.italic = record.italic == 1;
    description.faceName = record.faceName;
    const std::unique_ptr<platform::TrueTypeFont> font = engine.CreateFont(description);
    platform::OutlineTextMetrics metrics;
    if (!font || !font->OutlineMetrics(metrics)) {
        return CPdfDocument::Failed;
    }
    const DescriptorMetrics measured = MeasureDescriptor(*font, metrics);
    const std::string name = StyledName(record);
    FontObjectWriter writer(pdf, record, HexEncodeText(name, true));
    bool written = false;
    // A descriptorNumber of -1 marks a face without Japanese characters, which takes two objects
    // instead of three. The branch has to match the numbers RegisterPdfFont reserved, or a
    // reserved number would stay without its object.
    if (record.descriptorNumber != -1) {
        // The comment line carries the name as raw bytes; only names inside the objects need the
        // escapes.
        written = pdf.WritePdfLine(std::string(FontNameComment) + name + "]") == CPdfDocument::Ok &&
                  writer.Type0() && writer.CidFont() &&
                  writer.Descriptor(record.descriptorNumber, measured);
    } else {
        written = writer.TrueType(*font) && writer.Descriptor(record.secondNumber, measured);
    }
    return written ? CPdfDocument::Ok : CPdfDocument::Failed;
}

std::string Fixed3(double value) {
    return platform::FormatRealFixed(value, 3);
}

// What the text matrix of one character is made from, measured upright.
struct CharMeasures {
    platform::OutlineTextMetrics metrics;
    int cx = 0;      // the character's extent in the page font
    int upright = 0; // its advance in the page font at its natural width
    int advance = 0; // its advance in the page font
    double h = 0;    // the cell height
};

// False when the font gives no outline metrics or the character no advance at its natural width.
bool MeasureChar(const platform::TrueTypeFont& font, uint16_t code, std::string_view character,
                 CharMeasures& m) {
    if (!font.OutlineMetrics(m.metrics)) {
        return false;
    }
    m.cx = font.TextExtent(character);
    m.upright = MeasureCharUpright(font, code);
    m.advance = Advance(font, code);
    m.h = m.metrics.height;
    // The matrices divide by this width, so a character with 0 must not get that far.
    return m.upright != 0;
}

// Where a character goes on the page: the device pixel of its cell's top left, y up.
struct PageTextPlacement {
    const PageRenderState& state;
    double angle = 0; // degrees
    double x = 0;
    double y = 0;
};

// Points per device pixel across and up.
double PointsPerPixelX(const PageRenderState& state) {
    return PdfFactor(state.print->settings, state.print->scale) / PageScaleX(state);
}
double PointsPerPixelY(const PageRenderState& state) {
    return PdfFactor(state.print->settings, state.print->scale) / PageScaleY(state);
}

// The order matters: the character is scaled, then turned about its own origin, then moved to e
// and f. Turning after the move would swing the position around the page's origin.
CPdfMatrix PlacedMatrix(double scaleX, double scaleY, double rotation, double e, double f) {
    CPdfMatrix matrix;
    matrix.SetScale(scaleX, scaleY);
    CPdfMatrix turn;
    turn.SetRotation(rotation);
    matrix.Concat(turn);
    CPdfMatrix move;
    move.SetTranslation(e, f);
    matrix.Concat(move);
    return matrix;
}

// Scaled to the character's width and the cell height, turned by the text angle, the baseline an
// ascent below the cell's top.
CPdfMatrix HorizontalCharMatrix(const PageTextPlacement& place, const CharMeasures& m,
                                bool singleByte) {
    const double kx = PointsPerPixelX(place.state);
    const double ky = PointsPerPixelY(place.state);
    // The cell height, stretched by how much wider the page font is than the natural face: an
    // advance of 12 against a natural 10 at height 20 gives 24.
    double w = m.advance * m.h / m.upright;
    // In a fixed-pitch face a single-byte character is half as wide as a double-byte one, so both
    // lead to the same scale: an extent of 8 for "A" and of 16 for "あ" each give 16.
    if (m.metrics.fixedPitch) {
        w = singleByte ? 2.0 * m.cx : m.cx;
    }
    // The direction from the cell's top to its baseline with y pointing up. At angle 0 the cosine
    // is 0 and the sine -1, which puts the origin straight below the top left.
    const double down = (place.angle + 270) * platform::RadiansPerDegree;
    return PlacedMatrix(w * kx, m.h * ky, place.angle,
                        PdfXOf(place.state, place.x) + m.metrics.ascent * kx * std::cos(down),
                        PdfYOf(place.state, place.y) + m.metrics.ascent * kx * std::sin(down));
}

// A double-byte character of a vertical face: the horizontal glyph turned by a quarter more
// than the text, moved down by its advance and across by the ascent of the turned cell.
CPdfMatrix VerticalCharMatrix(const PageTextPlacement& place, const platform::FontEngine& engine,
                              const platform::LogFont& upright, uint16_t code,
                              const CharMeasures& m) {
    const double kx = PointsPerPixelX(place.state);
    const double ky = PointsPerPixelY(place.state);
    int v = 0;
    int s = 0;
    // After the quarter turn the glyph's width runs up the page and its top points left. The
    // origin is therefore v below the cell's top and s to the right of its left edge. The turned
    // cell is as high as the character is wide, which is why cx goes in as the cell height.
    MeasureCharScaled(engine, upright, code, m.h, m.cx, v, s);
    double second = m.cx;
    // A proportional face takes its scale from the ratio of advances, as horizontal text does, and
    // moves down by the whole cell height; s stays as measured.
    if (!m.metrics.fixedPitch) {
        second = m.advance * m.h / m.upright;
        v = static_cast<int>(m.h);
    }
    const double angle = place.angle * platform::RadiansPerDegree;
    const double down = (place.angle + 270) * platform::RadiansPerDegree;
    return PlacedMatrix(m.h * ky, second * kx, place.angle + 90,
                        PdfXOf(place.state, place.x) + v * kx * std::cos(down) +
                            s * kx * std::cos(angle),
                        PdfYOf(place.state, place.y) + v * kx * std::sin(down) +
                            s * kx * std::sin(angle));
}

} // namespace

// Two lowercase digits for each byte: "あ" becomes "82a0" for a hexadecimal string, or "#82#a0"
// with the hash that escapes a byte in a PDF name.
std::string HexEncodeText(std::string_view text, bool withHash) {
    std::string encoded;
    for (const char c : text) {
        char digits[4];
        // Without the cast a byte such as 0x82 could be extended as a negative number and print as
        // more than two digits.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        if (withHash) {
            encoded += '#';
        }
        encoded += digits;
    }
    return encoded;
}

// Returns the object number of the face's font, reserving numbers on first use; -1 when the font
// gives no outline metrics. Nothing is written to the file here.
int32_t RegisterPdfFont(CPdfDocument& pdf, const platform::TrueTypeFont& font,
                        const platform::FontEngine& engine) {
    platform::OutlineTextMetrics metrics;
    if (!font.OutlineMetrics(metrics)) {
        return -1;
    }
    const platform::LogFont& description = font.Description();
    PdfFontRecord key;
    // The original name keeps its "@" and is the one compared below, so a vertical face and its
    // upright twin get separate records. DrawTrueTypeChar tells vertical text by that sign, while
    // the objects use the name without it.
    key.originalFaceName = description.faceName;
    key.faceName = key.originalFaceName.starts_with('@') ? key.originalFaceName.substr(1)
                                                         : key.originalFaceName;
    // Only the exact bold weight counts as bold; any other weight is recorded as regular.
    key.bold = description.weight == platform::FontWeightBold ? 1 : 0;
    key.italic = description.italic ? 1 : 0;
    key.widthRatio =
        metrics.height != 0 ? static_cast<double>(metrics.averageCharWidth) / metrics.height : 1.0;
    // The width ratio is not compared, so a record keeps the ratio of its first use.
    for (const PdfFontRecord& record : pdf.m_fontRecords) {
        if (record.originalFaceName == key.originalFaceName && record.flags == key.flags &&
            record.italicAngle == key.italicAngle && record.italic == key.italic &&
            record.bold == key.bold) {
            return record.fontNumber;
        }
    }
    platform::InstalledFamily family;
    // The face must be an installed TrueType family under its name without "@" and also draw the
    // probe itself; otherwise it is written as a simple font.
    const bool japanese = FindFontFace(engine, key.faceName, family) && IsJapaneseFace(font);
    key.fontNumber = pdf.NextObjectNumber();
    key.secondNumber = pdf.NextObjectNumber();
    key.descriptorNumber = japanese ? pdf.NextObjectNumber() : -1;
    pdf.m_fontRecords.push_back(key);
    return key.fontNumber;
}

// Finds a record by the number RegisterPdfFont returned; null when there is none. The pointer
// leads into the document's list, so do not keep it across a registration, which may append to
// that list.
const PdfFontRecord* FindFontRecord(const CPdfDocument& pdf, int32_t number) {
    for (const PdfFontRecord& record : pdf.m_fontRecords) {
        if (record.fontNumber == number) {
            return &record;
        }
    }
    return nullptr;
}

// The name must match exactly, including case. The first match is copied out, and found stays
// untouched when there is none.
bool FindFontFace(const platform::FontEngine& engine, std::string_view faceName,
                  platform::InstalledFamily& found) {
    for (const platform::InstalledFamily& family : engine.Families()) {
        if (family.trueType && family.faceName == faceName) {
            found = family;
            return true;
        }
    }
    return false;
}

// The advance of the character in the same face and height with the width left to the engine and
// no turn. Comparing it with the page font's own advance shows how far the text is stretched. A
// font that cannot be made gives 0.
int MeasureCharUpright(const platform::TrueTypeFont& pageFont, uint16_t code) {
    platform::LogFont natural = pageFont.Description();
    natural.escapement = 0;
    natural.width = 0;
    const std::unique_ptr<platform::TrueTypeFont> font =
        platform::ActiveFontEngine().CreateFont(natural);
    return font ? Advance(*font, code) : 0;
}

void MeasureCharScaled(const platform::FontEngine& engine, const platform::LogFont& pageFont,
                       uint16_t code, double emHeight, int cellHeight, int& advance,
                       int& ascent) {
    platform::LogFont turned = pageFont;
    if (turned.faceName.starts_with('@')) {
        turned.faceName.erase(0, 1);
    }
    // The character is measured as it lies in the turned cell: the cell's height becomes the font
    // height, and half of emHeight its average width, so 25 gives 12 after truncation.
    turned.height = cellHeight;
    turned.width = TruncToInt(emHeight * 0.5);
    turned.escapement = 0;
    const std::unique_ptr<platform::TrueTypeFont> font = engine.CreateFont(turned);
    platform::OutlineTextMetrics metrics;
    // Both results are set before the font is tried, so a failure leaves zeros and not the
    // caller's old values.
    advance = 0;
    ascent = 0;
    if (font && font->OutlineMetrics(metrics)) {
        advance = Advance(*font, code);
        ascent = metrics.ascent;
    }
}

// Stops at the first font that fails; the objects written before it remain in the output.
int16_t WritePdfFonts(CPdfDocument& pdf, const platform::FontEngine& engine) {
    for (const PdfFontRecord& record : pdf.m_fontRecords) {
        if (WriteFont(pdf, record, engine) != CPdfDocument::Ok) {
            return CPdfDocument::Failed;
        }
    }
    return CPdfDocument::Ok;
}

// A character that cannot be measured or registered is skipped with Ok, so that one bad glyph does
// not end the page. Only a failed write returns Failed.
int16_t DrawTrueTypeChar(PageRenderState& state, const platform::LogFont& pageFont,
                         double angleDegrees, double x, double y, std::string_view character) {
    CPdfDocument& pdf = *state.pdf;
    const platform::FontEngine& engine = platform::ActiveFontEngine();
    const std::vector<uint16_t> codes = platform::FontCharacterCodes(character);
    platform::LogFont upright = pageFont;
    // The turn is left to the text matrix; a font that was already turned would apply the angle
    // twice and spoil the measures.
    upright.escapement = 0;
    const std::unique_ptr<platform::TrueTypeFont> font = engine.CreateFont(upright);
    CharMeasures m;
    if (codes.empty() || !font || !MeasureChar(*font, codes.front(), character, m)) {
        return CPdfDocument::Ok;
    }
    const int32_t number = RegisterPdfFont(pdf, *font, engine);
    if (number <= 0) {
        return CPdfDocument::Ok;
    }
    pdf.UsePageFont(number);
    const PdfFontRecord* record = FindFontRecord(pdf, number);
    // Single-byte characters of a vertical face keep the horizontal matrix: 0x82A0 is turned by
    // the extra quarter, 0x41 is not.
    const bool vertical = record != nullptr && record->originalFaceName.starts_with('@') &&
                          codes.front() > 0xFF;
    const PageTextPlacement place{state, angleDegrees, x, y};
    const CPdfMatrix matrix =
        vertical ? VerticalCharMatrix(place, engine, upright, codes.front(), m)
                 : HorizontalCharMatrix(place, m, character.size() == 1);
    const int pen = state.element.pen;
    // Pens count from 1 and the table from 0; a pen outside 1 to 12 draws in colour 0.
    const int colour =
        pen >= 1 && pen <= 12 ? state.print->settings.penno[static_cast<size_t>(pen - 1)] : 0;
    // The font is selected at size 1 because the matrix carries the whole size. The colour, font
    // and matrix have to be set before Tj shows the character. The chain ends at the first write
    // that fails, which can leave the text block without its ET.
    const bool written =
        pdf.WriteContentLine("BT") == CPdfDocument::Ok &&
        SetPdfFillPen(pdf, *state.print, colour) == CPdfDocument::Ok &&
        pdf.WriteContentLine("/F" + std::to_string(number) + " 1 Tf") == CPdfDocument::Ok &&
        pdf.WriteContentLine(Fixed3(matrix.a) + " " + Fixed3(matrix.b) + " " + Fixed3(matrix.c) +
                             " " + Fixed3(matrix.d) + " " + Fixed3(matrix.e) + " " +
                             Fixed3(matrix.f) + " Tm") == CPdfDocument::Ok &&
        pdf.WriteContentLine("<" + HexEncodeText(character, false) + "> Tj") ==
            CPdfDocument::Ok &&
        pdf.WriteContentLine("ET") == CPdfDocument::Ok;
    return written ? CPdfDocument::Ok : CPdfDocument::Failed;
}

} // namespace print
