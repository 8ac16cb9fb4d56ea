#pragma once
// The rules by which a document names itself: the title's suffix, the title a path gives and the
// extensions of the open dialogs' file types.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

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

// The extension of a file-type code of the open dialogs ("*.*" for an unknown code).
std::string_view FileTypeExtension(int code);

} // namespace shell
