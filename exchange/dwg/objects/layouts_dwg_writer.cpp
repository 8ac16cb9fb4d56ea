// The DWG encoder of LAYOUT and PLOTSETTINGS: the page setup of both, then for a layout its
// layout data and four handles. The limits are the object's only raw doubles.

#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/record_writing.h"

#include <initializer_list>

namespace dwg {

// Encodes the record in three steps: the page setup, the layout data, and the handles. WriteDwg
// hands WriteObjectRecord one callback for the data and one for the handles, and both look at
// plotSettings to leave out the layout part. The field order matches the one the decoder follows,
// so the two must change together. Text writes are checked at once and end the record with -1,
// while most numeric writes go unchecked.
int CDwgLayout::WriteDwgPlotSettings(CDwgBitWriter& writer) const {
    if (writer.WriteText(pageSetupName) != 0 || writer.WriteText(printerName) != 0) {
        return -1;
    }
    writer.WriteBitShort(plotLayoutFlags);
    // The paper size shares the loop with the margins because the six doubles are adjacent in the
    // record; the order of the list is the order in the file.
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

// Called only when plotSettings is 0, straight after the page setup, with nothing written between
// the two.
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
            // Plot settings have no handles of their own; returning 0 reports success with nothing
            // added.
            if (!layout) {
                return 0;
            }
            // The base UCS goes before the named UCS. Swapping them would still write a readable
            // record, but the decoder would fill each reference with the other's handle.
            for (const CDwgHandle* ref :
                 {&paperSpaceBlockRef, &lastActiveViewportRef, &baseUcsRef, &namedUcsRef}) {
                if (writer.WriteHandle(*ref) != 0) {
                    return -1;
                }
            }
            return 0;
        });
}

} // namespace dwg
