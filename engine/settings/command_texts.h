#pragma once
// The texts of command routing and view input by string id, in UTF-8: the names of the commands
// the prompt bar and the context menus show, the prompts of the zoom commands and the items of
// the context menus. Ids routing does not know fall back to the shell's own texts.

#include <string>
#include <string_view>

namespace settings {

inline constexpr int UnsetSlotText = 26122;        // "未設定"
inline constexpr int CustomMenuSettingText = 1154; // "カスタムメニューの設定"
inline constexpr int MagnificationLabelText = 22148;
inline constexpr int CoordinateXLabelText = 20123;
inline constexpr int CoordinateYLabelText = 20124;
inline constexpr int CoordinateInputTitleText = 20125; // "座標入力"

// The text of a string id; empty for an id neither routing nor the shell knows.
std::string_view CommandText(int id);
// The prompt bar's look-up.
std::string CommandPromptText(int id);

} // namespace settings
