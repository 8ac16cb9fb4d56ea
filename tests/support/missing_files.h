#pragma once
// The drawings of tests/data/exchange/dwg/missing_files, which name pictures and referenced
// drawings that do not exist, in the three forms the open reads: a DXF 2000 file in code page 932,
// a DXF 2007 file in UTF-8, and the first saved as DWG 2000 by the program's own writer. Each names
// the same files, by a Japanese name, by names with characters code page 932 lacks, and by an
// ASCII name; the open must tell the user those names as the user types them.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings/shell_texts.h"
#include "exchange/dwg/database/dwg_database.h"
#include "tests/support/test_paths.h"

namespace test_support {

// The pictures and the referenced drawings, in the drawings' order, as the file system writes
// their names ("ソ" of the first ends in a backslash byte in code page 932).
inline const std::vector<std::string> MissingPictures = {".\\図面ソ1.bmp", "café4.jpg", "한글2.png",
                                                         "C:\\scans\\gone.bmp"};
inline const std::vector<std::string> MissingReferences = {".\\設計図.dxf", "café.dxf", "한글.dwg",
                                                           "C:\\Drawings\\gone.dxf"};

struct MissingFilesDrawing {
    std::string form;
    std::filesystem::path file;
};

// The three drawings, the DWG written into folder; an empty list when the DWG could not be
// written.
inline std::vector<MissingFilesDrawing> MissingFilesDrawings(const std::filesystem::path& folder) {
    const std::filesystem::path data =
        std::filesystem::path(TestDataFolder()) / "exchange" / "dwg" / "missing_files";
    const std::filesystem::path dwg = folder / "missing_r2000.dwg";
    dwg::CDwgDatabase database;
    if (database.LoadDxf((data / "missing_r2000.dxf").string()) != 0 ||
        database.SaveDwg(dwg.string(), 2) != 0) {
        return {};
    }
    return {{"DXF 2000, code page 932", data / "missing_r2000.dxf"},
            {"DXF 2007, UTF-8", data / "missing_r2007.dxf"},
            {"DWG 2000", dwg}};
}

inline std::string Joined(const std::vector<std::string>& names, const std::string& separator) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : separator) + name;
    }
    return text;
}

// The prompt-bar note and the message the open of each drawing gives.
inline std::string MissingReferencesNote() {
    return settings::FormatShellText(settings::DwgReferencesNotLoadedText,
                                     Joined(MissingReferences, ", "));
}

inline std::string MissingPicturesMessage() {
    return settings::FormatShellText(settings::DwgImagesNotLoadedText,
                                     Joined(MissingPictures, "\n"));
}

} // namespace test_support
