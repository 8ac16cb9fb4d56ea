/*
 * Fills a drawing header with its starting values and converts it to and from its fixed 662-byte
 * image. Encoder and decoder walk the fields in the same order through a byte writer and reader,
 * with texts copied as whole fixed-size arrays, so both functions and DrawingHeaderBytes have to
 * change together.
 */
#include "engine/model/drawing_header.h"

#include <algorithm>
#include <vector>

#include "engine/model/paper_table.h"
#include "platform/byte_order.h"

namespace model {
namespace {

// Writes all N bytes, also those after the end of the text, so each text keeps its width and the
// fields behind it keep their offsets.
template <size_t N> void WriteText(platform::ByteWriter& w, const FixedText<N>& text) {
    w.Bytes({reinterpret_cast<const uint8_t*>(text.bytes.data()), N});
}

template <size_t N> void ReadText(platform::ByteReader& r, FixedText<N>& text) {
    r.Bytes({reinterpret_cast<uint8_t*>(text.bytes.data()), N});
}

} // namespace

std::string_view FontSlotTable::Face(int slot) const {
    // Slot 0, the stroke font, has no face here and gives the same empty name as a free slot.
    if (slot < 1 || slot > FontSlotCount) {
        return {};
    }
    return faces[slot - 1].View();
}

void DrawingHeader::SetDefaults() {
    // DefaultPaperType must have an entry in the paper table, as UnitMillimetre must in the unit
    // table: both results are dereferenced directly.
    const PaperSize& a3 = *FindPaperSize(DefaultPaperType);
    paperWidth = a3.width;
    paperHeight = a3.height;
    paperType = DefaultPaperType;
    unitValue = 1;
    unitName.Set(FindUnit(UnitMillimetre)->name);
    scaleDenominator = 1;
    scaleNumerator = 1;
    workTableModel.Set(NoWorkTableModel);
    formatTag.Set(DrawingFormatTag);
    layerEditableBits.fill(0);
    layerShownBits.fill(0);
    hiddenPenMask = 0;
    reservedWord = 0;
    // The old fields get the same paper and 1:1 scale as the new ones, so both sets agree.
    oldPaperType = DefaultPaperType;
    unitCode = UnitMillimetre;
    oldScaleDenominator = 1;
    oldScaleNumerator = 1;
    strokeFontFile.Set(StrokeFontFileName);
    for (auto& face : fontSlots.faces) {
        face.Clear();
    }
}

bool EncodeDrawingHeader(const DrawingHeader& h, std::span<uint8_t> out) {
    if (out.size() < DrawingHeaderBytes) {
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(DrawingHeaderBytes);
    platform::ByteWriter w(bytes);
    WriteText(w, h.strokeFontFile);
    for (const auto& face : h.fontSlots.faces) {
        WriteText(w, face);
    }
    WriteText(w, h.workTableModel);
    w.U16(h.hiddenPenMask);
    w.Bytes(h.layerEditableBits);
    w.Bytes(h.layerShownBits);
    WriteText(w, h.unitName);
    w.Double(h.unitValue);
    w.Double(h.paperWidth);
    w.Double(h.paperHeight);
    w.U16(h.paperType);
    w.Double(h.scaleDenominator);
    w.Double(h.scaleNumerator);
    WriteText(w, h.formatTag);
    w.U16(h.reservedWord);
    w.U16(h.oldPaperType);
    w.U16(h.unitCode);
    w.Double(h.oldScaleDenominator);
    w.Double(h.oldScaleNumerator);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return bytes.size() == DrawingHeaderBytes;
}

bool DecodeDrawingHeader(std::span<const uint8_t> in, DrawingHeader& header) {
    if (in.size() < DrawingHeaderBytes) {
        return false;
    }
    platform::ByteReader r(in.first(DrawingHeaderBytes));
    DrawingHeader h;
    ReadText(r, h.strokeFontFile);
    for (auto& face : h.fontSlots.faces) {
        ReadText(r, face);
    }
    ReadText(r, h.workTableModel);
    h.hiddenPenMask = r.U16();
    r.Bytes(h.layerEditableBits);
    r.Bytes(h.layerShownBits);
    ReadText(r, h.unitName);
    h.unitValue = r.Double();
    h.paperWidth = r.Double();
    h.paperHeight = r.Double();
    h.paperType = r.U16();
    h.scaleDenominator = r.Double();
    h.scaleNumerator = r.Double();
    ReadText(r, h.formatTag);
    h.reservedWord = r.U16();
    h.oldPaperType = r.U16();
    h.unitCode = r.U16();
    h.oldScaleDenominator = r.Double();
    h.oldScaleNumerator = r.Double();
    // The reader was given exactly 662 bytes, so a remainder means that the field list above no
    // longer adds up to the layout. Header is assigned only after this check.
    if (!r.Ok() || r.Remaining() != 0) {
        return false;
    }
    header = h;
    return true;
}

} // namespace model
