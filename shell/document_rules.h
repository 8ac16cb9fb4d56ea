#pragma once
// The rules by which a document names itself and decides how a file reaches it: the title's
// suffix, the title a path gives, which files open as native drawings, which go through an
// import reader, which the program cannot open yet, and which files an open document locks.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The file that another program leaves in the data folder for this one; it opens as a native
// drawing, untitled and unlocked, and is deleted once read.
inline constexpr std::string_view HandOverFileName = "$O$U$T$.ZM~";
// True for the hand-over file by its name, in any case and in any folder.
bool IsHandOverFile(std::string_view path);

// The text between the last "(" and the last ")" of the title; nothing when either is missing
// or they are in the wrong order.
std::optional<std::string> GetTitleSuffix(std::string_view title);
// The title's part before its last "(" (all of it without one), then "(", suffix and ")".
std::string SetTitleSuffix(std::string_view title, std::string_view suffix);

// What a document keeps of a path given to it.
struct PathTitle {
    bool keepPath = true;             // false: the document stays untitled and without a path
    bool addToRecent = false;         // the path goes into the recent-file list
    std::optional<std::string> title; // the title to set; none keeps the framework's title
};
// The hand-over file and PDF and spreadsheet paths leave the document untitled ("無題"); with
// fullPathTitle the title is the full path.
PathTitle TitleForPath(std::string_view path, bool addToRecent, bool fullPathTitle);

// How an open command brings a file in.
enum class OpenRoute {
    NativeDrawing, // read by the document as the program's own drawing
    DxfImport,     // a new drawing filled by the DXF reader
    NotYetSupported,
};
// The document extensions of the file subsystem and the hand-over file are native; ".dxf" is
// imported; every other format (DWG, PDF, spreadsheets ...) cannot be opened yet.
OpenRoute OpenRouteFor(std::string_view path);
bool IsNativeDrawingPath(std::string_view path);

// The extension of a file-type code of the open dialogs ("*.*" for an unknown code).
std::string_view FileTypeExtension(int code);

} // namespace shell
