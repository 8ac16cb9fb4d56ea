/*
 * Resolves a pen number into the width and colour of a page stroke, either as a device pen or as
 * PDF operator text. A pen leads through the settings' penno entry to a colour number, which
 * TableColour looks up in the pen colour table. PagePen scales millimetres to device pixels, while
 * the PDF functions scale them to points. Monochrome skips the colour lookup in both.
 */
#include "print/page_pens.h"

#include <string>

#include "engine/display/truncation.h"
#include "platform/number_text.h"
#include "print/pdf_document.h"

namespace print {

namespace {

// Lies one past the last index of the 13-entry colour table, so it must never be used to index it.
constexpr int BlackColourNumber = 13;
constexpr double ZeroWidthPoints = 0.25;

bool ValidPen(int pen) {
    return pen >= 1 && pen <= 12;
}

// Pages print colour number 1 as 4 and 4 as 1.
int ExchangeBlueAndBlack(int c) {
    if (c == 1) {
        return 4;
    }
    return c == 4 ? 1 : c;
}

// The colour number of the pen with 1 and 4 exchanged; 0 for pen 0.
int ColourNumberOf(const PrintSettings& settings, int pen) {
    if (!ValidPen(pen)) {
        return 0;
    }
    // penno starts at pen 1, so pen 1 reads index 0; ValidPen has already kept pen 0 and pens
    // above 12 away.
    return ExchangeBlueAndBlack(settings.penno[static_cast<size_t>(pen - 1)]);
}

// Numbers outside 0 to 12 give black before the table is indexed. A white entry also becomes
// black, since white would not show on paper.
platform::Color TableColour(const PrintState& print, int number) {
    if (number == BlackColourNumber || number < 0 || number >= PagePenCount) {
        return platform::Black;
    }
    const platform::Color colour = print.penColors[static_cast<size_t>(number)];
    return colour == platform::White ? platform::Black : colour;
}

// "r g b " with one decimal each, white as black.
std::string ColourOperands(const PrintState& print, int number) {
    const platform::Color colour = TableColour(print, number);
    std::string line;
    for (const uint8_t component :
         {platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour)}) {
        // Every component keeps its trailing space, so callers can append the operator directly: a
        // component of 128 gives 0.502 and is written as "0.5 ".
        line += platform::FormatRealFixed(component / 255.0, 1) + " ";
    }
    return line;
}

} // namespace

platform::Color PagePenColor(const PrintState& print, int pen) {
    return TableColour(print, ColourNumberOf(print.settings, pen));
}

platform::Pen PagePen(const PrintState& print, const PrintJobState& job, int pen) {
    double millimetres = 0;
    if (ValidPen(pen)) {
        const auto index = static_cast<size_t>(pen - 1);
        millimetres = print.settings.monochrome != 0 ? print.lineWidthFactors[index]
                                                     : print.settings.width[index];
    }
    // The page's pixels per millimetre times the pen width, truncated: 4960 pixels over 210 mm and
    // a 0.25 mm pen give 5.9, so 5. An unset page width gives 0 instead of a division by zero.
    const int width = job.pageWidthMm > 0
                          ? display::TruncToInt(job.pageWidthPixels * millimetres / job.pageWidthMm)
                          : 0;
    const platform::Color colour =
        print.settings.monochrome != 0 ? platform::Black : PagePenColor(print, pen);
    return {platform::PenStyle::Solid, width, colour};
}

std::string PdfStrokePenText(const PrintState& print, int pen) {
    const PrintSettings& settings = print.settings;
    // The width comes from the print settings in monochrome too; 0.25 mm becomes 0.709 points.
    double width = ValidPen(pen) ? settings.width[static_cast<size_t>(pen - 1)] : 0.0;
    width *= PointsPerMillimetre;
    if (width == 0) {
        width = ZeroWidthPoints;
    }
    std::string text = platform::FormatRealFixed(width, 3) + " w\n";
    if (settings.monochrome != 0) {
        return text + "0 G";
    }
    return text + ColourOperands(print, ColourNumberOf(settings, pen)) + "RG";
}

int16_t SetPdfStrokePen(CPdfDocument& pdf, const PrintState& print, int pen) {
    return pdf.WriteContentLine(PdfStrokePenText(print, pen));
}

// Takes a colour number, not a pen, so there is no penno lookup and only the exchange is applied.
int16_t SetPdfFillPen(CPdfDocument& pdf, const PrintState& print, int colourNumber) {
    if (print.settings.monochrome != 0) {
        return pdf.WriteContentLine("0 g");
    }
    return pdf.WriteContentLine(ColourOperands(print, ExchangeBlueAndBlack(colourNumber)) + "rg");
}

} // namespace print
