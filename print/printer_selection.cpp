/*
 * Carries the printer selection between memory and the profile and fits a drawing's paper to the
 * printer. The names are plain text keys in section "Print"; the mode becomes a byte image, with
 * its length in "Print" and its bytes as hex lines in "PrintExt". Writing goes from
 * PrinterModeImage through WritePrintExtLines, and reading runs back through ReadPrintExtLines and
 * ParsePrinterModeImage, so the two image functions must change together. The section readers
 * refuse a part that is already filled, so the selection has to be emptied before a reload.
 */
#include "print/printer_selection.h"

#include <algorithm>
#include <charconv>

#include "platform/byte_order.h"
#include "platform/profile.h"

namespace print {

namespace {

constexpr std::string_view PrintSection = "Print";
constexpr std::string_view PrintExtSection = "PrintExt";
constexpr size_t NameBufferBytes = 256;
constexpr size_t ExtLineBufferBytes = 128;
constexpr size_t BytesPerExtLine = 16;
constexpr uint16_t PrinterModeLayout = 1;
constexpr size_t PrinterModeReservedBytes = 12;
constexpr std::string_view CupsDriver = "CUPS";
constexpr std::string_view CupsOutput = "CUPS";
constexpr int16_t FreePaperNo = 15; // "E": the printer's paper stays

std::string ExtLineKey(size_t line) {
    return "L" + std::to_string(line);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// The leading integer of a profile text, as far as it goes.
std::optional<long> LeadingInteger(std::string_view text) {
    long value = 0;
    // Parsing stops at the first character outside the number, so "160x" gives 160. Empty text, a
    // leading space or a value too large for long gives nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::optional<long>(value) : std::nullopt;
}

} // namespace

// The layout is 6 bytes of sizes and layout number, 10 of 16-bit fields, 4 for the page size id,
// 12 reserved and 128 for the queue, together 160. Moving the queue or any field would make
// ParsePrinterModeImage misread images already stored.
std::vector<uint8_t> PrinterModeImage(const PrinterMode& mode) {
    std::vector<uint8_t> image;
    platform::ByteWriter writer(image);
    writer.U16(static_cast<uint16_t>(PrinterModeImageBytes));
    writer.U16(0); // no extra bytes
    writer.U16(PrinterModeLayout);
    writer.I16(mode.orientation);
    writer.I16(mode.paperSize);
    writer.I16(mode.copies);
    writer.I16(mode.resolution);
    writer.I16(0); // reserved
    writer.I32(mode.pageSizeId);
    writer.Zeros(PrinterModeReservedBytes);
    // At most 127 bytes of the name are kept, so at least one zero follows and marks its end.
    const std::string_view queue =
        std::string_view(mode.queue)
            .substr(0, std::min(mode.queue.size(), PrinterModeQueueBytes - 1));
    writer.Text(queue);
    writer.Zeros(PrinterModeQueueBytes - queue.size());
    return image;
}

PrinterMode ParsePrinterModeImage(std::span<const uint8_t> stored) {
    // Starting from a default image lets a short input replace only the bytes it has: with 156
    // stored bytes the last 4 stay zero. Input beyond 160 bytes is ignored.
    std::vector<uint8_t> image = PrinterModeImage(PrinterMode{});
    std::copy_n(stored.begin(), std::min(stored.size(), image.size()), image.begin());
    platform::ByteReader reader(image);
    reader.Skip(6); // sizes and layout
    PrinterMode mode;
    mode.orientation = reader.I16();
    mode.paperSize = reader.I16();
    mode.copies = reader.I16();
    mode.resolution = reader.I16();
    reader.Skip(2);
    mode.pageSizeId = reader.I32();
    reader.Skip(PrinterModeReservedBytes);
    const auto queue = std::span<const uint8_t>(image).subspan(reader.Position());
    const auto end = std::find(queue.begin(), queue.end(), uint8_t{0});
    mode.queue.assign(queue.begin(), end);
    return mode;
}

PrinterSelection& GlobalPrinterSelection() {
    static PrinterSelection selection;
    return selection;
}

void InitPrinterSettings(PrinterSelection& selection, PrinterSystem& system) {
    selection = {};
    // A failed read may leave names without a mode; SelectDefaultPrinter empties the selection
    // first, so no such half survives.
    if (!ReadPrinterSettings(selection)) {
        SelectDefaultPrinter(selection, system);
    }
}

// Emptying the selection lets a later ReadPrinterSettings fill it again, and ends the life of
// pointers from LockDevMode.
void SavePrinterSettings(PrinterSelection& selection) {
    WritePrinterSettings(selection);
    selection = {};
}

bool SelectDefaultPrinter(PrinterSelection& selection, PrinterSystem& system) {
    selection = {};
    const std::optional<std::string> queue = system.DefaultQueue();
    if (!queue) {
        return false;
    }
    // The queue name is stored as the device and below as the mode's queue, because
    // SetPrinterPaperForDrawing gets only the mode and looks up papers by that name.
    selection.names = PrinterNames{std::string(CupsDriver), *queue, std::string(CupsOutput), 1};
    selection.mode = PrinterMode{};
    selection.mode->queue = *queue;
    return true;
}

bool ReadPrinterSettings(PrinterSelection& selection) {
    return ReadDevNamesSettings(selection) && ReadDevModeSettings(selection);
}

bool WritePrinterSettings(const PrinterSelection& selection) {
    return WriteDevNamesSettings(selection) && WriteDevModeSettings(selection);
}

bool ReadDevNamesSettings(PrinterSelection& selection) {
    if (selection.names) {
        return false;
    }
    const std::string isDefault =
        platform::ProfileGetText(PrintSection, "DefaultPrinter", "", NameBufferBytes);
    PrinterNames names;
    names.driver = platform::ProfileGetText(PrintSection, "Driver", "", NameBufferBytes);
    names.device = platform::ProfileGetText(PrintSection, "Device", "", NameBufferBytes);
    names.output = platform::ProfileGetText(PrintSection, "Output", "", NameBufferBytes);
    // All four texts are required, and the selection is not touched until they have been found.
    if (isDefault.empty() || names.driver.empty() || names.device.empty() || names.output.empty()) {
        return false;
    }
    names.isDefault = static_cast<int16_t>(LeadingInteger(isDefault).value_or(0));
    selection.names = std::move(names);
    return true;
}

bool WriteDevNamesSettings(const PrinterSelection& selection) {
    if (!selection.names) {
        return false;
    }
    const PrinterNames& names = *selection.names;
    bool written = platform::ProfilePutText(PrintSection, "Driver", names.driver);
    written &= platform::ProfilePutText(PrintSection, "Device", names.device);
    written &= platform::ProfilePutText(PrintSection, "Output", names.output);
    written &=
        platform::ProfilePutText(PrintSection, "DefaultPrinter", std::to_string(names.isDefault));
    return written;
}

bool ReadDevModeSettings(PrinterSelection& selection) {
    if (selection.mode) {
        return false;
    }
    const std::optional<long> length =
        LeadingInteger(platform::ProfileGetText(PrintSection, "ExtLength", "", NameBufferBytes));
    if (!length || *length <= ShortestPrinterModeLength || *length > LongestPrinterModeLength) {
        return false;
    }
    // Accepted lengths run from 153 to 65536. With 156 the default image loses 4 bytes, with 200
    // it gains 40 zero bytes. The stored lines then overwrite it from the start, and bytes they do
    // not reach keep these values.
    std::vector<uint8_t> image = PrinterModeImage(PrinterMode{});
    image.resize(static_cast<size_t>(*length));
    ReadPrintExtLines(image);
    selection.mode = ParsePrinterModeImage(image);
    return true;
}

bool WriteDevModeSettings(const PrinterSelection& selection) {
    if (!selection.mode) {
        return false;
    }
    const std::vector<uint8_t> image = PrinterModeImage(*selection.mode);
    return platform::ProfilePutText(PrintSection, "ExtLength", std::to_string(image.size())) &&
           WritePrintExtLines(image);
}

bool WritePrintExtLines(std::span<const uint8_t> data) {
    platform::ProfileWriteBatch batch;
    // Old lines go first, or a shorter image would leave higher keys behind that belong to the
    // earlier one. A 160-byte image makes ten lines, L0 to L9.
    bool written = platform::ProfileDeleteSection(PrintExtSection);
    for (size_t start = 0, line = 0; start < data.size(); start += BytesPerExtLine, ++line) {
        std::string text;
        for (uint8_t byte : data.subspan(start, std::min(BytesPerExtLine, data.size() - start))) {
            text += FormatHexByte(byte);
        }
        written &= platform::ProfilePutText(PrintExtSection, ExtLineKey(line), text);
    }
    // Commit stands first so that it runs even when one of the writes has failed.
    return batch.Commit() && written;
}

size_t ReadPrintExtLines(std::span<uint8_t> buffer) {
    size_t filled = 0;
    for (size_t line = 0; filled < buffer.size(); ++line) {
        const std::string text =
            platform::ProfileGetText(PrintExtSection, ExtLineKey(line), "", ExtLineBufferBytes);
        if (text.empty()) {
            break;
        }
        // At most 32 digits of a line count, and an odd last digit is dropped. Bytes are packed
        // without gaps: if L0 holds only 20 digits, L1 continues at byte 10.
        const std::string_view digits = std::string_view(text).substr(0, 2 * BytesPerExtLine);
        for (size_t at = 0; at + 1 < digits.size() && filled < buffer.size(); at += 2) {
            buffer[filled++] = ParseHexByte(digits.substr(at, 2));
        }
    }
    return filled;
}

std::string FormatHexByte(uint8_t byte) {
    constexpr std::string_view Digits = "0123456789abcdef";
    return {Digits[byte >> 4], Digits[byte & 15]};
}

uint8_t ParseHexByte(std::string_view text) {
    if (text.size() < 2) {
        return 0;
    }
    return static_cast<uint8_t>(HexDigit(text[0]) * 16 + HexDigit(text[1]));
}

bool ReadDevNames(const PrinterSelection& selection, std::string* driver, std::string* device,
                  std::string* output) {
    if (!selection.names) {
        return false;
    }
    if (driver != nullptr) {
        *driver = selection.names->driver;
    }
    if (device != nullptr) {
        *device = selection.names->device;
    }
    if (output != nullptr) {
        *output = selection.names->output;
    }
    return true;
}

// The pointer leads into the selection itself, so changes made through it are what
// WritePrinterSettings stores. Null means there is no mode.
PrinterMode* LockDevMode(PrinterSelection& selection) {
    return selection.mode ? &*selection.mode : nullptr;
}

// Rows 1 to 14 share their name with the row 16 higher: 3 and 19 both give A3. Numbers without a
// case, such as 0, 16 and negative ones, give A0.
std::string_view PaperNameForDrawing(int16_t paperNo) {
    switch (paperNo) {
    case 1:
    case 17:
        return "A1";
    case 2:
    case 18:
        return "A2";
    case 3:
    case 19:
        return "A3";
    case 4:
    case 20:
        return "A4";
    case 5:
    case 21:
    case 31:
        return "B0";
    case 6:
    case 14:
    case 22:
    case 30:
        return "B1";
    case 7:
    case 13:
    case 23:
    case 29:
        return "B2";
    case 8:
    case 12:
    case 24:
    case 28:
        return "B3";
    case 9:
    case 11:
    case 25:
    case 27:
        return "B4";
    case 10:
    case 26:
        return "B5";
    default:
        return "A0";
    }
}

bool SetPrinterPaperForDrawing(const PrintSettings& settings, PrinterMode& mode,
                               PrinterSystem& system) {
    if (settings.paperSet == 0 || settings.selectSize == 2 || settings.paperNo == FreePaperNo) {
        return false;
    }
    CPaperList papers;
    papers.LoadForPrinter(mode.queue, system);
    const uint16_t id = papers.FindPaperId(PaperNameForDrawing(settings.paperNo));
    // The mode is not written until the paper has been found, so a false result leaves it as it
    // was.
    if (id == 0) {
        return false;
    }
    // Rotate swaps the orientation the row stands for: row 3 is landscape without it and portrait
    // with it, row 19 the reverse.
    const bool landscape =
        (settings.paperNo >= 0 && settings.paperNo <= 15) != (settings.rotate != 0);
    mode.paperSize = static_cast<int16_t>(id);
    mode.pageSizeId = -1; // the paper number decides
    mode.orientation = landscape ? LandscapeOrientation : PortraitOrientation;
    return true;
}

// 0 is the answer when there is no mode; a new mode starts with 1 copy.
int16_t GetPrintCopies(const PrinterSelection& selection) {
    return selection.mode ? selection.mode->copies : 0;
}

void SetPrintCopies(PrinterSelection& selection, int16_t copies) {
    if (selection.mode) {
        selection.mode->copies = copies;
    }
}

} // namespace print
