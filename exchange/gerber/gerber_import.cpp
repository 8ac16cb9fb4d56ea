#include "exchange/gerber/gerber_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "exchange/gerber/excellon_reader.h"
#include "exchange/gerber/gerber_interpreter.h"
#include "exchange/gerber/gerber_reader.h"
#include "platform/byte_order_mark.h"
#include "platform/cp932.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;

// Bytes that the file tests look at.
constexpr size_t FileTestBytes = 1000;
// A drill file without a header shows its tool definitions and first hits within these bytes.
constexpr size_t DrillTestBytes = 65536;
constexpr std::string_view DrillFileStart = "M48";

// Up to count bytes from the start of a regular file, without a byte order mark at their start;
// nullopt when it cannot be read.
std::optional<std::string> ReadFileHead(const std::string& path, size_t count) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes(count, '\0');
    size_t read = std::fread(bytes.data(), 1, count, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    bytes.resize(read);
    bytes.erase(0, bytes.size() - platform::WithoutByteOrderMark(bytes).size());
    return bytes;
}

bool IsPrintableSingleByte(unsigned char c) {
    constexpr unsigned char FirstHalfWidthKana = 0xA1;
    constexpr unsigned char LastHalfWidthKana = 0xDF;
    return (c >= 0x20 && c <= 0x7E) || (c >= FirstHalfWidthKana && c <= LastHalfWidthKana);
}

bool IsCp932TrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

std::string_view WithoutCarriageReturn(std::string_view line) {
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

bool StartsWithNumber(std::string_view text) {
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) != 0 ||
                             text.front() == '.' || text.front() == '+' || text.front() == '-');
}

// "T01C0.8", also with feed and speed words before the diameter.
bool IsToolDefinition(std::string_view line) {
    if (!line.starts_with('T') || line.size() < 2 ||
        std::isdigit(static_cast<unsigned char>(line[1])) == 0) {
        return false;
    }
    const size_t c = line.find('C');
    return c != std::string_view::npos && StartsWithNumber(line.substr(c + 1));
}

bool IsHit(std::string_view line) {
    return (line.starts_with('X') || line.starts_with('Y')) && StartsWithNumber(line.substr(1));
}

// A drill program without its header: tool definitions and hits in complete lines, and no "*",
// which ends every block of Gerber data.
bool HasToolsAndHits(std::string_view text) {
    bool tools = false;
    bool hits = false;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        const std::string_view line = WithoutCarriageReturn(text.substr(0, end));
        if (line.find('*') != std::string_view::npos) {
            return false;
        }
        tools = tools || IsToolDefinition(line);
        hits = hits || IsHit(line);
        if (tools && hits) {
            return true;
        }
        text.remove_prefix(end + 1);
    }
    return false;
}

// The unit and coordinate words of the block in the reader.
void TakeGCodes(CGerberReader& reader) {
    for (int i = 0; i < reader.GetWordCount(); ++i) {
        const CGerberWord& word = *reader.GetWord(i);
        if (word.letter != 'G') {
            continue;
        }
        switch (word.integerValue) {
        case 70:
        case 71:
            reader.unit = word.integerValue == 70 ? GerberInches : GerberMillimetres;
            break;
        case 90:
        case 91:
            reader.incremental = word.integerValue == 91 ? 1 : 0;
            break;
        default:
            break;
        }
    }
}

int ClampDigits(int digits) {
    return std::clamp(digits, MinGerberSettingDigits, MaxGerberSettingDigits);
}

// Reads one file by its content, a drill file with the reader's own state and Gerber data with
// the settings: GerberDataEnded, or GerberDrawingFull.
int16_t ReadFile(CGerberReader& reader, const std::string& path,
                 const GerberImportSettings& settings, GerberImportState& state) {
    bool drill = IsExcellonFile(path);
    if (!drill && !IsGerberTextFile(path)) {
        return GerberDataEnded;
    }
    if (!drill) {
        ApplyGerberSettings(settings, reader);
    }
    if (reader.OpenFile(path) != GerberFileOpened) {
        return GerberDataEnded;
    }
    const std::string earlierError = std::move(state.errorText);
    state.errorText.clear();
    int16_t result = GerberDataEnded;
    if (drill) {
        reader.mode = GerberLineMode;
        result = ReadExcellon(reader, state);
    } else {
        result = InterpretGerber(reader, state);
    }
    reader.CloseAllFiles();
    if (!earlierError.empty()) {
        state.errorText = earlierError;
    } else if (!state.errorText.empty()) {
        state.errorText = fs::path(path).filename().string() + ": " + state.errorText;
    }
    return result;
}

// The regular files of the folder of no more than the size limit, in name order so that the
// layers do not depend on the order of the directory listing.
std::vector<fs::path> FolderFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return files;
    }
    for (const fs::directory_entry& entry : entries) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError) &&
            entry.file_size(entryError) <= MaxGerberFolderFileBytes && !entryError) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The file's name in the drawing's code page where it converts, else its bytes as they stand.
std::string LayerNameOf(const fs::path& file) {
    std::string name = file.filename().string();
    return platform::Utf8ToCp932(name).value_or(name);
}

// Every file of the folder on a layer of its own; false when the drawing took no more elements
// in some file. added counts the elements of every file.
bool ReadFolder(CGerberReader& reader, const std::string& path,
                const GerberImportSettings& settings, GerberImportState& state,
                model::LayerNameTable& names, int64_t& added) {
    for (model::FixedText<80>& name : names) {
        name.Clear();
    }
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    bool taken = true;
    for (const fs::path& file : FolderFiles(folder)) {
        state.elementCount = 0;
        if (ReadFile(reader, file.string(), settings, state) == GerberDrawingFull) {
            taken = false;
        }
        added += state.elementCount;
        if (state.elementCount > 0) {
            names[state.layer].Set(LayerNameOf(file));
            state.layer = static_cast<uint16_t>(std::min(state.layer + 1, LastGerberLayer));
        }
        reader.Reset();
        reader.RestoreDefaults();
    }
    return taken;
}

} // namespace

GerberImportSettings PreScanGerber(const std::string& path) {
    GerberImportSettings settings;
    CGerberReader reader;
    if (reader.OpenFile(path) != GerberFileOpened) {
        return settings;
    }
    // A file that gives no unit (no MO parameter, no G70 or G71) is in inches, the format's
    // older default, as the writers of such files meant.
    reader.unit = GerberInches;
    int result = reader.ParseGerberParameters();
    if (result <= 0) {
        return settings;
    }
    while (result > 0) {
        TakeGCodes(reader);
        result = reader.ParseGerberParameters();
    }
    settings.unit = reader.unit == GerberInches ? GerberSettingInches : GerberSettingMillimetres;
    settings.coordinateMode =
        reader.incremental != 0 ? GerberSettingIncremental : GerberSettingAbsolute;
    settings.zeroOmission = reader.zeroOmission;
    settings.integerDigits = ClampDigits(reader.xIntegerDigits);
    settings.decimalDigits = ClampDigits(reader.xDecimalDigits);
    settings.scaleX = reader.scaleX;
    settings.scaleY = reader.scaleY;
    return settings;
}

void ApplyGerberSettings(const GerberImportSettings& settings, CGerberReader& reader) {
    reader.unit = settings.unit == GerberSettingInches ? GerberInches : GerberMillimetres;
    reader.incremental = settings.coordinateMode == GerberSettingIncremental ? 1 : 0;
    auto integerDigits = static_cast<int16_t>(settings.integerDigits);
    auto decimalDigits = static_cast<int16_t>(settings.decimalDigits);
    reader.xIntegerDigits = integerDigits;
    reader.yIntegerDigits = integerDigits;
    reader.xDecimalDigits = decimalDigits;
    reader.yDecimalDigits = decimalDigits;
    reader.zeroOmission =
        settings.zeroOmission == 1 ? GerberTrailingZerosOmitted : GerberLeadingZerosOmitted;
    reader.scaleX = settings.scaleX;
    reader.scaleY = settings.scaleY;
    CGerberAperture& aperture = reader.DefaultAperture();
    aperture.shape =
        settings.apertureShape == GerberSettingSquare ? ApertureRectangle : ApertureCircle;
    aperture.values[0] = settings.apertureSize;
}

bool IsExcellonFile(const std::string& path) {
    std::optional<std::string> head = ReadFileHead(path, DrillTestBytes);
    if (!head.has_value()) {
        return false;
    }
    std::string_view rest = *head;
    // Blank lines, comments and the rewind stop "%" that some programs write before the header.
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        const std::string_view line = WithoutCarriageReturn(rest.substr(0, end));
        if (!line.empty() && !line.starts_with(';') && line != "%") {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    if (rest.size() > DrillFileStart.size() && rest.starts_with(DrillFileStart)) {
        return true;
    }
    return HasToolsAndHits(rest);
}

bool IsGerberTextFile(const std::string& path) {
    std::optional<std::string> head = ReadFileHead(path, FileTestBytes);
    if (!head.has_value()) {
        return false;
    }
    const std::string& bytes = *head;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (IsPrintableSingleByte(c) || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        if (!platform::IsCp932LeadByte(c)) {
            return false;
        }
        if (i + 1 == bytes.size()) {
            return true;
        }
        if (!IsCp932TrailByte(static_cast<unsigned char>(bytes[++i]))) {
            return false;
        }
    }
    return true;
}

int16_t ReadGerberFolder(const std::string& path, const GerberImportSettings& settings,
                         std::string* errorText, GerberLeftOutKinds* leftOut) {
    CGerberReader reader;
    GerberImportState state;
    model::DrawingState& drawing = model::GlobalDrawingState();
    model::CommitStep(*drawing.currentElementList);
    bool taken = true;
    int64_t added = 0;
    if (settings.readAll == 0) {
        taken = ReadFile(reader, path, settings, state) != GerberDrawingFull;
        added = state.elementCount;
    } else {
        model::LayerNameTable& names = drawing.document.layerNames;
        model::LayerNameTable kept = names;
        taken = ReadFolder(reader, path, settings, state, names, added);
        if (!state.errorText.empty()) {
            names = kept;
        }
    }
    if (leftOut != nullptr) {
        *leftOut = std::move(state.leftOut);
    }
    if (!state.errorText.empty()) {
        if (errorText != nullptr) {
            *errorText = state.errorText;
        }
        return GerberFolderReadError;
    }
    if (!taken) {
        return GerberFolderDrawingFull;
    }
    return added > 0 ? GerberFolderRead : GerberFolderNothingRead;
}

} // namespace exchange
