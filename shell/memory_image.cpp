/*
 * Turns the current drawing's elements into one flat run of bytes and appends such bytes back to a
 * drawing. Building walks the element list, lets the area pick or cut each element, writes the
 * pieces after a reserved head and fills in count and header last. Reading walks the bytes twice
 * with the same walker: the first pass only checks, the second places each record and appends it.
 * Both directions work on the global drawing state and keep bitmap data in the global block table,
 * outside the element records.
 */
#include "shell/memory_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>

#include "engine/files/packed_element_record.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/font_slots.h"
#include "engine/model/view_update_sink.h"
#include "platform/byte_order.h"
#include "shell/clipboard_image.h"

namespace shell {

using model::ElementRecord;
using model::ElementType;

namespace {

// Two end points closer than this in both x and y make no outside piece.
constexpr double SplitPieceTolerance = 1e-16;

// The drawing units per paper millimetre, by which pitches are stored; 1 for a drawing without.
double PitchFactor() {
    // The writer divides by this value and the reader multiplies by it, so a zero or non-finite
    // factor must not get through. A pitch of 25 at factor 10 is stored as 2.5 and becomes 5 in a
    // drawing whose factor is 2.
    const double factor = model::GlobalDrawingState().document.unitFactor;
    return factor != 0 && std::isfinite(factor) ? factor : 1;
}

// From 0.5 upwards neighbouring doubles are at least 1.1e-16 apart, so at ordinary coordinates
// this is in effect an exact comparison. A difference in one axis is enough.
bool PointsDiffer(double ax, double ay, double bx, double by) {
    return std::abs(ax - bx) > SplitPieceTolerance || std::abs(ay - by) > SplitPieceTolerance;
}

ElementRecord LinePiece(const ElementRecord& line, double x1, double y1, double x2, double y2) {
    ElementRecord piece = line;
    piece.line.x1 = x1;
    piece.line.y1 = y1;
    piece.line.x2 = x2;
    piece.line.y2 = y2;
    return piece;
}

// 0 wholly inside, 1 partly, 2 wholly outside; lines by their clipped part, so that a line
// passing by a corner does not count as touching.
int ClassifyForImage(const ElementRecord& record, const model::WindowRect& window) {
    switch (record.type) {
    case ElementType::Line: {
        // Clipping rewrites the end points, so it works on a copy; only its result code is used
        // here.
        ElementRecord copy = record;
        const int clipped = model::ClipLineToWindow(window, copy);
        return clipped == 0 ? 0 : clipped == 1 ? 1 : 2;
    }
    case ElementType::Bitmap: {
        const auto& b = record.bitmap;
        // The two corners may come in either order, so they are sorted before the comparison.
        const double x0 = std::min(b.x1, b.x2), x1 = std::max(b.x1, b.x2);
        const double y0 = std::min(b.y1, b.y2), y1 = std::max(b.y1, b.y2);
        // The comparisons are strict, so a bitmap that only shares an edge counts as partly
        // inside: x from 10 to 20 against a window ending at 10 gives 1, not 2.
        if (x1 < window.x0 || x0 > window.x1 || y1 < window.y0 || y0 > window.y1) {
            return 2;
        }
        const bool inside =
            x0 >= window.x0 && x1 <= window.x1 && y0 >= window.y0 && y1 <= window.y1;
        return inside ? 0 : 1;
    }
    default:
        return model::ClassifyElementInWindow(record, window);
    }
}

// The pieces of one element that the area takes.
std::vector<ElementRecord> AreaPieces(const ElementRecord& record, const COLEArea& area) {
    const int where = ClassifyForImage(record, area.window);
    if (area.mode == AreaMode::ClippedLines && record.type == ElementType::Line) {
        return where == 2 ? std::vector<ElementRecord>{}
                          : SplitLineAtWindow(record, area.window).inside;
    }
    // Touching accepts results 0 and 1. Inside, and ClippedLines for anything but a line, accept
    // only 0.
    const bool taken = area.mode == AreaMode::Touching ? where != 2 : where == 0;
    return taken ? std::vector<ElementRecord>{record} : std::vector<ElementRecord>{};
}

void Append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Appends one piece in the length of its type; false for a type the image has no form for.
bool WritePiece(ElementRecord piece, const COLEArea& area, std::vector<uint8_t>& out) {
    // The piece was passed by value, so the changes to state, position and pitch below stay out of
    // the drawing.
    piece.state = model::StateAdded;
    model::MoveElement(piece, -area.baseX, -area.baseY);
    // One buffer serves all types. Texts and bitmaps keep only its front part, because their
    // string or data follows directly after that.
    std::array<uint8_t, model::ArcRecordBytes> image{};
    switch (piece.type) {
    case ElementType::Line:
    case ElementType::Arc: {
        // The reference lets one division serve both types; it has to happen before the record is
        // encoded.
        double& pitch = piece.type == ElementType::Line ? piece.line.pitch : piece.arc.pitch;
        pitch /= PitchFactor();
        model::EncodeElementRecord(piece, image);
        Append(out, std::span(image).first(model::ElementRecordLength(piece.type)));
        return true;
    }
    case ElementType::Text: {
        model::EncodeElementRecord(piece, image);
        Append(out, std::span(image).first(ImageTextBytes));
        // The length is size plus one so that the terminating NUL goes along; the reader finds the
        // end of the text by it alone.
        const auto* text = reinterpret_cast<const uint8_t*>(piece.text.string.c_str());
        Append(out, {text, piece.text.string.size() + 1});
        return true;
    }
    case ElementType::Bitmap: {
        const std::span<const uint8_t> blob =
            model::GlobalBitmapBlocks().Find(piece.bitmap.blockId);
        // The data size travels in the reserved field, so it must be set before encoding. The
        // reader needs it to know where the next record starts.
        piece.bitmap.reserved = static_cast<uint32_t>(blob.size());
        model::EncodeElementRecord(piece, image);
        Append(out, std::span(image).first(ImageBitmapBytes));
        Append(out, blob);
        return true;
    }
    default:
        // Nothing has been appended at this point, so the caller can leave the piece out of the
        // count and the image stays consistent.
        return false;
    }
}

bool IsCopied(const model::StoredElementRecord& stored, const model::LayerDisplayTable& display) {
    // Deleted records keep their place in the element list with a bit set, so a walk by record
    // number still meets them.
    if ((stored.State() & model::StateDeletedBit) != 0 || stored.Type() == ElementType::Auxiliary) {
        return false;
    }
    return display.IsLayerShown(stored.Layer());
}

} // namespace

void COLEArea::CaptureDrawing() {
    // The header is copied, so the area keeps the state of this moment until ApplyToDrawing writes
    // it back. BuildMemoryImage does not use that copy: it encodes the header of the drawing
    // itself.
    const model::DocumentState& d = model::GlobalDrawingState().document;
    SetWindow(d.paperLimits);
    baseX = 0;
    baseY = 0;
    header = d.header;
    mode = AreaMode::Touching;
}

void COLEArea::ApplyToDrawing() const {
    model::DocumentState& d = model::GlobalDrawingState().document;
    d.paperLimits = paperWindow;
    d.header = header;
}

void COLEArea::SetWindow(const model::WindowLimits& paper) {
    // Both windows are set together because selection reads the first and ApplyToDrawing the
    // second.
    window = {paper.x0, paper.y0, paper.x1, paper.y1};
    paperWindow = paper;
}

SplitLine SplitLineAtWindow(const ElementRecord& line, const model::WindowRect& window) {
    SplitLine split;
    if (line.type != ElementType::Line) {
        return split;
    }
    ElementRecord copy = line;
    // The state is set before the unclipped copy is taken, so inside and outside pieces alike
    // carry it.
    copy.state = model::StateAdded;
    const ElementRecord given = copy;
    const int clipped = model::ClipLineToWindow(window, copy);
    if (clipped == 0) {
        split.inside.push_back(copy);
        return split;
    }
    if (clipped == 2) {
        split.outside.push_back(given);
        return split;
    }
    // Now both ends may have moved. With a window from 0 to 10 in x and y, a line from (-5, 5) to
    // (15, 5) gives (0, 5)-(10, 5) inside, and (-5, 5)-(0, 5) and (10, 5)-(15, 5) outside. An end
    // that already lay inside did not move and makes no outside piece.
    split.inside.push_back(copy);
    const model::LineTail& g = given.line;
    const model::LineTail& c = copy.line;
    if (PointsDiffer(g.x1, g.y1, c.x1, c.y1)) {
        split.outside.push_back(LinePiece(given, g.x1, g.y1, c.x1, c.y1));
    }
    if (PointsDiffer(c.x2, c.y2, g.x2, g.y2)) {
        split.outside.push_back(LinePiece(given, c.x2, c.y2, g.x2, g.y2));
    }
    return split;
}

std::optional<BuiltImage> BuildMemoryImage(const COLEArea& area) {
    const model::WaitCursorScope wait;
    try {
        const model::DrawingState& s = model::GlobalDrawingState();
        BuiltImage built;
        // Room for count and header is kept at the front, since the count is known only after the
        // walk. Without an element list the result is just this head with count 0, which the
        // reader accepts.
        built.bytes.resize(MemoryImageHeadBytes);
        if (s.currentElementList != nullptr) {
            const model::ElementList& list = *s.currentElementList;
            model::CElementIterator it(list);
            ElementRecord record;
            for (int32_t n = 0; n < list.recordCount; ++n) {
                const model::StoredElementRecord stored = it.GetRecord(n);
                if (!IsCopied(stored, s.document.layerDisplay)) {
                    continue;
                }
                stored.ReadRecord(record);
                for (const ElementRecord& piece : AreaPieces(record, area)) {
                    // Only pieces really written are counted; the reader rejects an image whose
                    // count differs from its records.
                    built.recordCount += WritePiece(piece, area, built.bytes) ? 1 : 0;
                }
                // Tested after each element, so an oversized drawing stops early. The limit is the
                // one ReadMemoryImage applies, so a finished image is not refused there for its
                // size.
                if (built.bytes.size() > MaxMemoryImageBytes) {
                    return std::nullopt;
                }
            }
        }
        platform::StoreLe32(built.bytes.data(), built.recordCount);
        model::EncodeDrawingHeader(s.document.header, std::span(built.bytes).subspan(4));
        return built;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

namespace {

// One checked record of an image and what hangs off it.
struct ImageRecord {
    ElementRecord record;
    // Holds the bitmap data until AppendRecord hands it to the block table and gets an id for it.
    std::vector<uint8_t> bitmap;
    // Set for the older form; it decides which append routine takes the record.
    bool packed = false;
};

// Length of a NUL-terminated text of 1 to MaxTextBytes bytes at the front of bytes; 0 when
// there is none.
size_t TextLength(std::span<const uint8_t> bytes) {
    // One byte more than the longest text, to leave room for its NUL. If no NUL turns up, the
    // length equals the window and the result is 0: "AB" plus NUL gives 2, three letters without
    // NUL give 0.
    const size_t window = std::min(bytes.size(), model::MaxTextBytes + 1);
    const auto nul = std::find(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(window), 0);
    const auto length = static_cast<size_t>(nul - bytes.begin());
    return length < window && length > 0 ? length : 0;
}

std::string TextAt(std::span<const uint8_t> bytes, size_t length) {
    return {reinterpret_cast<const char*>(bytes.data()), length};
}

// Copies the first length bytes of a record into its fixed-size image; false (nothing copied)
// when the record is shorter or the image cannot hold them.
bool CopyRecordHead(std::span<const uint8_t> in, size_t length, std::span<uint8_t> image) {
    if (length > in.size() || length > image.size()) {
        return false;
    }
    std::copy_n(in.begin(), length, image.begin());
    return true;
}

// Reads one record of the current form; the bytes it took, 0 when it does not fit.
size_t ParseCurrent(std::span<const uint8_t> in, ImageRecord& out) {
    // Four bytes must be there before the type at offset 2 is read. A first word above StateAdded
    // marks a packed record, which cannot follow records of the current form.
    if (in.size() < 4 || platform::LoadLe16(in.data()) > model::StateAdded) {
        return 0;
    }
    std::array<uint8_t, model::ArcRecordBytes> image{};
    const auto type = static_cast<ElementType>(in[2]);
    switch (type) {
    case ElementType::Line:
    case ElementType::Arc: {
        const size_t length = type == ElementType::Line ? ImageLineBytes : ImageArcBytes;
        if (in.size() < length || !model::DecodeElementRecord(in.first(length), out.record)) {
            return 0;
        }
        return length;
    }
    case ElementType::Text: {
        if (in.size() < ImageTextBytes) {
            return 0;
        }
        const size_t length = TextLength(in.subspan(ImageTextBytes));
        if (length == 0) {
            return 0;
        }
        if (!CopyRecordHead(in, ImageTextBytes, image)) {
            return 0;
        }
        // The image holds only the front of a text record; the zeroed buffer supplies the rest of
        // the full length that is decoded.
        model::DecodeElementRecord(std::span(image).first(model::TextRecordBytes), out.record);
        out.record.text.stringId = 0;
        out.record.text.string = TextAt(in.subspan(ImageTextBytes), length);
        return ImageTextBytes + length + 1;
    }
    case ElementType::Bitmap: {
        if (in.size() < ImageBitmapBytes) {
            return 0;
        }
        const size_t size = platform::LoadLe32(in.data() + ImageBitmapSizeOffset);
        // The size is compared with what remains after the head instead of being added to it, so a
        // huge value cannot overflow. The subtraction cannot wrap, as the head's length was
        // checked above.
        if (size == 0 || size > in.size() - ImageBitmapBytes) {
            return 0;
        }
        if (!CopyRecordHead(in, ImageBitmapBytes, image)) {
            return 0;
        }
        model::DecodeElementRecord(std::span(image).first(model::BitmapRecordBytes), out.record);
        const auto data = in.subspan(ImageBitmapBytes, size);
        out.bitmap.assign(data.begin(), data.end());
        // Here the field held the data size, and the block id belonged to the drawing the image
        // came from. AppendRecord assigns a new id.
        out.record.bitmap.reserved = 0;
        out.record.bitmap.blockId = 0;
        return ImageBitmapBytes + size;
    }
    default:
        return 0;
    }
}

// Reads one packed record of the older form; the bytes it took, 0 when it does not fit.
size_t ParsePacked(std::span<const uint8_t> in, ImageRecord& out) {
    if (in.size() < 2) {
        return 0;
    }
    const uint16_t attributes = platform::LoadLe16(in.data());
    // The type takes two bits of the attribute word; values other than line, arc and text are
    // rejected below.
    const auto type = static_cast<ElementType>((attributes >> files::PackedTypeShift) & 3);
    // Room for the longest packed record, the arc's.
    std::array<uint8_t,
               std::max({files::PackedLineBytes, files::PackedArcBytes, files::PackedTextBytes})>
        image{};
    files::PackedElementRecord packed;
    std::string text;
    size_t taken = 0;
    switch (type) {
    case ElementType::Line:
    case ElementType::Arc: {
        taken = files::PackedRecordLength(type);
        if (!CopyRecordHead(in, taken, image)) {
            return 0;
        }
        break;
    }
    case ElementType::Text: {
        if (in.size() < OldImageTextBytes) {
            return 0;
        }
        const size_t length = TextLength(in.subspan(OldImageTextBytes));
        if (length == 0) {
            return 0;
        }
        if (!CopyRecordHead(in, OldImageTextBytes, image)) {
            return 0;
        }
        text = TextAt(in.subspan(OldImageTextBytes), length);
        taken = OldImageTextBytes + length + 1;
        break;
    }
    default:
        return 0;
    }
    files::DecodePackedElementRecord(image, packed);
    files::UnpackElement(packed, out.record);
    // Assigned after unpacking and for every type: lines and arcs get an empty string, so no text
    // of an earlier record stays in the reused record.
    out.record.text.string = std::move(text);
    out.packed = true;
    return taken;
}

// Walks every record of the image in the form its first record has, handing each to visit
// (false stops the walk); false for a malformed image. The image is walked twice, once to check
// it and once to append, so that no copy of a large image is held in between.
template <typename Visit> bool WalkImage(std::span<const uint8_t> image, Visit&& visit) {
    // The caller must have made sure that the whole head is present.
    const uint32_t count = platform::LoadLe32(image.data());
    std::span<const uint8_t> rest = image.subspan(MemoryImageHeadBytes);
    // The first record decides the form for the whole image: its first word is a state of at most
    // StateAdded in the current form, and an attribute word above that in the packed one.
    const bool packed = rest.size() >= 2 && platform::LoadLe16(rest.data()) > model::StateAdded;
    uint32_t records = 0;
    ImageRecord record;
    while (!rest.empty()) {
        // Count and bytes must run out together. With count 2 a third record fails here; with
        // count 3 and only two records the comparison after the loop fails.
        if (records >= count) {
            return false;
        }
        const size_t taken = packed ? ParsePacked(rest, record) : ParseCurrent(rest, record);
        if (taken == 0 || !visit(record)) {
            return false;
        }
        ++records;
        rest = rest.subspan(taken);
    }
    return records == count;
}

bool IsStorable(const ImageRecord& item) {
    // Normalising works on a copy because the item is const. It sees the record before placement,
    // so the list may still refuse the placed one in the second pass.
    ElementRecord check = item.record;
    return model::NormaliseElementRecord(check, model::RecordCheck::Append);
}

// The defaults leave a point unchanged. The angle is in degrees and must be the one c and s were
// computed from.
struct PlacementTransform {
    double c = 1;
    double s = 0;
    double k = 1;
    double angle = 0;
    double px = 0;
    double py = 0;

    void Point(double& x, double& y) const {
        // Both results are computed before either is stored, as y still needs the old x. With k 2,
        // a quarter turn and px 10, the point (3, 1) becomes (8, 6).
        const double nx = c * k * x - s * k * y + px;
        const double ny = s * k * x + c * k * y + py;
        x = nx;
        y = ny;
    }
};

void PlaceRecord(ElementRecord& r, const PlacementTransform& t, double pitchFactor) {
    switch (r.type) {
    case ElementType::Line:
        t.Point(r.line.x1, r.line.y1);
        t.Point(r.line.x2, r.line.y2);
        // The pitch follows the unit factor of the receiving drawing, not the placement scale,
        // since it is stored in paper millimetres.
        r.line.pitch *= pitchFactor;
        break;
    case ElementType::Arc:
        t.Point(r.arc.cx, r.arc.cy);
        r.arc.ra *= t.k;
        r.arc.rb *= t.k;
        r.arc.rotation += t.angle;
        r.arc.pitch *= pitchFactor;
        break;
    case ElementType::Text:
        t.Point(r.text.x, r.text.y);
        r.text.width *= t.k;
        r.text.height *= t.k;
        r.text.spacing *= t.k;
        r.text.direction += t.angle;
        break;
    case ElementType::Bitmap:
        t.Point(r.bitmap.x1, r.bitmap.y1);
        t.Point(r.bitmap.x2, r.bitmap.y2);
        break;
    default:
        break;
    }
}

// Appends one placed record; false when the list refused it.
bool AppendRecord(ImageRecord& item, const model::DrawingHeader& imageHeader) {
    ElementRecord& r = item.record;
    if (r.type == ElementType::Text) {
        // The record's font slot refers to the font table in the image's header, so it is remapped
        // before the record is packed or added.
        model::RemapTextFontSlot(imageHeader, r, nullptr);
    }
    if (item.packed) {
        files::PackedElementRecord packed;
        files::PackElement(packed, r);
        packed.string = r.text.string;
        // Only the state bits are replaced; the other attributes stay as packed.
        packed.attributes = static_cast<uint16_t>((packed.attributes & ~files::PackedStateMask) |
                                                  model::StateAdded);
        return files::AppendPackedElement(packed) == 0;
    }
    if (r.type == ElementType::Bitmap) {
        // The block must exist before the element is added, because the record stores its id. If
        // the list refuses the element, the block is freed again below so that it is not left
        // without an owner.
        r.bitmap.blockId = model::GlobalBitmapBlocks().Add(std::move(item.bitmap));
    }
    if (model::AddElement(r) == 0) {
        return true;
    }
    if (r.type == ElementType::Bitmap) {
        model::GlobalBitmapBlocks().Free(r.bitmap.blockId);
    }
    return false;
}

} // namespace

ImageReadResult ReadMemoryImage(std::span<const uint8_t> image, const ImagePlacement& placement) {
    if (image.size() > MaxMemoryImageBytes) {
        return ImageReadResult::TooLarge;
    }
    if (image.size() < MemoryImageHeadBytes) {
        return ImageReadResult::Malformed;
    }
    model::DrawingHeader imageHeader;
    model::DecodeDrawingHeader(image.subspan(4, model::DrawingHeaderBytes), imageHeader);
    try {
        // Nothing is appended until every record has passed, so a malformed image leaves the
        // drawing untouched.
        if (!WalkImage(image, IsStorable)) {
            return ImageReadResult::Malformed;
        }
        // Sine and cosine need radians, while the transform keeps degrees to add to the angles of
        // arcs and texts.
        const double radians = placement.angle * std::numbers::pi / 180;
        const PlacementTransform transform{std::cos(radians), std::sin(radians), placement.scale,
                                           placement.angle,   placement.x,       placement.y};
        const double pitchFactor = PitchFactor();
        const bool appended = WalkImage(image, [&](ImageRecord& item) {
            PlaceRecord(item.record, transform, pitchFactor);
            return AppendRecord(item, imageHeader);
        });
        // The form was proved in the first pass, so a failure now means that a record was refused.
        return appended ? ImageReadResult::Read : ImageReadResult::AppendFailed;
    } catch (const std::bad_alloc&) {
        // Memory can also run out during the checking pass, so this result does not prove that
        // anything was appended.
        return ImageReadResult::AppendFailed;
    }
}

} // namespace shell
