/*
 * Fills, scales, measures, checks and serialises line, arc, text and bitmap records. The type in
 * the head picks the tail to work on, and unknown types are encoded and checked as lines. The Init
 * methods take start values from the active context, the transforms change geometry in place, and
 * NormaliseElementRecord then brings the result into one form or refuses it; ArcExtents relies on
 * that form. The encoder and decoder walk the same field lists, so both keep one byte order.
 */
#include "engine/model/element_record.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/model/element_list_context.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/shift_jis_text.h"
#include "engine/model/text_metrics.h"
#include "engine/model/window_clip.h"
#include "platform/angle_units.h"
#include "platform/byte_order.h"

namespace model {
namespace {

// State 2, type 1, line type 1, pen 1, reserved 1, layer 2, cut order 4, cut sequence 4 and work 2
// make 18 bytes; the attributes are the first 16.
static_assert(ElementHeadBytes == 2 + 1 + 1 + 1 + 1 + 2 + 4 + 4 + 2);
static_assert(CurrentAttributesBytes == ElementHeadBytes - 2);

constexpr double Pi = std::numbers::pi;
using platform::RadiansPerDegree;

// The head fields in image order; the current attributes are the head without the work word.
template <typename Head, typename Visit>
void VisitHeadFields(Head& h, Visit&& visit) {
    // The order of these calls is the byte order of every image. DecodeElementRecord also looks
    // for the type at offset 2, right behind the 2-byte state.
    visit(h.state);
    visit(h.type);
    visit(h.lineType);
    visit(h.pen);
    visit(h.reserved);
    visit(h.layer);
    visit(h.cutOrder);
    visit(h.cutSequence);
}

// Calls f with the tail that belongs to the record's type; unknown types carry a line tail.
template <typename Record, typename F>
void WithTail(Record& r, F&& f) {
    // The default branch has to agree with ElementRecordLength, which gives unknown types the
    // length of a line.
    switch (r.type) {
    case ElementType::Arc:
        f(r.arc);
        break;
    case ElementType::Text:
        f(r.text);
        break;
    case ElementType::Bitmap:
        f(r.bitmap);
        break;
    default:
        f(r.line);
        break;
    }
}

// The overload chosen by a field's type sets its width in the image, so changing a field's type
// changes the stored format.
void Put(platform::FixedByteWriter& w, uint8_t v) { w.U8(v); }
void Put(platform::FixedByteWriter& w, ElementType v) { w.U8(static_cast<uint8_t>(v)); }
void Put(platform::FixedByteWriter& w, uint16_t v) { w.U16(v); }
void Put(platform::FixedByteWriter& w, int16_t v) { w.I16(v); }
void Put(platform::FixedByteWriter& w, uint32_t v) { w.U32(v); }
void Put(platform::FixedByteWriter& w, int32_t v) { w.I32(v); }
void Put(platform::FixedByteWriter& w, double v) { w.Double(v); }

// Mirrors the Put overloads; each pair must move the same number of bytes.
void Get(platform::ByteReader& r, uint8_t& v) { v = r.U8(); }
void Get(platform::ByteReader& r, ElementType& v) { v = static_cast<ElementType>(r.U8()); }
void Get(platform::ByteReader& r, uint16_t& v) { v = r.U16(); }
void Get(platform::ByteReader& r, int16_t& v) { v = r.I16(); }
void Get(platform::ByteReader& r, uint32_t& v) { v = r.U32(); }
void Get(platform::ByteReader& r, int32_t& v) { v = r.I32(); }
void Get(platform::ByteReader& r, double& v) { v = r.Double(); }

// The field lists cover each image exactly.
template <size_t Bytes, typename Tail>
constexpr bool TailFillsImage() {
    // sizeof can stand for the stored width because each Put overload writes its type at full
    // size.
    size_t bytes = ElementHeadBytes;
    Tail tail{};
    VisitFields(tail, [&](FieldRole, const auto& field) { bytes += sizeof(field); });
    return bytes == Bytes;
}
static_assert(TailFillsImage<LineRecordBytes, LineTail>());
static_assert(TailFillsImage<ArcRecordBytes, ArcTail>());
// Clang cannot make libstdc++ 12's std::string at compile time; the GCC builds check the text.
#if !defined(__clang__)
static_assert(TailFillsImage<TextRecordBytes, TextTail>());
#endif
static_assert(TailFillsImage<BitmapRecordBytes, BitmapTail>());

// Brings an angle into [0, 360) in one step, so that huge values cannot stall a loop.
double NormaliseDegrees(double angle) {
    double a = std::fmod(angle, 360.0);
    if (a < 0) {
        a += 360.0;
    }
    // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added, so it is
    // turned into 0 to keep the range half open.
    return a >= 360.0 ? 0.0 : a;
}

bool IsNear(double angle, double target) {
    return std::fabs(angle - target) <= 3.0;
}

bool NearHorizontal(double angle) {
    double a = NormaliseDegrees(angle);
    // The 360 target catches angles just below a full turn: 358 is 358 away from 0 but only 2 from
    // 360.
    return IsNear(a, 0) || IsNear(a, 180) || IsNear(a, 360);
}

bool NearVertical(double angle) {
    double a = NormaliseDegrees(angle);
    return IsNear(a, 90) || IsNear(a, 270);
}

// Chord step in degrees for walking an arc of radius r (in whatever unit its flatness counts).
double ChordStepDegrees(double r) {
    // A radius under 5 counts as 5, which limits the step to about 36.9 degrees; a radius of 1000
    // gives about 2.6.
    r = std::max(r, 5.0);
    double step = std::acos((r - 1.0) / r) / RadiansPerDegree;
    // For huge radii (r - 1) / r rounds to 1 and the step would be 0, so the walking loops would
    // not advance. The floor also limits a full turn to about 36000 steps.
    return std::max(step, 0.01);
}

// A walk never covers more than one turn, whatever the record holds.
double WalkSweep(double sweep) {
    return std::clamp(sweep, -360.0, 360.0);
}

struct Point {
    double x;
    double y;
};

// The angle is the ellipse parameter, not the direction seen from the centre; the rotation is
// applied afterwards. With radii 10 and 5, rotation 90 and angle 90 the point lies 5 to the left
// of the centre.
Point ArcPoint(const ArcTail& arc, double degrees) {
    double t = degrees * RadiansPerDegree;
    double rot = arc.rotation * RadiansPerDegree;
    double ex = arc.ra * std::cos(t);
    double ey = arc.rb * std::sin(t);
    return {arc.cx + ex * std::cos(rot) - ey * std::sin(rot),
            arc.cy + ex * std::sin(rot) + ey * std::cos(rot)};
}

// The tail's geometry (every field but the work values) holds no NaN or infinity.
template <typename Tail>
bool GeometryFinite(const Tail& tail) {
    bool finite = true;
    VisitFields(tail, [&](FieldRole role, auto field) {
        finite = finite && (role == FieldRole::Work || std::isfinite(static_cast<double>(field)));
    });
    return finite;
}

bool FiniteForAppend(const ElementRecord& r) {
    // Bitmap corners are not tested here; HasFiniteReach does test them.
    if (r.type == ElementType::Bitmap) {
        return true;
    }
    bool finite = true;
    WithTail(r, [&](const auto& tail) { finite = GeometryFinite(tail); });
    return finite;
}

// A refused text may already have its direction normalised and its string cut, so callers should
// not count on an unchanged record after false.
bool NormaliseText(ElementRecord& r, RecordCheck check) {
    TextTail& t = r.text;
    if (t.width == 0 || t.height == 0) {
        return false;
    }
    t.direction = NormaliseDegrees(t.direction);
    // The text ends at its first NUL, as it will in the page.
    t.string.resize(std::min(t.string.size(), t.string.find('\0')));
    if (!IsNonBlankText(t.string)) {
        return false;
    }
    // The byte limit holds for new texts only; a replacement is limited by the room of the stored
    // string instead.
    return check == RecordCheck::Replace || t.string.size() <= MaxTextBytes;
}

bool NormaliseArc(ElementRecord& r) {
    ArcTail& a = r.arc;
    if (a.sweep == 0 || a.ra <= 0 || a.rb <= 0) {
        return false;
    }
    // The larger radius is kept in ra. Turning the axes back by 90 and moving the start on by 90
    // leaves each point in place: radii 5 and 10 with start 0 and rotation 0 become 10 and 5 with
    // start 90 and rotation -90.
    if (a.ra < a.rb) {
        a.start += 90;
        a.rotation -= 90;
        std::swap(a.ra, a.rb);
    }
    if (r.lineType == 0) {
        a.pitch = 0;
    }
    a.rotation = NormaliseDegrees(a.rotation);
    // A circle, or an ellipse turned by half a turn, looks the same with its rotation moved into
    // the start angle: start 300 with rotation 180 becomes start 480, then 120. This has to come
    // after the rotation is normalised, so that -180 is recognised, and before the start is.
    if (a.ra == a.rb || a.rotation == 180) {
        a.start += a.rotation;
        a.rotation = 0;
    }
    a.start = NormaliseDegrees(a.start);
    if (std::fabs(a.sweep) >= 360) {
        // The sign is the drawing direction and survives the limit: -400 becomes -360. ArcExtents
        // compares with exactly 360.
        a.sweep = std::copysign(360.0, a.sweep);
    }
    return true;
}

// The text's box in drawing units, for the visibility test.
struct Box {
    double minX;
    double minY;
    double maxX;
    double maxY;
};

Box TextBox(const TextTail& t, bool vertical) {
    double advance = 0;
    int chars = 0;
    WalkShiftJis(t.string, [&](bool doubleByte) {
        // Single-byte characters take half the width. With width 10 and spacing 2, one double-byte
        // and one single-byte character advance 12 + 7 = 19, and the box drops the last spacing to
        // give 17.
        advance += (doubleByte ? t.width : t.width / 2) + t.spacing;
        ++chars;
    });
    double left = 0;
    double right = vertical ? t.width : advance - t.spacing;
    // Vertical text runs downward from the reference point: three characters of height 5 with
    // spacing 1 reach down to -(3 * 6 - 1) = -17.
    double bottom = vertical ? -(chars * (t.height + t.spacing) - t.spacing) : 0;
    double top = vertical ? 0 : t.height;
    double lean = std::tan(t.slant * RadiansPerDegree) * t.height;
    if (lean > 0) {
        right += lean;
    } else if (lean < 0) {
        left = lean;
    }
    double c = std::cos(t.direction * RadiansPerDegree);
    double s = std::sin(t.direction * RadiansPerDegree);
    // Corners are turned about the reference point, which is the origin here and always stays
    // inside the box; its position is added at the end.
    Box box{0, 0, 0, 0};
    for (Point p :
         {Point{left, bottom}, Point{right, bottom}, Point{right, top}, Point{left, top}}) {
        double x = p.x * c - p.y * s;
        double y = p.x * s + p.y * c;
        box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x),
               std::max(box.maxY, y)};
    }
    return {box.minX + t.x, box.minY + t.y, box.maxX + t.x, box.maxY + t.y};
}

// Gives 0 for inside, 1 for partly inside and 2 for outside. Edges belong to the window: a box
// from 10 to 12 beside a window ending at 10 gives 1. The window's lower limits must not exceed
// its upper ones.
int ClassifyBox(const Box& b, const WindowRect& w) {
    if (b.maxX < w.x0 || b.minX > w.x1 || b.maxY < w.y0 || b.minY > w.y1) {
        return 2;
    }
    if (b.minX >= w.x0 && b.maxX <= w.x1 && b.minY >= w.y0 && b.maxY <= w.y1) {
        return 0;
    }
    return 1;
}

// The type is copied as well, so InitLine and InitArc leave the record with the type held by the
// attributes.
void ApplyAttributes(ElementRecord& r, const CurrentAttributes& a) {
    r.state = a.state;
    r.type = a.type;
    r.lineType = a.lineType;
    r.pen = a.pen;
    r.reserved = a.reserved;
    r.layer = a.layer;
    r.cutOrder = a.cutOrder;
    r.cutSequence = a.cutSequence;
    r.work = 0;
}

// A blockId other than 0 overrides the one in the record. The block must hold 4 bytes from offset
// on, although only the lower 2 are read; a shorter block gives 0.
uint16_t BitmapHeaderField(const ElementRecord& record, uint32_t blockId, size_t offset) {
    std::span<const uint8_t> block =
        GlobalBitmapBlocks().Find(blockId != 0 ? blockId : record.bitmap.blockId);
    if (block.size() < offset + 4) {
        return 0;
    }
    return platform::LoadLe16(block.data() + offset);
}

} // namespace

size_t ElementRecordLength(ElementType type) {
    switch (type) {
    case ElementType::Arc:
        return ArcRecordBytes;
    case ElementType::Text:
        return TextRecordBytes;
    case ElementType::Bitmap:
        return BitmapRecordBytes;
    default:
        return LineRecordBytes;
    }
}

void ElementRecord::InitLine() {
    ElementListContext& context = ActiveElementListContext();
    ApplyAttributes(*this, context.Attributes());
    // The whole tail is reset first, so pitch and depth have to be set after this line.
    line = LineTail{};
    line.pitch = context.CurrentPitch();
    line.depth = HUGE_VAL;
}

void ElementRecord::InitArc() {
    ApplyAttributes(*this, ActiveElementListContext().Attributes());
    arc = ArcTail{};
    arc.depth = HUGE_VAL;
}

void ElementRecord::TransformLine(double bx, double by, double ox, double oy, double sx,
                                  double sy) {
    // A sy of 0 asks for the same scale both ways. The base point (bx, by) lands on (ox, oy): with
    // bx 10, ox 100 and sx 2, an x of 15 becomes 110.
    if (sy == 0) {
        sy = sx;
    }
    line.x1 = sx * (line.x1 - bx) + ox;
    line.y1 = sy * (line.y1 - by) + oy;
    line.x2 = sx * (line.x2 - bx) + ox;
    line.y2 = sy * (line.y2 - by) + oy;
}

void ElementRecord::TransformArc(double bx, double by, double ox, double oy, double sx, double sy) {
    if (sy == 0) {
        sy = sx;
    }
    arc.cx = sx * (arc.cx - bx) + ox;
    arc.cy = sy * (arc.cy - by) + oy;
    // An equal scale fits any rotation. With unequal scales each radius takes the scale of the
    // drawing axis it lies along, so near 90 or 270 degrees the two change places.
    if (sx == sy) {
        arc.ra *= sx;
        arc.rb *= sx;
    } else if (NearHorizontal(arc.rotation)) {
        arc.ra *= sx;
        arc.rb *= sy;
    } else if (NearVertical(arc.rotation)) {
        arc.ra *= sy;
        arc.rb *= sx;
    } else {
        // An oblique ellipse under unequal scales is not expressed by scaling its two radii; zero
        // radii make NormaliseArc refuse the record.
        arc.ra = 0;
        arc.rb = 0;
    }
}

void ElementRecord::TransformText(double bx, double by, double ox, double oy, double sx,
                                  double sy) {
    if (sy == 0) {
        sy = sx;
    }
    text.x = sx * (text.x - bx) + ox;
    text.y = sy * (text.y - by) + oy;
    bool vertical = (lineType & TextVerticalFlag) != 0;
    // These zeros remain when the scales differ and the direction is oblique; the text then gets
    // width and height 0 and NormaliseText refuses it.
    double widthScale = 0;
    double heightScale = 0;
    double spacingScale = 0;
    if (sx == sy) {
        widthScale = heightScale = spacingScale = sx;
    } else if (NearHorizontal(text.direction)) {
        widthScale = sx;
        heightScale = sy;
        // Spacing lies along the run of the text, so vertical text scales it like the height and
        // horizontal text like the width.
        spacingScale = vertical ? sy : sx;
    } else if (NearVertical(text.direction)) {
        widthScale = sy;
        heightScale = sx;
        spacingScale = vertical ? sx : sy;
    }
    text.width *= widthScale;
    text.height *= heightScale;
    text.spacing *= spacingScale;
}

void ElementRecord::TransformBitmap(double bx, double by, double ox, double oy, double sx,
                                    double sy) {
    if (sy == 0) {
        sy = sx;
    }
    // Centre and half sizes are all taken from the old corners before any corner is overwritten.
    double cx = sx * ((bitmap.x1 + bitmap.x2) / 2 - bx) + ox;
    double cy = sy * ((bitmap.y1 + bitmap.y2) / 2 - by) + oy;
    double halfWidth = sx * (bitmap.x2 - bitmap.x1) / 2;
    double halfHeight = sy * (bitmap.y2 - bitmap.y1) / 2;
    bitmap.x1 = cx - halfWidth;
    bitmap.y1 = cy - halfHeight;
    bitmap.x2 = cx + halfWidth;
    bitmap.y2 = cy + halfHeight;
}

double ElementRecord::LineLength() const {
    return std::hypot(line.x2 - line.x1, line.y2 - line.y1);
}

double ElementRecord::ArcLength() const {
    if (arc.ra == arc.rb) {
        return arc.ra * std::fabs(arc.sweep) * Pi / 180.0;
    }
    // The length does not depend on where the ellipse lies or how it is turned.
    ArcTail axes{};
    axes.ra = arc.ra;
    axes.rb = arc.rb;
    double sweep = WalkSweep(arc.sweep);
    // The step takes the sign of the sweep so that the walk heads for the end angle.
    double step = sweep < 0 ? -ChordStepDegrees(std::max(arc.ra, arc.rb))
                            : ChordStepDegrees(std::max(arc.ra, arc.rb));
    double end = arc.start + sweep;
    Point previous = ArcPoint(axes, arc.start);
    double length = 0;
    for (double t = arc.start + step; sweep < 0 ? t > end : t < end; t += step) {
        Point p = ArcPoint(axes, t);
        length += std::hypot(p.x - previous.x, p.y - previous.y);
        previous = p;
    }
    Point last = ArcPoint(axes, end);
    // The loop stops before the end angle, so the last chord is added here. Radius 5 or less,
    // start 0 and sweep 90 give points at about 36.9 and 73.7, then the chord to 90. Chords make
    // the sum slightly short of the true length.
    return length + std::hypot(last.x - previous.x, last.y - previous.y);
}

void ElementRecord::LineExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = std::min(line.x1, line.x2);
    minY = std::min(line.y1, line.y2);
    maxX = std::max(line.x1, line.x2);
    maxY = std::max(line.y1, line.y2);
}

void ElementRecord::ArcExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    constexpr double Unset = 1e16;
    Box box{Unset, Unset, -Unset, -Unset};
    auto add = [&](double degrees) {
        Point p = ArcPoint(arc, degrees);
        box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x),
               std::max(box.maxY, p.y)};
    };
    double sweep = WalkSweep(arc.sweep);
    double end = arc.start + sweep;
    // A full ellipse that is not turned has its extremes at the quarter points, so the result is
    // exact without a walk.
    if (arc.rotation == 0 && std::fabs(arc.sweep) == 360) {
        for (double t : {0.0, 90.0, 180.0, 270.0, 360.0}) {
            add(t);
        }
    } else {
        // The radius is measured in pixels here, so the chord step, and with it the extents of a
        // turned or partial ellipse, depends on the zoom of the active view.
        double pixels = std::max(arc.ra, arc.rb) * ActiveElementListContext().ViewPixelsPerUnit();
        double step = sweep < 0 ? -ChordStepDegrees(pixels) : ChordStepDegrees(pixels);
        for (double t = arc.start; sweep < 0 ? t > end : t < end; t += step) {
            add(t);
        }
        add(end);
        // The walk can step over the extreme points of a circular arc. For start 45 and sweep 90,
        // adding 90 gives the exact top, cy + ra. This needs rotation 0, which NormaliseArc
        // ensures for circles.
        if (arc.ra == arc.rb) {
            double low = std::min(arc.start, end);
            double high = std::max(arc.start, end);
            for (double t = -360; t <= 360; t += 90) {
                if (t > low && t < high) {
                    add(t);
                }
            }
        }
    }
    // When no point came out below the start value in x, as with NaN geometry, the caller's four
    // values stay untouched.
    if (box.minX == Unset) {
        return;
    }
    minX = box.minX;
    minY = box.minY;
    maxX = box.maxX;
    maxY = box.maxY;
}

bool NormaliseElementRecord(ElementRecord& record, RecordCheck check) {
    // This must come before the type's own step, since an infinite angle would turn into NaN in
    // fmod. Replacements skip it.
    if (check == RecordCheck::Append && !FiniteForAppend(record)) {
        return false;
    }
    switch (record.type) {
    case ElementType::Arc:
        return NormaliseArc(record);
    case ElementType::Text:
        return NormaliseText(record, check);
    case ElementType::Bitmap:
        return true;
    default:
        if (record.lineType == 0) {
            record.line.pitch = 0;
        }
        return true;
    }
}

bool IsFiniteReal(double value) {
    return std::isfinite(value);
}

// Finite fields can still overflow when combined: a centre at 1e308 with a radius of 1e308 reaches
// infinity. This tests the sums that give an element's outer limits.
bool HasFiniteReach(const ElementRecord& record) {
    bool finite = true;
    WithTail(record, [&](const auto& tail) { finite = GeometryFinite(tail); });
    if (!finite) {
        return false;
    }
    const auto reaches = [](double x, double y, double reach) {
        return std::isfinite(std::fabs(x) + reach) && std::isfinite(std::fabs(y) + reach);
    };
    switch (record.type) {
    case ElementType::Arc: {
        const ArcTail& arc = record.arc;
        return reaches(arc.cx, arc.cy, std::max(std::fabs(arc.ra), std::fabs(arc.rb)));
    }
    case ElementType::Text: {
        const TextTail& text = record.text;
        const double lean = std::fabs(std::tan(text.slant * RadiansPerDegree));
        // Absolute values are added so that a negative size or spacing cannot cancel another part
        // and hide an overflow.
        const double reach = std::fabs(TextLength(record)) +
                             std::fabs(HorizontalTextLength(record)) + std::fabs(text.width) +
                             std::fabs(text.height) * (1.0 + lean);
        return reaches(text.x, text.y, reach);
    }
    case ElementType::Bitmap: {
        const BitmapTail& corners = record.bitmap;
        return std::isfinite(corners.x2 - corners.x1) && std::isfinite(corners.y2 - corners.y1);
    }
    default:
        return true;
    }
}

bool HasSizesOfAtLeast(const ElementRecord& record, double smallest) {
    // Zero passes, as only a size lost through being too small is of interest: with smallest
    // 0.001, 0 and -0.5 pass and 0.0004 fails.
    const auto carried = [&](double size) { return size == 0.0 || std::fabs(size) >= smallest; };
    switch (record.type) {
    case ElementType::Arc:
        return carried(record.arc.ra) && carried(record.arc.rb);
    case ElementType::Text:
        return carried(record.text.width) && carried(record.text.height);
    default:
        return true;
    }
}

double SmallestWrittenSize(int decimals) {
    // Three decimals give 0.001.
    return std::pow(10.0, -decimals);
}

// Blank means empty or made up only of ASCII spaces and the double-byte codes 0x8140, the
// Shift-JIS full-width space, and 0x8640.
bool IsNonBlankText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (!IsShiftJisLeadByte(lead)) {
            if (lead != ' ') {
                return true;
            }
            continue;
        }
        // A lead byte with no second byte counts as visible content.
        if (i + 1 >= text.size()) {
            return true;
        }
        // The second byte is consumed here, so it is not taken for a character of its own in the
        // next round.
        unsigned code = (lead << 8) | static_cast<unsigned char>(text[++i]);
        if (code != 0x8140 && code != 0x8640) {
            return true;
        }
    }
    return false;
}

int ClassifyElementInWindow(const ElementRecord& record, const WindowRect& window) {
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        return ClassifyLineInWindow(window, record);
    case ElementType::Arc: {
        // Sweep and rotation are ignored and the full circle of the larger radius is tested. A 2
        // is therefore reliable, while a 1 may be given for a quarter arc that lies wholly outside
        // the window.
        double r = std::max(record.arc.ra, record.arc.rb);
        const ArcTail& a = record.arc;
        return ClassifyBox({a.cx - r, a.cy - r, a.cx + r, a.cy + r}, window);
    }
    case ElementType::Text:
        return ClassifyBox(TextBox(record.text, (record.lineType & TextVerticalFlag) != 0), window);
    default:
        // Bitmaps and unknown types get 2 wherever they lie.
        return 2;
    }
}

uint16_t GetBitmapWidth(const ElementRecord& record, uint32_t blockId) {
    return BitmapHeaderField(record, blockId, 4);
}

uint16_t GetBitmapHeight(const ElementRecord& record, uint32_t blockId) {
    return BitmapHeaderField(record, blockId, 8);
}

bool EncodeElementRecord(const ElementRecord& record, std::span<uint8_t> out) {
    // The size is checked before the first write, so a refusal leaves out unchanged. A text's
    // string is not part of the image and has to be stored separately.
    if (out.size() < ElementRecordLength(record.type)) {
        return false;
    }
    platform::FixedByteWriter w(out);
    auto put = [&](auto field) { Put(w, field); };
    VisitHeadFields(record, put);
    put(record.work);
    WithTail(record, [&](const auto& tail) {
        VisitFields(tail, [&](FieldRole, auto field) { put(field); });
    });
    return true;
}

bool DecodeElementRecord(std::span<const uint8_t> in, ElementRecord& record) {
    // The head length is tested first so that the type byte at offset 2 can be read; that type
    // then gives the full length needed. On false the record is unchanged.
    if (in.size() < ElementHeadBytes ||
        in.size() < ElementRecordLength(static_cast<ElementType>(in[2]))) {
        return false;
    }
    platform::ByteReader r(in);
    auto get = [&](auto& field) { Get(r, field); };
    // The head must be decoded before the tail because WithTail chooses by the type just read.
    VisitHeadFields(record, get);
    get(record.work);
    WithTail(record, [&](auto& tail) {
        VisitFields(tail, [&](FieldRole, auto& field) { get(field); });
    });
    // The image holds no string, so one left from an earlier use of the record is dropped; the
    // caller fills in the new one.
    if (record.type == ElementType::Text) {
        record.text.string.clear();
    }
    return true;
}

bool EncodeCurrentAttributes(const CurrentAttributes& a, std::span<uint8_t> out) {
    if (out.size() < CurrentAttributesBytes) {
        return false;
    }
    platform::FixedByteWriter w(out);
    // The bytes equal the first 16 of a record with the same head values.
    VisitHeadFields(a, [&](auto field) { Put(w, field); });
    return true;
}

bool DecodeCurrentAttributes(std::span<const uint8_t> in, CurrentAttributes& a) {
    if (in.size() < CurrentAttributesBytes) {
        return false;
    }
    platform::ByteReader r(in);
    VisitHeadFields(a, [&](auto& field) { Get(r, field); });
    return true;
}

void MoveElement(ElementRecord& record, double dx, double dy) {
    // Only positions change; sizes, angles and strings stay. Types not listed are left where they
    // are.
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        record.line.x1 += dx;
        record.line.y1 += dy;
        record.line.x2 += dx;
        record.line.y2 += dy;
        break;
    case ElementType::Arc:
        record.arc.cx += dx;
        record.arc.cy += dy;
        break;
    case ElementType::Text:
        record.text.x += dx;
        record.text.y += dy;
        break;
    case ElementType::Bitmap:
        record.bitmap.x1 += dx;
        record.bitmap.y1 += dy;
        record.bitmap.x2 += dx;
        record.bitmap.y2 += dy;
        break;
    }
}

} // namespace model
