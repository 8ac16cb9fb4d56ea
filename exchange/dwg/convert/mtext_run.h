#pragma once
// One run of MTEXT text: a piece of plain Shift-JIS text that the formatting codes left with one
// set of attributes, on one line of the MTEXT. The interpreter of the codes makes the runs and
// the MTEXT object keeps them until it is done with them.

#include <cstdint>
#include <string>

namespace dwg {

struct CDwgMTextRun {
    std::string text;
    std::string fontName;
    int32_t line = 0;
    // Position of the run within its line, from 0.
    int32_t runIndex = 0;
    // The alignment code's value: 0, 1 or 2.
    int32_t alignment = 0;
    // -1: the MTEXT's own colour.
    int32_t colour = -1;
    int16_t underline = 0;
    int16_t overline = 0;
    double height = 0.0;
    // Character width relative to the height.
    double widthFactor = 1.0;
    // Character spacing factor; 1.0 is normal spacing.
    double tracking = 1.0;
    // Slant in degrees.
    double oblique = 0.0;
    // A stacked part's displacement from the pen position; the layout later keeps the run's
    // position here.
    double offsetX = 0.0;
    double offsetY = 0.0;

    double GetCharWidth() const;
    double GetCharSpacing() const;
    // The width of the text, each byte counting half a character width; a byte count between 0
    // and the text's length measures only that many bytes.
    double GetTextWidth(int byteCount) const;
};

} // namespace dwg
