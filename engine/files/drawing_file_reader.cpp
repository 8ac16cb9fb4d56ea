// Reading a drawing file into a document. Every length the file states is checked against the
// bytes left before anything is allocated or read, so a damaged or cut file ends with error -13
// and never reads past its end.

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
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
#include "platform/byte_order.h"

namespace files {
namespace {

using model::ElementType;

// Records read between two pumps of the message loop.
constexpr int RecordsPerYield = 100;
// A text string is read into a buffer of 258 bytes: up to 257 bytes are kept.
constexpr size_t TextBufferBytes = 258;
// The 258-byte buffer starts zeroed and at most 257 bytes are copied in, so its last byte stays
// NUL and ends even a string that was cut.
constexpr size_t KeptTextBytes = TextBufferBytes - 1;
constexpr size_t TextCutPosition = 256;
constexpr size_t UnknownRecordCountBytes = 4;
// Bitmaps are always drawn with the last pen.
constexpr uint8_t BitmapPen = 12;
// The same flag the writer takes as its mask for a save of all data; without it a layer read from
// a file would drop out of such a save.
constexpr uint8_t NewLayerFlags = model::LayerThirdFlag;
constexpr uint16_t HiddenPenWord = 2;
// 20974 - 10000 = 10974 bytes, from the creation date up to the CAM tables. They are read in one
// piece, so a file cut inside them is refused before the drawing changes.
constexpr size_t FixedPartBytes = CamIntegersOffset - CreationDateOffset;
constexpr size_t CamTableBytes = ElementRecordsOffset - CamIntegersOffset;

// These checks tie the published offsets to the sizes the codecs use. DecodeFixedPart reads field
// after field without seeking, so a size that drifted from its offset would shift everything
// behind it.
static_assert(HeaderOffset - CreationDateOffset == 2 * DateFieldBytes);
static_assert(ElementDrawRequestOffset - HeaderOffset == model::DrawingHeaderBytes);
static_assert(CurrentAttributesOffset - ElementDrawRequestOffset == model::DrawRequestBytes);
static_assert(LayerNamesOffset - CurrentAttributesOffset == model::CurrentAttributesBytes);
static_assert(CamIntegersOffset - LayerNamesOffset == model::LayerCount * LayerNameBytes);
static_assert(CamTableBytes == CamParameterCount * (4 + 8));

// What the fixed part of the file holds, before any of it reaches the drawing state.
struct FixedPart {
    model::DrawingTitles dates{};
    model::DrawingHeader header;
    model::DrawRequest elementDrawRequest;
    // As stored in the file, still in layer-order terms; ApplyFixedPart translates it and ignores
    // a value of 128 or more.
    uint16_t currentLayer = 0;
    model::LayerNameTable layerNames{};
    double unitValue = 0;   // k: millimetres per drawing unit
    // Numerator / denominator / k. With 50, 1 and k = 10 this is 5, so a paper 420 mm wide spans
    // 2100 drawing units.
    double sheetFactor = 0; // f: drawing units per paper millimetre
};

template <size_t N> void ReadText(platform::ByteReader& r, model::FixedText<N>& text) {
    r.Bytes({reinterpret_cast<uint8_t*>(text.bytes.data()), N});
}

// A header whose unit, scale or paper is not a positive finite number would turn every length
// of the drawing into infinities or divide by zero; such a file is refused.
bool HasUsableSheet(FixedPart& part) {
    // The quotients are formed before their divisors are checked. A zero divisor gives an infinity
    // or NaN, which the tests below refuse, and the caller drops the part then. The paper products
    // are tested too, because two finite factors can still overflow. The old numerator counts
    // because RecordReader divides by it.
    const model::DrawingHeader& h = part.header;
    part.unitValue = h.unitValue;
    part.sheetFactor = h.scaleNumerator / h.scaleDenominator / h.unitValue;
    return model::IsPositiveFinite(h.unitValue) && model::IsPositiveFinite(h.scaleDenominator) &&
           model::IsPositiveFinite(h.scaleNumerator) && model::IsPositiveFinite(h.oldScaleNumerator) &&
           model::IsPositiveFinite(part.sheetFactor) &&
           model::IsPositiveFinite(h.paperWidth * part.sheetFactor) &&
           model::IsPositiveFinite(h.paperHeight * part.sheetFactor);
}

// Reads in file order and asks the reader once, after the last field, whether all bytes were
// there. The part may be half filled when this returns false, so it must not be applied then.
bool DecodeFixedPart(std::span<const uint8_t> bytes, FixedPart& part) {
    platform::ByteReader r(bytes);
    ReadText(r, part.dates[0]);
    ReadText(r, part.dates[1]);
    std::array<uint8_t, model::DrawingHeaderBytes> header{};
    std::array<uint8_t, model::DrawRequestBytes> request{};
    std::array<uint8_t, model::CurrentAttributesBytes> attributes{};
    r.Bytes(header);
    r.Bytes(request);
    r.Bytes(attributes);
    for (auto& name : part.layerNames) {
        ReadText(r, name);
    }
    // The stored attributes must decode, but just their layer word is kept; the other current
    // attributes of the drawing stay as they are.
    model::CurrentAttributes stored;
    if (!r.Ok() || !model::DecodeDrawingHeader(header, part.header) ||
        !model::DecodeDrawRequest(request, part.elementDrawRequest) ||
        !model::DecodeCurrentAttributes(attributes, stored)) {
        return false;
    }
    part.currentLayer = stored.layer;
    return HasUsableSheet(part);
}

// Bit 0 is the lowest bit of the first byte: index 10 is bit 2 of byte 1. Sixteen bytes cover the
// 128 layers.
bool TestBit(const std::array<uint8_t, 16>& bits, int index) {
    return (bits[index / 8] >> (index % 8)) & 1;
}

// Steps 3 to 9 of the read: the fixed part replaces the drawing's header and tables.
void ApplyFixedPart(const FixedPart& part, model::DrawingState& s) {
    model::DocumentState& d = s.document;
    d.titles = part.dates;
    d.header = part.header;
    s.pickDrawRequest = part.elementDrawRequest;
    // The mask from the file is overridden, so picking starts on editable layers whatever the file
    // was saved with.
    s.pickDrawRequest.layerMask = model::LayerEditable;
    d.layerNames = part.layerNames;
    // The writer stored order[layer]; position is the lookup for the way back. An index outside
    // the table leaves the current layer unchanged.
    if (part.currentLayer < model::LayerCount) {
        s.currentAttributes.layer = d.layerDisplay.position[part.currentLayer];
    }

    double k = part.unitValue;
    double f = part.sheetFactor;
    double w = d.header.paperWidth * f;
    double h = d.header.paperHeight * f;
    d.unitValue = k;
    d.unitFactor = f;

    model::LayerDisplayTable& display = d.layerDisplay;
    // The layer flags are rebuilt whole from the header's two bit sets: a layer that is editable
    // but hidden gets 1 + 4 = 5, one that is both gets 7. The pens below differ: just their shown
    // bit changes and the other flag bits survive.
    for (int layer = 0; layer < model::LayerCount; ++layer) {
        display.layerFlags[layer] =
            static_cast<uint8_t>((TestBit(d.header.layerEditableBits, layer) ? 1 : 0) |
                                 (TestBit(d.header.layerShownBits, layer) ? 2 : 0) | NewLayerFlags);
    }
    for (int pen = 0; pen < model::PenCount; ++pen) {
        bool hidden = (d.header.hiddenPenMask >> pen) & 1;
        display.penFlags[pen] =
            static_cast<uint8_t>(hidden ? display.penFlags[pen] & ~model::PenShown
                                        : display.penFlags[pen] | model::PenShown);
        s.hiddenPens[pen] = hidden ? HiddenPenWord : 0;
    }

    // The defaults are copied first and the copy is scaled, so attributeDefaults keeps its
    // unscaled values and a later read does not apply f twice.
    d.attributes = s.attributeDefaults;
    for (double& length : d.attributes.lengths) {
        length *= f;
    }
    d.paperLimits = {0, 0, w, h, w, h};
    s.view.worldWindow = d.paperLimits;
    model::SetLogicalExtents(d, w, h);
    d.savedHeader = d.header;
}

// The element records, from the current position of the source to the end of the file.
class RecordReader {
public:
    // File lengths are millimetres, so they are multiplied by 1 / k: with k = 10, 25 mm becomes
    // 2.5 units. Pitches use f / old numerator instead; with f = 5 and an old numerator of 50 that
    // is also 0.1, but the two part when the old and the present scale differ. The faces are held
    // by reference and must outlive the reader.
    RecordReader(FileSource& source, model::DrawingDocument* document, ReadProgress& progress,
                 const FixedPart& part, const std::array<bool, model::FontSlotCount>& faces)
        : m_source(source), m_document(document), m_progress(progress), m_faces(faces),
          m_factor(1 / part.unitValue),
          m_pitchFactor(part.sheetFactor / part.header.oldScaleNumerator) {}

    // DrawingReadComplete, DrawingReadCancelled, or a (negative) module error code.
    int ReadAll() {
        int counter = 0;
        while (true) {
            // The test is "greater than", so messages are pumped after 101 counted records.
            // Unknown records and dropped bitmaps return 0 and do not count. Cancelling takes
            // effect between records, so no element is left half read.
            if (counter > RecordsPerYield) {
                m_progress.YieldToMessagesKeepDocument(m_document);
                if (!m_progress.BusyNotCancelled()) {
                    return DrawingReadCancelled;
                }
                m_progress.DrawProgressBar(m_source.Size(), m_source.Position());
                counter = 0;
            }
            // The file has no record count, so ending exactly on a record boundary is the one
            // regular end. Even a single leftover byte goes to ReadOne, which fails on the
            // incomplete head.
            if (m_source.Remaining() == 0) {
                return DrawingReadComplete;
            }
            int result = ReadOne();
            if (result < 0) {
                return result;
            }
            counter += result;
        }
    }

private:
    // 1 when a record was appended, 0 when none was, or a module error code.
    int ReadOne() {
        std::array<uint8_t, FileRecordMaxBytes> image{};
        // The head comes first because its type byte, at offset 2, decides how long the rest of
        // the fixed part is.
        if (!Take(std::span(image).first(FileRecordHeadBytes))) {
            return ReadFailedError;
        }
        auto type = static_cast<ElementType>(image[2]);
        size_t length = FileRecordLength(type);
        // A type without a known length is stepped over, not treated as damage. At least the head
        // and the count are consumed, so the loop in ReadAll always moves forward.
        if (length == 0) {
            return SkipUnknownRecord();
        }
        if (!Take(std::span(image).subspan(FileRecordHeadBytes, length - FileRecordHeadBytes))) {
            return ReadFailedError;
        }
        uint32_t trailerLength = 0;
        model::ElementRecord& r = m_record;
        DecodeFileRecord(image, r, trailerLength);
        // The string or blob follows its fixed part directly, so it must be consumed here, before
        // the next head is read.
        if (r.type == ElementType::Text && !ReadString(trailerLength, r.text.string)) {
            return ReadFailedError;
        }
        bool haveBlob = true;
        if (r.type == ElementType::Bitmap && !ReadBlob(trailerLength, r, haveBlob)) {
            return ReadFailedError;
        }
        if (!haveBlob) {
            return 0;
        }
        PrepareRecord(r);
        return Append(r);
    }

    // Tests the bytes left before reading, so a failed test leaves the source where it was.
    bool Take(std::span<uint8_t> out) {
        return out.size() <= m_source.Remaining() && m_source.Read(out) == out.size();
    }

    bool TakeLength(uint32_t& length) {
        std::array<uint8_t, 4> bytes{};
        if (!Take(bytes)) {
            return false;
        }
        length = platform::LoadLe32(bytes.data());
        return length <= m_source.Remaining();
    }

    int SkipUnknownRecord() {
        uint32_t count = 0;
        static_assert(UnknownRecordCountBytes == sizeof(count));
        if (!TakeLength(count) || !m_source.Skip(count)) {
            return ReadFailedError;
        }
        return 0;
    }

    // Keeps at most 257 bytes of a stored string and stops at its first NUL.
    bool ReadString(uint32_t length, std::string& text) {
        // The rest of a long string is skipped so that the source stands at the next record: of
        // 300 bytes, 257 are kept and 43 skipped.
        if (length > m_source.Remaining()) {
            return false;
        }
        std::array<char, TextBufferBytes> buffer{};
        size_t kept = std::min<size_t>(length, KeptTextBytes);
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        if (!Take({bytes, kept}) || !m_source.Skip(length - kept)) {
            return false;
        }
        // A length of 257 includes the NUL in its last byte, so position 256 is forced to NUL. For
        // longer strings that position holds a 257th character, which is kept. A length of 0
        // yields an empty string.
        if (length <= KeptTextBytes) {
            buffer[TextCutPosition] = '\0';
        }
        text.assign(buffer.data());
        return true;
    }

    // A blob whose memory cannot be had is skipped, and the element dropped (haveBlob false).
    bool ReadBlob(uint32_t length, model::ElementRecord& r, bool& haveBlob) {
        // Since the length cannot exceed the bytes left, a damaged length word cannot ask for more
        // memory than the file has data.
        if (length > m_source.Remaining()) {
            return false;
        }
        std::vector<uint8_t> blob;
        try {
            blob.resize(length);
        } catch (const std::bad_alloc&) {
            // Still a success when the skip works: the source then stands at the next record, and
            // ReadOne sees haveBlob false and returns 0 without appending.
            haveBlob = false;
            return m_source.Skip(length);
        }
        if (ReadLargeBlock(blob, m_source) != length) {
            return false;
        }
        // The block store takes over the bytes and the record keeps just the id. From here on
        // Append must free the block if the element is not stored.
        r.bitmap.reserved = length;
        r.bitmap.blockId = model::GlobalBitmapBlocks().Add(std::move(blob));
        return true;
    }

    // Runs after the trailer is read and before the element is stored, turning file values into
    // drawing values. Each record must pass through once, as a second pass would scale it again.
    void PrepareRecord(model::ElementRecord& r) {
        if (r.type == ElementType::Bitmap) {
            r.pen = BitmapPen;
            r.lineType = 0;
        }
        ScaleRecordLengths(r, m_factor, m_pitchFactor);
        ApplyMainLayerRule(r);
        if (r.type == ElementType::Text) {
            // Slots count from 1, so slot 3 is checked at m_faces[2] and 0 means no face. A slot
            // beyond the table or without a known face clears the whole font word.
            int slot = r.text.font & model::FontSlotBits;
            if (slot != 0 && (slot > model::FontSlotCount || !m_faces[slot - 1])) {
                r.text.font = 0;
            }
        }
    }

    // 1 when appended or refused by the store's checks, NoMemoryError when the store failed.
    int Append(model::ElementRecord& r) {
        model::DrawingState& s = model::GlobalDrawingState();
        // The flag is set for this one record, depending on whether it carries a cut order (0 or
        // more), and its former value is restored right after the call.
        bool keep = s.keepCutOrderOnAppend;
        s.keepCutOrderOnAppend = r.cutOrder >= 0;
        // AddElement can refuse a record without reporting a failure, so the count before and
        // after shows whether it was stored. If the list did not grow, nothing refers to the
        // bitmap block and it is freed. The id is copied beforehand because the record is handed
        // over by reference.
        int32_t before = s.currentElementList->recordCount;
        uint32_t blockId = r.type == ElementType::Bitmap ? r.bitmap.blockId : 0;
        int result = model::AddElement(r);
        s.keepCutOrderOnAppend = keep;
        if (blockId != 0 && s.currentElementList->recordCount == before) {
            model::GlobalBitmapBlocks().Free(blockId);
        }
        return result == model::ListFailed ? NoMemoryError : 1;
    }

    FileSource& m_source;
    model::DrawingDocument* m_document;
    ReadProgress& m_progress;
    const std::array<bool, model::FontSlotCount>& m_faces;
    double m_factor;
    double m_pitchFactor;
    model::ElementRecord m_record;
};

// Expects the source at offset 20974, where the fixed part ended. The caller's tables are touched
// only once all 1200 bytes have been read.
bool ReadCamTables(FileSource& source, CamParameterTables& cam) {
    std::array<uint8_t, CamTableBytes> bytes{};
    if (source.Remaining() < bytes.size() || source.Read(bytes) != bytes.size()) {
        return false;
    }
    platform::ByteReader r(bytes);
    for (int32_t& value : cam.integers) {
        value = r.I32();
    }
    for (double& value : cam.reals) {
        value = r.Double();
    }
    return r.Ok();
}

// Elements on the main layer are kept while the file loads even when the file hides that layer:
// the store would otherwise refuse them, and the drawing's machining path would be lost.
class MainLayerShownWhileReading {
public:
    // Keeps a reference to the live flag byte and its old value, so the table must outlive this
    // object. The destructor restores the byte on each way out, including cancel and failure.
    explicit MainLayerShownWhileReading(model::LayerDisplayTable& display)
        : m_flags(display.layerFlags[model::MainLayer]), m_saved(m_flags) {
        m_flags |= model::LayerShown;
    }
    ~MainLayerShownWhileReading() { m_flags = m_saved; }
    MainLayerShownWhileReading(const MainLayerShownWhileReading&) = delete;
    MainLayerShownWhileReading& operator=(const MainLayerShownWhileReading&) = delete;

private:
    uint8_t& m_flags;
    uint8_t m_saved;
};

int16_t ReadElements(model::DrawingDocument* document, FileSource& source, CamParameterTables& cam,
                     ReadProgress& progress, const FixedPart& part,
                     const std::array<bool, model::FontSlotCount>& faces) {
    // This first pump lets a cancel take effect before the CAM tables are overwritten.
    progress.YieldToMessagesKeepDocument(document);
    if (!progress.BusyNotCancelled()) {
        return DrawingReadCancelled;
    }
    if (!ReadCamTables(source, cam)) {
        return ReadFailedError;
    }
    // Lives until ReadAll has returned, so the file's own flag is back before ReadDrawingFile
    // saves the state on a cancel or a failure.
    MainLayerShownWhileReading mainLayer(model::GlobalDrawingState().document.layerDisplay);
    return static_cast<int16_t>(RecordReader(source, document, progress, part, faces).ReadAll());
}

} // namespace

void ReportReadError(model::DrawingDocument* document, int code) {
    model::SaveStateToDocument(document);
    model::ActiveDrawingHost().ShowErrorCode(code);
}

int16_t ReadDrawingFile(model::DrawingDocument* document, const std::filesystem::path& path,
                        CamParameterTables& cam, ReadProgress& progress,
                        const model::FontCatalog& fonts) {
    // The steps below work on the global state, so the document has to be loaded into it first.
    model::LoadStateFromDocument(document);
    progress.SetBusyText(ReadingBusyText);
    FileSource source;
    if (!source.Open(path)) {
        ReportReadError(document, ReadFailedError);
        return DrawingReadFailed;
    }
    progress.DrawProgressBar(source.Size(), 0);

    std::vector<uint8_t> fixedBytes(FixedPartBytes);
    FixedPart part;
    // Skips the preview block and decodes everything into a local part. If any step fails, the
    // drawing has not yet been changed by the file.
    if (!source.Seek(CreationDateOffset) || source.Remaining() < fixedBytes.size() ||
        source.Read(fixedBytes) != fixedBytes.size() || !DecodeFixedPart(fixedBytes, part)) {
        progress.DrawProgressBar(source.Size(), source.Size());
        ReportReadError(document, ReadFailedError);
        return DrawingReadFailed;
    }
    model::DrawingState& s = model::GlobalDrawingState();
    ApplyFixedPart(part, s);
    std::array<bool, model::FontSlotCount> faces{};
    // Must come before the records are read: PrepareRecord looks in faces to decide whether a text
    // keeps its font.
    model::EnumerateSystemFonts(fonts, faces);
    progress.DrawProgressBar(source.Size(), CamIntegersOffset);
    model::CommitStep(*s.currentElementList);
    model::SaveStateToDocument(document);

    int16_t result = ReadElements(document, source, cam, progress, part, faces);
    // Cancelled is 0, not negative, so the error test below would let it pass as a complete read.
    // The bar is left where it stood.
    if (result == DrawingReadCancelled) {
        model::SaveStateToDocument(document);
        return result;
    }
    progress.DrawProgressBar(source.Size(), source.Size());
    // The box shows the module code, such as -11 or -13, while the caller gets the plain -1.
    if (result < 0) {
        ReportReadError(document, result);
        return DrawingReadFailed;
    }
    return DrawingReadComplete;
}

} // namespace files
