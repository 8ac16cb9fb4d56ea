#pragma once
// The pens of printed and PDF pages: one per pen number, coloured through the print settings'
// colour numbers (1 and 4 exchanged, 13 black, white printed as black) and as wide as the print
// setting says, or in monochrome as the display's line-width factors say.

#include <cstdint>
#include <string>

#include "platform/draw_device.h"
#include "print/page_render_state.h"

namespace print {

// The colour of pen 0 to 12 on a colour page.
platform::Color PagePenColor(const PrintState& print, int pen);
// The device pen of pen 0 to 12 for a page of the job.
platform::Pen PagePen(const PrintState& print, const PrintJobState& job, int pen);

// Writes the stroke width and colour of the pen into the page content: "%.3lf w" with the print
// Width in points (0 as 0.25), then "0 G" in monochrome, else "%.1lf %.1lf %.1lf RG". 0 or -1.
// The width and colour operator lines of the pen, without the last line feed.
std::string PdfStrokePenText(const PrintState& print, int pen);
int16_t SetPdfStrokePen(CPdfDocument& pdf, const PrintState& print, int pen);
// Writes the fill colour of text for a colour number: "0 g" in monochrome, else
// "%.1lf %.1lf %.1lf rg" with 1 and 4 exchanged and white as black. 0 or -1.
int16_t SetPdfFillPen(CPdfDocument& pdf, const PrintState& print, int colourNumber);

} // namespace print
