#pragma once
// The state of the device layer under all drawing code, one instance on the GUI thread: the
// device drawn on, how lines are coloured, the colours and the four pen sets made from them,
// the display line-width factors, the polyline buffer, the dash pattern of the element being
// drawn, and the values of the current drawing state that drawing reads. Whoever draws (view
// painting, printing, copy output, thumbnails) sets currentDrawDC before drawing and restores
// it afterwards; nothing here creates or releases a device.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/display/line_width_factors.h"
#include "engine/display/view_transform.h"
#include "platform/draw_device.h"

namespace display {

class LabelText;

inline constexpr int ColorIndexCount = 14; // colour index 0 is the background
inline constexpr int FeedbackColorCount = 8;
inline constexpr int HighlightColor = 2; // the feedback colour of highlights and thin mode

// PenMode: how lines are coloured.
inline constexpr int16_t PenModeNormal = 0;
inline constexpr int16_t PenModeXor = 1; // exclusive-or feedback
inline constexpr int16_t PenModeThin = 2;

// OutputKind.
inline constexpr int16_t OutputScreen = 0;
inline constexpr int16_t OutputCopyColor = 1;
inline constexpr int16_t OutputCopyMonochrome = 2;

// DisplayPens, WidthPens and ThinPens are one array of 42 pens addressed as base plus index;
// the polyline buffer notes an XorPens pen as slot XorPenBase plus its index.
inline constexpr int DisplayPenBase = 0;
inline constexpr int WidthPenBase = 14;
inline constexpr int ThinPenBase = 28;
inline constexpr int PenSlotCount = 42;
inline constexpr int XorPenBase = 42;

// Joined segments are handed to the device in runs of at most this many points.
inline constexpr int PolylineCapacity = 1000;

struct PolylineBuffer {
    bool open = false;
    std::vector<platform::DevicePoint> points;
    int16_t pixelColorIndex = 0; // the colour index noted for pixels
    int16_t selectedSlot = -1;   // -1 when none
    int16_t selectedRop = -1;
    int16_t dashed = 0; // the segment given last to SelectPolylinePen was dashed
};

// The dash pattern prepared for the current element: the ends of its pieces within one period
// (boundaries[count - 1] is the period) and how far the pattern has advanced; phase 0 means no
// pattern is in progress.
struct DashPattern {
    int16_t count = 0;
    std::array<double, 6> boundaries{};
    double phase = 0;
};

struct DisplayLayer {
    platform::DrawDevice* currentDrawDC = nullptr; // CurrentDrawDC
    int16_t penMode = PenModeNormal;               // PenMode
    int16_t outputKind = OutputScreen;             // OutputKind
    int16_t lineWidthDisplay = 0; // on while a view is drawn with line widths ("DispMode")
    int16_t detailDisplay = 0;    // "DispMode2" of section "Condition"

    // Colour sources, filled by the colour settings: the screen colour table (entry 0 the
    // background) and the feedback colours (entry 2 the highlight).
    std::array<platform::Color, ColorIndexCount> screenColors{};
    std::array<platform::Color, FeedbackColorCount> feedbackColors{};

    // Made from the sources by CreateDisplayPens.
    std::array<platform::Color, ColorIndexCount> penColors{}; // PenColors
    std::array<platform::Pen, PenSlotCount> pens{};           // DisplayPens, WidthPens, ThinPens
    std::array<platform::Pen, ColorIndexCount> xorPens{};     // XorPens
    int16_t pensCreated = 0;

    LineWidthFactors lineWidthFactors{};

    PolylineBuffer polyline;
    DashPattern dashes;

    // The current drawing state's view transform, its unit factor F (drawing units per paper
    // millimetre) and the paper height of its sheet in millimetres (297 for A3, 210 for A4), set
    // before a drawing pass (PrepareDisplayLayer, drawing_state_view.h).
    ViewTransform* view = nullptr;
    double unitFactor = 1;
    double paperSizeHeight = 297;

    // Writes the numbers of cut-order labels; without one the label shows its box only.
    LabelText* labelText = nullptr;
};

// Inline, since every segment drawn asks for them.
inline DisplayLayer& Layer() {
    static DisplayLayer layer;
    return layer;
}

// An empty view transform, emptied again on every call.
ViewTransform& EmptyView();

// The view transform that drawing uses: the one the layer points at, or an empty one.
inline ViewTransform& CurrentView() {
    DisplayLayer& layer = Layer();
    return layer.view != nullptr ? *layer.view : EmptyView();
}

} // namespace display
