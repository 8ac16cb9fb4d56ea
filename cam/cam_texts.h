#pragma once
// The string resources of the CAM commands and their dialogs by string id, in UTF-8.

#include <cstdio>
#include <string>
#include <string_view>

namespace cam {

inline constexpr int CamOutputCommandId = 1030;
inline constexpr int OverwriteQuestionText = 21006; // "%sは存在します。..." with the file's path
inline constexpr int OriginPromptText = 22062;
inline constexpr int DialogPromptText = 22100;
inline constexpr int ProcessingPromptText = 22038;
inline constexpr int EstimatedTimeFormat = 26008; // "約%d分%d秒"
inline constexpr int NoDriverText = 26009;        // "[未定]"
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
// This program's own texts of the output road.
inline constexpr int MachineWithoutScaleText = 26930;   // the model put in
inline constexpr int JobEndWithoutLineFeedText = 26931; // the model and the command's key
inline constexpr int NoCuttingDepthText = 26932;
inline constexpr int NoCuttingElementText = 26934;
// Elements left out of an output because a coordinate is not a finite number or lies beyond what
// the machine may be sent: their count and their names; the second text counts those not named.
inline constexpr int ElementsLeftOutText = 26941;
inline constexpr int MoreLeftOutText = 26942;
// The preview's viewer was found nowhere it is looked for, or would not start.
inline constexpr int ViewerMissingText = 26943;
// The data exchange's messages for a field that does not convert.
inline constexpr int EnterWholeNumberText = 61712;
inline constexpr int EnterNumberText = 61715;

// The text of a string id; empty for an id the CAM output does not know.
std::string_view CamText(int id);

// A text of the table with numbers or texts (as C strings) put in; the formats are this
// program's own, never a file's.
template <typename... Args> std::string FormatCamText(int id, Args... args) {
    const std::string format(CamText(id));
    const int size = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (size <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), args...);
    text.resize(static_cast<size_t>(size));
    return text;
}

} // namespace cam
