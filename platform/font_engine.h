#pragma once
// TrueType fonts as the drawing code uses them: a font is made from a logical font description
// (face, cell height, average width, weight, italic) and answers its text metrics, the A, B and C
// widths of a character, the outline of a glyph and the extent of a string. Characters are
// code page 932 codes: a single byte, or lead byte x 256 + trail byte. Lengths are device units
// of the font's size; outlines are unrotated, with y up from the baseline.
// The engine that makes fonts and lists the installed families is installed by the program
// (FreeType and fontconfig, freetype_fonts.h); tests install a fake.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int FontWeightBold = 700;
inline constexpr uint8_t DefaultCharSet = 1;
// A face name holds at most 31 bytes.
inline constexpr size_t MaxFaceNameBytes = 31;

struct LogFont {
    int32_t height = 0;     // > 0 cell height, < 0 character height (em), 0 default
    int32_t width = 0;      // average character width; 0 keeps the face's proportions
    int32_t escapement = 0; // tenths of a degree, counter-clockwise
    int32_t orientation = 0;
    int32_t weight = 0; // 0 default, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = DefaultCharSet;
    std::string faceName; // code page 932

    bool operator==(const LogFont&) const = default;
};

struct OutlineTextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;
    bool fixedPitch = false; // every character of the face is as wide as the others
};

struct AbcWidths {
    int a = 0; // from the pen position to the left of the ink
    int b = 0; // ink width
    int c = 0; // from the right of the ink to the next pen position
};

struct OutlinePoint {
    double x = 0;
    double y = 0;

    bool operator==(const OutlinePoint&) const = default;
};

enum class OutlineCurveKind : uint8_t {
    Line = 1,            // a polyline through the points
    QuadraticSpline = 2, // B-spline: each point but the last is an off-curve control point
    CubicSpline = 3,     // Bezier: two controls and an end point per step
};

struct OutlineCurve {
    OutlineCurveKind kind = OutlineCurveKind::Line;
    std::vector<OutlinePoint> points;
};

// A closed contour: the start point, then curves, each continuing from where the last ended;
// the contour closes back to the start.
struct OutlineContour {
    OutlinePoint start;
    std::vector<OutlineCurve> curves;
};

using GlyphOutline = std::vector<OutlineContour>;

class TrueTypeFont {
public:
    virtual ~TrueTypeFont() = default;

    virtual const LogFont& Description() const = 0;
    virtual bool OutlineMetrics(OutlineTextMetrics& metrics) const = 0;
    virtual bool CharAbcWidths(uint16_t code, AbcWidths& widths) const = 0;
    // False when the character has no glyph outline to give (a blank glyph gives an empty one).
    virtual bool GlyphOutlineOf(uint16_t code, GlyphOutline& outline) const = 0;
    // Width of the string drawn with the font: the sum of the advances; 0 for an empty string.
    virtual int TextExtent(std::string_view cp932) const = 0;
};

struct InstalledFamily {
    std::string faceName; // code page 932
    bool trueType = false;
};

// One installed font file (one face of a collection file): what a drawing that names the file
// needs to find the face it stands for.
struct InstalledFontFile {
    std::string faceName; // the family, code page 932
    std::string style;    // UTF-8, as the font names it ("Bold Italic")
    bool bold = false;
    bool italic = false; // italic or oblique
    std::string path;    // the file, as the file system names it
};

class FontEngine {
public:
    virtual ~FontEngine() = default;

    // Null when no font can be made; an unknown face falls back to a default face.
    virtual std::unique_ptr<TrueTypeFont> CreateFont(const LogFont& description) const = 0;
    virtual std::vector<InstalledFamily> Families() const = 0;
    // The installed scalable font files, ordered by path and then by face within a collection;
    // an engine that knows no files lists none.
    virtual std::vector<InstalledFontFile> FontFiles() const { return {}; }
};

// Makes no fonts and knows no families.
class NullFontEngine : public FontEngine {
public:
    std::unique_ptr<TrueTypeFont> CreateFont(const LogFont&) const override { return nullptr; }
    std::vector<InstalledFamily> Families() const override { return {}; }
};

// The installed engine, or the null one.
const FontEngine& ActiveFontEngine();
// Installs an engine owned by the caller; null puts the null engine back.
void InstallFontEngine(const FontEngine* engine);

// The characters of a code page 932 string as font codes (lead byte x 256 + trail byte for a
// double-byte character); a lead byte without its trail byte ends the string.
std::vector<uint16_t> FontCharacterCodes(std::string_view cp932);

} // namespace platform
