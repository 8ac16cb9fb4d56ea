#pragma once
// The string resources of the CAM output command and its dialogs by string id, in UTF-8.

#include <string_view>

namespace cam {

inline constexpr int CamOutputCommandId = 1030;
inline constexpr int OverwriteQuestionText = 21006; // "%sは存在します。..." with the file's path
inline constexpr int OriginPromptText = 22062;
inline constexpr int DialogPromptText = 22100;
inline constexpr int ProcessingPromptText = 22038;
inline constexpr int EstimatedTimeFormat = 26008; // "約%d分%d秒"
inline constexpr int NoDriverText = 26009;      // "[未定]"
inline constexpr int AllFilesText = 26010;
inline constexpr int FirstEndPositionText = 26033; // 26033 to 26037 by end position
inline constexpr int DistancesText = 26038;
inline constexpr int TotalDistanceText = 26039;
inline constexpr int NoneText = 26056;
inline constexpr int OddParityText = 26645;
inline constexpr int EvenParityText = 26646;
inline constexpr int HardwareFlowText = 26647;
inline constexpr int GenericPrinterPortText = 26703;
inline constexpr int CamOutputDialogCaption = 858;
inline constexpr int CamSelectDialogCaption = 694;
inline constexpr int SerialPortDialogCaption = 608;

// The text of a string id; empty for an id the CAM output does not know.
std::string_view CamText(int id);

} // namespace cam
