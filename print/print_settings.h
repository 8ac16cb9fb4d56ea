#pragma once
// The print settings record: what a print or a PDF save lays out and how it draws the pens. The
// program keeps two instances, the print settings (profile section "Print") and the PDF settings
// (section "Pdf"); the print job and the page renderer read the print instance, which a PDF save
// replaces by the PDF instance for the length of its job. Also the table of named paper sizes
// that the print and save-as-PDF dialogs offer.

#include <array>
#include <cstdint>
#include <string_view>

namespace print {

inline constexpr int SettingsPenCount = 12;

struct PrintSettings {
    double sizeWidth = 1189.0; // paper size of the output in mm (for a PDF the page size)
    double sizeHeight = 841.0;
    int16_t paperNo = 0; // row of the PaperSizeTable; FreePaperRow = "Free"
    double offsetX = 0;  // shift of the drawing on the page, mm
    double offsetY = 0;
    double magnification = 100; // percent
    int16_t selectSize = 2;     // 0 full paper, 1 chosen paper size, 2 actual size
    int16_t division = 0;       // print every tile; off: one page
    int16_t monochrome = 0;
    std::array<double, SettingsPenCount> width{}; // pen widths in mm, pen n at n - 1
    int16_t rotate = 0;
    int16_t penSort = 0; // drawn pen by pen in twelve passes
    int16_t paperSet = 0;
    std::array<int16_t, SettingsPenCount> penno = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    bool operator==(const PrintSettings&) const = default;
};

// The two instances the program keeps.
struct PrintSettingsInstances {
    PrintSettings print;
    PrintSettings pdf;
};
PrintSettingsInstances& GlobalPrintSettings();

// Reads section "Print" into print and section "Pdf" into pdf. The PDF instance's Offset is not
// read (0, 0) and its Rotate and PenSort are always off: the save-as-PDF dialog shows none of them.
void LoadPrintSettings(PrintSettingsInstances& settings);
// Writes both sections in one write of the profile; false when the profile could not be written.
bool SavePrintSettings(const PrintSettingsInstances& settings);

// One section's keys; with penNumbers "Penno" too. A missing key keeps its default, a number
// that does not parse reads as 0.
void ReadPrintSection(std::string_view section, PrintSettings& settings, bool penNumbers);
// False when a key could not be written.
bool WritePrintSection(std::string_view section, const PrintSettings& settings, bool penNumbers);

// The values the print dialog offers whatever the profile held, beside the paper size and its
// row, which stay: offset 0, 100 %, full paper, one page, monochrome, no rotation, pen number 1
// for every pen, widths 1.5 mm for pens 1-3, 1.0 for 4-7 and 0 for 8-12, no pen sort, no paper
// set. A print left as offered stores them.
PrintSettings OfferedPrintValues(const PrintSettings& loaded);

struct PaperSize {
    std::string_view name;
    double width = 0;
    double height = 0;
};

inline constexpr int PaperSizeCount = 33;
inline constexpr int FreePaperRow = 32;

// Rows 0-15 landscape, 16-31 the same papers upright ("@" before the name), 32 "Free".
const std::array<PaperSize, PaperSizeCount>& PaperSizeTable();
// The first row whose width and height both equal the size; FreePaperRow when none does.
int16_t FindPaperRow(double width, double height);

} // namespace print
