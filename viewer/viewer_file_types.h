#pragma once
// The file types the viewer names: the extension groups that decide which reader opens a file,
// the rows of the open and save dialogs' filters, and the dialog index each row has. The index
// of the open dialog's chosen row is the file-type code, which also decides how a file of an
// extension outside every group is read.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

enum class ExtensionGroup {
    Foreign, // in no group: read as an NC program, by the file-type code
    Native,  // VKT, VK~: the engine's own drawings
    Zmn,     // ZMN, ZM~
    Bmn,
    Vuz, // VUZ, ZU~
    Bum,
    Dxf, // DXF, DX~
    Dwg, // DWG, DW~
    Ydz, // YDZ, YD~
    V3,  // V3, V3~
    Sbl, // SBL, SBL~
    Sfc, // SFC, SF~
    P21, // P21, P2~
    Jww, // JWW, JW~
    Ai,  // AI, AI~
};

// The upper-cased extension of a path, without the dot; empty when it has none.
std::string UpperExtension(std::string_view path);
ExtensionGroup GroupOfExtension(std::string_view upperExtension);
ExtensionGroup GroupOfPath(std::string_view path);

// The file-type code: 0 until the open dialog has ended with OK, then the index of its row.
constexpr int NoFileTypeCode = 0;
constexpr int NcFileTypeCode = 11;

struct FileFilterRow {
    int stringId;
    std::string_view description;
    std::string_view extension; // upper case; "*" for every file
};

// The open dialog's 11 rows and the save dialog's 2 (the types the viewer writes), in the order
// of their dialog index (1 ...).
std::span<const FileFilterRow> ViewerOpenFilterRows();
std::span<const FileFilterRow> ViewerSaveFilterRows();

// A row as a Qt name filter: its description as it stands, then the pattern in lower and upper
// case, so that the dialog lists "a.dxf" and "A.DXF" alike.
std::string QtFilterOfRow(const FileFilterRow& row);
std::vector<std::string> ViewerBuildOpenFilter();
std::vector<std::string> ViewerBuildSaveFilter();

// The extension text of a file-type code ("*.*" for a code outside the open rows).
std::string_view ViewerFileTypeExtension(int code);

// The open dialog's first row for the file-type code of the last open dialog: that row again,
// or before any the row of NC programs, which the viewer reads (its first row, "*.zmn", it does
// not).
int OpenFilterIndexForCode(int code);

// The save dialog's first row for the file-type code of the last open dialog: the row of the
// opened type when the viewer writes it (DXF), else the first.
int SaveFilterIndexForCode(int code);
// The extension a typed name without one gets from the save dialog's row (the first row's for
// rows outside the table).
std::string_view SaveRowExtension(int index);
// Whether a save row names the (upper-case) extension: the viewer writes only those.
bool IsSavedExtension(std::string_view upperExtension);

} // namespace viewer
