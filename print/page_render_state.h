#pragma once
// What the page renderer reads and keeps while it draws one tile of a print job: the print
// settings it honours, the frozen print copy of the drawing, the values of the running job, and
// its own state for the page (pens, the polyline being gathered, the dash pattern, the runs of
// cut-order points). The print command and the print job fill the first three; tests fill them
// by hand.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/line_width_factors.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_header.h"
#include "engine/model/element_list.h"
#include "engine/model/element_record.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/missing_glyphs.h"
#include "platform/draw_device.h"
#include "print/page_cut_order_marks.h"
#include "print/print_settings.h"

namespace print {

class CPdfDocument;

inline constexpr int PagePenCount = 13;       // pen 0 and pens 1 to 12
inline constexpr int DashPatternSlots = 30;   // "Pichtbls%d", slot 0 unused
inline constexpr int PolylineCapacity = 1000; // points of one gathered polyline
inline constexpr double PointsPerMillimetre = 2.834645669;

// A window in world units.
struct PrintWindow {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width = 0;
    double height = 0;
};

// A tile in device pixels, y upward.
struct PrintDeviceRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The frozen copy of the drawing and of its settings that one print job renders.
struct PrintState {
    PrintSettings settings;
    const model::ElementList* elementList = nullptr;
    model::ElementList frozenList; // the header copy elementList names once frozen
    model::DrawingHeader header;   // its paper is the paper the job lays out
    PrintWindow tileWindow;
    PrintDeviceRect tileDeviceRect;
    PrintWindow paperLimits;
    model::DrawRequest drawRequest;
    int16_t logicalExtentX = 30000;
    int16_t logicalExtentY = 30000;
    std::array<uint8_t, 12> penFlags = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; // bit 0: printed
    double scale = 1.0;       // world units per paper millimetre
    double paperHeight = 0.0; // world units, for Rotate
    model::LayerDisplayTable layerDisplay;
    bool fastDraw2 = false;
    int16_t stFont = 0;     // [Condition] "STFont": placement mode of stroke-font texts, 0 to 8
    double fontSpace = 0.3; // [Condition] "FontSpace": the share of mode 2's free length in gaps
    display::LineWidthFactors lineWidthFactors = {1.0, 1.0};
    std::array<platform::Color, PagePenCount> penColors{}; // the pen colour table, 0 to 12
    // Dash and gap weights of line types 1 to 7 in slots 4-5, 6-9, 10-15, 16-17, 18-19, 20-23
    // and 24-29.
    std::array<double, DashPatternSlots> dashPatterns = {0,  3, 15, 15, 60,  40, 70, 10, 10, 10,
                                                         75, 5, 5,  5,  5,   5,  5,  95, 80, 20,
                                                         85, 5, 5,  5,  100, 0,  0,  0,  0,  0};
};

// How the renderer keeps the user interface alive and shows progress during a job.
class PrintJobHooks {
public:
    virtual ~PrintJobHooks() = default;
    // Lets pending messages run; the progress dialog's cancel sets the job's aborted flag.
    virtual void PumpMessages() = 0;
    virtual void ShowProgress(int32_t value) = 0;
};

// The values of a running job the renderer reads and changes.
struct PrintJobState {
    platform::DrawDevice* printDC = nullptr;
    int32_t vertRes = 0; // page height in pixels
    int32_t pageWidthPixels = 0;
    double pageWidthMm = 0;
    int32_t offX = 0; // page offset in pixels
    int32_t offY = 0;
    bool countOnly = false; // dry run
    int16_t tileHasContent = 0;
    bool aborted = false;
    int32_t pageCounter = 0;
    int32_t progress = 0;
    PrintJobHooks* hooks = nullptr;
    // The label font of the cut-order marks; null makes the renderer use the installed fonts.
    PageLabelFont* labelFont = nullptr;
    // The characters of stroke-font texts the stroke font has no glyph for, named once the job
    // is done.
    model::MissingGlyphs missingGlyphs;
};

// The current segment: device pixels, y upward.
struct PageSegment {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// The renderer's state during one call; shared by the line, dash and mark code.
struct PageRenderState {
    const PrintState* print = nullptr;
    PrintJobState* job = nullptr;
    CPdfDocument* pdf = nullptr;

    model::ElementRecord element; // the copy being drawn, in device coordinates once mapped
    double deviceX0 = 0;
    double deviceY0 = 0;
    double deviceX1 = 0;
    double deviceY1 = 0;
    double deviceWidth = 0;
    double deviceHeight = 0;
    int32_t logicalX0 = 0;
    int32_t logicalY0 = 0;
    int32_t logicalX1 = 0;
    int32_t logicalY1 = 0;
    int32_t logicalWidth = 0;
    int32_t logicalHeight = 0;
    model::DrawRequest drawRequest;
    PageSegment segment;
    int16_t pass = 0;

    std::vector<int32_t> markX;
    std::vector<int32_t> markY;
    int32_t markCount = 0;

    std::array<platform::Pen, PagePenCount> pens{};
    bool pensCreated = false;
    std::vector<platform::DevicePoint> points;             // the pending polyline, rows downward
    std::string pathText;                                  // its PDF path operators
    std::array<std::string, PagePenCount + 1> pdfPenTexts; // PDF pen operators, made on first use
    int16_t currentPen = -1;
    std::array<double, 6> dashBreaks{};
    int16_t dashCount = 0;
    double dashPhase = 0;
    std::unique_ptr<PageLabelFont> ownLabelFont;
};

// The one state of the page being rendered.
PageRenderState& PageState();

} // namespace print
