// Opening a symbol of a library as the drawing of the current document. The entry is read whole
// (its length is checked against the file by the index) and every record and string is checked
// against the entry's end before anything reaches the drawing, so a damaged entry leaves the
// document as it was.

#include <cmath>
#include <vector>

#include "engine/files/byte_stream.h"
#include "engine/files/drawing_file.h"
#include "engine/files/packed_element_record.h"
#include "engine/files/symbol_library.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/paper_table.h"
#include "engine/model/view_update_sink.h"
#include "platform/byte_order.h"

namespace files {
namespace {

using model::ElementType;

// Bits 0, 1 and 2 together. An older header's layer and pen bits are not consulted, so each layer
// and the first six pens get this value.
constexpr uint8_t AllLayerFlags = 7;
// Older pens count from 1, while the pen tables count from 0, hence the pen - 1 where these bounds
// are used.
constexpr uint8_t FirstOldPen = 1;
constexpr uint8_t LastOldPen = 6;
constexpr uint8_t SymbolLayerFlagsBase = model::LayerThirdFlag;
constexpr uint16_t SymbolHiddenPenWord = 2;
constexpr uint16_t LoadedLayerDisplayWord = 1;

// The sheets an older header names by its paper type, width x height in millimetres.
struct OldSheet {
    double width;
    double height;
};
// Indexed by paper type minus one: type 1 is 1189 x 841, type 4 is 420 x 297 and type 6 is 1455 x
// 1029. The order is part of the file format, so entries must not be moved.
constexpr std::array<OldSheet, 10> OldSheets = {{{1189, 841},
                                                 {841, 594},
                                                 {594, 420},
                                                 {420, 297},
                                                 {297, 210},
                                                 {1455, 1029},
                                                 {1029, 728},
                                                 {728, 515},
                                                 {515, 364},
                                                 {364, 257}}};

// What the entry's head gives the drawing.
struct SymbolHead {
    model::DrawingTitles dates{};
    model::DrawingHeader header;
    uint16_t currentLayerCode = 0;
    // With a unit of 1000 mm and a scale of 100 to 1, k is 1000 and f is 100 / 1 / 1000 = 0.1, so
    // a sheet 420 mm wide spans 42 drawing units.
    double k = 1; // millimetres per drawing unit
    double f = 1; // drawing units per paper millimetre
    // Cleared by ConvertOldHeader; ApplyDisplayTables then sets fixed flags instead of reading the
    // header's bits.
    bool current = true;
};

// Guards the later divisions by k and by the old scale numerator. The sheet sizes are tested as
// products, because two finite factors can still overflow to infinity or shrink to zero.
bool UsableSheet(const SymbolHead& head) {
    const model::DrawingHeader& h = head.header;
    return model::IsPositiveFinite(head.k) && model::IsPositiveFinite(head.f) &&
           model::IsPositiveFinite(h.oldScaleNumerator) &&
           model::IsPositiveFinite(h.paperWidth * head.f) &&
           model::IsPositiveFinite(h.paperHeight * head.f);
}

// An older header is brought to the current form: unit, paper and scale from its old fields.
bool ConvertOldHeader(SymbolHead& head) {
    model::DrawingHeader& h = head.header;
    const model::UnitEntry* unit = model::FindUnit(h.unitCode);
    // The paper type must be 1 to 10 before it is used as an index below.
    if (unit == nullptr || h.oldPaperType < 1 || h.oldPaperType > OldSheets.size() ||
        !model::IsPositiveFinite(h.oldScaleDenominator)) {
        return false;
    }
    head.current = false;
    head.k = unit->millimetres;
    // A numerator of 100 with a 10 mm unit gives 10 units per paper millimetre, so paper type 4
    // becomes 4200 units wide.
    head.f = h.oldScaleNumerator / head.k;
    const OldSheet& sheet = OldSheets[h.oldPaperType - 1];
    h.unitValue = head.k;
    h.unitName.Set(unit->name);
    h.paperType = h.oldPaperType;
    h.paperWidth = sheet.width;
    h.paperHeight = sheet.height;
    h.scaleDenominator = h.oldScaleDenominator;
    h.scaleNumerator = h.oldScaleNumerator;
    // The tag goes in with the converted fields, so the header kept in the document counts as one
    // of the current form.
    h.formatTag.Set(model::DrawingFormatTag);
    return true;
}

// Reads the fields strictly in file order: both dates, the packed header, one skipped word and the
// current layer's word. The target is the caller's local head, so a failure here has touched no
// document state.
bool DecodeHead(std::span<const uint8_t> entry, SymbolHead& head) {
    platform::ByteReader r(entry.subspan(SymbolCreationDateOffset));
    for (auto& date : head.dates) {
        r.Bytes({reinterpret_cast<uint8_t*>(date.bytes.data()), date.bytes.size()});
    }
    std::array<uint8_t, model::DrawingHeaderBytes> header{};
    r.Bytes(header);
    r.Skip(sizeof(uint16_t)); // the draw request's word: a loaded symbol sets its own
    // The layer code sits in the word's upper bits, as it does in a record's attributes. It is
    // still a stored code, which ApplyHead turns into a layer number.
    head.currentLayerCode = static_cast<uint16_t>(r.U16() >> PackedLayerShift);
    // One test of the reader covers the whole run of reads above, and it comes before the header
    // bytes are decoded.
    if (!r.Ok() || !model::DecodeDrawingHeader(header, head.header) ||
        model::FindUnit(head.header.unitCode) == nullptr) {
        return false;
    }
    if (!head.header.HasFormatTag()) {
        return ConvertOldHeader(head) && UsableSheet(head);
    }
    const model::DrawingHeader& h = head.header;
    head.k = h.unitValue;
    // A zero denominator yields infinity or NaN here, which UsableSheet then refuses.
    head.f = h.scaleNumerator / h.scaleDenominator / h.unitValue;
    return UsableSheet(head);
}

// Bits run from the lowest of each byte: index 10 is bit 2 of byte 1. The sixteen bytes allow
// indexes 0 to 127.
bool SymbolHeaderBit(std::span<const uint8_t, 16> bits, int index) {
    return (bits[index / 8] >> (index % 8)) & 1;
}

void ApplyDisplayTables(const SymbolHead& head, model::DrawingState& s) {
    model::LayerDisplayTable& display = s.document.layerDisplay;
    const model::DrawingHeader& h = head.header;
    for (int layer = 0; layer < model::LayerCount; ++layer) {
        display.layerFlags[layer] =
            head.current
                ? static_cast<uint8_t>((SymbolHeaderBit(h.layerEditableBits, layer) ? 1 : 0) |
                                       (SymbolHeaderBit(h.layerShownBits, layer) ? 2 : 0) |
                                       SymbolLayerFlagsBase)
                : AllLayerFlags;
    }
    if (!head.current) {
        // Only the first six pens are set for an older entry; later pens keep the flags they had
        // in the drawing state.
        for (int pen = FirstOldPen; pen <= LastOldPen; ++pen) {
            display.penFlags[pen - 1] = AllLayerFlags;
            s.hiddenPens[pen - 1] = 0;
        }
        return;
    }
    for (int pen = 0; pen < model::PenCount; ++pen) {
        const bool hidden = (h.hiddenPenMask >> pen) & 1;
        // Only the shown bit changes, so a pen's other flags carry over from the state before the
        // load.
        display.penFlags[pen] =
            static_cast<uint8_t>(hidden ? display.penFlags[pen] & ~model::PenShown
                                        : display.penFlags[pen] | model::PenShown);
        s.hiddenPens[pen] = hidden ? SymbolHiddenPenWord : 0;
    }
}

// Runs only after the whole entry has been decoded, since it overwrites the document's header,
// limits and attributes.
void ApplyHead(const SymbolHead& head, model::DrawingState& s) {
    model::DocumentState& d = s.document;
    d.titles = head.dates;
    d.header = head.header;
    s.pickDrawRequest.layerMask = LoadedLayerDisplayWord;
    // The stored code goes through the position table to become a layer number; a code outside the
    // layer range leaves the current layer as it is.
    if (head.currentLayerCode < model::LayerCount) {
        s.currentAttributes.layer = d.layerDisplay.position[head.currentLayerCode];
    }
    ApplyDisplayTables(head, s);
    d.unitValue = head.k;
    d.unitFactor = head.f;
    d.attributes = s.attributeDefaults;
    // The lengths are scaled from a fresh copy of the defaults, so loading several symbols in turn
    // does not multiply the factors together.
    for (double& length : d.attributes.lengths) {
        length *= head.f;
    }
    const double w = d.header.paperWidth * head.f;
    const double h = d.header.paperHeight * head.f;
    // The sheet is centred on the origin: 42 by 29.7 units gives limits from -21 to 21 across and
    // -14.85 to 14.85 in height.
    d.paperLimits = {-w / 2, -h / 2, w / 2, h / 2, w, h};
    s.view.worldWindow = d.paperLimits;
    model::SetLogicalExtents(d, w, h);
    d.layerNames = s.defaultLayerNames;
    // Copied last, so it matches the header as loaded, including the fields that an older header
    // gained in conversion.
    d.savedHeader = d.header;
}

// Which packed values are lengths (scaled by 1 / k) and which the pitch.
struct ValueRoles {
    // Counted from the first value, so the scaled lengths must lie at the front of the geometry; a
    // value between them and the pitch stays unscaled.
    int lengths;
    int pitch; // -1: none
};

ValueRoles RolesOf(ElementType type) {
    switch (type) {
    case ElementType::Arc:
        return {4, PackedArcValues - 1};
    case ElementType::Text:
        return {5, -1};
    default:
        return {4, PackedLineValues - 1};
    }
}

// The records of an entry, from its head to its end.
class SymbolRecordReader {
public:
    // The head must have passed UsableSheet, as both factors divide by its values. With k = 10 a
    // stored 25 mm becomes 2.5 units. For an older header f is the old numerator over k, so the
    // pitch factor equals 1 / k too.
    SymbolRecordReader(std::span<const uint8_t> records, const model::DrawingState& s,
                       const SymbolHead& head)
        : m_records(records), m_display(s.document.layerDisplay), m_factor(1 / head.k),
          m_pitchFactor(head.f / head.header.oldScaleNumerator) {}

    // Every record of the entry; false when one is damaged or cut off.
    bool ReadAll(std::vector<PackedElementRecord>& records) {
        // An entry that ends right after its head succeeds with no records. On failure the last
        // element may be half filled, so the caller must drop the list.
        while (m_at < m_records.size()) {
            if (!Next(records.emplace_back())) {
                return false;
            }
        }
        return true;
    }

private:
    bool Next(PackedElementRecord& packed) {
        std::span<const uint8_t> rest = m_records.subspan(m_at);
        if (!DecodePackedElementRecord(rest, packed)) {
            return false;
        }
        // The position moves past the fixed part first, because a text's string starts directly
        // behind it.
        m_at += PackedRecordLength(packed.Type());
        if (packed.Type() == ElementType::Text && !TakeString(packed)) {
            return false;
        }
        Prepare(packed);
        return true;
    }

    // Texts are stored with their NUL and at most 300 bytes long.
    bool TakeString(PackedElementRecord& packed) {
        // In a stored text record this field holds the string's byte count, NUL included. Zero is
        // refused first, since count - 1 would wrap around. Comparing with the bytes left, rather
        // than adding to the position, keeps a huge count from overflowing.
        const uint32_t count = packed.stringId;
        if (count == 0 || count - 1 > SymbolTextMaxBytes || count > m_records.size() - m_at) {
            return false;
        }
        std::string_view stored(reinterpret_cast<const char*>(m_records.data() + m_at), count);
        // The text ends at the first NUL, or takes all the bytes if there is none. The position
        // still advances by the full count, so the next record is found either way.
        packed.string = std::string(stored.substr(0, stored.find('\0')));
        m_at += count;
        return true;
    }

    void Prepare(PackedElementRecord& packed) const {
        const ElementType type = packed.Type();
        // An auxiliary element or line whose three pen bits are zero is a marker: its geometry is
        // cleared, and it leaves before the layer translation, so its attributes stay exactly as
        // stored.
        const bool marker = (type == ElementType::Auxiliary || type == ElementType::Line) &&
                            ((packed.attributes >> PackedPenShift) & 7) == 0;
        if (marker) {
            packed.geometry = {};
            return;
        }
        const uint16_t code = packed.attributes >> PackedLayerShift;
        const uint16_t layer = m_display.position[code];
        // The low nine bits are kept and only the layer code above them is replaced by the layer's
        // number in this drawing.
        packed.attributes =
            static_cast<uint16_t>((packed.attributes & 0x01FF) | (layer << PackedLayerShift));
        const ValueRoles roles = RolesOf(type);
        for (int i = 0; i < roles.lengths; ++i) {
            packed.geometry[i] *= m_factor;
        }
        if (roles.pitch >= 0) {
            packed.geometry[roles.pitch] *= m_pitchFactor;
        }
    }

    std::span<const uint8_t> m_records;
    const model::LayerDisplayTable& m_display;
    double m_factor;
    double m_pitchFactor;
    size_t m_at = 0;
};

// The slot's whole entry; nullopt for a missing library, a damaged index or an empty slot.
std::optional<std::vector<uint8_t>> ReadEntry(const std::filesystem::path& path, int slot) {
    std::optional<SymbolIndex> index = ReadSymbolIndex(path);
    // The slot's range is tested before the index is subscripted, so the order of these conditions
    // matters.
    if (!index || slot < 0 || slot >= SymbolSlotCount || (*index)[slot].Empty()) {
        return std::nullopt;
    }
    FileSource source;
    std::vector<uint8_t> entry((*index)[slot].length);
    // The file is opened separately from the index read, so the remaining length is tested again
    // and a short read counts as failure.
    if (!source.Open(path) || !source.Seek((*index)[slot].offset) ||
        source.Remaining() < entry.size() || ReadLargeBlock(entry, source) != entry.size()) {
        return std::nullopt;
    }
    return entry;
}

// Shows the message, then reduces the error to a result: lack of memory gives SymbolStoreFailed,
// anything else SymbolNotLoaded.
int16_t Fail(int code) {
    model::ActiveDrawingHost().ShowErrorCode(code);
    return code == NoMemoryError ? SymbolStoreFailed : SymbolNotLoaded;
}

// The symbol of the slot as the current drawing: 0, or the error code to show.
int ReadSymbolIntoDrawing(const std::filesystem::path& libraryPath, int slot) {
    std::optional<std::vector<uint8_t>> entry = ReadEntry(libraryPath, slot);
    SymbolHead head;
    if (!entry || !DecodeHead(*entry, head)) {
        return ReadFailedError;
    }
    model::DrawingState& s = model::GlobalDrawingState();
    if (s.currentElementList == nullptr) {
        return NoMemoryError;
    }
    const std::span<const uint8_t> bytes = std::span(*entry).subspan(SymbolEntryHeadBytes);
    std::vector<PackedElementRecord> records;
    // Decoding into a separate list keeps the drawing untouched until the last record has passed.
    // The reader uses the layer positions in force before ApplyHead.
    if (!SymbolRecordReader(bytes, s, head).ReadAll(records)) {
        return ReadFailedError;
    }
    ApplyHead(head, s);
    model::CommitStep(*s.currentElementList);
    for (const PackedElementRecord& record : records) {
        if (AppendPackedElement(record) == model::ListFailed) {
            return NoMemoryError;
        }
    }
    return 0;
}

} // namespace

int16_t LoadSymbol(const std::filesystem::path& libraryPath, int slot) {
    int error = 0;
    {
        // The inner block ends the wait cursor before Fail shows its message.
        const model::WaitCursorScope wait;
        error = ReadSymbolIntoDrawing(libraryPath, slot);
    }
    return error == 0 ? SymbolLoaded : Fail(error);
}

} // namespace files
