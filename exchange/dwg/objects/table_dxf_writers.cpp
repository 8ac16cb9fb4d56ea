// The DXF writers of the table controls (the TABLE heads) and of the records APPID, LAYER, LTYPE
// and STYLE.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace dwg {
namespace {

// Maps a control's type number to its DXF table name. A type with no case gives an empty name,
// which CDwgControlObject::WriteDxf takes as the sign to write nothing and still succeed.
std::string_view TableName(int type) {
    switch (type) {
    case DwgTypeAppIdControl:
        return "APPID";
    case DwgTypeBlockControl:
        return "BLOCK_RECORD";
    case DwgTypeDimStyleControl:
        return "DIMSTYLE";
    case DwgTypeLayerControl:
        return "LAYER";
    case DwgTypeLinetypeControl:
        return "LTYPE";
    case DwgTypeStyleControl:
        return "STYLE";
    case DwgTypeUcsControl:
        return "UCS";
    case DwgTypeViewControl:
        return "VIEW";
    case DwgTypeVPortControl:
        return "VPORT";
    default:
        return {};
    }
}

// The handle of the object that the root dictionary lists under name, with the reference code
// of a plot style; empty when there is none.
CDwgHandle RootEntryHandle(const CDwgDatabase& database, std::string_view name) {
    const CDwgObject* root = database.GetRootDictionary();
    if (root == nullptr) {
        return {};
    }
    for (int i = 0; i < root->GetEntryCount(); ++i) {
        if (CompareNoCase(root->GetEntryName(i), name) == 0) {
            // The code is set on a local copy, so the dictionary's own entry keeps the code it was
            // read with.
            CDwgHandle handle = root->GetEntryHandle(i);
            handle.SetCode(HandleCodeHardPointer);
            return handle;
        }
    }
    return {};
}

// The zero-terminated text at offset of a linetype's text area; empty outside it.
std::string DashText(const std::array<uint8_t, CDwgLinetypeTableRecord::TextAreaSize>& area,
                     int offset) {
    // The offset is a dash's signed shape number, so it can be negative or lie past the area; both
    // give an empty text instead of a read outside the array.
    if (offset < 0 || offset >= static_cast<int>(area.size())) {
        return {};
    }
    const auto* start = reinterpret_cast<const char*>(area.data()) + offset;
    // The search for the zero stops at the end of the area: at an offset 3 bytes before the end,
    // at most 3 characters are taken even when no zero follows.
    return std::string(start, strnlen(start, area.size() - static_cast<size_t>(offset)));
}

} // namespace

int CDwgControlObject::WriteDxf(CDxfStream& stream) {
    const std::string_view name = TableName(typeNumber);
    if (name.empty()) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.Text(0, "TABLE").Text(2, name).Handle(5, ownHandle);
    w.Then([&] { return WriteDxfXDictionary(stream); });
    // Reactors go out for the layer control alone, the one control whose DXF reader takes them
    // back in.
    if (typeNumber == DwgTypeLayerControl) {
        w.Then([&] { return WriteDxfReactors(stream); });
    }
    if (w.IsR2000()) {
        // A table has no owning object, so R2000 output states its owner as handle 0.
        w.Text(330, "0");
    }
    w.Text(100, "AcDbSymbolTable").Int(70, entryCount);
    if (typeNumber == DwgTypeDimStyleControl && w.IsR2000()) {
        w.Text(100, "AcDbDimStyleTable").Int(71, 0);
    }
    // Extended data must come last, because the group loop of the readers ends when it meets it.
    return w.XData(*this).Result();
}

int CDwgAppIdTableRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.TableRecordHead(*this, "APPID", appControlRef, "AcDbRegAppTableRecord")
        .Text(2, head.name)
        .Int(70, head.flag64)
        .XData(*this)
        .Result();
}

// The name is the one the save gave the record for the output version (LayerNameGuard): every
// reference to the layer writes the same text.
int CDwgLayerTableRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.TableRecordHead(*this, "LAYER", layerControlRef, "AcDbLayerTableRecord").Text(2, head.name);
    const bool r2000 = w.IsR2000();
    // Starts from the 64-flag and adds the state bits from the source that fits the output
    // version. A frozen and locked layer with flag64 = 64 gives 64 | 1 | 4 = 69; a name with an
    // xref bar raises it to 85.
    int flags = head.flag64;
    if (r2000) {
        flags |= ((flagWord & FlagFrozen) != 0 ? 1 : 0) |
                 ((flagWord & FlagFrozenInNewViewports) != 0 ? 2 : 0) |
                 ((flagWord & FlagLocked) != 0 ? 4 : 0);
    } else {
        flags |=
            (frozen == 1 ? 1 : 0) | (frozenInNewViewports == 1 ? 2 : 0) | (locked == 1 ? 4 : 0);
    }
    flags += HasXrefBar(head.name) ? 16 : 0;
    // A DWG file marks an off layer by a negative colour already: the sign comes from the flags.
    const bool isOff = (r2000 ? (flagWord & FlagOff) != 0 : off == 1) || colour < 0;
    // The magnitude is taken first so that an already negative colour is not flipped back: 7 on an
    // off layer gives -7, and a held -7 stays -7.
    const int magnitude = std::abs(static_cast<int>(colour));
    w.Int(70, static_cast<int16_t>(flags)).Int(62, isOff ? -magnitude : magnitude);
    // Group 6 is left out when the reference leads to no LTYPE record. The name passes through the
    // same table-name rule as group 2 of the LTYPE record, so the two texts agree.
    if (const CDwgObject* linetype = FindReferencedRecord(*this, linetypeRef, DwgTypeLinetype)) {
        w.Text(6, stream.MakeTableName(linetype->GetRecordName()));
    }
    if (r2000) {
        const bool plotted =
            (flagWord & FlagPlot) != 0 && CDxfStream::ToUpper(head.name) != "DEFPOINTS";
        w.Int(290, plotted ? 1 : 0)
            .Int(370, LineweightFromIndex((flagWord & LineweightMask) >> LineweightShift));
        // Writing can change the record: a layer without a plot style keeps the handle found here.
        // Without a dictionary entry the reference stays as it was.
        if (plotStyleRef.Resolve(ownHandle).GetByteCount() == 0 && GetDatabase() != nullptr) {
            const CDwgHandle plotStyles = RootEntryHandle(*GetDatabase(), "ACAD_PLOTSTYLENAME");
            if (plotStyles.GetByteCount() > 0) {
                plotStyleRef = plotStyles;
            }
        }
        w.Handle(390, plotStyleRef.Resolve(ownHandle));
    }
    return w.XData(*this).Result();
}

int CDwgLinetypeTableRecord::WriteDxf(CDxfStream& stream) {
    const CDwgDatabase* database = GetDatabase();
    // The scale the HEADER writes as $LTSCALE (1.0 where the drawing holds 0).
    const double divisor = database != nullptr ? database->GetSheetLinetypeScale() : 1.0;
    // Group 73 must equal the number of dashes that follow, since the reader rejects a mismatch. A
    // dash count of 5 with 3 dashes held writes 3, and a negative one writes 0.
    const int count = std::clamp(static_cast<int>(dashCount), 0, static_cast<int>(dashes.size()));
    DxfRecordWriter w(stream);
    // The lengths are divided by the scale that readers multiply back in: a length of 0.5 at scale
    // 2 is written as 0.25. The alignment goes out as the number 65, the character code of 'A'.
    w.TableRecordHead(*this, "LTYPE", linetypeControlRef, "AcDbLinetypeTableRecord")
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, head.flag64)
        .Text(3, description)
        .Int(72, 'A')
        .Int(73, count)
        .Real(40, patternLength / divisor);
    for (int i = 0; i < count && w.Ok(); ++i) {
        const DwgDash& dash = dashes[static_cast<size_t>(i)];
        w.Real(49, dash.length / divisor).Int(74, dash.shapeFlag);
        // A plain dash has only groups 49 and 74; the shape groups follow for a positive flag.
        if (dash.shapeFlag <= 0) {
            continue;
        }
        // Shape files are matched to dashes by position, so the list needs an entry for plain
        // dashes too. A missing one is written as an empty handle.
        const CDwgHandle* style = shapeFileRefs.GetAt(i);
        w.Int(75, dash.shapeNumber)
            .Handle(340, style != nullptr ? style->Resolve(ownHandle) : CDwgHandle())
            .Real(46, dash.scale)
            .Angle(50, dash.rotation)
            .Real(44, dash.xOffset)
            .Real(45, dash.yOffset);
        // With bit 2 set the dash shows text, and its shape number is the offset of that text in
        // the text area.
        if ((dash.shapeFlag & 2) != 0) {
            w.Text(9, DashText(textArea, dash.shapeNumber));
        }
    }
    return w.XData(*this).Result();
}

int CDwgTextStyleTableRecord::WriteDxf(CDxfStream& stream) {
    // The bits are added, not or-ed, so flag64 must hold nothing but 0 or 64: a vertical style
    // with 64 gives 68, while a 4 already present would carry into 8.
    const int flags = head.flag64 + (shapeFile == 1 ? 1 : 0) + (vertical == 1 ? 4 : 0);
    DxfRecordWriter w(stream);
    return w.TableRecordHead(*this, "STYLE", styleControlRef, "AcDbTextStyleTableRecord")
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, flags)
        .Real(40, fixedHeight)
        .Real(41, widthFactor)
        .Angle(50, obliqueAngle)
        .Int(71, generationFlags)
        .Real(42, lastHeight)
        .Text(3, fontFile)
        .Text(4, bigFontFile)
        .XData(*this)
        .Result();
}

} // namespace dwg
