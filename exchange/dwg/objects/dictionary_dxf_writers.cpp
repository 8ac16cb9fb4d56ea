// The DXF writers of the LAYOUT or PLOTSETTINGS object and of the multiline style.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/table_controls.h"

#include <algorithm>

namespace dwg {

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
    return w.XData(*this).Result();
}

int CDwgMLineStyle::WriteDxf(CDxfStream& stream) {
    const CDwgDatabase* database = GetDatabase();
    const auto* linetypes =
        database != nullptr
            ? dynamic_cast<const CDwgLinetypeControl*>(database->GetLinetypeControl())
            : nullptr;
    const size_t count = std::min({static_cast<size_t>(std::max<int16_t>(lineCount, 0)),
                                   lineOffsets.size(), lineColours.size(), lineLinetypes.size()});
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "MLINESTYLE").Handle(330, parentHandle.Resolve(ownHandle));
    w.Text(100, "AcDbMlineStyle")
        .Text(2, name)
        .Int(70, SwapMLineStyleFlagLayout(flags))
        .Text(3, description)
        .Int(62, fillColour)
        .Angle(51, startAngle)
        .Angle(52, endAngle)
        .Int(71, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        w.Real(49, lineOffsets[i])
            .Int(62, lineColours[i])
            .Text(6, linetypes != nullptr ? linetypes->GetLinetypeName(lineLinetypes[i])
                                          : std::string("ByLayer"));
    }
    return w.XData(*this).Result();
}

} // namespace dwg
