/*
 * Measures a run from its own attributes and byte count, without font metrics.
 */
#include "exchange/dwg/convert/mtext_run.h"

namespace dwg {

double CDwgMTextRun::GetCharWidth() const {
    return widthFactor * height;
}

// Tracking 0.75 at character width 4 gives -1.
double CDwgMTextRun::GetCharSpacing() const {
    return widthFactor * height * (tracking - 1.0);
}

// Zero, negative or oversized counts measure the whole text.
double CDwgMTextRun::GetTextWidth(int byteCount) const {
    const auto length = static_cast<double>(text.size());
    const double count = byteCount > 0 && byteCount < length ? byteCount : length;
    return widthFactor * height * count * 0.5;
}

} // namespace dwg
