#include "exchange/dwg/objects/layouts.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <memory>
#include <string_view>

namespace dwg {
namespace {

constexpr std::string_view LayoutMarker = "AcDbLayout";

} // namespace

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
