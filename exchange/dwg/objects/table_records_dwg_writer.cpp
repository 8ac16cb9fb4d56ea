// The DWG encoders of the LAYER, STYLE and LTYPE table records. A LAYER completes the references
// it may lack before it is written (external-reference block, plot style) and keeps DEFPOINTS
// off the plot; an LTYPE writes its lengths in the file's linetype scale. A LAYER goes out under
// the name the save gave it for the output version (LayerNameGuard), the one the DXF writer
// writes too: the ASCII rule is applied once, by the guard.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_records.h"

#include <algorithm>
#include <string>

namespace dwg {
namespace {

constexpr size_t MaxDashes = 255;

std::string UpperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

} // namespace

// The block of an external-reference layer is the block record named before the bar; the plot
// style of a layer without one is the drawing's default plot-style name object.
void CDwgLayerTableRecord::CompleteReferences(bool r2000) {
    CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return;
    }
    const size_t bar = XrefBarPosition(head.name);
    if (head.xrefDependent != 0 && xrefBlockRef.Resolve(ownHandle).IsNull() &&
        bar != std::string::npos) {
        const CDwgObject* block =
            database->FindTableRecord(DwgTypeBlockHeaderByDxfName, head.name.substr(0, bar));
        if (block != nullptr) {
            xrefBlockRef = block->ownHandle;
            xrefBlockRef.SetCode(HandleCodeHardPointer);
        }
    }
    if (r2000 && plotStyleRef.Resolve(ownHandle).IsNull()) {
        if (const CDwgObject* plotStyle = database->FindNamedObject("ACAD_PLOTSTYLENAME")) {
            plotStyleRef = plotStyle->ownHandle;
            plotStyleRef.SetCode(HandleCodeHardPointer);
        }
    }
}

int CDwgLayerTableRecord::WriteDwg(CDwgBitWriter& writer) {
    const bool r2000 = WritesR2000(writer);
    CompleteReferences(r2000);
    if (UpperAscii(head.name) == "DEFPOINTS") {
        SetFlagBit(FlagPlot, false);
    }
    return WriteObjectRecord(
        writer, *this, layerControlRef,
        [&] {
            if (WriteTableHead(writer, head) != 0) {
                return -1;
            }
            if (r2000) {
                writer.WriteBitShort(static_cast<int16_t>(flagWord));
            } else {
                writer.WriteBit(frozen);
                writer.WriteBit(off);
                writer.WriteBit(frozenInNewViewports);
                writer.WriteBit(locked);
            }
            return writer.WriteBitShort(colour);
        },
        [&] {
            if (writer.WriteHandle(xrefBlockRef) != 0 ||
                (r2000 && writer.WriteHandle(plotStyleRef) != 0)) {
                return -1;
            }
            return writer.WriteHandle(linetypeRef);
        });
}

// The shape-file flag stands before the vertical flag.
int CDwgTextStyleTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, styleControlRef,
        [&] {
            WriteTableHead(writer, head);
            writer.WriteBit(shapeFile);
            writer.WriteBit(vertical);
            writer.WriteBitDouble(fixedHeight);
            writer.WriteBitDouble(widthFactor);
            writer.WriteBitDouble(obliqueAngle);
            writer.WriteRawChar(static_cast<uint8_t>(generationFlags));
            writer.WriteBitDouble(lastHeight);
            return writer.WriteText(fontFile) == 0 ? writer.WriteText(bigFontFile) : -1;
        },
        [&] { return writer.WriteHandle(xrefBlockRef); });
}

// Dash data stands only behind a pattern length, as the decoder reads it; shape styles only
// behind a dash that uses a shape. An 8-bit count that did not match the dashes after it would
// make the record unreadable, so more than 255 dashes are refused.
int CDwgLinetypeTableRecord::WriteDwg(CDwgBitWriter& writer) {
    const bool withDashes = patternLength != 0.0;
    if (withDashes && (dashCount > static_cast<int>(MaxDashes) ||
                       !CountFits(dashCount, static_cast<int64_t>(dashes.size())))) {
        return -1;
    }
    const auto written = dashes.begin() + (withDashes ? std::max<int16_t>(dashCount, 0) : 0);
    const bool shapes = std::any_of(dashes.begin(), written,
                                    [](const DwgDash& dash) { return dash.shapeFlag >= 0; });
    if (shapes && shapeFileRefs.GetCount() != 0 &&
        !CountFits(dashCount, shapeFileRefs.GetCount())) {
        return -1;
    }
    const CDwgDatabase* database = GetDatabase();
    const double scale = database != nullptr ? database->GetSheetLinetypeScale() : 1.0;
    return WriteObjectRecord(
        writer, *this, linetypeControlRef,
        [&] {
            WriteTableHead(writer, head);
            if (writer.WriteText(description) != 0) {
                return -1;
            }
            writer.WriteBitDouble(patternLength / scale);
            writer.WriteRawChar(static_cast<uint8_t>(alignment));
            writer.WriteRawChar(static_cast<uint8_t>(dashCount));
            for (auto dash = dashes.begin(); dash != written; ++dash) {
                writer.WriteBitDouble(dash->length / scale);
                writer.WriteBitShort(dash->shapeNumber);
                WriteRd2(writer, dash->xOffset, dash->yOffset);
                writer.WriteBitDouble(dash->scale);
                writer.WriteBitDouble(dash->rotation);
                writer.WriteBitShort(dash->shapeFlag);
            }
            return writer.WriteBytes(textArea);
        },
        [&] {
            if (writer.WriteHandle(xrefBlockRef) != 0) {
                return -1;
            }
            for (int i = 0; shapes && i < dashCount; ++i) {
                // Without shape styles each dash gets an empty hard pointer, the byte 0x50.
                const int done = shapeFileRefs.GetCount() == 0
                                     ? writer.WriteHandle(HandleCodeHardPointer, {})
                                     : writer.WriteHandle(*shapeFileRefs.GetAt(i));
                if (done != 0) {
                    return -1;
                }
            }
            return 0;
        });
}

} // namespace dwg
