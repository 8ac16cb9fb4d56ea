/*
 * Converts drawing elements to a compact record and back, and that record to and from its byte
 * image. PackElement squeezes the small fields into two words and copies the geometry into one
 * array; UnpackElement reverses this and gives defaults to what was not kept. Encode and Decode
 * move the words and the geometry between record and bytes, taking the layout from the type bits
 * in the attribute word. A text's string stays in the memory record and is not part of the bytes,
 * so a caller must carry it separately.
 */
#include "engine/files/packed_element_record.h"

#include <cmath>
#include <type_traits>

#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "platform/byte_order.h"

namespace files {
namespace {

constexpr size_t WordBytes = 2;
constexpr size_t DoubleBytes = 8;
// The image lengths follow from their parts: 4 + 5 * 8 = 44 for lines, 4 + 8 * 8 = 68 for arcs,
// and 4 + 7 * 8 + 2 + 4 = 66 for texts with font word and string id.
static_assert(PackedLineBytes == 2 * WordBytes + PackedLineValues * DoubleBytes);
static_assert(PackedArcBytes == 2 * WordBytes + PackedArcValues * DoubleBytes);
static_assert(PackedTextBytes == 2 * WordBytes + PackedTextValues * DoubleBytes + 2 + 4);

constexpr uint8_t MaxPackedType = 3;
// The layer has the 7 bits from bit 9 up, so 127 is the largest that fits.
constexpr uint16_t MaxPackedLayer = 127;
// A layer the attribute word cannot hold is stored as this one.
constexpr uint16_t OverflowLayer = 1;
// Pens above this take the pen flag and a code 6 lower.
constexpr uint8_t MaxPlainPen = 6;
constexpr uint8_t PenFlagOffset = 6;

// Parts of the extension word that say how the line type comes back.
constexpr uint16_t LineTypeAsCode = 0;
constexpr uint16_t LineTypeFour = 2;
constexpr uint16_t LineTypeCodePlusFour = 4;

struct LineTypeCode {
    uint8_t code;
    uint16_t extensionPart;
};

// Splits a line type into a 2-bit code and a part of the extension word. Type 6 becomes code 2
// with the plus-four part, and type 4 has a part of its own. Types above 7 keep their low two
// bits, so 9 comes back as 1.
LineTypeCode PackLineType(uint8_t lineType) {
    switch (lineType) {
    case 4:
        return {1, LineTypeFour};
    case 5:
    case 6:
    case 7:
        return {static_cast<uint8_t>(lineType - 4), LineTypeCodePlusFour};
    default:
        return {static_cast<uint8_t>(lineType & 3), LineTypeAsCode};
    }
}

uint8_t UnpackLineType(uint8_t code, uint16_t extension) {
    // Bit 0 belongs to the pen and is masked off first: an extension of 5 selects the plus-four
    // case, so code 2 gives line type 6.
    switch (extension & ~uint16_t{1}) {
    case LineTypeFour:
        return 4;
    case LineTypeCodePlusFour:
        return static_cast<uint8_t>(code + 4);
    default:
        return code;
    }
}

int ValueCount(model::ElementType type) {
    switch (type) {
    case model::ElementType::Arc:
        return PackedArcValues;
    case model::ElementType::Text:
        return PackedTextValues;
    default:
        return PackedLineValues;
    }
}

using Geometry = std::array<double, PackedArcValues>;

// The packed geometry of a tail is its fields up to the work values, in the tail's order.
template <typename Tail, typename Copy>
constexpr void VisitGeometry(Tail& tail, Copy&& copy) {
    size_t i = 0;
    model::VisitFields(tail, [&](model::FieldRole role, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, double>) {
            if (role != model::FieldRole::Work) {
                copy(field, i++);
            }
        }
    });
}

template <typename Tail>
constexpr int GeometryValues() {
    Tail tail{};
    int count = 0;
    VisitGeometry(tail, [&](double&, size_t) { ++count; });
    return count;
}
// These stop the build when a tail gains or loses a geometry double. They check the count, not the
// order.
static_assert(GeometryValues<model::LineTail>() == PackedLineValues);
static_assert(GeometryValues<model::ArcTail>() == PackedArcValues);
// Clang cannot make libstdc++ 12's std::string at compile time; the GCC builds check the text.
#if !defined(__clang__)
static_assert(GeometryValues<model::TextTail>() == PackedTextValues);
#endif

void CopyGeometryOut(const model::ElementRecord& e, Geometry& g) {
    // Clears the slots a shorter geometry does not fill; a line leaves the last three at 0.
    g = {};
    auto out = [&](double field, size_t i) { g[i] = field; };
    switch (e.type) {
    case model::ElementType::Arc:
        VisitGeometry(e.arc, out);
        break;
    case model::ElementType::Text:
        VisitGeometry(e.text, out);
        break;
    default:
        VisitGeometry(e.line, out);
        break;
    }
}

// Chooses the tail by the element's type, which the caller must have set already. Each tail is
// reset before the copy, so fields the record does not carry take their defaults.
void CopyGeometryIn(const PackedElementRecord& p, model::ElementRecord& e) {
    auto in = [&](double& field, size_t i) { field = p.geometry[i]; };
    switch (e.type) {
    case model::ElementType::Arc:
        e.arc = model::ArcTail{};
        VisitGeometry(e.arc, in);
        // The depth is not among the packed values; infinity stands in for it, here and for lines.
        e.arc.depth = HUGE_VAL;
        break;
    case model::ElementType::Text:
        e.text = model::TextTail{};
        VisitGeometry(e.text, in);
        e.text.font = p.font;
        e.text.stringId = p.stringId;
        e.text.string = p.string;
        break;
    default:
        e.line = model::LineTail{};
        VisitGeometry(e.line, in);
        e.line.depth = HUGE_VAL;
        break;
    }
}

} // namespace

model::ElementType PackedElementRecord::Type() const {
    // The mask keeps the result within 0 to 3 whatever the word holds.
    return static_cast<model::ElementType>((attributes >> PackedTypeShift) & 3);
}

size_t PackedRecordLength(model::ElementType type) {
    switch (type) {
    case model::ElementType::Auxiliary:
    case model::ElementType::Line:
        return PackedLineBytes;
    case model::ElementType::Arc:
        return PackedArcBytes;
    case model::ElementType::Text:
        return PackedTextBytes;
    default:
        return 0;
    }
}

int PackElement(PackedElementRecord& packed, const model::ElementRecord& element) {
    auto type = static_cast<uint8_t>(element.type);
    // Leaves before the first write, so the caller's record keeps its contents.
    if (type > MaxPackedType) {
        return 0;
    }
    LineTypeCode lineType = PackLineType(element.lineType);
    bool penFlag = element.pen > MaxPlainPen;
    // Adding 2 modulo 8 is the same as subtracting 6: pen 7 gives code 1 and pen 13 gives code 7,
    // and unpacking adds the 6 back. This is exact for pens 7 to 13.
    auto penCode = static_cast<uint16_t>(penFlag ? (element.pen + 2) & 7 : element.pen);
    uint16_t layer = element.layer <= MaxPackedLayer ? element.layer : OverflowLayer;

    // State 1, type value 1, line type 5 (code 1), pen 8 (code 2) and layer 3 give 1 + 4 + 16 +
    // 128 + 1536 = 1685.
    packed.attributes =
        static_cast<uint16_t>((element.state & PackedStateMask) | (type << PackedTypeShift) |
                              (lineType.code << PackedLineTypeShift) | (penCode << PackedPenShift) |
                              (layer << PackedLayerShift));
    // A text's line-type byte is a flag byte; only its 2-bit code travels.
    uint16_t extensionPart =
        element.type == model::ElementType::Text ? LineTypeAsCode : lineType.extensionPart;
    // The extension parts are even, so the pen flag can be added in bit 0. Pen 8 with line type 5
    // gives 1 + 4 = 5 on an element that is not a text.
    packed.extension = static_cast<uint16_t>((penFlag ? 1 : 0) + extensionPart);
    CopyGeometryOut(element, packed.geometry);
    // Other types clear the text fields, so a reused record keeps nothing of an earlier text.
    packed.font = element.type == model::ElementType::Text ? element.text.font : 0;
    packed.stringId = element.type == model::ElementType::Text ? element.text.stringId : 0;
    packed.string = element.type == model::ElementType::Text ? element.text.string : std::string();
    return 1;
}

void UnpackElement(const PackedElementRecord& packed, model::ElementRecord& element) {
    uint16_t a = packed.attributes;
    auto lineTypeCode = static_cast<uint8_t>((a >> PackedLineTypeShift) & 3);
    auto penCode = static_cast<uint8_t>((a >> PackedPenShift) & 7);
    element = model::ElementRecord{};
    element.state = a & PackedStateMask;
    element.type = packed.Type();
    element.lineType = UnpackLineType(lineTypeCode, packed.extension);
    element.pen = static_cast<uint8_t>(penCode + ((packed.extension & 1) ? PenFlagOffset : 0));
    element.reserved = 0;
    // The layer fills the top of the 16-bit word, so the shift alone isolates it.
    element.layer = static_cast<uint16_t>(a >> PackedLayerShift);
    element.cutOrder = -1;
    element.cutSequence = 0;
    element.work = 0;
    // Comes after the type is set, as the copy chooses its tail by it.
    CopyGeometryIn(packed, element);
}

int AppendPackedElement(const PackedElementRecord& packed) {
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (list == nullptr) {
        return model::ListFailed;
    }
    model::ElementRecord element;
    UnpackElement(packed, element);
    return model::AppendElement(*list, element);
}

bool EncodePackedElementRecord(const PackedElementRecord& packed, std::span<uint8_t> out) {
    model::ElementType type = packed.Type();
    // A longer buffer is accepted; bytes past the record's length stay untouched.
    if (out.size() < PackedRecordLength(type)) {
        return false;
    }
    uint8_t* p = out.data();
    platform::StoreLe16(p, packed.attributes);
    platform::StoreLe16(p + 2, packed.extension);
    p += 2 * WordBytes;
    int count = ValueCount(type);
    for (int i = 0; i < count; ++i, p += DoubleBytes) {
        platform::StoreLeDouble(p, packed.geometry[i]);
    }
    if (type == model::ElementType::Text) {
        // The loop has left p behind the geometry, at byte 60 of a text, so the font takes 60 and
        // 61 and the string id 62 to 65.
        platform::StoreLe16(p, packed.font);
        platform::StoreLe32(p + 2, packed.stringId);
    }
    return true;
}

bool DecodePackedElementRecord(std::span<const uint8_t> in, PackedElementRecord& packed) {
    // The length depends on the type, which sits in the first word, so the two words must be
    // present before the full length can be tested. Both tests come before the record is reset,
    // and a failed decode leaves it unchanged.
    if (in.size() < 2 * WordBytes) {
        return false;
    }
    const uint8_t* p = in.data();
    uint16_t attributes = platform::LoadLe16(p);
    auto type = static_cast<model::ElementType>((attributes >> PackedTypeShift) & 3);
    if (in.size() < PackedRecordLength(type)) {
        return false;
    }
    packed = PackedElementRecord{};
    packed.attributes = attributes;
    packed.extension = platform::LoadLe16(p + 2);
    p += 2 * WordBytes;
    int count = ValueCount(type);
    for (int i = 0; i < count; ++i, p += DoubleBytes) {
        packed.geometry[i] = platform::LoadLeDouble(p);
    }
    if (type == model::ElementType::Text) {
        packed.font = platform::LoadLe16(p);
        packed.stringId = platform::LoadLe32(p + 2);
    }
    return true;
}

} // namespace files
