/*
 * Converts single elements between the drawing's record layout and the one in the drawing file,
 * and adjusts their values for the way in or out. When saving, lengths are scaled and the
 * main-layer rule applied before the record is encoded. When loading, the record is decoded first,
 * its trailer is read by the caller, and then the same two adjustments run with the inverse length
 * factor. The functions share no state, but scaling works in place and must happen once per
 * direction.
 */
#include "engine/files/element_file_record.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstring>

#include "platform/byte_order.h"

namespace files {
namespace {

using model::ElementType;

// Bytes of a marker that a file holds as zero: x1, y1, x2 and y2.
constexpr size_t MarkerZeroStart = 18;
// Exclusive: 50 - 18 = 32 bytes, four doubles of 8.
constexpr size_t MarkerZeroEnd = 50;
constexpr size_t LayerWordOffset = 6;

// The codecs copy the start of the model's encoded record, which works only while both layouts
// have these lengths. The bitmap record is the exception, two bytes shorter in the file.
static_assert(FileLineRecordBytes == model::LineRecordBytes);
static_assert(FileArcRecordBytes == model::ArcRecordBytes);
static_assert(FileTextRecordBytes == model::TextRecordBytes);
static_assert(FileBitmapRecordBytes + 2 == model::BitmapRecordBytes);
static_assert(FileTextLengthOffset + 4 == FileTextRecordBytes);

bool HasMachiningValues(ElementType type) {
    return type == ElementType::Auxiliary || type == ElementType::Line || type == ElementType::Arc;
}

// Lengths by factor, pitches by pitchFactor; angles and work values stay.
struct LengthScaler {
    double factor;
    double pitchFactor;

    void operator()(model::FieldRole role, double& field) const {
        if (role == model::FieldRole::Length) {
            field *= factor;
        } else if (role == model::FieldRole::Pitch) {
            field *= pitchFactor;
        }
    }
    // Catches the integer fields the visitor also passes, so they are never scaled whatever their
    // role.
    template <std::integral Integer>
    void operator()(model::FieldRole, Integer&) const {}
};

template <typename Tail>
void ScaleLengths(Tail& tail, double factor, double pitchFactor) {
    model::VisitFields(tail, LengthScaler{factor, pitchFactor});
}

} // namespace

// 0 stands for a type without a file layout; the reader then skips the record.
size_t FileRecordLength(ElementType type) {
    switch (type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        return FileLineRecordBytes;
    case ElementType::Arc:
        return FileArcRecordBytes;
    case ElementType::Text:
        return FileTextRecordBytes;
    case ElementType::Bitmap:
        return FileBitmapRecordBytes;
    default:
        return 0;
    }
}

// Layer 0 keeps its depth and speeds; on other layers the depth becomes positive infinity and both
// speeds 0. Auxiliary elements share the line fields. Applying it twice changes nothing more.
void ApplyMainLayerRule(model::ElementRecord& record) {
    if (record.layer == 0 || !HasMachiningValues(record.type)) {
        return;
    }
    if (record.type == ElementType::Arc) {
        record.arc.depth = HUGE_VAL;
        record.arc.cutSpeed = 0;
        record.arc.plungeSpeed = 0;
    } else {
        record.line.depth = HUGE_VAL;
        record.line.cutSpeed = 0;
        record.line.plungeSpeed = 0;
    }
}

void ScaleRecordLengths(model::ElementRecord& record, double factor, double pitchFactor) {
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        ScaleLengths(record.line, factor, pitchFactor);
        break;
    case ElementType::Arc:
        ScaleLengths(record.arc, factor, pitchFactor);
        break;
    case ElementType::Text:
        ScaleLengths(record.text, factor, pitchFactor);
        break;
    case ElementType::Bitmap:
        ScaleLengths(record.bitmap, factor, pitchFactor);
        break;
    default:
        break;
    }
}

void EncodeFileRecord(const model::ElementRecord& record, uint32_t trailerLength,
                      std::span<uint8_t> out) {
    uint8_t image[model::ArcRecordBytes];
    model::EncodeElementRecord(record, image);
    platform::StoreLe16(image, 0);
    switch (record.type) {
    case ElementType::Text:
        // The length takes the place of the string id, which has meaning only inside the running
        // program.
        platform::StoreLe32(image + FileTextLengthOffset, trailerLength);
        break;
    case ElementType::Bitmap:
        platform::StoreLe32(image + FileBitmapLengthOffset, trailerLength);
        image[FileBitmapLengthOffset + 4] = 0;
        image[FileBitmapLengthOffset + 5] = 0;
        break;
    default:
        break;
    }
    std::memcpy(out.data(), image, FileRecordLength(record.type));
}

void EncodeFileStepMarker(const model::ElementRecord& marker, std::span<uint8_t> out) {
    uint8_t* image = out.data();
    // Encodes straight into the output, as line records are equally long in both layouts. The
    // marker's own kind is then overwritten, so boundaries of different kinds look alike in the
    // file.
    model::EncodeElementRecord(marker, out.first(FileLineRecordBytes));
    platform::StoreLe16(image, 0);
    platform::StoreLe16(image + LayerWordOffset, FileStepMarkerKind);
    std::fill(image + MarkerZeroStart, image + MarkerZeroEnd, uint8_t{0});
}

void DecodeFileRecord(std::span<const uint8_t> in, model::ElementRecord& record,
                      uint32_t& trailerLength) {
    auto type = static_cast<ElementType>(in[2]);
    // Zeroed because the model's bitmap record is two bytes longer than the file's; those bytes
    // decode as 0.
    uint8_t image[model::ArcRecordBytes] = {};
    std::memcpy(image, in.data(), FileRecordLength(type));
    model::DecodeElementRecord(image, record);
    trailerLength = 0;
    if (type == ElementType::Text) {
        // The id field holds the length here, so it is moved out and cleared before it could be
        // taken for a string id. A stored block id is cleared likewise; ReadBlob assigns a new
        // one.
        trailerLength = record.text.stringId;
        record.text.stringId = 0;
    } else if (type == ElementType::Bitmap) {
        trailerLength = record.bitmap.reserved;
        record.bitmap.blockId = 0;
    }
}

} // namespace files
