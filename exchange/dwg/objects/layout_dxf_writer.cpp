// The DXF writer of the LAYOUT or PLOTSETTINGS object.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/layouts.h"

namespace dwg {

// Writes one page setup as DXF groups, but only to an R2000 stream; for other versions it returns
// 0 with nothing written. A single DxfRecordWriter carries the record from head to extended data,
// so the order of the calls is the order of the groups. The plotSettings flag picks the record
// name and decides whether the layout half follows the plot settings.
int CDwgLayout::WriteDxf(CDxfStream& stream) {
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, plotSettings == 0 ? "LAYOUT" : "PLOTSETTINGS")
        .Handle(330, layoutOwnerRef.Resolve(ownHandle))
        .Text(100, "AcDbPlotSettings")
        .Text(1, pageSetupName)
        .Text(2, printerName)
        .Text(4, paperSizeName)
        .Text(6, plotViewName)
        .Real(40, leftMargin)
        .Real(41, bottomMargin)
        .Real(42, rightMargin)
        .Real(43, topMargin)
        .Real(44, paperWidth)
        .Real(45, paperHeight)
        .Real(46, plotOriginX)
        .Real(47, plotOriginY)
        .Real(48, windowMinX)
        .Real(49, windowMinY)
        .Real(140, windowMaxX)
        .Real(141, windowMaxY)
        .Real(142, realWorldUnits)
        .Real(143, drawingUnits)
        .Int(70, plotLayoutFlags)
        .Int(72, paperUnits)
        .Int(73, plotRotation)
        .Int(74, plotType)
        .Text(7, currentStyleSheet)
        .Int(75, scaleType)
        .Real(147, scaleFactor)
        .Real(148, paperImageOriginX)
        .Real(149, paperImageOriginY);
    // The 100 marker has to come before these groups, because 1, 70 and 330 were already used
    // above with other meanings: the first 70 holds plotLayoutFlags, this one layoutFlags.
    if (plotSettings == 0) {
        w.Text(100, "AcDbLayout")
            .Text(1, layoutName)
            .Int(70, layoutFlags)
            .Int(71, tabOrder)
            .Point(10, limitsMinX, limitsMinY)
            .Point(11, limitsMaxX, limitsMaxY)
            .Point(12, insertionBase)
            .Point(14, extentsMin)
            .Point(15, extentsMax)
            .Real(146, elevation)
            .Point(13, ucsOrigin)
            .Point(16, ucsXAxis)
            .Point(17, ucsYAxis)
            .Int(76, orthographicViewType)
            .Handle(330, paperSpaceBlockRef)
            .Handle(331, lastActiveViewportRef)
            .Handle(345, namedUcsRef)
            .Handle(346, baseUcsRef);
    }
    // Extended data closes the record in both forms, and Result gives the outcome of the whole
    // chain.
    return w.XData(*this).Result();
}

} // namespace dwg
