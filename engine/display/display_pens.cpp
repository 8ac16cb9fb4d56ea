/*
 * Turns the layer's colour tables into pen colours and pen sets, and answers drawing code's
 * questions about colours and line widths. The pensCreated flag guards the sets: while it is set,
 * creation returns at once. ScreenColor, FeedbackColor and LineColor read the source tables and
 * follow a change immediately, whereas PenColor and the pens keep the state of the last creation.
 */
#include "engine/display/display_pens.h"

#include "engine/display/display_layer.h"
#include "engine/display/truncation.h"
#include "engine/settings/shell_settings.h"

namespace display {

namespace {

constexpr int FirstPen = 1;
constexpr int LastPen = 12;

platform::Pen SolidPen(int width, platform::Color color) {
    return {platform::PenStyle::Solid, width, color};
}

// Width in a space of 30000 logical units across the paper of a copy-output width given in
// paper millimetres.
int CopyOutputWidth(double paperMillimetres) {
    const DisplayLayer& layer = Layer();
    // The unit factor turns millimetres into drawing units, the measure of paperWidth; 100 and 300
    // together make the 30000. With a unit factor of 1 and a paper width of 420, a 0.5 mm pen
    // gives 35 (from 35.7).
    return TruncToInt(paperMillimetres * 100.0 / CurrentView().paperWidth * layer.unitFactor *
                      300.0);
}

} // namespace

int MapRop(int16_t code) {
    switch (code) {
    case 0:
        return platform::RopCopyPen;
    case 1:
        return platform::RopXorPen;
    case 2:
        return platform::RopMaskNotPen;
    case 3:
        return platform::RopMergePen;
    default:
        return code;
    }
}

int SwapPens1And4(int index) {
    if (index == 1) {
        return 4;
    }
    return index == 4 ? 1 : index;
}

platform::Color ScreenColor(int index) {
    return index >= 0 && index < ColorIndexCount ? Layer().screenColors[index] : platform::Black;
}

platform::Color FeedbackColor(int index) {
    return index >= 0 && index < FeedbackColorCount ? Layer().feedbackColors[index]
                                                    : platform::Black;
}

platform::Color PenColor(int index) {
    return index >= 0 && index < ColorIndexCount ? Layer().penColors[index] : platform::Black;
}

// Outside normal mode the index addresses the 8 feedback colours, so indices 8 to 13 give black.
platform::Color LineColor(int16_t colorIndex) {
    const DisplayLayer& layer = Layer();
    if (layer.penMode != PenModeNormal) {
        return FeedbackColor(colorIndex);
    }
    if (layer.outputKind == OutputCopyMonochrome) {
        return ScreenColor(0);
    }
    return ScreenColor(colorIndex);
}

// Factor k is stored at k - 1, and an index outside 1 to 12 counts as factor 0. Thin lines can
// come out as 0: 1000 pixels across 100 units with factor 0.35 and unit factor 1 give 3, with
// factor 0.05 they give 0.
int DisplayLineWidth(int factorIndex) {
    const DisplayLayer& layer = Layer();
    const ViewTransform& view = CurrentView();
    const double factor = factorIndex >= FirstPen && factorIndex <= LastPen
                              ? layer.lineWidthFactors[factorIndex - 1]
                              : 0.0;
    return TruncToInt(view.pixelWidth * factor / view.windowWidth * layer.unitFactor);
}

void CreateDisplayPens() {
    // Tested here as well as in the overload, so that the settings are not loaded for nothing.
    if (Layer().pensCreated) {
        return;
    }
    CreateDisplayPens(settings::LoadCopyOutSettings().penWidths);
}

void CreateDisplayPens(const std::array<double, 12>& printWidths) {
    DisplayLayer& layer = Layer();
    if (layer.pensCreated) {
        return;
    }
    // Filled first, because the pens below take their colours from this table and the exclusive-or
    // pens need its background entry.
    for (int i = 0; i < ColorIndexCount; ++i) {
        layer.penColors[i] =
            layer.outputKind == OutputCopyMonochrome ? platform::Black : layer.screenColors[i];
    }
    // Exclusive-or drawing over the background shows feedback colours 0 to 2 as they are; the
    // others are taken as they stand. A true-colour surface matches every colour exactly.
    for (int i = 0; i < ColorIndexCount; ++i) {
        layer.pens[DisplayPenBase + i] = SolidPen(1, layer.penColors[i]);
        const platform::Color feedback = FeedbackColor(i);
        // The background cancels out on drawing. With background 0x0F and feedback 0x3C the pen is
        // 0x33, and 0x0F ^ 0x33 gives 0x3C again.
        layer.xorPens[i] =
            SolidPen(1, i <= HighlightColor ? feedback ^ layer.penColors[0] : feedback);
    }
    for (int i = 0; i < ColorIndexCount; ++i) {
        int width = 1;
        // Pens 0 and 13 have no print width and stay at 1, as do all pens on the screen. The range
        // also keeps the index below within 0 to 11; pen 1 reads entry 3 and pen 4 entry 0.
        if (layer.outputKind != OutputScreen && i >= FirstPen && i <= LastPen) {
            width = CopyOutputWidth(printWidths[SwapPens1And4(i) - 1]);
        }
        layer.pens[WidthPenBase + i] = SolidPen(width, layer.penColors[i]);
    }
    for (int i = 0; i < ColorIndexCount; ++i) {
        layer.pens[ThinPenBase + i] = SolidPen(1, layer.penColors[i]);
    }
    layer.pensCreated = 1;
}

void DeleteDisplayPens() {
    DisplayLayer& layer = Layer();
    if (!layer.pensCreated) {
        return;
    }
    // penColors is left alone, so PenColor still gives the old colours until the pens are made
    // again.
    layer.pens = {};
    layer.xorPens = {};
    layer.pensCreated = 0;
}

} // namespace display
