// Writing and reading the stock file. The readers check every stored length against the bytes
// left and stop at the first record that is cut short or of an unknown type: behind it the stream
// is no longer on a record boundary.

#include "engine/files/stock_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/files/byte_stream.h"
#include "engine/files/drawing_file.h"
#include "engine/files/element_file_record.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/font_slots.h"
#include "engine/model/text_metrics.h"
#include "engine/model/window_clip.h"
#include "platform/byte_order.h"
#include "platform/file_replacement.h"

namespace files {
namespace {

using model::ElementType;

// WriteStockHeader writes one whole drawing header and the records follow at once, so the build
// must stop if the header's size and the records' offset ever differ.
static_assert(StockRecordsOffset == model::DrawingHeaderBytes);

// The box of WriteStockFile starts wider than any drawing; the placement box of the preview a
// little narrower, as the copy and move commands expect.
constexpr double WriteBoxStart = 99999999999.0;
constexpr double PlacementBoxStart = 9999999999.0;
// A stored string holds at most a text's bytes and its NUL.
constexpr uint32_t MaxStoredTextBytes = model::MaxTextBytes + 1;

// A turn about the origin corner, which itself moves to (0, 0). Points are turned with cosTurn and
// sinTurn and stored angles with turnDegrees, so the three must describe the same turn.
struct CornerPlacement {
    double originX;
    double originY;
    double cosTurn;
    double sinTurn;
    double turnDegrees;
};

// Quarter turns are kept exact: cos and sin of 90 degrees in floating point are not 0.
CornerPlacement PlacementOf(StockCorner corner, const model::WindowRect& box) {
    // Each turn brings the whole box to x and y of 0 or more. For UpperLeft and a box from (10,
    // 20) to (110, 70) the origin is (10, 70): the corner (10, 20) goes to (50, 0) and (110, 70)
    // to (0, 100), so the 100 x 50 box becomes 50 x 100.
    switch (corner) {
    case StockCorner::UpperLeft:
        return {box.x0, box.y1, 0, 1, 90};
    case StockCorner::UpperRight:
        return {box.x1, box.y1, -1, 0, 180};
    case StockCorner::LowerRight:
        return {box.x1, box.y0, 0, -1, 270};
    default:
        return {box.x0, box.y0, 1, 0, 0};
    }
}

double AddTurn(double angle, double turn) {
    // fmod keeps the sign of the sum, hence the correction below: 300 + 90 gives 30, and -120 + 90
    // gives -30 and then 330.
    double turned = std::fmod(angle + turn, 360.0);
    return turned < 0 ? turned + 360.0 : turned;
}

bool IsStockType(ElementType type) {
    return type == ElementType::Line || type == ElementType::Arc || type == ElementType::Text;
}

// The import's stock carries the pictures of the file too, each record with its bitmap behind it.
bool IsImportStockType(ElementType type) {
    return IsStockType(type) || type == ElementType::Bitmap;
}

} // namespace

// Only ever grows the box, so a caller starts with an inverted one, its low corner far above its
// high corner, and the first element then sets all four sides. The local values start as the box
// itself, so a side that the extents call leaves alone changes nothing.
void WidenElementBox(model::WindowRect& box, const model::ElementRecord& r) {
    double x0 = box.x0;
    double y0 = box.y0;
    double x1 = box.x1;
    double y1 = box.y1;
    switch (r.type) {
    case ElementType::Arc:
        r.ArcExtents(x0, y0, x1, y1);
        break;
    case ElementType::Text: {
        model::WindowRect text = model::TextBox(r);
        x0 = text.x0;
        y0 = text.y0;
        x1 = text.x1;
        y1 = text.y1;
        break;
    }
    case ElementType::Bitmap:
        // The two corners of a picture may be stored in either order.
        x0 = std::min(r.bitmap.x1, r.bitmap.x2);
        y0 = std::min(r.bitmap.y1, r.bitmap.y2);
        x1 = std::max(r.bitmap.x1, r.bitmap.x2);
        y1 = std::max(r.bitmap.y1, r.bitmap.y2);
        break;
    default:
        r.LineExtents(x0, y0, x1, y1);
        break;
    }
    box.x0 = std::min(box.x0, x0);
    box.y0 = std::min(box.y0, y0);
    box.x1 = std::max(box.x1, x1);
    box.y1 = std::max(box.y1, y1);
}

namespace {

// Live lines, arcs, texts and bitmaps on a selected layer, from firstIndex on.
class QualifyingRecords {
public:
    // A negative firstIndex starts at the first record. The list and the layer selection are held
    // by reference and must outlive this object.
    QualifyingRecords(const model::ElementList& list, int32_t firstIndex,
                      const StockLayerSelection& layers)
        : m_list(list), m_first(std::max(firstIndex, 0)), m_layers(layers) {}

    // Hands each matching record to visit in list order until visit returns false. Records that
    // cannot be read are passed over like those that do not qualify. Each record is read into a
    // local copy, so a visitor that changes it does not change the list.
    template <typename Visit> void ForEach(Visit&& visit) const {
        model::ElementRecord r;
        for (int32_t i = m_first; i < m_list.recordCount; ++i) {
            if (model::ReadElement(m_list, i, r) != model::ListDone || !Qualifies(r)) {
                continue;
            }
            if (!visit(r)) {
                return;
            }
        }
    }

private:
    bool Qualifies(const model::ElementRecord& r) const {
        // The layer number is compared with the size of the selection before it is used as an
        // index; a layer beyond it counts as not selected.
        return (r.state & model::StateDeletedBit) == 0 && IsImportStockType(r.type) &&
               r.layer < m_layers.size() && m_layers[r.layer] != 0;
    }

    const model::ElementList& m_list;
    int32_t m_first;
    const StockLayerSelection& m_layers;
};

void TurnPoint(const CornerPlacement& p, double& x, double& y) {
    // Both differences are taken before x is overwritten, because the new y depends on the old x
    // too.
    double dx = x - p.originX;
    double dy = y - p.originY;
    // Adding 0 turns the -0 of a half turn into 0.
    x = dx * p.cosTurn - dy * p.sinTurn + 0.0;
    y = dx * p.sinTurn + dy * p.cosTurn + 0.0;
}

// A picture stays parallel to the axes: its turned corners span its new box.
void TurnBitmap(const CornerPlacement& p, model::ElementRecord& r) {
    TurnPoint(p, r.bitmap.x1, r.bitmap.y1);
    TurnPoint(p, r.bitmap.x2, r.bitmap.y2);
    // A turn can swap which corner is the lower one. Corners (0, 0) and (40, 20) turned by 90
    // degrees about (0, 0) become (0, 0) and (-20, 40), which is stored as (-20, 0) to (0, 40).
    const model::WindowRect box{
        std::min(r.bitmap.x1, r.bitmap.x2), std::min(r.bitmap.y1, r.bitmap.y2),
        std::max(r.bitmap.x1, r.bitmap.x2), std::max(r.bitmap.y1, r.bitmap.y2)};
    r.bitmap.x1 = box.x0;
    r.bitmap.y1 = box.y0;
    r.bitmap.x2 = box.x1;
    r.bitmap.y2 = box.y1;
}

// Step 5 of the writer: placed at the corner, turned, on the stock layer and pen, without
// machining values, in millimetres. Bitmaps keep the last pen, which draws every bitmap.
void PrepareStockRecord(model::ElementRecord& r, const CornerPlacement& p, double k,
                        double pitchDivisor) {
    const uint8_t pen = r.type == ElementType::Bitmap ? r.pen : StockPen;
    switch (r.type) {
    case ElementType::Line:
        TurnPoint(p, r.line.x1, r.line.y1);
        TurnPoint(p, r.line.x2, r.line.y2);
        r.line.depth = HUGE_VAL;
        r.line.cutSpeed = 0;
        r.line.plungeSpeed = 0;
        break;
    case ElementType::Arc:
        TurnPoint(p, r.arc.cx, r.arc.cy);
        // The centre moves with the point turn and the rotation takes up the angle; the arc's
        // other shape values are left alone by the turn.
        r.arc.rotation = AddTurn(r.arc.rotation, p.turnDegrees);
        r.arc.depth = HUGE_VAL;
        r.arc.cutSpeed = 0;
        r.arc.plungeSpeed = 0;
        break;
    case ElementType::Bitmap:
        TurnBitmap(p, r);
        break;
    default:
        TurnPoint(p, r.text.x, r.text.y);
        r.text.direction = AddTurn(r.text.direction, p.turnDegrees);
        break;
    }
    r.layer = StockLayer;
    r.pen = pen;
    r.cutOrder = -1;
    r.cutSequence = 0;
    // Scaling comes last because the placement's origin is in drawing units. With k = 10 a length
    // of 5 is stored as 50, and a drawing whose k is 2 reads it back as 25.
    ScaleRecordLengths(r, k, k / pitchDivisor);
}

// The bytes behind a record: a text's string with its NUL, a bitmap's block.
std::span<const uint8_t> TrailerOf(const model::ElementRecord& r) {
    // The span points into the record's string or into the shared bitmap store, so it is good only
    // while the record and the block stay as they are. An empty text still has a trailer of one
    // byte, its NUL.
    if (r.type == ElementType::Text) {
        return {reinterpret_cast<const uint8_t*>(r.text.string.c_str()), r.text.string.size() + 1};
    }
    if (r.type == ElementType::Bitmap) {
        return model::GlobalBitmapBlocks().Find(r.bitmap.blockId);
    }
    return {};
}

class StockSink {
public:
    explicit StockSink(platform::FileReplacement& file) : m_file(file) {}

    bool Write(std::span<const uint8_t> bytes) {
        return m_file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }

    // Writes the fixed part for the record's type and then its trailer. The trailer's length is
    // encoded in the fixed part, which is how the reader knows how much to take. The image is
    // zeroed and sized for the longest type, but only the length of this type goes to the file.
    bool WriteRecord(const model::ElementRecord& r) {
        std::array<uint8_t, FileRecordMaxBytes> image{};
        const std::span<const uint8_t> trailer = TrailerOf(r);
        EncodeFileRecord(r, static_cast<uint32_t>(trailer.size()), image);
        return Write(std::span(image).first(FileRecordLength(r.type))) &&
               (trailer.empty() || Write(trailer));
    }

private:
    platform::FileReplacement& m_file;
};

bool WriteStockHeader(StockSink& sink, const model::DrawingHeader& header) {
    std::array<uint8_t, model::DrawingHeaderBytes> image{};
    model::EncodeDrawingHeader(header, image);
    // The tag goes over the start of the encoded header, so it must be copied after the encoding.
    // StockRecordSource::Open recognises the file by it.
    std::memcpy(image.data(), StockFileTag.data(), StockFileTag.size());
    image[StockFileTag.size()] = 0;
    return sink.Write(image);
}

// End means the data stopped exactly between two records; Damaged means that reading cannot go on.
enum class NextRecord { Record, End, Damaged };

// The records of a stock file (or of a bare record file) one by one.
class StockRecordSource {
public:
    // False, with -13 due, when the file cannot be opened or its header is unusable.
    bool Open(const std::filesystem::path& path, const model::DrawingHeader& current) {
        if (!m_source.Open(path)) {
            return false;
        }
        std::array<uint8_t, model::DrawingHeaderBytes> image{};
        // The read may come up short, as a bare record file can be smaller than a header; got then
        // decides which kind of file this is.
        const size_t got = m_source.Read(image);
        const bool tagged =
            got >= StockFileTag.size() &&
            std::memcmp(image.data(), StockFileTag.data(), StockFileTag.size()) == 0;
        if (!tagged) {
            // Without the tag the file is taken as bare records from its first byte, and the
            // current drawing's header stands in for the missing one.
            header = current;
            return m_source.Seek(0);
        }
        // A tagged file needs a complete header that decodes and has a usable unit value;
        // otherwise it is refused and not tried as bare records.
        return got == image.size() && model::DecodeDrawingHeader(image, header) &&
               model::IsPositiveFinite(header.unitValue);
    }

    // Reads the head, finds the length from the type in its third byte, then reads the rest of the
    // fixed part and the trailer. A bitmap record that is returned brings a new block in the
    // global store, which the caller must hand to a list or free.
    NextRecord Next(model::ElementRecord& r) {
        std::array<uint8_t, FileRecordMaxBytes> image{};
        // No bytes left is the normal end; a few bytes, but less than a head, are a cut record.
        if (m_source.Remaining() < FileRecordHeadBytes) {
            return m_source.Remaining() == 0 ? NextRecord::End : NextRecord::Damaged;
        }
        Take(std::span(image).first(FileRecordHeadBytes));
        const size_t length = FileRecordLength(static_cast<ElementType>(image[2]));
        // FileRecordLength gives 0 for a type it does not know.
        if (length == 0 || m_source.Remaining() < length - FileRecordHeadBytes) {
            return NextRecord::Damaged;
        }
        // The rest is put directly behind the head, so the decoder sees the record in one piece.
        Take(std::span(image).subspan(FileRecordHeadBytes, length - FileRecordHeadBytes));
        uint32_t trailer = 0;
        DecodeFileRecord(image, r, trailer);
        if (r.type == ElementType::Text) {
            return ReadString(trailer, r.text.string) ? NextRecord::Record : NextRecord::Damaged;
        }
        if (r.type == ElementType::Bitmap) {
            return ReadBlob(trailer, r) ? NextRecord::Record : NextRecord::Damaged;
        }
        return NextRecord::Record;
    }

    // Set by Open: the file's own header, or the current drawing's for bare records. The import
    // uses it to interpret the font slots of texts.
    model::DrawingHeader header;

private:
    bool Take(std::span<uint8_t> out) { return m_source.Read(out) == out.size(); }

    bool ReadString(uint32_t length, std::string& text) {
        // The first limit keeps the string within the fixed buffer, the second within the file.
        if (length > MaxStoredTextBytes || length > m_source.Remaining()) {
            return false;
        }
        std::array<uint8_t, MaxStoredTextBytes> buffer{};
        if (!Take(std::span(buffer).first(length))) {
            return false;
        }
        const auto* chars = reinterpret_cast<const char*>(buffer.data());
        // The text ends at the first NUL, so the stored terminator is left out: four bytes "ABC"
        // and NUL give a text of three characters. Without a NUL all the bytes are taken.
        text.assign(chars, strnlen(chars, length));
        return true;
    }

    bool ReadBlob(uint32_t length, model::ElementRecord& r) {
        // Checked before the memory is requested, so a wrong length cannot ask for more than the
        // file still holds.
        if (length > m_source.Remaining()) {
            return false;
        }
        std::vector<uint8_t> blob;
        try {
            blob.resize(length);
        } catch (const std::bad_alloc&) {
            // Lack of memory also comes out as Damaged, so the user sees the read error and not
            // the memory error.
            return false;
        }
        if (ReadLargeBlock(blob, m_source) != length) {
            return false;
        }
        r.bitmap.reserved = length;
        r.bitmap.blockId = model::GlobalBitmapBlocks().Add(std::move(blob));
        return true;
    }

    FileSource m_source;
};

// Into drawing units of the current drawing: lengths divided by k, pitches by k and multiplied
// by the pitch factor.
void ScaleIntoDrawing(model::ElementRecord& r, double k, double pitchFactor) {
    if (r.type == ElementType::Bitmap || r.type == ElementType::Text) {
        // Undoes the writer's scaling with the current drawing's unit value, which may differ from
        // the one the file was written with.
        ScaleRecordLengths(r, 1 / k, 1);
        return;
    }
    ScaleRecordLengths(r, 1 / k, pitchFactor / k);
}

void ReportStockError(int code) {
    model::ActiveDrawingHost().ShowErrorCode(code);
}

// Block id 0 means that there is no block. The id in the record is not cleared, so this must be
// called at most once for a record and never for one that a list has taken.
void FreeBlobOf(const model::ElementRecord& r) {
    if (r.type == ElementType::Bitmap && r.bitmap.blockId != 0) {
        model::GlobalBitmapBlocks().Free(r.bitmap.blockId);
    }
}

// Each record of a preview pair owns its bitmap block, so that freeing the list frees each once.
void DuplicateBlob(model::ElementRecord& r) {
    if (r.type == ElementType::Bitmap && r.bitmap.blockId != 0) {
        r.bitmap.blockId = model::GlobalBitmapBlocks().Duplicate(r.bitmap.blockId);
    }
}

// The blocks of the pair records that the list did not take.
void FreeUnstored(const model::ElementList& list, int32_t first, const model::ElementRecord& r,
                  const model::ElementRecord& twin) {
    // Called when fewer than two records were added. If the count did not pass first, the list
    // took neither and both blocks are freed; if it holds one, that is r, and only the twin's
    // block is left over.
    if (list.recordCount <= first) {
        FreeBlobOf(r);
    }
    FreeBlobOf(twin);
}

} // namespace

// Goes through the list twice with the same filter: first to find the box of all matching
// elements, since the origin corner depends on it, then to place and write each one. The size
// returned in box is in drawing units and before the turn; box is left unchanged when
// StockNothingWritten is returned.
int16_t WriteStockFile(const std::filesystem::path& path, StockCorner corner,
                       const StockLayerSelection& layerSelected, int32_t firstIndex,
                       const model::ElementList& list, StockBoxSize& box) {
    const model::DrawingState& s = model::GlobalDrawingState();
    QualifyingRecords records(list, firstIndex, layerSelected);
    model::WindowRect bounds{WriteBoxStart, WriteBoxStart, -WriteBoxStart, -WriteBoxStart};
    bool any = false;
    records.ForEach([&](const model::ElementRecord& r) {
        WidenElementBox(bounds, r);
        any = true;
        return true;
    });
    std::error_code ignored;
    // The old stock goes first, even when nothing qualifies, so that a later read cannot pick up
    // elements from an earlier command.
    std::filesystem::remove(path, ignored);
    if (!any) {
        return StockNothingWritten;
    }
    platform::FileReplacement file(path, platform::FileAccess::Private);
    if (!file.IsOpen()) {
        return StockNothingWritten;
    }
    StockSink sink(file);
    const CornerPlacement placement = PlacementOf(corner, bounds);
    box = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
    const double k = s.document.unitValue;
    const double pitchDivisor = model::StoredPitchFactor(s);
    bool written = WriteStockHeader(sink, s.document.header);
    // Taken by value, as the preparation changes the record.
    records.ForEach([&](model::ElementRecord r) {
        PrepareStockRecord(r, placement, k, pitchDivisor);
        written = written && sink.WriteRecord(r);
        return written;
    });
    // Commit is reached only after every write has succeeded.
    return written && file.Commit() ? StockWritten : StockWriteFailed;
}

// Stores the given records with base moved to (0, 0), without a turn and with their own layers and
// pens. Only lines, arcs and texts are written; others are skipped without an error. With none to
// write, the file holds just a header and the result is still StockWritten.
int16_t WriteSelectionToStock(const std::filesystem::path& path, model::DrawingPoint base,
                              std::span<const model::ElementRecord> records) {
    const model::DrawingState& s = model::GlobalDrawingState();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    platform::FileReplacement file(path, platform::FileAccess::Private);
    if (!file.IsOpen()) {
        return StockNothingWritten;
    }
    StockSink sink(file);
    const double k = s.document.unitValue;
    const double pitchDivisor = model::StoredPitchFactor(s);
    bool written = WriteStockHeader(sink, s.document.header);
    for (model::ElementRecord r : records) {
        if (!written) {
            break;
        }
        if (!IsStockType(r.type)) {
            continue;
        }
        // The stored copy starts with no state bits, whatever marks the record had in the drawing.
        r.state = 0;
        // Moved before scaling, because base is in drawing units.
        model::MoveElement(r, -base.x, -base.y);
        ScaleRecordLengths(r, k, k / pitchDivisor);
        written = sink.WriteRecord(r);
    }
    return written && file.Commit() ? StockWritten : StockWriteFailed;
}

// Adds the file's elements to the current drawing with the stock's origin at (x, y), one at a
// time. An error stops the import, but elements added before it stay.
void ImportStockFile(const std::filesystem::path& path, double x, double y,
                     model::DrawingView* view) {
    model::DrawingState& s = model::GlobalDrawingState();
    StockRecordSource source;
    if (!source.Open(path, s.document.header)) {
        ReportStockError(ReadFailedError);
        return;
    }
    const double k = s.document.unitValue;
    const double pitchFactor = model::StoredPitchFactor(s);
    model::ElementRecord r;
    for (NextRecord next = source.Next(r); next != NextRecord::End; next = source.Next(r)) {
        if (next == NextRecord::Damaged) {
            ReportStockError(ReadFailedError);
            return;
        }
        // A line or auxiliary record with pen 0 carries no usable position: its coordinates and
        // pitch are set to 0 and it is neither scaled nor moved, but it is still added.
        const bool marker =
            (r.type == ElementType::Auxiliary || r.type == ElementType::Line) && r.pen == 0;
        if (marker) {
            r.line.x1 = r.line.y1 = r.line.x2 = r.line.y2 = r.line.pitch = 0;
        } else {
            ScaleIntoDrawing(r, k, pitchFactor);
            model::MoveElement(r, x, y);
        }
        if (r.type == ElementType::Text) {
            // The slot number belongs to the file's font table, so it is translated by way of the
            // file's header before the text is added.
            model::RemapTextFontSlot(source.header, r, nullptr);
            if (view != nullptr) {
                model::SaveDocumentContext(view);
            }
        }
        const int32_t before = s.currentElementList->recordCount;
        if (model::AddElementAndDraw(r) == model::ListFailed) {
            FreeBlobOf(r);
            ReportStockError(NoMemoryError);
            return;
        }
        // The call can succeed without adding a record. The list then does not own the bitmap
        // block, and it has to be freed here.
        if (s.currentElementList->recordCount == before) {
            FreeBlobOf(r);
        }
    }
}

// Loads the stock as a preview for placing: each element is appended to the current list twice, as
// a pair of records in deleted state, and the pair's indices are noted in feedbackPlacement. Pairs
// are added behind the entries already there. An error ends the loading but leaves the earlier
// pairs in place.
void ReadStockFile(const std::filesystem::path& path) {
    model::DrawingState& s = model::GlobalDrawingState();
    StockRecordSource source;
    if (!source.Open(path, s.document.header)) {
        ReportStockError(ReadFailedError);
        return;
    }
    model::FeedbackPlacement& placement = s.feedbackPlacement;
    // Starts inverted for WidenElementBox, and stays so if the file has no element to show.
    placement.extents = {PlacementBoxStart, PlacementBoxStart, -PlacementBoxStart,
                         -PlacementBoxStart};
    const double k = s.document.unitValue;
    const double pitchFactor = model::StoredPitchFactor(s);
    model::ElementList& list = *s.currentElementList;
    model::ElementRecord r;
    // Room for a whole pair is needed; once it runs out, the rest of the file is left unread
    // without a message.
    while (placement.count + 2 <= model::SelectionMarkCapacity) {
        const NextRecord next = source.Next(r);
        if (next == NextRecord::End) {
            return;
        }
        if (next == NextRecord::Damaged) {
            ReportStockError(ReadFailedError);
            return;
        }
        if (r.type == ElementType::Auxiliary) {
            continue;
        }
        ScaleIntoDrawing(r, k, pitchFactor);
        if (r.type == ElementType::Text) {
            // Preview texts use font slot 0 and skip the translation that the import does.
            r.text.font = 0;
        }
        // Widened after scaling, so the extents are in the current drawing's units.
        WidenElementBox(placement.extents, r);
        r.state = model::StateDeleted;
        const int32_t first = list.recordCount;
        // The twin is copied before the list sees r and then gets its own bitmap block.
        model::ElementRecord twin = r;
        DuplicateBlob(twin);
        const bool stored = model::AppendElement(list, r) != model::ListFailed &&
                            model::AppendElement(list, twin) != model::ListFailed;
        if (list.recordCount != first + 2) {
            FreeUnstored(list, first, r, twin);
        }
        if (!stored) {
            ReportStockError(NoMemoryError);
            return;
        }
        // No failure was reported, yet the pair is incomplete: it is not noted and reading goes on
        // with the next record.
        if (list.recordCount != first + 2) {
            continue;
        }
        // With 4 entries noted and 120 records in the list before the pair, entries 4 and 5 become
        // 120 and 121 and the count becomes 6.
        placement.entries.resize(placement.count + 2u);
        placement.entries[placement.count] = first;
        placement.entries[placement.count + 1u] = first + 1;
        placement.count = static_cast<uint16_t>(placement.count + 2);
    }
}

} // namespace files
