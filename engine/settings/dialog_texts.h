#pragma once
// The string resources of the shared dialogs and message boxes by string id, in UTF-8.

#include <string_view>

namespace settings {

inline constexpr int ModuleErrorCaptionText = 20001; // caption of every module error box
inline constexpr int ExpressionErrorText = 26581;
inline constexpr int ExpressionErrorCaptionText = 26142;

// The text of a string id; empty for an id these dialogs do not know.
std::string_view DialogText(int id);

// The string id of a module error code's message; 0 for a code that shows nothing.
int ErrorCodeTextId(int code);

} // namespace settings
