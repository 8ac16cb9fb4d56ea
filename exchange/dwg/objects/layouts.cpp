#include "exchange/dwg/objects/layouts.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/view_records.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

constexpr std::string_view MViewName = "MVIEW";
constexpr std::string_view LayoutMarker = "AcDbLayout";
// R13 and R14 take the MVIEW settings only from extended data longer than this.
constexpr int MViewMinItemsExclusive = 31;
// Item offsets from the MVIEW string.
constexpr int MViewFirstField = 3;
constexpr int MViewLastField = 27;
constexpr int MViewLayerBrace = 28;
constexpr int MViewFirstLayer = 29;
constexpr int32_t DwgViewModeKeep = 0xFFF0;

// The status bit an item of the MVIEW block sets or clears, 0 for other items.
int32_t MViewStatusBit(int offset) {
    static constexpr std::array<int32_t, 6> Bits = {ViewportFastZoom,     ViewportUcsIcon,
                                                    ViewportSnap,         ViewportGrid,
                                                    ViewportIsoSnapStyle, ViewportIsoPairTop};
    if (offset >= 14 && offset <= 19) {
        return Bits[static_cast<size_t>(offset - 14)];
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

} // namespace

CDwgViewport::CDwgViewport() {
    SetEntityType(*this, DwgTypeViewport);
}

int CDwgViewport::ReadDwg(CDwgBitReader& reader) {
    const bool head = ReadCommonEntityData(reader) == 0 && TakeBd3(reader, centre) &&
                      Take(reader, width, reader.ReadBitDouble()) &&
                      Take(reader, height, reader.ReadBitDouble());
    if (!head) {
        return -1;
    }
    if (!reader.IsR2000()) {
        TakeDwgMView();
    } else if (ReadDwgR2000Fields(reader) != 0) {
        return -1;
    }
    if (ReadCommonEntityHandles(reader) != 0) {
        return -1;
    }
    return ReadDwgHandles(reader);
}

int CDwgViewport::ReadDwgR2000Fields(CDwgBitReader& reader) {
    const bool ok = TakeBd3(reader, viewTarget) && TakeBd3(reader, viewDirection) &&
                    Take(reader, twistAngle, reader.ReadBitDouble()) &&
                    Take(reader, viewHeight, reader.ReadBitDouble()) &&
                    Take(reader, lensLength, reader.ReadBitDouble()) &&
                    Take(reader, frontClip, reader.ReadBitDouble()) &&
                    Take(reader, backClip, reader.ReadBitDouble()) &&
                    Take(reader, snapAngle, reader.ReadBitDouble()) &&
                    Take(reader, viewCentreX, reader.ReadRawDouble()) &&
                    Take(reader, viewCentreY, reader.ReadRawDouble()) &&
                    Take(reader, snapBaseX, reader.ReadRawDouble()) &&
                    Take(reader, snapBaseY, reader.ReadRawDouble()) &&
                    Take(reader, snapSpacingX, reader.ReadRawDouble()) &&
                    Take(reader, snapSpacingY, reader.ReadRawDouble()) &&
                    Take(reader, gridSpacingX, reader.ReadRawDouble()) &&
                    Take(reader, gridSpacingY, reader.ReadRawDouble()) &&
                    Take(reader, circleZoom, reader.ReadBitShort()) &&
                    Take(reader, frozenLayerCount, reader.ReadBitLong()) &&
                    Take(reader, statusFlags, reader.ReadBitLong()) &&
                    Take(reader, styleSheet, reader.ReadText()) &&
                    Take(reader, renderMode, SignExtendedChar(reader.ReadRawChar())) &&
                    Take(reader, ucsAtOrigin, reader.ReadBit()) &&
                    Take(reader, ucsPerViewport, reader.ReadBit()) && TakeBd3(reader, ucsOrigin) &&
                    TakeBd3(reader, ucsXAxis) && TakeBd3(reader, ucsYAxis) &&
                    Take(reader, ucsElevation, reader.ReadBitDouble()) &&
                    Take(reader, ucsOrthographicType, reader.ReadBitShort());
    return ok ? 0 : -1;
}

int CDwgViewport::ReadDwgHandles(CDwgBitReader& reader) {
    if (!reader.IsR2000()) {
        return vpEntHdrRef.ReadDwg(reader);
    }
    if (ReadHandleRun(reader, frozenLayerCount, frozenLayers) != 0) {
        return -1;
    }
    const bool ok = clipBoundaryRef.ReadDwg(reader) == 0 && vpEntHdrRef.ReadDwg(reader) == 0 &&
                    namedUcsRef.ReadDwg(reader) == 0 && baseUcsRef.ReadDwg(reader) == 0;
    return ok ? 0 : -1;
}

void CDwgViewport::AddFrozenLayer(const CDwgObject& layer, int code) {
    frozenLayerCount = frozenLayers.AppendCopyWithCode(layer.ownHandle, code);
}

// Only a complete block of the first application counts; items with other codes than the
// block's are passed over.
void CDwgViewport::TakeDwgMView() {
    const int count = GetXDataCount();
    const CDwgXDataItem* first = GetXDataItem(0);
    if (count <= MViewMinItemsExclusive || first->code != XDataAppStart ||
        !IsMViewString(GetXDataItem(1))) {
        return;
    }
    constexpr int mview = 1;
    for (int offset = MViewFirstField; offset <= MViewLastField; ++offset) {
        const CDwgXDataItem* item = GetXDataItem(mview + offset);
        if (item->code == MViewItemCode(offset)) {
            ApplyMViewItem(*this, offset, *item, true);
        }
    }
    for (int i = mview + MViewFirstLayer; i < count && GetXDataItem(i)->code == XDataLayer; ++i) {
        if (const CDwgObject* layer = FindMViewLayer(GetDatabase(), *GetXDataItem(i))) {
            AddFrozenLayer(*layer, layer->ownHandle.GetCode());
        }
    }
    frozenLayerCount = frozenLayers.GetCount();
    xdata.reset();
    eedSize = 0;
}

int CDwgViewport::TakeDxfMView() {
    const int count = GetXDataCount();
    int mview = 0;
    while (mview < count && !IsMViewString(GetXDataItem(mview))) {
        ++mview;
    }
    if (mview == count) {
        return 0;
    }
    if (mview + MViewFirstLayer >= count) {
        return -1;
    }
    for (int offset = MViewFirstField; offset <= MViewLayerBrace; ++offset) {
        if (GetXDataItem(mview + offset)->code != MViewItemCode(offset)) {
            return -1;
        }
    }
    for (int offset = MViewFirstField; offset <= MViewLastField; ++offset) {
        ApplyMViewItem(*this, offset, *GetXDataItem(mview + offset), false);
    }
    int end = mview + MViewFirstLayer;
    for (; end < count && GetXDataItem(end)->code == XDataLayer; ++end) {
        if (const CDwgObject* layer = FindMViewLayer(GetDatabase(), *GetXDataItem(end))) {
            AddFrozenLayer(*layer, HandleCodeHardPointer);
        }
    }
    if (end + 1 >= count || GetXDataItem(end)->code != XDataControl ||
        GetXDataItem(end + 1)->code != XDataControl) {
        return -1;
    }
    int start = mview;
    while (start > 0 && GetXDataItem(start)->code != XDataAppStart) {
        --start;
    }
    for (int i = start; i <= end + 1; ++i) {
        xdata->items.RemoveAt(start);
    }
    if (xdata->GetCount() == 0) {
        xdata.reset();
        eedSize = 0;
    }
    return 0;
}

int CDwgViewport::ReadDxf(CDxfStream& stream) {
    int32_t viewportNumber = -1;
    int result = ReadEntityGroups(*this, stream, [&](const CDxfGroup& group) {
        if (group.code == 68) {
            MakeVpEntHdrRecord(group.integer);
            return true;
        }
        if (group.code == 69) {
            viewportNumber = group.integer;
            return true;
        }
        return TakeDxfGroup(group);
    });
    if (result == 0 && GetXDataCount() > 0) {
        result = TakeDxfMView();
    }
    return FinishVpEntHdrRecord(result, viewportNumber);
}

bool CDwgViewport::TakeDxfGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 1:
        styleSheet = group.text;
        return true;
    case 90:
        statusFlags = group.integer;
        return true;
    case 331:
    case 341:
        frozenLayerCount =
            frozenLayers.AppendCopy(HandleFromDxf(group.text, HandleCodeHardPointer));
        return true;
    case 340:
        clipBoundaryRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    case 345:
        namedUcsRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    case 346:
        baseUcsRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    default:
        break;
    }
    return TakePointGroup(group, 10, centre) || TakeReal(group, 40, width) ||
           TakeReal(group, 41, height) || TakePointGroup(group, 17, viewTarget) ||
           TakePointGroup(group, 16, viewDirection) || TakeAngle(group, 51, twistAngle) ||
           TakeReal(group, 45, viewHeight) || TakeReal(group, 42, lensLength) ||
           TakeReal(group, 43, frontClip) || TakeReal(group, 44, backClip) ||
           TakeAngle(group, 50, snapAngle) || TakeReal(group, 12, viewCentreX) ||
           TakeReal(group, 22, viewCentreY) || TakeReal(group, 13, snapBaseX) ||
           TakeReal(group, 23, snapBaseY) || TakeReal(group, 14, snapSpacingX) ||
           TakeReal(group, 24, snapSpacingY) || TakeReal(group, 15, gridSpacingX) ||
           TakeReal(group, 25, gridSpacingY) || TakeShort(group, 72, circleZoom) ||
           TakeShort(group, 281, renderMode) || TakeShort(group, 74, ucsAtOrigin) ||
           TakeShort(group, 71, ucsPerViewport) || TakePointGroup(group, 110, ucsOrigin) ||
           TakePointGroup(group, 111, ucsXAxis) || TakePointGroup(group, 112, ucsYAxis) ||
           TakeReal(group, 146, ucsElevation) || TakeShort(group, 79, ucsOrthographicType);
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

CDwgLayout::CDwgLayout() {
    classObjectFlag = ClassObjectNonGraphical;
}

std::unique_ptr<CDwgObject> MakePlotSettings() {
    auto layout = std::make_unique<CDwgLayout>();
    layout->plotSettings = 1;
    layout->typeNumber = DwgTypePlotSettings;
    return layout;
}

bool CDwgLayout::ReadDwgPlotSettings(CDwgBitReader& reader) {
    return Take(reader, pageSetupName, reader.ReadText()) &&
           Take(reader, printerName, reader.ReadText()) &&
           Take(reader, plotLayoutFlags, reader.ReadBitShort()) &&
           Take(reader, leftMargin, reader.ReadBitDouble()) &&
           Take(reader, bottomMargin, reader.ReadBitDouble()) &&
           Take(reader, rightMargin, reader.ReadBitDouble()) &&
           Take(reader, topMargin, reader.ReadBitDouble()) &&
           Take(reader, paperWidth, reader.ReadBitDouble()) &&
           Take(reader, paperHeight, reader.ReadBitDouble()) &&
           Take(reader, paperSizeName, reader.ReadText()) &&
           Take(reader, plotOriginX, reader.ReadBitDouble()) &&
           Take(reader, plotOriginY, reader.ReadBitDouble()) &&
           Take(reader, paperUnits, reader.ReadBitShort()) &&
           Take(reader, plotRotation, reader.ReadBitShort()) &&
           Take(reader, plotType, reader.ReadBitShort()) &&
           Take(reader, windowMinX, reader.ReadBitDouble()) &&
           Take(reader, windowMinY, reader.ReadBitDouble()) &&
           Take(reader, windowMaxX, reader.ReadBitDouble()) &&
           Take(reader, windowMaxY, reader.ReadBitDouble()) &&
           Take(reader, plotViewName, reader.ReadText()) &&
           Take(reader, realWorldUnits, reader.ReadBitDouble()) &&
           Take(reader, drawingUnits, reader.ReadBitDouble()) &&
           Take(reader, currentStyleSheet, reader.ReadText()) &&
           Take(reader, scaleType, reader.ReadBitShort()) &&
           Take(reader, scaleFactor, reader.ReadBitDouble()) &&
           Take(reader, paperImageOriginX, reader.ReadBitDouble()) &&
           Take(reader, paperImageOriginY, reader.ReadBitDouble());
}

bool CDwgLayout::ReadDwgLayoutFields(CDwgBitReader& reader) {
    return Take(reader, layoutName, reader.ReadText()) &&
           Take(reader, tabOrder, reader.ReadBitShort()) &&
           Take(reader, layoutFlags, reader.ReadBitShort()) && TakeBd3(reader, ucsOrigin) &&
           Take(reader, limitsMinX, reader.ReadRawDouble()) &&
           Take(reader, limitsMinY, reader.ReadRawDouble()) &&
           Take(reader, limitsMaxX, reader.ReadRawDouble()) &&
           Take(reader, limitsMaxY, reader.ReadRawDouble()) && TakeBd3(reader, insertionBase) &&
           TakeBd3(reader, ucsXAxis) && TakeBd3(reader, ucsYAxis) &&
           Take(reader, elevation, reader.ReadBitDouble()) &&
           Take(reader, orthographicViewType, reader.ReadBitShort()) &&
           TakeBd3(reader, extentsMin) && TakeBd3(reader, extentsMax);
}

int CDwgLayout::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, layoutOwnerRef, [&] {
        const bool ok =
            ReadDwgPlotSettings(reader) && (plotSettings != 0 || ReadDwgLayoutFields(reader));
        return ok ? 0 : -1;
    });
    if (framed != 0) {
        return -1;
    }
    return plotSettings != 0 ? 0 : ReadDwgHandles(reader);
}

int CDwgLayout::ReadDwgHandles(CDwgBitReader& reader) {
    const bool ok = paperSpaceBlockRef.ReadDwg(reader) == 0 &&
                    lastActiveViewportRef.ReadDwg(reader) == 0 && baseUcsRef.ReadDwg(reader) == 0 &&
                    namedUcsRef.ReadDwg(reader) == 0;
    return ok ? 0 : -1;
}

// Groups 1, 70 and 330 belong to the plot settings before the "AcDbLayout" marker and to the
// layout after it.
int CDwgLayout::ReadDxf(CDxfStream& stream) {
    bool inLayout = false;
    return ReadObjectGroups(*this, stream, [&](const CDxfGroup& group) {
        if (group.code == 100) {
            if (group.text == LayoutMarker) {
                inLayout = true;
                baseUcsRef.SetCode(HandleCodeHardPointer);
                namedUcsRef.SetCode(HandleCodeHardPointer);
            }
            return true;
        }
        if (group.code == 1 || group.code == 70 || group.code == 330) {
            return inLayout ? TakeLayoutGroup(group) : TakePlotSettingsGroup(group);
        }
        return TakePlotSettingsGroup(group) || TakeLayoutGroup(group);
    });
}

bool CDwgLayout::TakePlotSettingsGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 1:
        pageSetupName = group.text;
        return true;
    case 2:
        printerName = group.text;
        return true;
    case 4:
        paperSizeName = group.text;
        return true;
    case 6:
        plotViewName = group.text;
        return true;
    case 7:
        currentStyleSheet = group.text;
        return true;
    case 330:
        layoutOwnerRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        break;
    }
    return TakeShort(group, 70, plotLayoutFlags) || TakeReal(group, 40, leftMargin) ||
           TakeReal(group, 41, bottomMargin) || TakeReal(group, 42, rightMargin) ||
           TakeReal(group, 43, topMargin) || TakeReal(group, 44, paperWidth) ||
           TakeReal(group, 45, paperHeight) || TakeReal(group, 46, plotOriginX) ||
           TakeReal(group, 47, plotOriginY) || TakeShort(group, 72, paperUnits) ||
           TakeShort(group, 73, plotRotation) || TakeShort(group, 74, plotType) ||
           TakeReal(group, 48, windowMinX) || TakeReal(group, 49, windowMinY) ||
           TakeReal(group, 140, windowMaxX) || TakeReal(group, 141, windowMaxY) ||
           TakeReal(group, 142, realWorldUnits) || TakeReal(group, 143, drawingUnits) ||
           TakeShort(group, 75, scaleType) || TakeReal(group, 147, scaleFactor) ||
           TakeReal(group, 148, paperImageOriginX) || TakeReal(group, 149, paperImageOriginY);
}

bool CDwgLayout::TakeLayoutGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 1:
        layoutName = group.text;
        return true;
    case 330:
        paperSpaceBlockRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    case 331:
        lastActiveViewportRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    case 345:
        namedUcsRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    case 346:
        baseUcsRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    default:
        break;
    }
    return TakeShort(group, 70, layoutFlags) || TakeShort(group, 71, tabOrder) ||
           TakePointGroup(group, 13, ucsOrigin) || TakeReal(group, 10, limitsMinX) ||
           TakeReal(group, 20, limitsMinY) || TakeReal(group, 11, limitsMaxX) ||
           TakeReal(group, 21, limitsMaxY) || TakePointGroup(group, 12, insertionBase) ||
           TakePointGroup(group, 16, ucsXAxis) || TakePointGroup(group, 17, ucsYAxis) ||
           TakeReal(group, 146, elevation) || TakeShort(group, 76, orthographicViewType) ||
           TakePointGroup(group, 14, extentsMin) || TakePointGroup(group, 15, extentsMax);
}

} // namespace dwg
