#pragma once
// The VIEWPORT entity, which shows a part of model space on a layout. R13 and R14 keep a
// viewport's view, snap, grid and frozen-layer settings in its "MVIEW" extended data; both readers
// take them into the fields and drop that extended data. It makes no drawing elements.

#include "exchange/dwg/database/dwg_object.h"

#include <cstdint>
#include <string>

namespace dwg {

// Status-flag bits of a viewport.
constexpr int32_t ViewportViewModeMask = 0xF;
constexpr int32_t ViewportUcsIcon = 0x20;
constexpr int32_t ViewportFastZoom = 0x80;
constexpr int32_t ViewportSnap = 0x100;
constexpr int32_t ViewportGrid = 0x200;
constexpr int32_t ViewportIsoSnapStyle = 0x400;
constexpr int32_t ViewportHideInPlot = 0x800;
constexpr int32_t ViewportIsoPairTop = 0x1000;

class CDwgViewport : public CDwgObject {
public:
    CDwgViewport();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    // For R13 and R14 it first adds the MVIEW block under the "ACAD" application to the
    // extended data, once.
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // R13 and R14 files get the view settings as the "ACAD" "MVIEW" extended data, R2000 files
    // as groups; -1 when the viewport is in no database.
    int WriteDxf(CDxfStream& stream) override;

    DwgPoint3 centre;
    double width = 0.0;
    double height = 0.0;
    DwgPoint3 viewTarget;
    DwgPoint3 viewDirection;
    double twistAngle = 0.0;
    double viewHeight = 0.0;
    double lensLength = 0.0;
    double frontClip = 0.0;
    double backClip = 0.0;
    double snapAngle = 0.0;
    double viewCentreX = 0.0;
    double viewCentreY = 0.0;
    double snapBaseX = 0.0;
    double snapBaseY = 0.0;
    double snapSpacingX = 0.0;
    double snapSpacingY = 0.0;
    double gridSpacingX = 0.0;
    double gridSpacingY = 0.0;
    int16_t circleZoom = 0;
    int32_t frozenLayerCount = 0;
    int32_t statusFlags = 0;
    std::string styleSheet;
    int16_t renderMode = 0;
    int16_t ucsAtOrigin = 0;
    int16_t ucsPerViewport = 0;
    DwgPoint3 ucsOrigin;
    DwgPoint3 ucsXAxis{1.0, 0.0, 0.0};
    DwgPoint3 ucsYAxis{0.0, 1.0, 0.0};
    double ucsElevation = 0.0;
    int16_t ucsOrthographicType = 0;
    CDwgHandle vpEntHdrRef{HandleCodeHardPointer};
    CDwgHandleList frozenLayers;
    CDwgHandle clipBoundaryRef{HandleCodeHardPointer};
    CDwgHandle namedUcsRef{HandleCodeHardPointer};
    CDwgHandle baseUcsRef{HandleCodeHardPointer};

private:
    // Group 68: the viewport-entity-header record of this viewport, made once.
    void MakeVpEntHdrRecord(int32_t onOff);
    // The end of the parse: the record goes to the control at the viewport number from group
    // 69; without a usable number the record is taken out again and the parse fails.
    int FinishVpEntHdrRecord(int result, int32_t viewportNumber);

    CDwgObject* m_madeRecord = nullptr;
};

} // namespace dwg
