#pragma once
// The LAYOUT object, which also stands for PLOTSETTINGS: a page setup and, for a layout, the paper
// space it shows. It makes no drawing elements.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dwg {

// A LAYOUT (plotSettings 0) or PLOTSETTINGS object (1): the plot settings, then, for a LAYOUT
// only, the layout proper.
class CDwgLayout : public CDwgObject {
public:
    // The type number and the plot-settings flag are set by the creator.
    CDwgLayout();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int ReadDxf(CDxfStream& stream) override;
    // R2000 only: a LAYOUT, or a PLOTSETTINGS object for plot settings alone.
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    CDwgHandle* OwnerReference() override { return &layoutOwnerRef; }

    std::string pageSetupName;
    std::string printerName;
    int16_t plotSettings = 0;
    int16_t plotLayoutFlags = 0;
    double leftMargin = 0.0;
    double bottomMargin = 0.0;
    double rightMargin = 0.0;
    double topMargin = 0.0;
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    std::string paperSizeName;
    double plotOriginX = 0.0;
    double plotOriginY = 0.0;
    int16_t paperUnits = 0;
    int16_t plotRotation = 0;
    int16_t plotType = 0;
    double windowMinX = 0.0;
    double windowMinY = 0.0;
    double windowMaxX = 0.0;
    double windowMaxY = 0.0;
    std::string plotViewName;
    double realWorldUnits = 1.0;
    double drawingUnits = 1.0;
    std::string currentStyleSheet;
    int16_t scaleType = 0;
    double scaleFactor = 1.0;
    double paperImageOriginX = 0.0;
    double paperImageOriginY = 0.0;
    std::string layoutName;
    int16_t tabOrder = 0;
    int16_t layoutFlags = 0;
    DwgPoint3 ucsOrigin;
    double limitsMinX = 0.0;
    double limitsMinY = 0.0;
    double limitsMaxX = 0.0;
    double limitsMaxY = 0.0;
    DwgPoint3 insertionBase;
    DwgPoint3 ucsXAxis{1.0, 0.0, 0.0};
    DwgPoint3 ucsYAxis{0.0, 1.0, 0.0};
    double elevation = 0.0;
    int16_t orthographicViewType = 0;
    DwgPoint3 extentsMin;
    DwgPoint3 extentsMax;
    CDwgHandle layoutOwnerRef{HandleCodeHardPointer};
    CDwgHandle paperSpaceBlockRef{HandleCodeSoftPointer};
    CDwgHandle lastActiveViewportRef{HandleCodeSoftPointer};
    CDwgHandle baseUcsRef{HandleCodeHardPointer};
    CDwgHandle namedUcsRef{HandleCodeHardPointer};
};

// The PLOTSETTINGS object: a CDwgLayout with its plot-settings flag set, as the type table builds
// it.
std::unique_ptr<CDwgObject> MakePlotSettings();

} // namespace dwg
