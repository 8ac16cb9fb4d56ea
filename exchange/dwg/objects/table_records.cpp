// The table records LAYER, STYLE and LTYPE: one description of each DWG record's own fields that
// the decoder and the encoder both run, and one DXF group table of each that the reader and the
// writer both run, with the rules that only one direction knows beside them. A LAYER completes
// the references it may lack before it is written (external-reference block, plot style) and
// keeps DEFPOINTS off the plot; an LTYPE writes its lengths in the file's linetype scale. A LAYER
// goes out under the name the save gave it for the output version (LayerNameGuard), in DWG and
// DXF alike: the ASCII rule is applied once, by the guard.

#include "exchange/dwg/objects/table_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_groups.h"
#include "platform/cp932.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace dwg {
namespace {

using Layer = CDwgLayerTableRecord;
using Style = CDwgTextStyleTableRecord;
using Linetype = CDwgLinetypeTableRecord;
using LayerRows = DxfGroups<Layer>;
using StyleRows = DxfGroups<Style>;
using LinetypeRows = DxfGroups<Linetype>;

constexpr size_t MaxDashes = 255;

bool DecodesNames(const CDwgObject& record) {
    return record.GetDatabase() != nullptr && record.GetDatabase()->dxfsave9Mode == 1;
}

// R2000 keeps the single flags in one flag word, R13 and R14 as four bits from which the reader
// completes the word. The colour is kept as read: a negative one is how DWG marks a layer off.
constexpr auto LayerFields = [](auto& v, Layer& r) {
    v.OnRead([&] {
        if (DecodesNames(r)) {
            r.head.name = CDxfStream::DecodeUnicodeEscapes(r.head.name);
        }
    });
    if (v.IsR2000()) {
        auto word = static_cast<int16_t>(r.flagWord);
        if (!v.BS(word)) {
            return false;
        }
        v.OnRead([&] {
            r.flagWord = static_cast<uint16_t>(word);
            r.SingleFlagsFromWord();
        });
    } else {
        if (!v.B(r.frozen) || !v.B(r.off) || !v.B(r.frozenInNewViewports) || !v.B(r.locked)) {
            return false;
        }
        v.OnRead([&] {
            r.SetFlagBit(Layer::FlagFrozen, r.frozen != 0);
            r.SetFlagBit(Layer::FlagOff, r.off != 0);
            r.SetFlagBit(Layer::FlagFrozenInNewViewports, r.frozenInNewViewports != 0);
            r.SetFlagBit(Layer::FlagLocked, r.locked != 0);
        });
    }
    return v.BS(r.colour);
};

constexpr auto LayerHandles = [](auto& v, Layer& r) {
    return v.H(r.xrefBlockRef) && (!v.IsR2000() || v.H(r.plotStyleRef)) && v.H(r.linetypeRef);
};

// The shape-file flag stands before the vertical flag.
constexpr auto StyleFields = [](auto& v, Style& r) {
    return v.B(r.shapeFile) && v.B(r.vertical) && v.BD(r.fixedHeight) && v.BD(r.widthFactor) &&
           v.BD(r.obliqueAngle) && v.RCU(r.generationFlags) && v.BD(r.lastHeight) &&
           v.TV(r.fontFile) && v.TV(r.bigFontFile);
};

constexpr auto StyleHandles = [](auto& v, Style& r) { return v.H(r.xrefBlockRef); };

// The scale the HEADER writes as $LTSCALE (1.0 where the drawing holds 0).
double SheetScale(const Linetype& r) {
    return r.GetDatabase() != nullptr ? r.GetDatabase()->GetSheetLinetypeScale() : 1.0;
}

// A linetype without a pattern length carries no dash data, whatever its dash count says.
int DashesInRecord(const Linetype& r) {
    return r.patternLength != 0.0 ? std::max<int>(r.dashCount, 0) : 0;
}

bool UsesShapes(const Linetype& r) {
    const auto end = r.dashes.begin() + std::min(static_cast<ptrdiff_t>(DashesInRecord(r)),
                                                 static_cast<ptrdiff_t>(r.dashes.size()));
    return std::any_of(r.dashes.begin(), end,
                       [](const DwgDash& dash) { return dash.shapeFlag >= 0; });
}

template <typename V> bool VisitDash(V& v, DwgDash& d, double scale) {
    return v.BD(v.WriteAs(d.length, d.length / scale)) && v.BS(d.shapeNumber) && v.RD(d.xOffset) &&
           v.RD(d.yOffset) && v.BD(d.scale) && v.BD(d.rotation) && v.BS(d.shapeFlag);
}

// The 8-bit dash count reads 0 to 255.
constexpr auto LinetypeFields = [](auto& v, Linetype& r) {
    const double scale = SheetScale(r);
    if (!v.TV(r.description) || !v.BD(v.WriteAs(r.patternLength, r.patternLength / scale)) ||
        !v.RC(r.alignment) || !v.RCU(r.dashCount)) {
        return false;
    }
    const int count = DashesInRecord(r);
    v.OnRead([&] { r.dashes.resize(static_cast<size_t>(count)); });
    for (int i = 0; i < count; ++i) {
        if (!VisitDash(v, r.dashes[static_cast<size_t>(i)], scale)) {
            return false;
        }
    }
    return v.Bytes(r.textArea);
};

// Dashes that use shapes name their shape files, one handle a dash; without shape styles the
// writer gives each dash an empty hard pointer, the byte 0x50.
constexpr auto LinetypeHandles = [](auto& v, Linetype& r) {
    if (!v.H(r.xrefBlockRef)) {
        return false;
    }
    for (int i = 0; UsesShapes(r) && i < r.dashCount; ++i) {
        CDwgHandle ref = i < r.shapeFileRefs.GetCount() ? *r.shapeFileRefs.GetAt(i)
                                                        : CDwgHandle(HandleCodeHardPointer);
        if (!v.H(ref)) {
            return false;
        }
        v.OnRead([&] { r.shapeFileRefs.AppendCopy(ref); });
    }
    return true;
};

// The handle of the object that the root dictionary lists under name, with the reference code
// of a plot style; empty when there is none.
CDwgHandle RootEntryHandle(const CDwgDatabase& database, std::string_view name) {
    const CDwgObject* root = database.GetRootDictionary();
    if (root == nullptr) {
        return {};
    }
    for (int i = 0; i < root->GetEntryCount(); ++i) {
        if (CompareNoCase(root->GetEntryName(i), name) == 0) {
            CDwgHandle handle = root->GetEntryHandle(i);
            handle.SetCode(HandleCodeHardPointer);
            return handle;
        }
    }
    return {};
}

void WriteLayerFlags(DxfRecordWriter& w, Layer& r) {
    int flags = r.head.flag64;
    if (w.IsR2000()) {
        flags |= ((r.flagWord & Layer::FlagFrozen) != 0 ? 1 : 0) |
                 ((r.flagWord & Layer::FlagFrozenInNewViewports) != 0 ? 2 : 0) |
                 ((r.flagWord & Layer::FlagLocked) != 0 ? 4 : 0);
    } else {
        flags |= (r.frozen == 1 ? 1 : 0) | (r.frozenInNewViewports == 1 ? 2 : 0) |
                 (r.locked == 1 ? 4 : 0);
    }
    flags += HasXrefBar(r.head.name) ? 16 : 0;
    w.Int(70, static_cast<int16_t>(flags));
}

// A DWG file marks an off layer by a negative colour already: the sign comes from the flags.
void WriteLayerColour(DxfRecordWriter& w, Layer& r) {
    const bool isOff =
        (w.IsR2000() ? (r.flagWord & Layer::FlagOff) != 0 : r.off == 1) || r.colour < 0;
    const int magnitude = std::abs(static_cast<int>(r.colour));
    w.Int(62, isOff ? -magnitude : magnitude);
}

void WriteLayerLinetype(DxfRecordWriter& w, Layer& r) {
    if (const CDwgObject* linetype = FindReferencedRecord(r, r.linetypeRef, DwgTypeLinetype)) {
        w.Text(6, w.Stream().MakeTableName(linetype->GetRecordName()));
    }
}

void WriteLayerPlotted(DxfRecordWriter& w, Layer& r) {
    const bool plotted =
        (r.flagWord & Layer::FlagPlot) != 0 && CDxfStream::ToUpper(r.head.name) != "DEFPOINTS";
    w.Int(290, plotted ? 1 : 0);
}

void WriteLayerLineweight(DxfRecordWriter& w, Layer& r) {
    w.Int(370, LineweightFromIndex((r.flagWord & Layer::LineweightMask) >> Layer::LineweightShift));
}

// A layer without a plot style takes the drawing's plot-style names and keeps them.
void WriteLayerPlotStyle(DxfRecordWriter& w, Layer& r) {
    if (r.plotStyleRef.Resolve(r.ownHandle).GetByteCount() == 0 && r.GetDatabase() != nullptr) {
        const CDwgHandle plotStyles = RootEntryHandle(*r.GetDatabase(), "ACAD_PLOTSTYLENAME");
        if (plotStyles.GetByteCount() > 0) {
            r.plotStyleRef = plotStyles;
        }
    }
    w.Handle(390, r.plotStyleRef.Resolve(r.ownHandle));
}

// All but the plot style follow from the flag word and the linetype record, which the reader's
// hook fills. The name is the one the save gave the record for the output version
// (LayerNameGuard): every reference to the layer writes the same text.
constexpr auto LayerGroups = std::to_array({
    LayerRows::Written(2, WriteHeldName<Layer>),
    LayerRows::Written(70, WriteLayerFlags),
    LayerRows::Written(62, WriteLayerColour),
    LayerRows::Written(6, WriteLayerLinetype),
    LayerRows::OnlyIn(DxfGroupR2000, LayerRows::Written(290, WriteLayerPlotted)),
    LayerRows::OnlyIn(DxfGroupR2000, LayerRows::Written(370, WriteLayerLineweight)),
    LayerRows::WrittenBy(LayerRows::Handle(390, &Layer::plotStyleRef, DxfGroupR2000),
                         WriteLayerPlotStyle),
});

void WriteStyleFlags(DxfRecordWriter& w, Style& r) {
    w.Int(70, r.head.flag64 + (r.shapeFile == 1 ? 1 : 0) + (r.vertical == 1 ? 4 : 0));
}

constexpr auto StyleGroups = std::to_array({
    StyleRows::Written(2, WriteTableName<Style>),
    StyleRows::Written(70, WriteStyleFlags),
    StyleRows::Real(40, &Style::fixedHeight),
    StyleRows::Real(41, &Style::widthFactor),
    StyleRows::Angle(50, &Style::obliqueAngle),
    StyleRows::Short(71, &Style::generationFlags),
    StyleRows::Real(42, &Style::lastHeight),
    StyleRows::Text(3, &Style::fontFile),
    StyleRows::Text(4, &Style::bigFontFile),
});

// The zero-terminated text at offset of a linetype's text area; empty outside it.
std::string DashText(const std::array<uint8_t, Linetype::TextAreaSize>& area, int offset) {
    if (offset < 0 || offset >= static_cast<int>(area.size())) {
        return {};
    }
    const auto* start = reinterpret_cast<const char*>(area.data()) + offset;
    return std::string(start, strnlen(start, area.size() - static_cast<size_t>(offset)));
}

int DashesWritten(const Linetype& r) {
    return std::clamp(static_cast<int>(r.dashCount), 0, static_cast<int>(r.dashes.size()));
}

void WriteDashCount(DxfRecordWriter& w, Linetype& r) {
    w.Int(73, DashesWritten(r));
}

void WritePatternLength(DxfRecordWriter& w, Linetype& r) {
    w.Real(40, r.patternLength / SheetScale(r));
}

void WriteDashes(DxfRecordWriter& w, Linetype& r) {
    const double divisor = SheetScale(r);
    for (int i = 0; i < DashesWritten(r) && w.Ok(); ++i) {
        const DwgDash& dash = r.dashes[static_cast<size_t>(i)];
        w.Real(49, dash.length / divisor).Int(74, dash.shapeFlag);
        if (dash.shapeFlag <= 0) {
            continue;
        }
        const CDwgHandle* style = r.shapeFileRefs.GetAt(i);
        w.Int(75, dash.shapeNumber)
            .Handle(340, style != nullptr ? style->Resolve(r.ownHandle) : CDwgHandle())
            .Real(46, dash.scale)
            .Angle(50, dash.rotation)
            .Real(44, dash.xOffset)
            .Real(45, dash.yOffset);
        if ((dash.shapeFlag & 2) != 0) {
            w.Text(9, DashText(r.textArea, dash.shapeNumber));
        }
    }
}

// The alignment is always 'A' in DXF; the reader's hook takes each dash's groups.
constexpr auto LinetypeGroups = std::to_array({
    LinetypeRows::Written(2, WriteTableName<Linetype>),
    LinetypeRows::Written(70, WriteHeadFlags<Linetype>),
    LinetypeRows::Text(3, &Linetype::description),
    LinetypeRows::Written(72, [](DxfRecordWriter& w, Linetype&) { w.Int(72, 'A'); }),
    LinetypeRows::WrittenBy(LinetypeRows::Short(73, &Linetype::dashCount), WriteDashCount),
    LinetypeRows::WrittenBy(LinetypeRows::Real(40, &Linetype::patternLength), WritePatternLength),
    LinetypeRows::Written(49, WriteDashes),
});

std::string UpperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

} // namespace

size_t XrefBarPosition(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (platform::IsCp932LeadByte(c)) {
            ++i;
        } else if (c == '|' && i > 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool HasXrefBar(std::string_view name) {
    return XrefBarPosition(name) != std::string_view::npos;
}

CDwgLayerTableRecord::CDwgLayerTableRecord() {
    typeNumber = DwgTypeLayer;
    classObjectFlag = ClassObjectOther;
    colour = 7;
}

int CDwgLayerTableRecord::GetRecordFlags() const {
    return head.flag64 | (frozen != 0 ? 1 : 0) | (frozenInNewViewports != 0 ? 2 : 0) |
           (locked != 0 ? 4 : 0);
}

void CDwgLayerTableRecord::SetFlagBit(uint16_t bit, bool set) {
    flagWord = static_cast<uint16_t>(set ? flagWord | bit : flagWord & ~bit);
}

void CDwgLayerTableRecord::SingleFlagsFromWord() {
    frozen = (flagWord & FlagFrozen) != 0 ? 1 : 0;
    off = (flagWord & FlagOff) != 0 ? 1 : 0;
    frozenInNewViewports = (flagWord & FlagFrozenInNewViewports) != 0 ? 1 : 0;
    locked = (flagWord & FlagLocked) != 0 ? 1 : 0;
}

int CDwgLayerTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, layerControlRef, LayerFields, LayerHandles);
}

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
    CompleteReferences(WritesR2000(writer));
    if (UpperAscii(head.name) == "DEFPOINTS") {
        SetFlagBit(FlagPlot, false);
    }
    return WriteTableRecordFields(writer, *this, layerControlRef, LayerFields, LayerHandles);
}

bool CDwgLayerTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, LayerFields, LayerHandles);
}

int CDwgLayerTableRecord::ReadDxf(CDxfStream& stream) {
    if (GetDatabase() != nullptr) {
        linetypeRef = GetDatabase()->GetContinuousLinetypeHandle();
        linetypeRef.SetCode(HandleCodeHardPointer);
    }
    return ReadTableRecordGroupTable(
        *this, stream, LayerGroups, [this](const CDxfGroup& group) { return TakeDxfGroup(group); });
}

int CDwgLayerTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "LAYER", layerControlRef,
                                      "AcDbLayerTableRecord", LayerGroups);
}

bool CDwgLayerTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    CDwgDatabase* database = GetDatabase();
    switch (group.code) {
    case 2:
        head.name = DecodesNames(*this) ? CDxfStream::DecodeUnicodeEscapes(group.text) : group.text;
        if (HasXrefBar(head.name)) {
            head.xrefIndex = 1;
            head.xrefDependent = 1;
        }
        return true;
    case 5:
        LinkToControl(*this, database != nullptr ? database->GetLayerControl() : nullptr,
                      layerControlRef);
        return true;
    case 6:
        if (const CDwgObject* linetype =
                database != nullptr
                    ? database->FindTableRecord(DwgTypeLinetype, CDxfStream::ToUpper(group.text))
                    : nullptr) {
            linetypeRef = linetype->ownHandle;
            linetypeRef.SetCode(HandleCodeHardPointer);
        }
        return true;
    case 62:
        off = group.integer < 0 ? 1 : 0;
        SetFlagBit(FlagOff, off != 0);
        colour = static_cast<int16_t>(std::abs(group.integer));
        return true;
    case 70:
        head.flag64 = static_cast<int16_t>(group.integer & 64);
        frozen = (group.integer & 1) != 0 ? 1 : 0;
        frozenInNewViewports = (group.integer & 2) != 0 ? 1 : 0;
        locked = (group.integer & 4) != 0 ? 1 : 0;
        SetFlagBit(FlagFrozen, frozen != 0);
        SetFlagBit(FlagFrozenInNewViewports, frozenInNewViewports != 0);
        SetFlagBit(FlagLocked, locked != 0);
        return true;
    case 290:
        SetFlagBit(FlagPlot, group.integer == 1);
        return true;
    case 330:
        layerControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    case 370:
        flagWord = static_cast<uint16_t>(
            (flagWord & ~LineweightMask) |
            ((LineweightToIndex(group.integer) << LineweightShift) & LineweightMask));
        return true;
    default:
        return false;
    }
}

CDwgTextStyleTableRecord::CDwgTextStyleTableRecord() {
    typeNumber = DwgTypeStyle;
    classObjectFlag = ClassObjectOther;
}

int CDwgTextStyleTableRecord::GetRecordFlags() const {
    return head.flag64 | (shapeFile != 0 ? 1 : 0) | (vertical != 0 ? 4 : 0);
}

int CDwgTextStyleTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, styleControlRef, StyleFields, StyleHandles);
}

int CDwgTextStyleTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecordFields(writer, *this, styleControlRef, StyleFields, StyleHandles);
}

bool CDwgTextStyleTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, StyleFields, StyleHandles);
}

int CDwgTextStyleTableRecord::ReadDxf(CDxfStream& stream) {
    CDwgObject* control = GetDatabase() != nullptr ? GetDatabase()->GetStyleControl() : nullptr;
    return ReadTableRecordGroupTable(*this, stream, StyleGroups, [&](const CDxfGroup& group) {
        if (group.code != 70) {
            return TakeRecordGroup(*this, group, control, styleControlRef);
        }
        head.flag64 = static_cast<int16_t>(group.integer & 64);
        shapeFile = (group.integer & 1) != 0 ? 1 : 0;
        vertical = (group.integer & 4) != 0 ? 1 : 0;
        return true;
    });
}

int CDwgTextStyleTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "STYLE", styleControlRef,
                                      "AcDbTextStyleTableRecord", StyleGroups);
}

CDwgLinetypeTableRecord::CDwgLinetypeTableRecord() {
    typeNumber = DwgTypeLinetype;
    classObjectFlag = ClassObjectOther;
}

void CDwgLinetypeTableRecord::AddDash(double length, int16_t shapeNumber, double xOffset,
                                      double yOffset, double scale, double rotation,
                                      int16_t shapeFlag) {
    dashes.push_back({length, shapeNumber, xOffset, yOffset, scale, rotation, shapeFlag});
}

int CDwgLinetypeTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, linetypeControlRef, LinetypeFields,
                                 LinetypeHandles);
}

// An 8-bit count that did not match the dashes after it would make the record unreadable, so
// more than 255 dashes, or a count above the dashes or shape styles held, are refused.
int CDwgLinetypeTableRecord::WriteDwg(CDwgBitWriter& writer) {
    if (patternLength != 0.0 && (dashCount > static_cast<int>(MaxDashes) ||
                                 !CountFits(dashCount, static_cast<int64_t>(dashes.size())))) {
        return -1;
    }
    if (UsesShapes(*this) && shapeFileRefs.GetCount() != 0 &&
        !CountFits(dashCount, shapeFileRefs.GetCount())) {
        return -1;
    }
    return WriteTableRecordFields(writer, *this, linetypeControlRef, LinetypeFields,
                                  LinetypeHandles);
}

bool CDwgLinetypeTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, LinetypeFields, LinetypeHandles);
}

int CDwgLinetypeTableRecord::ReadDxf(CDxfStream& stream) {
    textArea.fill(0);
    const int result =
        ReadTableRecordGroupTable(*this, stream, LinetypeGroups,
                                  [this](const CDxfGroup& group) { return TakeDxfGroup(group); });
    if (stream.Group().code == DxfEndGroupCode) {
        return -1;
    }
    LinkToLinetypeControl();
    return dashCount != static_cast<int>(dashes.size()) ? -1 : result;
}

int CDwgLinetypeTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "LTYPE", linetypeControlRef,
                                      "AcDbLinetypeTableRecord", LinetypeGroups);
}

// The head, and each dash from its group 49 on; the table takes the rest.
bool CDwgLinetypeTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        head.name = group.text;
        return true;
    case 49:
        dashes.push_back({group.real, 0, 0.0, 0.0, 0.0, 0.0, 0});
        shapeFileRefs.AppendCopy(CDwgHandle(HandleCodeHardPointer));
        return true;
    case 70:
        head.flag64 = static_cast<int16_t>(group.integer);
        return true;
    case 330:
        linetypeControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        return !dashes.empty() && TakeDashGroup(group, dashes.back());
    }
}

bool CDwgLinetypeTableRecord::TakeDashGroup(const CDxfGroup& group, DwgDash& dash) {
    switch (group.code) {
    case 9:
        PlaceText(dash.shapeNumber, group.text);
        return true;
    case 44:
        dash.xOffset = group.real;
        return true;
    case 45:
        dash.yOffset = group.real;
        return true;
    case 46:
        dash.scale = group.real;
        return true;
    case 50:
        dash.rotation = DegreesToRadians(group.real);
        return true;
    case 74:
        dash.shapeFlag = static_cast<int16_t>(group.integer);
        return true;
    case 75:
        dash.shapeNumber = static_cast<int16_t>(group.integer);
        return true;
    case 340:
        *shapeFileRefs.GetAt(shapeFileRefs.GetCount() - 1) =
            HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    default:
        return false;
    }
}

void CDwgLinetypeTableRecord::PlaceText(int offset, const std::string& text) {
    if (offset < 0 || offset >= static_cast<int>(TextAreaSize)) {
        return;
    }
    const size_t room = TextAreaSize - static_cast<size_t>(offset);
    const size_t count = std::min(text.size() + 1, room);
    std::memcpy(textArea.data() + offset, text.c_str(), count);
}

// BYLAYER and BYBLOCK become the control's own linetypes; any other joins its entries.
void CDwgLinetypeTableRecord::LinkToLinetypeControl() {
    auto* control = GetDatabase() != nullptr
                        ? dynamic_cast<CDwgLinetypeControl*>(GetDatabase()->GetLinetypeControl())
                        : nullptr;
    if (control == nullptr) {
        return;
    }
    if (CompareNoCase(head.name, "BYLAYER") == 0) {
        control->byLayerRef = ownHandle;
        control->byLayerRef.SetCode(HandleCodeHardOwner);
    } else if (CompareNoCase(head.name, "BYBLOCK") == 0) {
        control->byBlockRef = ownHandle;
        control->byBlockRef.SetCode(HandleCodeHardOwner);
    } else {
        control->AddEntry(ownHandle);
    }
    linetypeControlRef = control->ownHandle;
    linetypeControlRef.SetCode(HandleCodeSoftPointer);
}

} // namespace dwg
