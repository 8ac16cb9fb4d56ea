// A whole DWG file: the section readers and writers in file order, their failures turned into
// the error text of the failing step.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/dxffile/layer_name_guard.h"
#include "platform/regular_file.h"

#include <array>
#include <memory>
#include <string>

namespace dwg {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The folder of a path, with its separator; "" when the path names none.
std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

struct LoadStep {
    int (CDwgDatabase::*read)(std::FILE*);
    std::string_view errorText;
};

struct SaveStep {
    int (CDwgDatabase::*write)(CDwgBitWriter&);
    std::string_view errorText;
};

} // namespace

int CDwgDatabase::LoadDwg(const std::string& path) {
    // The sections and records are read in map order, each with a seek and a read of its own:
    // the file comes into memory in one read and the decoder reads it from there. A pipe or a
    // device is refused: one would block the open, the other never end.
    return LoadDwgBytes(platform::ReadRegularFile(path), path);
}

int CDwgDatabase::LoadDwg(int fd, const std::string& path) {
    return LoadDwgBytes(platform::ReadOpenFile(fd), path);
}

int CDwgDatabase::LoadDwgBytes(std::optional<std::vector<uint8_t>> bytes, const std::string& path) {
    errorText.clear();
    progressInterval = 20;
    if (!bytes.has_value()) {
        errorText = DwgErrorOpenFile;
        return -1;
    }
    if (bytes->empty()) {
        errorText = DwgErrorLoadFileHeader;
        return -1;
    }
    const std::unique_ptr<std::FILE, FileCloser> file(fmemopen(bytes->data(), bytes->size(), "rb"));
    if (file == nullptr) {
        errorText = DwgErrorOpenFile;
        return -1;
    }
    const int result = Progress(-1, -1) == -2 ? -2 : LoadDwgSections(file.get());
    if (result == -2) {
        return -2;
    }
    if (!errorText.empty() || result != 0) {
        return -1;
    }
    folder = FolderOf(path);
    fileName = path;
    convertContext.heldRecords = CountHeldRecords();
    SetSheetFromExtents(true);
    return 0;
}

int CDwgDatabase::LoadDwgSections(std::FILE* stream) {
    static constexpr std::array<LoadStep, 5> Steps = {{
        {&CDwgDatabase::loadDWGFileHedder, DwgErrorLoadFileHeader},
        {&CDwgDatabase::loadDWGHedder, DwgErrorLoadHeader},
        {&CDwgDatabase::loadDWGClassSec, DwgErrorLoadClasses},
        {&CDwgDatabase::loadDWGObject, DwgErrorLoadObjects},
        {&CDwgDatabase::loadDWGImageData, DwgErrorLoadImage},
    }};
    for (const LoadStep& step : Steps) {
        const int result = (this->*step.read)(stream);
        if (result != 0) {
            // A step that named its failure itself ("NOT VERSION") keeps its text.
            if (result == -1 && errorText.empty()) {
                errorText = step.errorText;
            }
            return result;
        }
    }
    return 0;
}

int CDwgDatabase::SaveDwg(const std::string& path, int version) {
    return SaveWithPictures(path, [&](int written) { return WriteDwg(written, version); });
}

int CDwgDatabase::WriteDwg(int fd, int version) {
    if (version < 0 || version > static_cast<int>(DwgVersion::R2000)) {
        return -1;
    }
    CDwgBitWriter writer;
    writer.SetVersion(static_cast<DwgVersion>(version));
    errorText.clear();
    if (writer.Open(fd) != 0) {
        return -1;
    }
    DropDanglingReferences();
    int result = 0;
    {
        // The layers carry the names of the output version, the ones a DXF save of the same
        // version writes, while the file is written, and get their own back afterwards.
        const LayerNameGuard guard(*this, version);
        result = SaveDwgSections(writer);
    }
    if (writer.Close() != 0 && result == 0) {
        errorText = DwgErrorSaveFileHeader;
        result = -1;
    }
    return result;
}

int CDwgDatabase::SaveDwgSections(CDwgBitWriter& writer) {
    static constexpr std::array<SaveStep, 10> Steps = {{
        {&CDwgDatabase::SaveDWGFileHedder, DwgErrorSaveFileHeader},
        {&CDwgDatabase::SaveDWGUnknown3, DwgErrorSaveUnknown3},
        {&CDwgDatabase::SaveDWGDwghedder, DwgErrorSaveHeader},
        {&CDwgDatabase::SaveDWGClasssec, DwgErrorSaveClasses},
        {&CDwgDatabase::SaveDWGUnknown2, DwgErrorSaveUnknown2},
        {&CDwgDatabase::SaveDWGObject, DwgErrorSaveObjects},
        {&CDwgDatabase::SaveDWGObjectMap, DwgErrorSaveObjectMap},
        {&CDwgDatabase::SaveDWGUnknown1, DwgErrorSaveUnknown1},
        {&CDwgDatabase::SaveDWGSeconhed, DwgErrorSaveSecondHeader},
        {&CDwgDatabase::SaveDWGImage, DwgErrorSaveImage},
    }};
    for (const SaveStep& step : Steps) {
        if ((this->*step.write)(writer) != 0) {
            errorText = step.errorText;
            return -1;
        }
    }
    // The file header goes again over the first one, now with the final locators.
    if (writer.Rewind() != 0 || SaveDWGFileHedder(writer) != 0) {
        errorText = DwgErrorSaveFileHeader;
        return -1;
    }
    return 0;
}

} // namespace dwg
