/*
 * Turns logical font descriptions into scaled outline fonts, with fontconfig choosing the file and
 * FreeType reading it. CreateFont passes the description through ChooseFace and OpenFace to a
 * FreeTypeFont, which works out its scales and text metrics once and then loads glyphs on request.
 * Glyphs are loaded in font units and mapped to device units here, so one opened face serves fonts
 * of different sizes. Opened faces are cached in the library record, and with each face its single
 * glyph slot is shared, so an outline has to be converted before the next load from that face. The
 * family and file listings ask fontconfig alone and open no face.
 */
#include "platform/freetype_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/cp932.h"

namespace platform {

// The face's vertical and average-width measures, in font units. Outside the unnamed namespace,
// as the opened faces the engine's library record holds carry them.
struct FaceMeasures {
    double unitsPerEm = 1;
    double winAscent = 0;
    // Counted positive below the baseline, the opposite sign of FreeType's descender.
    double winDescent = 0;
    double averageWidth = 0;
    double lineGap = 0;
    double typoHeight = 0; // hhea ascender - descender
};

namespace {

// Windows faces that drawings carry, and the installed families that stand in for them.
struct StandIn {
    std::string_view face;
    std::string_view family;
};
// Faces are listed under both their Japanese and their English names, since a description may
// carry either. StandInFamily compares the whole UTF-8 name exactly, so a differently spaced or
// cased spelling does not match.
constexpr std::array<StandIn, 9> StandIns = {{
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
}};

// The slant that makes an upright face look italic, as x += shear y.
constexpr double ObliqueShear = 0.2126;
// A face made bold grows by this share of its em on each side across.
constexpr double EmboldenShare = 1.0 / 24;
// The cell height of a description that gives none.
constexpr double DefaultCellHeight = 16;

// The first code point of a UTF-8 text; 0 when it has none.
char32_t FirstCodePoint(std::string_view utf8) {
    if (utf8.empty()) {
        return 0;
    }
    auto lead = static_cast<unsigned char>(utf8[0]);
    // The lead byte gives the length, and 0x7F >> length masks off its marker bits. For E3 82 A2
    // the length is 3 and the mask 0x0F, so the value grows from 0x3 to 0xC2 to 0x30A2.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (utf8.size() < length) {
        return 0;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    return value;
}

// Starts from FreeType's own figures and lets the font's hhea and OS/2 tables replace them where
// they are usable. The later fallbacks keep zeros out of the divisors in FaceScales.
FaceMeasures MeasureFace(FT_Face face) {
    FaceMeasures measures;
    measures.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    measures.typoHeight = face->ascender - face->descender;
    measures.lineGap = std::max(0, face->height - (face->ascender - face->descender));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea != nullptr) {
        measures.typoHeight = hhea->Ascender - hhea->Descender;
        measures.lineGap = hhea->Line_Gap;
    }
    // FreeType marks an absent OS/2 table with version 0xFFFF. A table whose two win values are
    // both zero gives no cell height, so the face's ascender and descender are used for it as
    // well.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        measures.winAscent = os2->usWinAscent;
        measures.winDescent = os2->usWinDescent;
        measures.averageWidth = os2->xAvgCharWidth;
    } else {
        measures.winAscent = face->ascender;
        measures.winDescent = -face->descender;
    }
    // Reached without a usable OS/2 table or with a zero or negative average in it; half an em
    // then stands for the average, as FaceScales divides by it.
    if (measures.averageWidth <= 0) {
        measures.averageWidth = measures.unitsPerEm / 2;
    }
    if (measures.winAscent + measures.winDescent <= 0) {
        measures.winAscent = measures.unitsPerEm;
    }
    return measures;
}

// Pixels per font unit of a description, up and across.
std::pair<double, double> FaceScales(const LogFont& description, const FaceMeasures& measures) {
    double scaleY = DefaultCellHeight / (measures.winAscent + measures.winDescent);
    if (description.height > 0) {
        scaleY = description.height / (measures.winAscent + measures.winDescent);
    } else if (description.height < 0) {
        // A negative height sizes the em rather than the cell. With 1000 units per em and a cell
        // of 900 + 300 units, height 24 gives 24 / 1200 = 0.02 and height -24 gives 24 / 1000 =
        // 0.024. Converting to double before negating keeps the lowest int32 from overflowing.
        scaleY = -static_cast<double>(description.height) / measures.unitsPerEm;
    }
    double scaleX = scaleY;
    // A given width sets the horizontal scale alone, so the face is stretched or squeezed; its
    // sign is ignored.
    if (description.width != 0) {
        scaleX = std::abs(static_cast<double>(description.width)) / measures.averageWidth;
    }
    return {scaleX, scaleY};
}

OutlinePoint Midpoint(const OutlinePoint& a, const OutlinePoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Turns FreeType contours (points tagged on the curve, quadratic or cubic control) into contours
// of line, quadratic B-spline and cubic records, each record ending on the curve.
class ContourBuilder {
public:
    explicit ContourBuilder(OutlineContour& contour) : m_contour(contour) {}

    // Control points collect until a point on the curve arrives, which ends the record and is
    // stored as its last point. A run of conic controls therefore becomes one spline, with the
    // on-curve points implied between them left unwritten. A point that arrives with no controls
    // waiting extends a polyline.
    void Add(const OutlinePoint& point, int tag) {
        if (tag == FT_CURVE_TAG_CONIC) {
            m_controls.push_back(point);
            m_kind = OutlineCurveKind::QuadraticSpline;
            return;
        }
        if (tag == FT_CURVE_TAG_CUBIC) {
            m_controls.push_back(point);
            m_kind = OutlineCurveKind::CubicSpline;
            return;
        }
        if (m_controls.empty()) {
            AddLinePoint(point);
            return;
        }
        m_controls.push_back(point);
        m_contour.curves.push_back({m_kind, std::move(m_controls)});
        // A moved-from vector has no promised contents, so it is cleared before the next record
        // collects its controls.
        m_controls.clear();
    }

    // Back to the start: a curve ends there; a straight return stays implied.
    void Close() {
        if (!m_controls.empty()) {
            // Controls still waiting need an end point. The start is passed as on the curve even
            // when it is a computed midpoint with no point of its own in the outline.
            Add(m_contour.start, FT_CURVE_TAG_ON);
        }
    }

private:
    void AddLinePoint(const OutlinePoint& point) {
        // Consecutive straight points share one record; after a curve a new polyline has to begin,
        // as records are kept in drawing order.
        if (m_contour.curves.empty() || m_contour.curves.back().kind != OutlineCurveKind::Line) {
            m_contour.curves.push_back({OutlineCurveKind::Line, {}});
        }
        m_contour.curves.back().points.push_back(point);
    }

    OutlineContour& m_contour;
    std::vector<OutlinePoint> m_controls;
    OutlineCurveKind m_kind = OutlineCurveKind::Line;
};

struct PointMapping {
    double scaleX = 1;
    double scaleY = 1;
    double shear = 0;

    // The shear is applied in font units, before scaling. With shear 0.2126 and both scales 0.02,
    // the point (100, 500) becomes ((100 + 106.3) x 0.02, 10) = (4.126, 10).
    OutlinePoint Map(const FT_Vector& v) const {
        return {(v.x + shear * v.y) * scaleX, v.y * scaleY};
    }
};

OutlineContour ConvertContour(const FT_Outline& outline, int first, int last,
                              const PointMapping& mapping) {
    const int count = last - first + 1;
    auto point = [&](int i) { return mapping.Map(outline.points[first + i]); };
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + i]); };
    // A FreeType contour may begin with a control point, so the first point on the curve is sought
    // as the start; -1 remains when there is none.
    int start = -1;
    for (int i = 0; i < count && start < 0; ++i) {
        if (tag(i) == FT_CURVE_TAG_ON) {
            start = i;
        }
    }
    OutlineContour contour;
    // A contour of control points only starts at the implied point before its first point.
    contour.start = start >= 0 ? point(start) : Midpoint(point(count - 1), point(0));
    ContourBuilder builder(contour);
    const int begin = start >= 0 ? start + 1 : 0;
    // A real start point is already in contour.start and is not visited again. With 4 points and
    // start 1 the walk goes 2, 3, 0; with no point on the curve it visits all 4 from 0.
    const int steps = start >= 0 ? count - 1 : count;
    for (int k = 0; k < steps; ++k) {
        int i = (begin + k) % count;
        builder.Add(point(i), tag(i));
    }
    builder.Close();
    return contour;
}

GlyphOutline ConvertOutline(const FT_Outline& outline, const PointMapping& mapping) {
    GlyphOutline glyph;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        int last = outline.contours[c];
        // FreeType stores the index of each contour's last point, inclusive. An empty contour or
        // one reaching past the points is skipped, which also guarantees ConvertContour a count of
        // at least 1 for its modulo and its first and last points.
        if (last >= first && last < outline.n_points) {
            glyph.push_back(ConvertContour(outline, first, last, mapping));
        }
        first = last + 1;
    }
    return glyph;
}

} // namespace

// One opened face with its measures and the glyph indices looked up so far. Outside the unnamed
// namespace, as the engine's library record holds it.
struct FaceHandle {
    FT_Face face = nullptr;
    FaceMeasures measures;
    // Keyed by code page 932 code, not by Unicode. Index 0 is remembered too, so a character the
    // face lacks is looked up once.
    std::unordered_map<uint16_t, FT_UInt> glyphIndices;

    FaceHandle() = default;
    // The handle owns the FT_Face; a copy would release it a second time.
    FaceHandle(const FaceHandle&) = delete;
    FaceHandle& operator=(const FaceHandle&) = delete;
    ~FaceHandle() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

// Held by shared_ptr from the engine and from each font it makes, so FreeType and the cached faces
// last until the final holder is gone.
struct FreeTypeFontEngine::Library {
    FT_Library freetype = nullptr;
    FcConfig* config = nullptr;
    // Keyed by file and face index, because a collection file holds several faces. Entries stay
    // until the library is destroyed.
    std::map<std::pair<std::string, int>, std::shared_ptr<FaceHandle>> faces;

    Library() {
        if (FT_Init_FreeType(&freetype) != 0) {
            // A null pointer is how a failed start is recorded; Ready tests it before anything
            // uses the library.
            freetype = nullptr;
        }
        config = FcInitLoadConfigAndFonts();
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        // The faces must go before FT_Done_FreeType, which frees the faces still open itself. Left
        // to the member's own destruction, which follows this body, FT_Done_Face would run on
        // freed faces.
        faces.clear();
        if (config != nullptr) {
            FcConfigDestroy(config);
        }
        if (freetype != nullptr) {
            FT_Done_FreeType(freetype);
        }
    }

    std::shared_ptr<FaceHandle> OpenFace(const std::string& file, int index) {
        auto key = std::make_pair(file, index);
        if (auto found = faces.find(key); found != faces.end()) {
            return found->second;
        }
        auto handle = std::make_shared<FaceHandle>();
        if (FT_New_Face(freetype, file.c_str(), index, &handle->face) != 0) {
            // Null keeps the handle's destructor from releasing a face that did not open.
            handle->face = nullptr;
            return nullptr;
        }
        // A face of bitmaps alone has no outlines to scale. Returning drops the handle, which
        // closes the face, and nothing is put in the cache.
        if (!FT_IS_SCALABLE(handle->face)) {
            return nullptr;
        }
        // GlyphIndex looks glyphs up by Unicode code point, so the Unicode character map has to be
        // the selected one.
        FT_Select_Charmap(handle->face, FT_ENCODING_UNICODE);
        handle->measures = MeasureFace(handle->face);
        faces[key] = handle;
        return handle;
    }
};

namespace {

// What fontconfig chose for a description.
struct FaceChoice {
    std::string file;
    int index = 0;
    bool embolden = false;
    double shear = 0; // x += shear y
};

// Asks fontconfig for the nearest face to the description and notes which styles must be imitated
// because that face lacks them. The match is a best fit, so an unknown family yields some other
// face rather than nothing.
std::optional<FaceChoice> ChooseFace(FcConfig* config, const LogFont& description) {
    // Weight 600 and up asks for a bold face; lower weights, and the default 0, ask for a regular
    // one.
    const bool bold = description.weight >= 600;
    std::string family = StandInFamily(Cp932ToUtf8Lossy(description.faceName));
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made on the pattern, the configuration's
    // rules first and then the defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return std::nullopt;
    }
    FaceChoice choice;
    FcChar8* file = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to match, so it is copied before match is destroyed below; the matrix
        // is likewise read before then.
        choice.file = reinterpret_cast<const char*>(file);
    }
    FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Where the configuration makes a style from the regular face, it says so.
    FcBool embolden = FcFalse;
    // An embolden value in the match decides, though only for a bold request. Without one, the
    // weight of the face found decides: a regular face (80) is thickened, a demibold one (180) is
    // left as it is.
    choice.embolden = FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch
                          ? bold && embolden == FcTrue
                          : bold && weight < FC_WEIGHT_DEMIBOLD;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch) {
        // Only xy is taken from the matrix, the share of y that is added to x; its other elements
        // are not applied.
        choice.shear = matrix->xy;
    } else if (description.italic && slant == FC_SLANT_ROMAN) {
        // Italic was asked for and an upright face was found, so the slant is made here. A face
        // that is already italic or oblique is not slanted again.
        choice.shear = ObliqueShear;
    }
    FcPatternDestroy(match);
    if (choice.file.empty()) {
        return std::nullopt;
    }
    return choice;
}

// One description applied to a shared face. The glyph queries are const, yet they overwrite the
// face's glyph slot and add to its index cache, which other fonts on that face also use, so calls
// on such fonts must not run at the same time.
class FreeTypeFont : public TrueTypeFont {
public:
    FreeTypeFont(std::shared_ptr<FreeTypeFontEngine::Library> library,
                 std::shared_ptr<FaceHandle> face, const LogFont& description,
                 const FaceChoice& choice)
        : m_library(std::move(library)), m_face(std::move(face)), m_description(description) {
        const FaceMeasures& measures = m_face->measures;
        auto [scaleX, scaleY] = FaceScales(description, measures);
        m_mapping = {scaleX, scaleY, choice.shear};
        // Kept in font units: an em of 1000 gives 41.67. Zero means the face is drawn as it is.
        m_emboldenUnits = choice.embolden ? measures.unitsPerEm * EmboldenShare : 0;
        m_metrics.ascent = static_cast<int>(std::lround(measures.winAscent * scaleY));
        m_metrics.descent = static_cast<int>(std::lround(measures.winDescent * scaleY));
        // The height is the sum of the rounded parts, so the three values agree. Ascent 860 and
        // descent 240 at scale 0.024 give 21 + 6 = 27, although 26.4 would round to 26.
        m_metrics.height = m_metrics.ascent + m_metrics.descent;
        // The line gap counts only as far as the win cell has not already used it up. A gap of 200
        // with a win cell of 1200 and a typographic height of 1100 leaves 100 units, or 2 pixels
        // at scale 0.02; a negative rest becomes 0.
        double leading =
            measures.lineGap - (measures.winAscent + measures.winDescent - measures.typoHeight);
        m_metrics.externalLeading = static_cast<int>(std::lround(std::max(0.0, leading) * scaleY));
        m_metrics.averageCharWidth =
            static_cast<int>(std::lround((measures.averageWidth + m_emboldenUnits) * scaleX));
        m_metrics.fixedPitch = FT_IS_FIXED_WIDTH(m_face->face) != 0;
    }

    const LogFont& Description() const override { return m_description; }

    bool OutlineMetrics(OutlineTextMetrics& metrics) const override {
        metrics = m_metrics;
        return true;
    }

    bool CharAbcWidths(uint16_t code, AbcWidths& widths) const override {
        FT_Outline* outline = LoadOutline(code);
        if (outline == nullptr) {
            return false;
        }
        // LoadOutline has just filled the slot, whose advance is in font units. Emboldening alters
        // the outline but not this advance, so the extra width is added here.
        double advance = m_face->face->glyph->metrics.horiAdvance + m_emboldenUnits;
        int total = static_cast<int>(std::lround(advance * m_mapping.scaleX));
        GlyphOutline glyph = ConvertOutline(*outline, m_mapping);
        if (glyph.empty()) {
            // A blank glyph such as a space has no ink, so its whole advance goes into c.
            widths = {0, 0, total};
            return true;
        }
        auto [minX, maxX] = HorizontalRange(glyph);
        widths.a = static_cast<int>(std::lround(minX));
        // The width is taken between the rounded edges and c is what remains, so a + b + c equals
        // the advance. Ink from 1.4 to 10.6 in an advance of 12 gives a = 1, b = 11 - 1 = 10, c =
        // 1. Ink that overhangs the advance makes c negative.
        widths.b = static_cast<int>(std::lround(maxX)) - widths.a;
        widths.c = total - widths.a - widths.b;
        return true;
    }

    bool GlyphOutlineOf(uint16_t code, GlyphOutline& glyph) const override {
        FT_Outline* outline = LoadOutline(code);
        if (outline == nullptr) {
            return false;
        }
        glyph = ConvertOutline(*outline, m_mapping);
        return true;
    }

    // Each advance is rounded before it is added, which keeps the extent equal to the sum of the
    // ABC widths: three advances of 7.4 give 21, not 22. A character whose glyph cannot be loaded
    // adds nothing.
    int TextExtent(std::string_view cp932) const override {
        int extent = 0;
        for (uint16_t code : FontCharacterCodes(cp932)) {
            if (LoadOutline(code) != nullptr) {
                double advance = m_face->face->glyph->metrics.horiAdvance + m_emboldenUnits;
                extent += static_cast<int>(std::lround(advance * m_mapping.scaleX));
            }
        }
        return extent;
    }

private:
    FT_UInt GlyphIndex(uint16_t code) const {
        auto found = m_face->glyphIndices.find(code);
        if (found != m_face->glyphIndices.end()) {
            return found->second;
        }
        // Rebuilds the one or two bytes of the code so they can be converted: 0x8341 becomes 0x83
        // 0x41, then the UTF-8 bytes E3 82 A2, then U+30A2.
        std::string bytes;
        if (code > 0xFF) {
            bytes += static_cast<char>(code >> 8);
        }
        bytes += static_cast<char>(code & 0xFF);
        char32_t codePoint = FirstCodePoint(Cp932ToUtf8(bytes).value_or(std::string()));
        // Index 0 is the font's missing-glyph entry. Bytes that do not convert end up there too,
        // so they are drawn and measured as that glyph.
        FT_UInt index = codePoint != 0 ? FT_Get_Char_Index(m_face->face, codePoint) : 0;
        m_face->glyphIndices.emplace(code, index);
        return index;
    }

    // The glyph's outline in font units, made bold when the face must be; null when the glyph
    // cannot be loaded as an outline. Valid until the next load from the same face.
    FT_Outline* LoadOutline(uint16_t code) const {
        FT_Face face = m_face->face;
        // Unscaled loading makes the result independent of any size set on the face, which is
        // shared by fonts of different sizes.
        const FT_Int32 flags =
            FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
        if (FT_Load_Glyph(face, GlyphIndex(code), flags) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return nullptr;
        }
        FT_Outline* outline = &face->glyph->outline;
        if (m_emboldenUnits > 0) {
            // This changes the outline in the slot, and the next load replaces it, so the
            // thickening does not build up. The cast drops the fraction, 41.67 to 41, and the
            // vertical strength of 0 leaves heights alone.
            FT_Outline_EmboldenXY(outline, static_cast<FT_Pos>(m_emboldenUnits), 0);
        }
        return outline;
    }

    // The glyph must have at least one contour, as front is read at once. Control points count as
    // well, so for curves the range can reach beyond the ink.
    static std::pair<double, double> HorizontalRange(const GlyphOutline& glyph) {
        double minX = glyph.front().start.x;
        double maxX = minX;
        for (const OutlineContour& contour : glyph) {
            minX = std::min(minX, contour.start.x);
            maxX = std::max(maxX, contour.start.x);
            for (const OutlineCurve& curve : contour.curves) {
                for (const OutlinePoint& p : curve.points) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                }
            }
        }
        return {minX, maxX};
    }

    // Declared before m_face and so destroyed after it: releasing a face needs the FreeType
    // library still running.
    std::shared_ptr<FreeTypeFontEngine::Library> m_library;
    std::shared_ptr<FaceHandle> m_face;
    LogFont m_description;
    PointMapping m_mapping;
    double m_emboldenUnits = 0;
    OutlineTextMetrics m_metrics;
};

// Gives one entry for each name of each font, so a family with several styles appears repeatedly;
// Families merges them.
std::vector<std::pair<std::string, bool>> ListFamilies(FcConfig* config) {
    std::vector<std::pair<std::string, bool>> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) {
        return families;
    }
    for (int f = 0; f < fonts->nfont; ++f) {
        FcBool outline = FcFalse;
        FcPatternGetBool(fonts->fonts[f], FC_OUTLINE, 0, &outline);
        FcChar8* name = nullptr;
        // A font can carry its family name in several languages, and each one is listed so that it
        // can be found under any of them.
        for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            families.emplace_back(reinterpret_cast<const char*>(name), outline == FcTrue);
        }
    }
    FcFontSetDestroy(fonts);
    return families;
}

// The family name a font file is listed under: the Japanese one when the font has one, else
// the first that code page 932 can hold; nullopt when none can be held.
std::optional<std::string> ListedFamilyName(FcPattern* font) {
    std::optional<std::string> first;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        std::optional<std::string> cp932 = Utf8ToCp932(reinterpret_cast<const char*>(name));
        if (!cp932) {
            continue;
        }
        FcChar8* language = nullptr;
        // Names and their languages are parallel lists in the pattern, so the same i reads the
        // language of this name.
        if (FcPatternGetString(font, FC_FAMILYLANG, i, &language) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(language)) == "ja") {
            return cp932;
        }
        if (!first) {
            // Kept as the fallback while the loop goes on, since a Japanese name may still follow.
            first = std::move(cp932);
        }
    }
    return first;
}

// Carries the face index beside the public record, for the sort in ListFontFiles; it is dropped
// afterwards.
struct ListedFontFile {
    InstalledFontFile file;
    int index = 0;
};

std::optional<ListedFontFile> DescribeFontFile(FcPattern* font) {
    FcChar8* path = nullptr;
    std::optional<std::string> family = ListedFamilyName(font);
    // An entry without a path or without a name that code page 932 can hold could not be looked
    // up, so it is left out.
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !family) {
        return std::nullopt;
    }
    ListedFontFile listed;
    listed.file.faceName = std::move(*family);
    listed.file.path = reinterpret_cast<const char*>(path);
    FcChar8* style = nullptr;
    if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch) {
        listed.file.style = reinterpret_cast<const char*>(style);
    }
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // Stricter than the request side in ChooseFace: a demibold face is not reported as bold. A
    // face that states no weight or slant counts as regular and upright.
    listed.file.bold = weight >= FC_WEIGHT_BOLD;
    listed.file.italic = slant != FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_INDEX, 0, &listed.index);
    return listed;
}

std::vector<InstalledFontFile> ListFontFiles(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The listed patterns carry just the properties named here, so whatever DescribeFontFile and
    // ListedFamilyName read has to be in this list, which a null ends.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_WEIGHT, FC_SLANT,
                                            FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::vector<ListedFontFile> listed;
    if (fonts != nullptr) {
        for (int f = 0; f < fonts->nfont; ++f) {
            if (std::optional<ListedFontFile> file = DescribeFontFile(fonts->fonts[f])) {
                listed.push_back(std::move(*file));
            }
        }
        FcFontSetDestroy(fonts);
    }
    // fontconfig lists in the order of its caches; the look-ups want the same answer each run.
    std::sort(listed.begin(), listed.end(), [](const ListedFontFile& a, const ListedFontFile& b) {
        // The index breaks ties between the faces of one collection file, which share a path.
        return std::tie(a.file.path, a.index) < std::tie(b.file.path, b.index);
    });
    std::vector<InstalledFontFile> files;
    files.reserve(listed.size());
    for (ListedFontFile& file : listed) {
        files.push_back(std::move(file.file));
    }
    return files;
}

} // namespace

std::string StandInFamily(std::string_view faceName) {
    // On Windows a leading @ names the variant of a face for vertical writing; the plain face is
    // looked up for it.
    if (!faceName.empty() && faceName.front() == '@') {
        faceName.remove_prefix(1);
    }
    for (const StandIn& standIn : StandIns) {
        if (standIn.face == faceName) {
            return std::string(standIn.family);
        }
    }
    // A name outside the table passes through unchanged, and ChooseFace leaves it to fontconfig to
    // find or replace.
    return std::string(faceName);
}

FreeTypeFontEngine::FreeTypeFontEngine() : m_library(std::make_shared<Library>()) {}

FreeTypeFontEngine::~FreeTypeFontEngine() = default;

// Both libraries must have started; otherwise fonts come back null and the listings and paths
// empty.
bool FreeTypeFontEngine::Ready() const {
    return m_library->freetype != nullptr && m_library->config != nullptr;
}

std::unique_ptr<TrueTypeFont> FreeTypeFontEngine::CreateFont(const LogFont& description) const {
    if (!Ready()) {
        return nullptr;
    }
    std::optional<FaceChoice> choice = ChooseFace(m_library->config, description);
    if (!choice) {
        return nullptr;
    }
    std::shared_ptr<FaceHandle> face = m_library->OpenFace(choice->file, choice->index);
    if (!face) {
        return nullptr;
    }
    // The font takes its own share of the library, so it stays usable after the engine is
    // destroyed.
    return std::make_unique<FreeTypeFont>(m_library, std::move(face), description, *choice);
}

std::vector<InstalledFamily> FreeTypeFontEngine::Families() const {
    if (!Ready()) {
        return {};
    }
    std::map<std::string, bool> names; // UTF-8 name -> TrueType
    for (const auto& [name, outline] : ListFamilies(m_library->config)) {
        // One outline face is enough for the family to count as TrueType, whatever order its faces
        // are listed in.
        names[name] = names[name] || outline;
    }
    for (const StandIn& standIn : StandIns) {
        auto found = names.find(std::string(standIn.family));
        if (found != names.end() && found->second) {
            names[std::string(standIn.face)] = true;
        }
    }
    std::vector<InstalledFamily> families;
    for (const auto& [name, trueType] : names) {
        // The result holds code page 932 names, so a family whose name does not convert is left
        // out.
        if (std::optional<std::string> face = Utf8ToCp932(name)) {
            families.push_back({*face, trueType});
        }
    }
    return families;
}

std::vector<InstalledFontFile> FreeTypeFontEngine::FontFiles() const {
    return Ready() ? ListFontFiles(m_library->config) : std::vector<InstalledFontFile>();
}

std::filesystem::path FreeTypeFontEngine::FaceFile(const LogFont& description) const {
    if (!Ready()) {
        return {};
    }
    // Makes the same choice as CreateFont without opening the file, so a path here does not
    // promise that FreeType can read the face.
    std::optional<FaceChoice> choice = ChooseFace(m_library->config, description);
    return choice ? std::filesystem::path(choice->file) : std::filesystem::path();
}

} // namespace platform
