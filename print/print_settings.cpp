/*
 * Reads and writes print settings as text in the profile and supplies the paper table and the
 * values a dialog starts from. ReadPrintSection and WritePrintSection handle one section at a
 * time; LoadPrintSettings and SavePrintSettings call them for both instances, the save within one
 * batch. Key names and formats are spelled out separately in the reader and the writer, so the two
 * must be changed together.
 */
#include "print/print_settings.h"

#include <string>

#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "print/profile_lists.h"

namespace print {

namespace {

constexpr std::string_view PrintSection = "Print";
constexpr std::string_view PdfSection = "Pdf";
constexpr std::string_view DefaultSizeText = "1189.0,841.0"; // the first row of the table
constexpr std::string_view DefaultOffsetText = "0,0";

// The position in this table is what paperNo stores, so moving a row would change the meaning of
// saved settings. Each upright paper lies 16 rows after its landscape twin: A4 is row 4 and @A4
// row 20.
constexpr std::array<PaperSize, PaperSizeCount> Papers = {{
    {"A0", 1189, 841},    {"A1", 841, 594},     {"A2", 594, 420},     {"A3", 420, 297},
    {"A4", 297, 210},     {"B0", 1455, 1029},   {"B1", 1029, 728},    {"B2", 728, 515},
    {"B3", 515, 364},     {"B4", 364, 257},     {"B5", 257, 182},     {"A", 279.4, 215.9},
    {"B", 431.8, 279.4},  {"C", 558.8, 431.8},  {"D", 863.6, 558.8},  {"E", 1117.6, 863.6},
    {"@A0", 841, 1189},   {"@A1", 594, 841},    {"@A2", 420, 594},    {"@A3", 297, 420},
    {"@A4", 210, 297},    {"@B0", 1029, 1455},  {"@B1", 728, 1029},   {"@B2", 515, 728},
    {"@B3", 364, 515},    {"@B4", 257, 364},    {"@B5", 182, 257},    {"@A", 215.9, 279.4},
    {"@B", 279.4, 431.8}, {"@C", 431.8, 558.8}, {"@D", 558.8, 863.6}, {"@E", 863.6, 1117.6},
    {"Free", 420, 297},
}};

constexpr std::array<double, SettingsPenCount> OfferedWidths = {1.5, 1.5, 1.5, 1.0, 1.0, 1.0,
                                                                1.0, 0,   0,   0,   0,   0};

std::array<double, 2> ReadPair(std::string_view section, std::string_view key,
                               std::string_view defaultText, std::string_view fallback) {
    std::string text = ReadProfileKey(section, key, defaultText);
    // A key that is there but empty is treated like a missing one, so the pair comes from the
    // fallback.
    if (text.empty()) {
        text = fallback;
    }
    return ParseList<double, 2>(text, fallback, platform::TextToReal);
}

} // namespace

void ReadPrintSection(std::string_view section, PrintSettings& settings, bool penNumbers) {
    settings.paperNo =
        static_cast<int16_t>(platform::TextToInt(ReadProfileKey(section, "PaperNo", "0")));
    const std::array<double, 2> size = ReadPair(section, "Size", "", DefaultSizeText);
    settings.sizeWidth = size[0];
    settings.sizeHeight = size[1];
    const std::array<double, 2> offset =
        ReadPair(section, "Offset", DefaultOffsetText, DefaultOffsetText);
    settings.offsetX = offset[0];
    settings.offsetY = offset[1];
    settings.magnification =
        platform::TextToReal(ReadProfileKey(section, "Magnification", "100.0"));
    // A missing key gives 0 here, full paper, although a freshly made PrintSettings starts with 2.
    settings.selectSize =
        static_cast<int16_t>(platform::TextToInt(ReadProfileKey(section, "SelectSize", "0")));
    platform::ProfileGetOnOff(settings.division, section, "Division");
    platform::ProfileGetNotOff(settings.monochrome, section, "Monochrome");
    settings.width = ReadList<double, SettingsPenCount>(section, "Width", DefaultWidthText,
                                                        platform::TextToReal);
    platform::ProfileGetOnOff(settings.rotate, section, "Rotate");
    platform::ProfileGetOnOff(settings.penSort, section, "PenSort");
    platform::ProfileGetOnOff(settings.paperSet, section, "PaperSet");
    // Without penNumbers the caller's penno stays as it was.
    if (penNumbers) {
        settings.penno = ReadList<int16_t, SettingsPenCount>(section, "Penno", DefaultPennoText,
                                                             platform::TextToInt);
    }
}

namespace {

std::string PairText(double first, double second) {
    // Three decimals for each number, so 279.4 by 215.9 is stored as "279.400,215.900".
    return platform::FormatRealFixed(first, 3) + "," + platform::FormatRealFixed(second, 3);
}

} // namespace

bool WritePrintSection(std::string_view section, const PrintSettings& settings, bool penNumbers) {
    using platform::ProfilePutOnOff;
    using platform::ProfilePutText;
    // The first put starts the result and the others are joined by &=, so the remaining keys are
    // tried even after a failure.
    bool stored =
        ProfilePutText(section, "Size", PairText(settings.sizeWidth, settings.sizeHeight));
    stored &= ProfilePutText(section, "PaperNo", IntText(settings.paperNo));
    stored &= ProfilePutText(section, "Offset", PairText(settings.offsetX, settings.offsetY));
    // One decimal is kept: 33.33 percent is read back as 33.3.
    stored &= ProfilePutText(section, "Magnification",
                             platform::FormatRealFixed(settings.magnification, 1));
    stored &= ProfilePutText(section, "SelectSize", IntText(settings.selectSize));
    stored &= ProfilePutOnOff(settings.division, section, "Division");
    stored &= ProfilePutOnOff(settings.monochrome, section, "Monochrome");
    stored &= ProfilePutText(section, "Width", ListText(settings.width, [](double width) {
                                 return platform::FormatRealFixed(width, 2);
                             }));
    stored &= ProfilePutOnOff(settings.rotate, section, "Rotate");
    stored &= ProfilePutOnOff(settings.penSort, section, "PenSort");
    stored &= ProfilePutOnOff(settings.paperSet, section, "PaperSet");
    if (penNumbers) {
        stored &= ProfilePutText(section, "Penno", ListText(settings.penno, IntText));
    }
    return stored;
}

PrintSettingsInstances& GlobalPrintSettings() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static PrintSettingsInstances instances;
    return instances;
}

void LoadPrintSettings(PrintSettingsInstances& settings) {
    ReadPrintSection(PrintSection, settings.print, true);
    ReadPrintSection(PdfSection, settings.pdf, true);
    // These four assignments have to follow the read, which has just filled the fields from the
    // section; placed before it they would be overwritten. A later save writes the zeros back to
    // "Pdf".
    settings.pdf.offsetX = 0;
    settings.pdf.offsetY = 0;
    settings.pdf.rotate = 0;
    settings.pdf.penSort = 0;
}

bool SavePrintSettings(const PrintSettingsInstances& settings) {
    platform::ProfileWriteBatch batch;
    bool stored = WritePrintSection(PrintSection, settings.print, true);
    stored &= WritePrintSection(PdfSection, settings.pdf, true);
    return batch.Commit() && stored;
}

PrintSettings OfferedPrintValues(const PrintSettings& loaded) {
    // Starting from a copy lets paperNo and the two sizes through; a new member of PrintSettings
    // would also pass unless it is set below.
    PrintSettings offered = loaded;
    offered.offsetX = 0;
    offered.offsetY = 0;
    offered.magnification = 100.0;
    offered.selectSize = 0;
    offered.division = 0;
    offered.monochrome = 1;
    offered.width = OfferedWidths;
    offered.rotate = 0;
    offered.penSort = 0;
    offered.paperSet = 0;
    offered.penno.fill(1);
    return offered;
}

const std::array<PaperSize, PaperSizeCount>& PaperSizeTable() {
    return Papers;
}

int16_t FindPaperRow(double width, double height) {
    // The loop stops before the Free row, whose 420 by 297 equals A3, so that size is found as row
    // 3. The comparison is exact: 297 by 210 gives row 4, but 297.5 by 210 gives FreePaperRow.
    for (int row = 0; row < FreePaperRow; ++row) {
        if (Papers[static_cast<size_t>(row)].width == width &&
            Papers[static_cast<size_t>(row)].height == height) {
            return static_cast<int16_t>(row);
        }
    }
    return FreePaperRow;
}

} // namespace print
