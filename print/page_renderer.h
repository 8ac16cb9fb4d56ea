#pragma once
// The page renderer: draws the print copy of the drawing for one tile of a print job, onto the
// job's device or into the content of an open PDF page, or in a dry run only finds out whether
// anything reaches the tile. Every element is mapped to whole device pixels of the page first
// and clipped there; a PDF page gets those pixels converted to points.

#include <cstdint>

#include "print/page_render_state.h"

namespace print {

class CPdfDocument;

// Renders the tile of print.tileWindow (pdf null: onto job.printDC). 0 when the walk ended,
// also for a dry run that found nothing; -1 for an empty tile, a cancel, and a dry run that
// found content.
int16_t RenderDrawingPage(const PrintState& print, PrintJobState& job, CPdfDocument* pdf);
// The print preview's twin: device only, no message pumping, cancel or progress display (the
// progress value still grows). -1 for an empty tile and for content found in a dry run, else 0.
int16_t RenderPreviewDrawingPage(const PrintState& print, PrintJobState& job);

} // namespace print
