/*
 * Sorts files into groups by their extension and supplies the rows, filters and numbers of the
 * open and save dialogs. A path passes through UpperExtension before the group table is searched,
 * so that table holds upper-case text only. File type codes and filter indices count from 1, and
 * the functions subtract 1 to reach a row, which makes the order of the rows part of what a code
 * means.
 */
#include "viewer/viewer_file_types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "engine/files/file_dialog_rules.h"

namespace viewer {
namespace {

struct GroupName {
    std::string_view extension;
    ExtensionGroup group;
};

// The forms with "~" share the group of their plain form. The whole text is compared, so each form
// needs a row of its own.
constexpr std::array<GroupName, 26> GroupNames = {{
    {"VKT", ExtensionGroup::Native}, {"VK~", ExtensionGroup::Native}, {"ZMN", ExtensionGroup::Zmn},
    {"ZM~", ExtensionGroup::Zmn},    {"BMN", ExtensionGroup::Bmn},    {"VUZ", ExtensionGroup::Vuz},
    {"ZU~", ExtensionGroup::Vuz},    {"BUM", ExtensionGroup::Bum},    {"DXF", ExtensionGroup::Dxf},
    {"DX~", ExtensionGroup::Dxf},    {"DWG", ExtensionGroup::Dwg},    {"DW~", ExtensionGroup::Dwg},
    {"YDZ", ExtensionGroup::Ydz},    {"YD~", ExtensionGroup::Ydz},    {"V3", ExtensionGroup::V3},
    {"V3~", ExtensionGroup::V3},     {"SBL", ExtensionGroup::Sbl},    {"SBL~", ExtensionGroup::Sbl},
    {"SFC", ExtensionGroup::Sfc},    {"SF~", ExtensionGroup::Sfc},    {"P21", ExtensionGroup::P21},
    {"P2~", ExtensionGroup::P21},    {"JWW", ExtensionGroup::Jww},    {"JW~", ExtensionGroup::Jww},
    {"AI", ExtensionGroup::Ai},      {"AI~", ExtensionGroup::Ai},
}};

// A row's position counted from 1 is its file type code: ZMN is 1, DXF 4 and "*" 11. Inserting or
// moving a row shifts the codes after it.
constexpr std::array<FileFilterRow, 11> OpenRows = {{
    {12002, "標準図面 Ver6 以降 (*.zmn)", "ZMN"},
    {20010, "Ver5以前図面 (*.vuz)", "VUZ"},
    {20011, "標準ﾃｷｽﾄ (*.ydz)", "YDZ"},
    {20012, "DXFﾌｧｲﾙ (*.dxf)", "DXF"},
    {20017, "DWGﾌｧｲﾙ (*dwg)", "DWG"},
    {20013, "V3ﾌｧｲﾙ (*.v3)", "V3"},
    {20107, "SXF SFCﾌｧｲﾙ (*.sfc)", "SFC"},
    {20108, "SXF P21ﾌｧｲﾙ (*.p21)", "P21"},
    {20109, "JWCAD JWWﾌｧｲﾙ (*.jww)", "JWW"},
    {20159, "ｲﾗｽﾄﾚｰﾀﾌｧｲﾙ (*.ai)", "AI"},
    {20126, "NCﾌｧｲﾙ (*.*)", "*"},
}};

// What the viewer writes: the engine's own drawings and DXF files of the release the engine's
// save writes.
constexpr std::array<FileFilterRow, 2> SaveRows = {{
    {12028, files::NativeDrawingTypeText, "VKT"},
    {20097, "DXFﾌｧｲﾙ LT2000 (*.dxf)", "DXF"},
}};

std::vector<std::string> QtFilters(std::span<const FileFilterRow> rows) {
    std::vector<std::string> filters;
    filters.reserve(rows.size());
    for (const FileFilterRow& row : rows) {
        filters.push_back(QtFilterOfRow(row));
    }
    return filters;
}

} // namespace

std::string UpperExtension(std::string_view path) {
    // Only the last extension counts, and the library returns it with its dot: "a.b.dxf" gives
    // ".dxf" and in the end "DXF". A path without an extension gives an empty text.
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    for (char& c : extension) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return extension;
}

// Expects upper case without the dot; "dxf" or an empty text ends up as Foreign.
ExtensionGroup GroupOfExtension(std::string_view upperExtension) {
    for (const GroupName& name : GroupNames) {
        if (name.extension == upperExtension) {
            return name.group;
        }
    }
    return ExtensionGroup::Foreign;
}

ExtensionGroup GroupOfPath(std::string_view path) {
    return GroupOfExtension(UpperExtension(path));
}

std::span<const FileFilterRow> ViewerOpenFilterRows() {
    return OpenRows;
}
std::span<const FileFilterRow> ViewerSaveFilterRows() {
    return SaveRows;
}

// Adds the pattern in lower and upper case, so that both spellings are listed where file names are
// case-sensitive. The DXF row of the open dialog becomes "DXFﾌｧｲﾙ (*.dxf) (*.dxf *.DXF)".
std::string QtFilterOfRow(const FileFilterRow& row) {
    std::string filter(row.description);
    if (row.extension == "*") {
        return filter + " (*)";
    }
    std::string lower(row.extension);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return filter + " (*." + lower + " *." + std::string(row.extension) + ")";
}

std::vector<std::string> ViewerBuildOpenFilter() {
    return QtFilters(OpenRows);
}
std::vector<std::string> ViewerBuildSaveFilter() {
    return QtFilters(SaveRows);
}

std::string_view ViewerFileTypeExtension(int code) {
    // The last row is left out on purpose by >=: code 11 gives "*.*" like an unknown code, not the
    // row's own "*".
    if (code < 1 || code >= static_cast<int>(OpenRows.size())) {
        return "*.*";
    }
    return OpenRows[static_cast<size_t>(code - 1)].extension;
}

int OpenFilterIndexForCode(int code) {
    // Here the last row does count, so codes 1 to 11 pass unchanged.
    return code >= 1 && code <= static_cast<int>(OpenRows.size()) ? code : NcFileTypeCode;
}

// Proposes the save type that matches the opened file. Code 4 gives "DXF", found in the second
// save row, so the result is 2; code 1 gives "ZMN", which no save row has, so the result is 1.
int SaveFilterIndexForCode(int code) {
    const std::string_view opened = ViewerFileTypeExtension(code);
    for (size_t row = 0; row < SaveRows.size(); ++row) {
        if (SaveRows[row].extension == opened) {
            return static_cast<int>(row) + 1;
        }
    }
    return 1;
}

std::string_view SaveRowExtension(int index) {
    // An index outside the rows falls back to the first one, VKT.
    if (index < 1 || index > static_cast<int>(SaveRows.size())) {
        return SaveRows.front().extension;
    }
    return SaveRows[static_cast<size_t>(index - 1)].extension;
}

// The comparison is exact, so the caller must pass upper case: "DXF" is true, "dxf" and "ZMN" are
// false.
bool IsSavedExtension(std::string_view upperExtension) {
    return std::any_of(SaveRows.begin(), SaveRows.end(),
                       [&](const FileFilterRow& row) { return row.extension == upperExtension; });
}

} // namespace viewer
