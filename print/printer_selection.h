#pragma once
// The program's one printer selection: the names of the chosen print queue and its printer mode
// (paper, orientation, copies, resolution), filled at start-up from the profile or from the
// system's default queue, changed by the print dialog's printer set-up, used by every print and
// preview, and written back to the profile at exit. The mode is stored as a byte image of its
// own layout in hexadecimal lines, so settings of a later layout survive an older program.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/paper_list.h"
#include "print/print_settings.h"

namespace print {

// The names block: the queue is the device.
struct PrinterNames {
    std::string driver;
    std::string device;
    std::string output;
    int16_t isDefault = 0; // 1 when the system's default queue was taken
};

inline constexpr int16_t PortraitOrientation = 1;
inline constexpr int16_t LandscapeOrientation = 2;

struct PrinterMode {
    std::string queue;
    int32_t pageSizeId = -1; // the user interface's page size id; -1 none chosen
    int16_t paperSize = 0;   // the paper number (see CPaperList); 0 none chosen
    int16_t orientation = PortraitOrientation;
    int16_t copies = 1;
    int16_t resolution = 0; // dots per inch; 0 the printer's own

    bool operator==(const PrinterMode&) const = default;
};

// The image: size and extra size, layout version, the fields, and the queue name zero-padded.
inline constexpr size_t PrinterModeImageBytes = 160;
inline constexpr size_t PrinterModeQueueBytes = 128;
// A stored length of this or less is no image of any layout.
inline constexpr long ShortestPrinterModeLength = 152;
// Longer stored lengths are refused, so a broken profile cannot make the program allocate much.
inline constexpr long LongestPrinterModeLength = 64 * 1024;

std::vector<uint8_t> PrinterModeImage(const PrinterMode& mode);
// Bytes missing at the end keep their defaults.
PrinterMode ParsePrinterModeImage(std::span<const uint8_t> image);

struct PrinterSelection {
    std::optional<PrinterNames> names;
    std::optional<PrinterMode> mode;
};

PrinterSelection& GlobalPrinterSelection();

// Start-up: the profile's printer, else the system's default queue (else nothing).
void InitPrinterSettings(PrinterSelection& selection, PrinterSystem& system);
// Shut-down and the set-up retry: writes the selection to the profile and forgets it.
void SavePrinterSettings(PrinterSelection& selection);
// Forgets the selection and takes the system's default queue; false when there is none.
bool SelectDefaultPrinter(PrinterSelection& selection, PrinterSystem& system);

bool ReadPrinterSettings(PrinterSelection& selection);
bool WritePrinterSettings(const PrinterSelection& selection);
bool ReadDevNamesSettings(PrinterSelection& selection);
bool WriteDevNamesSettings(const PrinterSelection& selection);
bool ReadDevModeSettings(PrinterSelection& selection);
bool WriteDevModeSettings(const PrinterSelection& selection);

// Section "PrintExt" replaced by keys L0, L1, ... of 16 bytes each in lower-case hex.
bool WritePrintExtLines(std::span<const uint8_t> data);
// Fills buffer from those keys up to its size or the first missing key; the bytes filled.
size_t ReadPrintExtLines(std::span<uint8_t> buffer);
std::string FormatHexByte(uint8_t byte);
// Two hex digits (a digit that is none counts 0).
uint8_t ParseHexByte(std::string_view text);

// Copies the names out; a null target is skipped. False when there are no names.
bool ReadDevNames(const PrinterSelection& selection, std::string* driver, std::string* device,
                  std::string* output);
PrinterMode* LockDevMode(PrinterSelection& selection);

// The standard paper name the print settings' paper row asks the printer for.
std::string_view PaperNameForDrawing(int16_t paperNo);
// With PaperSet on and a paper row other than "E", sets the mode's paper to the printer's paper
// of the drawing's size, and the orientation (landscape for rows 0-15, the other way with
// Rotate). True when the mode changed; a paper the printer does not list changes nothing.
bool SetPrinterPaperForDrawing(const PrintSettings& settings, PrinterMode& mode,
                               PrinterSystem& system);

int16_t GetPrintCopies(const PrinterSelection& selection);
void SetPrintCopies(PrinterSelection& selection, int16_t copies);

} // namespace print
