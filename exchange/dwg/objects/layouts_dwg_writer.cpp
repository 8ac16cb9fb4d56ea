// The DWG encoder of LAYOUT and PLOTSETTINGS: the page setup of both, then for a layout its
// layout data and four handles. The limits are the object's only raw doubles.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/record_writing.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>

namespace dwg {

int CDwgLayout::WriteDwgPlotSettings(CDwgBitWriter& writer) const {
    if (writer.WriteText(pageSetupName) != 0 || writer.WriteText(printerName) != 0) {
        return -1;
    }
    writer.WriteBitShort(plotLayoutFlags);
    for (double margin :
         {leftMargin, bottomMargin, rightMargin, topMargin, paperWidth, paperHeight}) {
        writer.WriteBitDouble(margin);
    }
    if (writer.WriteText(paperSizeName) != 0) {
        return -1;
    }
    writer.WriteBitDouble(plotOriginX);
    writer.WriteBitDouble(plotOriginY);
    writer.WriteBitShort(paperUnits);
    writer.WriteBitShort(plotRotation);
    writer.WriteBitShort(plotType);
    for (double corner : {windowMinX, windowMinY, windowMaxX, windowMaxY}) {
        writer.WriteBitDouble(corner);
    }
    if (writer.WriteText(plotViewName) != 0) {
        return -1;
    }
    writer.WriteBitDouble(realWorldUnits);
    writer.WriteBitDouble(drawingUnits);
    if (writer.WriteText(currentStyleSheet) != 0) {
        return -1;
    }
    writer.WriteBitShort(scaleType);
    writer.WriteBitDouble(scaleFactor);
    writer.WriteBitDouble(paperImageOriginX);
    return writer.WriteBitDouble(paperImageOriginY);
}

int CDwgLayout::WriteDwgLayoutFields(CDwgBitWriter& writer) const {
    if (writer.WriteText(layoutName) != 0) {
        return -1;
    }
    writer.WriteBitShort(tabOrder);
    writer.WriteBitShort(layoutFlags);
    WriteBd3(writer, ucsOrigin);
    WriteRd2(writer, limitsMinX, limitsMinY);
    WriteRd2(writer, limitsMaxX, limitsMaxY);
    WriteBd3(writer, insertionBase);
    WriteBd3(writer, ucsXAxis);
    WriteBd3(writer, ucsYAxis);
    writer.WriteBitDouble(elevation);
    writer.WriteBitShort(orthographicViewType);
    WriteBd3(writer, extentsMin);
    return WriteBd3(writer, extentsMax);
}

// The four layout handles in the order the decoder fills them.
int CDwgLayout::WriteDwg(CDwgBitWriter& writer) {
    const bool layout = plotSettings == 0;
    return WriteObjectRecord(
        writer, *this, layoutOwnerRef,
        [&] {
            if (WriteDwgPlotSettings(writer) != 0) {
                return -1;
            }
            return layout ? WriteDwgLayoutFields(writer) : 0;
        },
        [&] {
            if (!layout) {
                return 0;
            }
            for (const CDwgHandle* ref :
                 {&paperSpaceBlockRef, &lastActiveViewportRef, &baseUcsRef, &namedUcsRef}) {
                if (writer.WriteHandle(*ref) != 0) {
                    return -1;
                }
            }
            return 0;
        });
}

namespace {

constexpr std::string_view MViewBlockName = "MVIEW";
constexpr int16_t MViewCodePage = 0x2600;
constexpr int16_t MViewVersion = 16;

bool HasMViewString(const CDwgXData& xdata) {
    for (int i = 0; i < xdata.GetCount(); ++i) {
        const CDwgXDataItem& item = *xdata.GetAt(i);
        if (item.code == XDataString && item.text == MViewBlockName) {
            return true;
        }
    }
    return false;
}

std::array<double, 3> ItemPoint(const DwgPoint3& point) {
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

} // namespace

// R13 and R14 keep the view settings in the "ACAD" application's extended data; the block is
// made once, so writing the viewport again finds it there.
void CDwgViewport::AddMViewBlock() {
    if (eedSize == 0 || xdata == nullptr) {
        const CDwgDatabase* database = GetDatabase();
        const CDwgObject* acad =
            database != nullptr ? database->FindTableRecord(DwgTypeAppId, "ACAD") : nullptr;
        if (acad == nullptr) {
            return;
        }
        xdata = std::make_unique<CDwgXData>();
        xdata->appHandles.AppendCopy(acad->ownHandle);
        eedSize = 1;
    } else if (HasMViewString(*xdata)) {
        return;
    }
    CDwgXData& block = *xdata;
    block.Add(CDwgXDataItem(XDataAppStart, static_cast<int16_t>(block.appHandles.GetCount() - 1)));
    block.Add(CDwgXDataItem(XDataString, MViewCodePage, std::string(MViewBlockName)));
    block.Add(CDwgXDataItem(XDataControl, std::string("{")));
    block.Add(CDwgXDataItem(XDataShort, MViewVersion));
    block.Add(CDwgXDataItem(XDataPoint, ItemPoint(viewTarget)));
    block.Add(CDwgXDataItem(XDataPoint, ItemPoint(viewDirection)));
    AddReals(block,
             {twistAngle, viewHeight, viewCentreX, viewCentreY, lensLength, frontClip, backClip});
    block.Add(CDwgXDataItem(XDataShort, static_cast<int16_t>(statusFlags & ViewportViewModeMask)));
    block.Add(CDwgXDataItem(XDataShort, circleZoom));
    for (int32_t bit : {ViewportFastZoom, ViewportUcsIcon, ViewportSnap, ViewportGrid,
                        ViewportIsoSnapStyle, ViewportIsoPairTop}) {
        block.Add(CDwgXDataItem(XDataShort, StatusItem(statusFlags, bit)));
    }
    AddReals(block, {snapAngle, snapBaseX, snapBaseY, snapSpacingX, snapSpacingY, gridSpacingX,
                     gridSpacingY});
    block.Add(CDwgXDataItem(XDataShort, StatusItem(statusFlags, ViewportHideInPlot)));
    block.Add(CDwgXDataItem(XDataControl, std::string("{")));
    for (int i = 0; i < frozenLayers.GetCount(); ++i) {
        block.Add(CDwgXDataItem(XDataLayer, frozenLayers.GetAt(i)->ToFixed8Bytes()));
    }
    block.Add(CDwgXDataItem(XDataControl, std::string("}")));
    block.Add(CDwgXDataItem(XDataControl, std::string("}")));
}

// R13 and R14: centre and size, the settings going into the MVIEW block. R2000: the settings as
// fields, the frozen layers as many as the stored count.
int CDwgViewport::WriteDwg(CDwgBitWriter& writer) {
    const bool r2000 = WritesR2000(writer);
    if (!r2000) {
        AddMViewBlock();
    } else if (!CountFits(frozenLayerCount, frozenLayers.GetCount())) {
        return -1;
    }
    return WriteEntityRecord(
        writer, *this,
        [&] {
            WriteBd3(writer, centre);
            writer.WriteBitDouble(width);
            writer.WriteBitDouble(height);
            return r2000 ? WriteDwgR2000Fields(writer) : 0;
        },
        [&] {
            if (!r2000) {
                return writer.WriteHandle(vpEntHdrRef);
            }
            if (WriteHandleRun(writer, frozenLayers, frozenLayerCount) != 0) {
                return -1;
            }
            for (const CDwgHandle* handle : {&clipBoundaryRef, &vpEntHdrRef, &namedUcsRef}) {
                writer.WriteHandle(*handle);
            }
            return writer.WriteHandle(baseUcsRef);
        });
}

int CDwgViewport::WriteDwgR2000Fields(CDwgBitWriter& writer) const {
    WriteBd3(writer, viewTarget);
    WriteBd3(writer, viewDirection);
    for (double value : {twistAngle, viewHeight, lensLength, frontClip, backClip, snapAngle}) {
        writer.WriteBitDouble(value);
    }
    WriteRd2(writer, viewCentreX, viewCentreY);
    WriteRd2(writer, snapBaseX, snapBaseY);
    WriteRd2(writer, snapSpacingX, snapSpacingY);
    WriteRd2(writer, gridSpacingX, gridSpacingY);
    writer.WriteBitShort(circleZoom);
    writer.WriteBitLong(frozenLayerCount);
    writer.WriteBitLong(statusFlags);
    if (writer.WriteText(styleSheet) != 0) {
        return -1;
    }
    writer.WriteRawChar(static_cast<uint8_t>(renderMode));
    writer.WriteBit(ucsAtOrigin);
    writer.WriteBit(ucsPerViewport);
    WriteBd3(writer, ucsOrigin);
    WriteBd3(writer, ucsXAxis);
    WriteBd3(writer, ucsYAxis);
    writer.WriteBitDouble(ucsElevation);
    return writer.WriteBitShort(ucsOrthographicType);
}

} // namespace dwg
