#pragma once
// One drawing element as every part of the program creates, reads, changes and exchanges it,
// and the packed byte image in which it is stored and copied. The image has no gaps (2-byte
// packing), is little-endian, and holds 32-bit ids where a text string or a bitmap block hangs
// off the record; the struct below is the typed, in-memory form and is never cast over bytes.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace model {

struct WindowRect;

// The type byte. Other values never occur in a drawing; code that switches on the type treats
// them like a line or skips them.
enum class ElementType : uint8_t {
    Auxiliary = 0, // construction line or point; with pen 0 a step marker of the editing log
    Line = 1,
    Arc = 2, // arc, circle or elliptic arc
    Text = 3,
    Bitmap = 10,
};

// The state word. Bit 0 marks an element touched in the current editing step, bit 1 a deleted
// element.
enum ElementState : uint16_t {
    StateLive = 0,
    StateAdded = 1,
    StateDeleted = 2,
    StateDeletedInStep = 3,
};
constexpr uint16_t StateTouchedBit = 1;
constexpr uint16_t StateDeletedBit = 2;

// Sizes of the byte images.
constexpr size_t ElementHeadBytes = 18;
constexpr size_t LineRecordBytes = 82; // lines, auxiliary elements and unknown types
constexpr size_t ArcRecordBytes = 108;
constexpr size_t TextRecordBytes = 80;
constexpr size_t BitmapRecordBytes = 58;
constexpr size_t CurrentAttributesBytes = 16;

// A text's line-type byte is a flag byte; this bit means vertical writing.
constexpr uint8_t TextVerticalFlag = 1;
// Texts are 1 to 300 bytes of Shift-JIS.
constexpr size_t MaxTextBytes = 300;

// Image length of a record of the given type.
size_t ElementRecordLength(ElementType type);

// Tail of lines and auxiliary elements (types 0 and 1, and any unknown type).
struct LineTail {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double pitch = 0;        // line-type pitch in drawing units, 0 for solid lines
    double direction = 0;    // work value of the tool-path copies; 0 in the drawing
    double depth = 0;        // machining depth or escape height; HUGE_VAL stands for the default
    int32_t cutSpeed = 0;    // mm/sec, 0 = default
    int32_t plungeSpeed = 0; // mm/sec, 0 = default
};

// Tail of arcs: an ellipse in its own axes rotated about the centre; the arc runs from the
// start parameter angle through the signed sweep (positive counter-clockwise). Degrees.
struct ArcTail {
    double cx = 0;
    double cy = 0;
    double ra = 0; // along the rotated x axis; the larger radius after normalisation
    double rb = 0;
    double start = 0;    // [0, 360) after normalisation
    double sweep = 0;    // 0 < |sweep| <= 360
    double rotation = 0; // [0, 360)
    double pitch = 0;
    double direction = 0; // work value of the tool-path copies; 0 in the drawing
    uint16_t work = 0;
    double depth = 0;
    int32_t cutSpeed = 0;
    int32_t plungeSpeed = 0;
};

// Tail of texts. The string is not part of the byte image: the image holds `stringId`, an id
// into a TextStringStore (0 = none); `string` carries the text in memory.
struct TextTail {
    double x = 0; // reference point: lower left of the first character
    double y = 0;
    double width = 0; // of a full-width character; single-byte characters are half as wide
    double height = 0;
    double spacing = 0;
    double direction = 0; // degrees, [0, 360) after normalisation
    double slant = 0;     // degrees
    uint16_t font = 0;    // font word: bits 0-3 font slot, bit 4 bold, bit 5 italic
    uint32_t stringId = 0;
    std::string string; // Shift-JIS, without the NUL
};

// Tail of bitmaps: a placement rectangle and the id of the packed device-independent bitmap in
// the BitmapBlockStore (0 = none).
struct BitmapTail {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    uint32_t reserved = 0;
    uint32_t blockId = 0;
};

// What a tail field holds, for the code that treats the fields of every kind alike.
enum class FieldRole : uint8_t {
    Length, // a coordinate or size in drawing units
    Pitch,  // the line-type pitch
    Angle,  // degrees
    Work,   // machining values, font word, ids: carried along, never scaled or checked
};

// Each kind's field list, in byte-image order: visit(role, field) for every field of the tail
// (a text's in-memory string is not a field of the image). The byte image, the finite-value
// test of new records, the unit scaling of files and the packed form all walk these lists.
template <typename Tail, typename Visit>
requires std::same_as<std::remove_const_t<Tail>, LineTail>
constexpr void VisitFields(Tail& t, Visit&& visit) {
    visit(FieldRole::Length, t.x1);
    visit(FieldRole::Length, t.y1);
    visit(FieldRole::Length, t.x2);
    visit(FieldRole::Length, t.y2);
    visit(FieldRole::Pitch, t.pitch);
    visit(FieldRole::Work, t.direction);
    visit(FieldRole::Work, t.depth);
    visit(FieldRole::Work, t.cutSpeed);
    visit(FieldRole::Work, t.plungeSpeed);
}

template <typename Tail, typename Visit>
requires std::same_as<std::remove_const_t<Tail>, ArcTail>
constexpr void VisitFields(Tail& t, Visit&& visit) {
    visit(FieldRole::Length, t.cx);
    visit(FieldRole::Length, t.cy);
    visit(FieldRole::Length, t.ra);
    visit(FieldRole::Length, t.rb);
    visit(FieldRole::Angle, t.start);
    visit(FieldRole::Angle, t.sweep);
    visit(FieldRole::Angle, t.rotation);
    visit(FieldRole::Pitch, t.pitch);
    visit(FieldRole::Work, t.direction);
    visit(FieldRole::Work, t.work);
    visit(FieldRole::Work, t.depth);
    visit(FieldRole::Work, t.cutSpeed);
    visit(FieldRole::Work, t.plungeSpeed);
}

template <typename Tail, typename Visit>
requires std::same_as<std::remove_const_t<Tail>, TextTail>
constexpr void VisitFields(Tail& t, Visit&& visit) {
    visit(FieldRole::Length, t.x);
    visit(FieldRole::Length, t.y);
    visit(FieldRole::Length, t.width);
    visit(FieldRole::Length, t.height);
    visit(FieldRole::Length, t.spacing);
    visit(FieldRole::Angle, t.direction);
    visit(FieldRole::Angle, t.slant);
    visit(FieldRole::Work, t.font);
    visit(FieldRole::Work, t.stringId);
}

template <typename Tail, typename Visit>
requires std::same_as<std::remove_const_t<Tail>, BitmapTail>
constexpr void VisitFields(Tail& t, Visit&& visit) {
    visit(FieldRole::Length, t.x1);
    visit(FieldRole::Length, t.y1);
    visit(FieldRole::Length, t.x2);
    visit(FieldRole::Length, t.y2);
    visit(FieldRole::Work, t.reserved);
    visit(FieldRole::Work, t.blockId);
}

// The 16-byte head given to new elements, in the layout of the record head.
struct CurrentAttributes {
    uint16_t state = StateAdded;
    ElementType type = ElementType::Auxiliary;
    uint8_t lineType = 0;
    uint8_t pen = 1;
    uint8_t reserved = 0;
    uint16_t layer = 0;
    int32_t cutOrder = 0;
    int32_t cutSequence = 0;
};

struct ElementRecord {
    // Head, common to every type.
    uint16_t state = StateLive;
    ElementType type = ElementType::Line;
    uint8_t lineType = 0; // 0..7 for lines and arcs; flag byte for texts
    uint8_t pen = 1;      // 1..12 (13 for auxiliary elements, 0 in step markers)
    uint8_t reserved = 0;
    uint16_t layer = 0;      // 0..127; layer 0 is the machining layer
    int32_t cutOrder = -1;   // position in the machining order, -1 = not ordered
    int32_t cutSequence = 0; // cut sequence number of a cutting element, 0 = none
    int16_t work = 0;

    // The tail that belongs to `type`; the others are ignored.
    LineTail line;
    ArcTail arc;
    TextTail text;
    BitmapTail bitmap;

    // Head from the current attributes, zero geometry, the current pitch, default depth.
    void InitLine();
    // Like InitLine, but with pitch 0.
    void InitArc();

    // Scale about (bx, by) by (sx, sy), then move by (ox, oy); sy = 0 means sy = sx.
    void TransformLine(double bx, double by, double ox, double oy, double sx, double sy);
    void TransformArc(double bx, double by, double ox, double oy, double sx, double sy);
    void TransformText(double bx, double by, double ox, double oy, double sx, double sy);
    void TransformBitmap(double bx, double by, double ox, double oy, double sx, double sy);

    double LineLength() const;
    double ArcLength() const;
    void LineExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    // Leaves the outputs untouched when nothing was sampled.
    void ArcExtents(double& minX, double& minY, double& maxX, double& maxY) const;
};

// Which rules a record must pass before it is stored.
enum class RecordCheck {
    Append,  // finite values and text length bounds as well
    Replace, // no finite-value test and no text length bounds
};

// Validates and normalises a record for storing; false when the record is refused.
bool NormaliseElementRecord(ElementRecord& record, RecordCheck check);

// False for NaN and infinities.
bool IsFiniteReal(double value);
// Every coordinate, size, angle and pitch of the element is a number, and so is every point it
// reaches: an arc's centre plus its radius, a text's reference point plus its length, height and
// lean, a bitmap's corner plus its size. A writer makes its points and sizes of these; one that
// lies beyond the largest number would write no number.
bool HasFiniteReach(const ElementRecord& record);
// Every size of the element that is not 0 (an arc's radii, a text's width and height) is at least
// smallest: a smaller one comes back as 0 from a file that writes no finer, and the element with
// it is gone.
bool HasSizesOfAtLeast(const ElementRecord& record, double smallest);
// The smallest size a file whose reals have decimals decimals carries: one unit of the last.
double SmallestWrittenSize(int decimals);
// True when the Shift-JIS text holds a character other than " ", 0x8140 and 0x8640.
bool IsNonBlankText(std::string_view text);

// Visibility of a record against a window: 0 wholly inside, 1 partly inside, 2 wholly outside.
int ClassifyElementInWindow(const ElementRecord& record, const WindowRect& window);

// Width and height from the header of a packed bitmap block: of blockId, or of the record's
// own block when blockId is 0. 0 when there is no such block or it is too short.
uint16_t GetBitmapWidth(const ElementRecord& record, uint32_t blockId = 0);
uint16_t GetBitmapHeight(const ElementRecord& record, uint32_t blockId = 0);

// Byte images. Encode writes ElementRecordLength(record.type) bytes and fails when out is
// shorter. Decode fills every field of the image from in (the text's `string` is cleared, since
// the image only holds its id) and fails when in is shorter than the image of its type.
// Moves the element by (dx, dy): the ends of lines and auxiliary elements, the centre of arcs,
// the reference point of texts and both corners of bitmaps.
void MoveElement(ElementRecord& record, double dx, double dy);

bool EncodeElementRecord(const ElementRecord& record, std::span<uint8_t> out);
bool DecodeElementRecord(std::span<const uint8_t> in, ElementRecord& record);

bool EncodeCurrentAttributes(const CurrentAttributes& attributes, std::span<uint8_t> out);
bool DecodeCurrentAttributes(std::span<const uint8_t> in, CurrentAttributes& attributes);

} // namespace model
