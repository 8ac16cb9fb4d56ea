#pragma once
// Drawing and window-testing text elements. The element renderer hands every text to one of two
// drawers: the fast one works in quarter pixels from the text's display cache mapped into the
// drawing window, with integer sines; the precise one maps the record's own values into
// drawing-window units as doubles. Both show small text as its frame, draw TrueType text as
// filled glyph outlines in a turned font, and draw stroke-font text glyph by glyph as segments
// through the polyline buffer, placing the characters by the placement mode "STFont". In window
// search they test each segment against the drawing window instead of drawing it.
//
// Placement modes: 0 fixed cells; 1 the ink of neighbours one equal gap apart over the nominal
// length; 2 part of the free length into the gaps ("FontSpace") and the rest into wider glyphs;
// 3, 4, 5 proportional (band against band) ink, centred, at the start or at the end of the
// nominal length; 6, 7, 8 ink boxes one spacing apart, centred, at the start or at the end.

#include <cstdint>

#include "engine/display/screen_line.h"
#include "engine/model/element_record.h"

namespace display {

// The request flag that lets small text show as its frame.
inline constexpr uint8_t SmallTextAsBoxFlag = 1;
// Bit 6 of the font word: a TrueType text is fitted to its nominal length on screen.
inline constexpr uint16_t FitTrueTypeWidthBit = 0x40;

// Settings of section "Condition" that the drawers follow.
struct TextDrawSettings {
    bool boxCharView = false;    // "BoxCharView": small text as its frame
    bool simpleCharView = false; // "SimpleCharView": arcs of glyphs as straight strokes
    int placementMode = 0;       // "STFont", 0 to 8
    double fontSpace = 0.3;      // "FontSpace": the share of the free length mode 2 puts in gaps
    bool dispClean = true;       // "DispClean": repaint after erasing TrueType text
};

// The text's display cache mapped into drawing-window pixels (y up): lengths in quarter pixels,
// angles in hundredths of a degree.
struct FastTextMetrics {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w4 = 0;  // character width x 4
    int32_t h4 = 0;  // character height x 4
    int32_t sx4 = 0; // spacing x 4 along x
    int32_t sy4 = 0; // spacing x 4 along y
    int32_t angle100 = 0;
    int32_t slant100 = 0;
};

// What the renderer hands the drawers for the text it handles.
struct TextDrawContext {
    model::ElementRecord text; // the text record, in drawing units
    FastTextMetrics fast;      // read by the fast drawer only
    uint8_t requestFlags = 0;  // the walk's request flags
    uint8_t searchMode = 0;    // 0 draw; 1 hit when a segment is not wholly outside; 2 when one
                               // is not wholly inside; other modes neither draw nor test
    ScreenLine line;           // colour index, raster operation, dash and width of the segments
    int16_t searchHit = 0;     // set by a window test that hits
    TextDrawSettings settings;
};

// Draw from the polyline buffer the renderer keeps open; TrueType glyphs flush it and go to the
// device directly. Erasing TrueType text with "DispClean" on sets the drawing state's repaint
// flag.
void DrawTextFast(TextDrawContext& context);
void DrawTextPrecise(TextDrawContext& context);

} // namespace display
