// The VIEWPORT entity: one description of its DWG fields that the decoder and the encoder both
// run, one DXF group table that its reader and writer both run, and the MVIEW extended data in
// which R13 and R14 keep the view settings. Its status number (group 68) the database keeps only
// as the chain of viewport-entity-header records.

#include "exchange/dwg/objects/viewports.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/view_records.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dwg {
namespace {

constexpr std::string_view MViewName = "MVIEW";
// R13 and R14 take the MVIEW settings only from extended data longer than this.
constexpr int MViewMinItemsExclusive = 31;
// Item offsets from the MVIEW string.
constexpr int MViewFirstField = 3;
constexpr int MViewLastField = 27;
constexpr int MViewLayerBrace = 28;
constexpr int MViewFirstLayer = 29;
constexpr int32_t DwgViewModeKeep = 0xFFF0;
constexpr int16_t MViewCodePage = 0x2600;
constexpr int16_t MViewVersion = 16;

// The texts that R13 and R14 readers expect in the MVIEW block of a DXF file: the block's version
// word and the state of a status bit, each as a padded integer text.
constexpr std::string_view MViewVersionText = "        16";
constexpr std::string_view MViewFlagOn = "       1";
constexpr std::string_view MViewFlagOff = "       0";

// The status bits of the MVIEW block, in the order of their items.
constexpr std::array<int32_t, 6> MViewStatusBits = {ViewportFastZoom,     ViewportUcsIcon,
                                                    ViewportSnap,         ViewportGrid,
                                                    ViewportIsoSnapStyle, ViewportIsoPairTop};

// The status bit an item of the MVIEW block sets or clears, 0 for other items.
int32_t MViewStatusBit(int offset) {
    if (offset >= 14 && offset <= 19) {
        return MViewStatusBits[static_cast<size_t>(offset - 14)];
    }
    return offset == MViewLastField ? ViewportHideInPlot : 0;
}

// The item code that the MVIEW block has at that offset.
int MViewItemCode(int offset) {
    if (offset == 3 || offset == 4) {
        return XDataPoint;
    }
    if (offset == 12 || offset == 13 || MViewStatusBit(offset) != 0) {
        return XDataShort;
    }
    if (offset == 1 || offset == MViewLayerBrace) {
        return XDataControl;
    }
    return XDataReal;
}

// The real fields of the MVIEW block by offset: 5 to 11 and 20 to 26.
double* MViewReal(CDwgViewport& viewport, int offset) {
    switch (offset) {
    case 5:
        return &viewport.twistAngle;
    case 6:
        return &viewport.viewHeight;
    case 7:
        return &viewport.viewCentreX;
    case 8:
        return &viewport.viewCentreY;
    case 9:
        return &viewport.lensLength;
    case 10:
        return &viewport.frontClip;
    case 11:
        return &viewport.backClip;
    case 20:
        return &viewport.snapAngle;
    case 21:
        return &viewport.snapBaseX;
    case 22:
        return &viewport.snapBaseY;
    case 23:
        return &viewport.snapSpacingX;
    case 24:
        return &viewport.snapSpacingY;
    case 25:
        return &viewport.gridSpacingX;
    case 26:
        return &viewport.gridSpacingY;
    default:
        return nullptr;
    }
}

DwgPoint3 ItemPoint(const CDwgXDataItem& item) {
    return {item.point[0], item.point[1], item.point[2]};
}

// One item of the MVIEW block. DWG and DXF differ in the view mode (DWG keeps the other status
// bits) and in a status item that is not 1 (DWG clears the bit, DXF leaves it).
void ApplyMViewItem(CDwgViewport& viewport, int offset, const CDwgXDataItem& item, bool dwg) {
    if (double* real = MViewReal(viewport, offset)) {
        *real = item.point[0];
    } else if (offset == 3) {
        viewport.viewTarget = ItemPoint(item);
    } else if (offset == 4) {
        viewport.viewDirection = ItemPoint(item);
    } else if (offset == 12) {
        viewport.statusFlags =
            dwg ? (viewport.statusFlags & DwgViewModeKeep) + item.shortValue : item.shortValue;
    } else if (offset == 13) {
        viewport.circleZoom = item.shortValue;
    } else if (const int32_t bit = MViewStatusBit(offset); bit != 0) {
        if (item.shortValue == 1) {
            viewport.statusFlags |= bit;
        } else if (dwg) {
            viewport.statusFlags &= ~bit;
        }
    }
}

// The LAYER record a layer item of extended data names: by its handle bytes (what DWG files
// and the DXF reader store), else by its text.
const CDwgObject* FindMViewLayer(const CDwgDatabase* database, const CDwgXDataItem& item) {
    if (database == nullptr) {
        return nullptr;
    }
    const auto first =
        std::find_if(item.bytes.begin(), item.bytes.end(), [](uint8_t byte) { return byte != 0; });
    if (first != item.bytes.end()) {
        const std::vector<uint8_t> value(first, item.bytes.end());
        const CDwgObject* found = database->FindByHandle(CDwgHandle(HandleCodePlain, value));
        return found != nullptr && found->typeNumber == DwgTypeLayer ? found : nullptr;
    }
    return item.text.empty() ? nullptr : database->FindTableRecord(DwgTypeLayer, item.text);
}

bool IsMViewString(const CDwgXDataItem* item) {
    return item != nullptr && item->code == XDataString && item->text == MViewName;
}

bool HasMViewString(const CDwgXData& xdata) {
    for (int i = 0; i < xdata.GetCount(); ++i) {
        const CDwgXDataItem& item = *xdata.GetAt(i);
        if (item.code == XDataString && item.text == MViewName) {
            return true;
        }
    }
    return false;
}

std::array<double, 3> ItemCoordinates(const DwgPoint3& point) {
    return {point.x, point.y, point.z};
}

int16_t StatusItem(int32_t statusFlags, int32_t bit) {
    return (statusFlags & bit) != 0 ? 1 : 0;
}

void AddReals(CDwgXData& xdata, std::initializer_list<double> values) {
    for (double value : values) {
        xdata.Add(CDwgXDataItem(XDataReal, value));
    }
}

bool IsEmptyHandle(const CDwgHandle& handle) {
    return handle.GetByteCount() == 0;
}

// The collected records ordered by their next links, from the end of the chain back; a slot
// whose predecessor the links do not name keeps its record.
void OrderByNextLinks(std::vector<const CDwgObject*>& records) {
    if (records.size() < 2) {
        return;
    }
    const auto last = std::find_if(records.begin(), records.end(), [](const CDwgObject* record) {
        return IsEmptyHandle(record->ResolveNextEntityHandle());
    });
    if (last == records.end()) {
        return;
    }
    std::iter_swap(last, records.end() - 1);
    CDwgHandle current = records.back()->ownHandle;
    if (records.size() == 2) {
        return;
    }
    for (size_t slot = records.size() - 1; slot-- > 0;) {
        for (size_t i = 0; i <= slot; ++i) {
            if (records[i]->ResolveNextEntityHandle().Compare(current) == 0) {
                std::swap(records[i], records[slot]);
                current = records[slot]->ownHandle;
                break;
            }
        }
    }
}

// The place of this viewport among the database's viewports, from 1; -1 without any.
int ViewportId(const CDwgObject& viewport) {
    const CDwgDatabase* database = viewport.GetDatabase();
    if (database == nullptr) {
        return -1;
    }
    TypeIterator iterator{0, DwgTypeViewport};
    int id = 0;
    for (const CDwgObject* object = database->FirstOfType(iterator); object != nullptr;
         object = database->NextOfType(iterator)) {
        ++id;
        if (object->ownHandle.Compare(viewport.ownHandle) == 0) {
            break;
        }
    }
    return id > 0 ? id : -1;
}

// Group 68 of a viewport whose header record is found: 0 when the record or its control is
// missing.
int ViewportStatus(const CDwgObject& viewport, const CDwgHandle& header) {
    const CDwgDatabase* database = viewport.GetDatabase();
    const auto* record =
        dynamic_cast<const CDwgVpEntHdrTableRecord*>(database->FindByHandle(header));
    if (record == nullptr) {
        return 0;
    }
    const auto* control = dynamic_cast<const CDwgVpEntHdrControl*>(
        database->FindByHandle(record->headerControlRef.Resolve(record->ownHandle)));
    return control != nullptr ? control->GetViewportStatus(*record) : 0;
}

std::string_view MViewFlagText(int32_t flags, int32_t bit) {
    return (flags & bit) != 0 ? MViewFlagOn : MViewFlagOff;
}

// The view settings as the "ACAD" extended data that R13 and R14 read.
void WriteMViewXData(DxfRecordWriter& w, CDwgViewport& viewport) {
    w.Text(1001, "ACAD")
        .Text(1000, "MVIEW")
        .Text(1002, "{")
        .Text(1070, MViewVersionText)
        .Point(1010, viewport.viewTarget)
        .Point(1010, viewport.viewDirection)
        .Real(1040, viewport.twistAngle)
        .Real(1040, viewport.viewHeight)
        .Real(1040, viewport.viewCentreX)
        .Real(1040, viewport.viewCentreY)
        .Real(1040, viewport.lensLength)
        .Real(1040, viewport.frontClip)
        .Real(1040, viewport.backClip)
        .Int(1070, viewport.statusFlags & ViewportViewModeMask)
        .Int(1070, viewport.circleZoom);
    for (const int32_t bit : MViewStatusBits) {
        w.Text(1070, MViewFlagText(viewport.statusFlags, bit));
    }
    w.Real(1040, viewport.snapAngle)
        .Real(1040, viewport.snapBaseX)
        .Real(1040, viewport.snapBaseY)
        .Real(1040, viewport.snapSpacingX)
        .Real(1040, viewport.snapSpacingY)
        .Real(1040, viewport.gridSpacingX)
        .Real(1040, viewport.gridSpacingY)
        .Text(1070, MViewFlagText(viewport.statusFlags, ViewportHideInPlot))
        .Text(1002, "{");
    for (int i = 0; i < viewport.frozenLayers.GetCount(); ++i) {
        if (const CDwgObject* layer =
                FindReferencedRecord(viewport, *viewport.frozenLayers.GetAt(i), DwgTypeLayer)) {
            w.Text(1003, layer->GetRecordName());
        }
    }
    w.Text(1002, "}").Text(1002, "}");
}

// A record made for a viewport read from DXF has neither link; it takes its place in the order
// of the store.
bool IsUnlinked(const CDwgObject& record) {
    return IsEmptyHandle(record.ResolvePrevEntityHandle()) &&
           IsEmptyHandle(record.ResolveNextEntityHandle());
}

// Only a complete block of the first application counts; items with other codes than the
// block's are passed over. The whole extended data is dropped after.
void TakeDwgMView(CDwgViewport& viewport) {
    const int count = viewport.GetXDataCount();
    const CDwgXDataItem* first = viewport.GetXDataItem(0);
    if (count <= MViewMinItemsExclusive || first->code != XDataAppStart ||
        !IsMViewString(viewport.GetXDataItem(1))) {
        return;
    }
    constexpr int mview = 1;
    for (int offset = MViewFirstField; offset <= MViewLastField; ++offset) {
        const CDwgXDataItem* item = viewport.GetXDataItem(mview + offset);
        if (item->code == MViewItemCode(offset)) {
            ApplyMViewItem(viewport, offset, *item, true);
        }
    }
    for (int i = mview + MViewFirstLayer; i < count && viewport.GetXDataItem(i)->code == XDataLayer;
         ++i) {
        if (const CDwgObject* layer =
                FindMViewLayer(viewport.GetDatabase(), *viewport.GetXDataItem(i))) {
            viewport.frozenLayers.AppendCopyWithCode(layer->ownHandle, layer->ownHandle.GetCode());
        }
    }
    viewport.frozenLayerCount = viewport.frozenLayers.GetCount();
    viewport.xdata.reset();
    viewport.eedSize = 0;
}

// The MVIEW block of a DXF viewport's extended data taken into the fields and out of the
// extended data; -1 when it breaks the layout.
int TakeDxfMView(CDwgViewport& viewport) {
    const int count = viewport.GetXDataCount();
    int mview = 0;
    while (mview < count && !IsMViewString(viewport.GetXDataItem(mview))) {
        ++mview;
    }
    if (mview == count) {
        return 0;
    }
    if (mview + MViewFirstLayer >= count) {
        return -1;
    }
    for (int offset = MViewFirstField; offset <= MViewLayerBrace; ++offset) {
        if (viewport.GetXDataItem(mview + offset)->code != MViewItemCode(offset)) {
            return -1;
        }
    }
    for (int offset = MViewFirstField; offset <= MViewLastField; ++offset) {
        ApplyMViewItem(viewport, offset, *viewport.GetXDataItem(mview + offset), false);
    }
    int end = mview + MViewFirstLayer;
    for (; end < count && viewport.GetXDataItem(end)->code == XDataLayer; ++end) {
        if (const CDwgObject* layer =
                FindMViewLayer(viewport.GetDatabase(), *viewport.GetXDataItem(end))) {
            viewport.frozenLayerCount =
                viewport.frozenLayers.AppendCopyWithCode(layer->ownHandle, HandleCodeHardPointer);
        }
    }
    if (end + 1 >= count || viewport.GetXDataItem(end)->code != XDataControl ||
        viewport.GetXDataItem(end + 1)->code != XDataControl) {
        return -1;
    }
    int start = mview;
    while (start > 0 && viewport.GetXDataItem(start)->code != XDataAppStart) {
        --start;
    }
    for (int i = start; i <= end + 1; ++i) {
        viewport.xdata->items.RemoveAt(start);
    }
    if (viewport.xdata->GetCount() == 0) {
        viewport.xdata.reset();
        viewport.eedSize = 0;
    }
    return 0;
}

// The MVIEW block under the "ACAD" application: into the extended data the viewport has, or
// into new extended data when the database has an "ACAD" record; nothing when a string item
// "MVIEW" is there already, so writing the viewport again finds the block made once.
void AddMViewBlock(CDwgViewport& viewport) {
    if (viewport.eedSize == 0 || viewport.xdata == nullptr) {
        const CDwgDatabase* database = viewport.GetDatabase();
        const CDwgObject* acad =
            database != nullptr ? database->FindTableRecord(DwgTypeAppId, "ACAD") : nullptr;
        if (acad == nullptr) {
            return;
        }
        viewport.xdata = std::make_unique<CDwgXData>();
        viewport.xdata->appHandles.AppendCopy(acad->ownHandle);
        viewport.eedSize = 1;
    } else if (HasMViewString(*viewport.xdata)) {
        return;
    }
    const CDwgViewport& v = viewport;
    CDwgXData& block = *viewport.xdata;
    block.Add(CDwgXDataItem(XDataAppStart, static_cast<int16_t>(block.appHandles.GetCount() - 1)));
    block.Add(CDwgXDataItem(XDataString, MViewCodePage, std::string(MViewName)));
    block.Add(CDwgXDataItem(XDataControl, std::string("{")));
    block.Add(CDwgXDataItem(XDataShort, MViewVersion));
    block.Add(CDwgXDataItem(XDataPoint, ItemCoordinates(v.viewTarget)));
    block.Add(CDwgXDataItem(XDataPoint, ItemCoordinates(v.viewDirection)));
    AddReals(block, {v.twistAngle, v.viewHeight, v.viewCentreX, v.viewCentreY, v.lensLength,
                     v.frontClip, v.backClip});
    block.Add(
        CDwgXDataItem(XDataShort, static_cast<int16_t>(v.statusFlags & ViewportViewModeMask)));
    block.Add(CDwgXDataItem(XDataShort, v.circleZoom));
    for (int32_t bit : MViewStatusBits) {
        block.Add(CDwgXDataItem(XDataShort, StatusItem(v.statusFlags, bit)));
    }
    AddReals(block, {v.snapAngle, v.snapBaseX, v.snapBaseY, v.snapSpacingX, v.snapSpacingY,
                     v.gridSpacingX, v.gridSpacingY});
    block.Add(CDwgXDataItem(XDataShort, StatusItem(v.statusFlags, ViewportHideInPlot)));
    block.Add(CDwgXDataItem(XDataControl, std::string("{")));
    for (int i = 0; i < v.frozenLayers.GetCount(); ++i) {
        block.Add(CDwgXDataItem(XDataLayer, v.frozenLayers.GetAt(i)->ToFixed8Bytes()));
    }
    block.Add(CDwgXDataItem(XDataControl, std::string("}")));
    block.Add(CDwgXDataItem(XDataControl, std::string("}")));
}

// The view settings that R2000 holds as fields; R13 and R14 keep them in the MVIEW block, which
// the reader takes into the fields and the encoder adds before the record.
template <typename V> bool ViewportViewFields(V& v, CDwgViewport& e) {
    return v.BD3(e.viewTarget) && v.BD3(e.viewDirection) && v.BD(e.twistAngle) &&
           v.BD(e.viewHeight) && v.BD(e.lensLength) && v.BD(e.frontClip) && v.BD(e.backClip) &&
           v.BD(e.snapAngle) && v.RD(e.viewCentreX) && v.RD(e.viewCentreY) && v.RD(e.snapBaseX) &&
           v.RD(e.snapBaseY) && v.RD(e.snapSpacingX) && v.RD(e.snapSpacingY) &&
           v.RD(e.gridSpacingX) && v.RD(e.gridSpacingY) && v.BS(e.circleZoom) &&
           v.BL(e.frozenLayerCount) && v.BL(e.statusFlags) && v.TV(e.styleSheet) &&
           v.RC(e.renderMode) && v.B(e.ucsAtOrigin) && v.B(e.ucsPerViewport) &&
           v.BD3(e.ucsOrigin) && v.BD3(e.ucsXAxis) && v.BD3(e.ucsYAxis) && v.BD(e.ucsElevation) &&
           v.BS(e.ucsOrthographicType);
}

constexpr auto ViewportFields = [](auto& v, CDwgViewport& e) {
    return v.BD3(e.centre) && v.BD(e.width) && v.BD(e.height) &&
           (v.IsR2000() ? ViewportViewFields(v, e) : v.OnRead([&] { TakeDwgMView(e); }));
};

// R2000: the frozen layers, as many as the stored count (a count below 0 reads none), then the
// clip boundary, the header record and the two coordinate systems.
constexpr auto ViewportHandles = [](auto& v, CDwgViewport& e) {
    if (!v.IsR2000()) {
        return v.H(e.vpEntHdrRef);
    }
    return v.HRun(e.frozenLayers, std::max<int64_t>(e.frozenLayerCount, 0)) &&
           v.H(e.clipBoundaryRef) && v.H(e.vpEntHdrRef) && v.H(e.namedUcsRef) && v.H(e.baseUcsRef);
};

// Groups 68 and 69: the status and the place among the database's viewports; a viewport
// without a header record writes 69 as 0 alone.
void WriteViewportNumber(DxfRecordWriter& w, CDwgViewport& e) {
    const CDwgHandle header = e.vpEntHdrRef.Resolve(e.ownHandle);
    if (IsEmptyHandle(header)) {
        w.Int(69, 0);
    } else {
        w.Int(68, ViewportStatus(e, header)).Int(69, ViewportId(e));
    }
}

// 331, the standard group of frozen layers, which other readers take.
void WriteFrozenLayers(DxfRecordWriter& w, CDwgViewport& e) {
    for (int i = 0; i < e.frozenLayers.GetCount(); ++i) {
        w.Handle(331, *e.frozenLayers.GetAt(i));
    }
}

using Viewport = CDwgViewport;
using ViewportRows = DxfGroups<Viewport>;

constexpr ViewportRows::Row InR2000(ViewportRows::Row row) {
    return ViewportRows::OnlyIn(DxfGroupR2000, row);
}

// R2000 carries the view settings as groups, R13 and R14 as the MVIEW extended data. Groups 68,
// 69, 331 and 341 are taken by the reader's hook.
constexpr auto ViewportGroups = std::to_array({
    ViewportRows::Marker("AcDbViewport"),
    ViewportRows::Point(10, &Viewport::centre),
    ViewportRows::Real(40, &Viewport::width),
    ViewportRows::Real(41, &Viewport::height),
    ViewportRows::Written(69, WriteViewportNumber),
    InR2000(ViewportRows::Reals(12, &Viewport::viewCentreX, &Viewport::viewCentreY)),
    InR2000(ViewportRows::Reals(13, &Viewport::snapBaseX, &Viewport::snapBaseY)),
    InR2000(ViewportRows::Reals(14, &Viewport::snapSpacingX, &Viewport::snapSpacingY)),
    InR2000(ViewportRows::Reals(15, &Viewport::gridSpacingX, &Viewport::gridSpacingY)),
    InR2000(ViewportRows::Point(16, &Viewport::viewDirection)),
    InR2000(ViewportRows::Point(17, &Viewport::viewTarget)),
    InR2000(ViewportRows::Real(42, &Viewport::lensLength)),
    InR2000(ViewportRows::Real(43, &Viewport::frontClip)),
    InR2000(ViewportRows::Real(44, &Viewport::backClip)),
    InR2000(ViewportRows::Real(45, &Viewport::viewHeight)),
    InR2000(ViewportRows::Angle(50, &Viewport::snapAngle)),
    InR2000(ViewportRows::Angle(51, &Viewport::twistAngle)),
    InR2000(ViewportRows::Short(72, &Viewport::circleZoom)),
    InR2000(ViewportRows::Written(331, WriteFrozenLayers)),
    InR2000(ViewportRows::Long(90, &Viewport::statusFlags)),
    InR2000(ViewportRows::Handle(340, &Viewport::clipBoundaryRef)),
    InR2000(ViewportRows::Text(1, &Viewport::styleSheet)),
    InR2000(ViewportRows::Short(281, &Viewport::renderMode)),
    InR2000(ViewportRows::Short(71, &Viewport::ucsPerViewport)),
    InR2000(ViewportRows::Short(74, &Viewport::ucsAtOrigin)),
    InR2000(ViewportRows::Point(110, &Viewport::ucsOrigin)),
    InR2000(ViewportRows::Point(111, &Viewport::ucsXAxis)),
    InR2000(ViewportRows::Point(112, &Viewport::ucsYAxis)),
    InR2000(ViewportRows::Handle(345, &Viewport::namedUcsRef)),
    InR2000(ViewportRows::Handle(346, &Viewport::baseUcsRef)),
    InR2000(ViewportRows::Short(79, &Viewport::ucsOrthographicType)),
    InR2000(ViewportRows::Real(146, &Viewport::ucsElevation)),
    ViewportRows::OnlyIn(DxfGroupR13R14, ViewportRows::Written(1001, WriteMViewXData)),
});

} // namespace

int CDwgVpEntHdrControl::GetViewportStatus(const CDwgObject& requested) const {
    const CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return 0;
    }
    std::vector<const CDwgObject*> on;
    TypeIterator iterator{0, DwgTypeVpEntHdr};
    for (const CDwgObject* object = database->FirstOfType(iterator); object != nullptr;
         object = database->NextOfType(iterator)) {
        const auto* record = dynamic_cast<const CDwgVpEntHdrTableRecord*>(object);
        if (record == nullptr) {
            continue;
        }
        if (record->oneFlag != 1) {
            if (record->ownHandle.Compare(requested.ownHandle) == 0) {
                return 0;
            }
        } else if (!IsEmptyHandle(record->ResolvePrevEntityHandle()) || IsUnlinked(*record)) {
            on.push_back(record);
        }
    }
    OrderByNextLinks(on);
    const auto found = std::find_if(on.begin(), on.end(), [&](const CDwgObject* record) {
        return record->ownHandle.Compare(requested.ownHandle) == 0;
    });
    return found != on.end() ? static_cast<int>(found - on.begin()) + 1 : 0;
}

CDwgViewport::CDwgViewport() {
    SetEntityType(*this, DwgTypeViewport);
}

int CDwgViewport::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, ViewportFields, ViewportHandles);
}

// R13 and R14 get the MVIEW block first; R2000 refuses a frozen-layer count above its list.
int CDwgViewport::WriteDwg(CDwgBitWriter& writer) {
    if (!WritesR2000(writer)) {
        AddMViewBlock(*this);
    } else if (!CountFits(frozenLayerCount, frozenLayers.GetCount())) {
        return -1;
    }
    return WriteEntityFields(writer, *this, ViewportFields, ViewportHandles);
}

bool CDwgViewport::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ViewportFields, ViewportHandles);
}

int CDwgViewport::ReadDxf(CDxfStream& stream) {
    int32_t viewportNumber = -1;
    int result = ReadEntityGroupTable(*this, stream, ViewportGroups, [&](const CDxfGroup& group) {
        switch (group.code) {
        case 68:
            MakeVpEntHdrRecord(group.integer);
            return true;
        case 69:
            viewportNumber = group.integer;
            return true;
        case 331:
        case 341:
            frozenLayerCount =
                frozenLayers.AppendCopy(HandleFromDxf(group.text, HandleCodeHardPointer));
            return true;
        default:
            return false;
        }
    });
    if (result == 0 && GetXDataCount() > 0) {
        result = TakeDxfMView(*this);
    }
    return FinishVpEntHdrRecord(result, viewportNumber);
}

int CDwgViewport::WriteDxf(CDxfStream& stream) {
    if (ViewportId(*this) < 0) {
        return -1;
    }
    return WriteEntityGroupTable(stream, *this, "VIEWPORT", ViewportGroups);
}

// A second group 68 only sets the on/off flag of the record the first one made.
void CDwgViewport::MakeVpEntHdrRecord(int32_t onOff) {
    CDwgDatabase* database = GetDatabase();
    auto* control = database != nullptr
                        ? static_cast<CDwgVpEntHdrControl*>(database->GetVpEntHdrControl())
                        : nullptr;
    if (control == nullptr) {
        return;
    }
    if (m_madeRecord == nullptr) {
        // A record without a handle could be neither found nor taken out again.
        const CDwgHandle handle = database->NewHandle();
        if (handle.GetByteCount() == 0) {
            return;
        }
        auto* record = static_cast<CDwgVpEntHdrTableRecord*>(
            database->AddObject(std::make_unique<CDwgVpEntHdrTableRecord>()));
        record->ownHandle = handle;
        database->InsertSorted(record);
        record->headerControlRef = WithCode(control->ownHandle, HandleCodeSoftPointer);
        record->viewportRef = WithCode(ownHandle, HandleCodeSoftPointer);
        control->AddEntry(record->ownHandle);
        vpEntHdrRef = WithCode(record->ownHandle, HandleCodeHardPointer);
        m_madeRecord = record;
    }
    static_cast<CDwgVpEntHdrTableRecord*>(m_madeRecord)->oneFlag = onOff > 0 ? 1 : 0;
}

int CDwgViewport::FinishVpEntHdrRecord(int result, int32_t viewportNumber) {
    CDwgObject* record = m_madeRecord;
    m_madeRecord = nullptr;
    if (record == nullptr) {
        return result;
    }
    CDwgDatabase* database = GetDatabase();
    auto* control = static_cast<CDwgVpEntHdrControl*>(database->GetVpEntHdrControl());
    if (control->SetRecord(viewportNumber, record)) {
        return result;
    }
    const CDwgHandle handle = record->ownHandle;
    for (int i = control->entries.GetCount() - 1; i >= 0; --i) {
        if (control->entries.GetAt(i)->Compare(handle) == 0) {
            control->entries.RemoveAt(i);
            break;
        }
    }
    control->entryCount = control->entries.GetCount();
    database->RemoveObject(handle);
    vpEntHdrRef = CDwgHandle(HandleCodeHardPointer);
    return -1;
}

} // namespace dwg
