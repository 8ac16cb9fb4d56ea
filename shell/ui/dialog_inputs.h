#pragma once
// The small modal dialogs that commands of every subsystem share: number inputs (an angle, an
// element angle, four values), a layer name, a choice of two, the confirmations of picked
// elements and the information dialogs. Each runs modally while keeping the active view's
// drawing and gives the result codes of dialog_inputs.h.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace model {
class DrawingView;
}

namespace input {
class MessageBoxes;
}

namespace shell {

// Where a dialog runs: its parent (the main window), the view whose drawing it keeps, and the
// boxes its calculator shows errors in.
struct DialogEnvironment {
    QWidget* parent = nullptr;
    model::DrawingView* activeView = nullptr;
    input::MessageBoxes* boxes = nullptr;
};

// Titles are cut at their first "(" before they are shown. A value goes back only when the user
// changed its field.
int AskAngle(const DialogEnvironment& environment, const std::string& title,
             const std::string& label, double& value);
// With bothSides, the dialog has the check box "両側にセットする"; OK with it checked gives 2.
int AskElementAngle(const DialogEnvironment& environment, const std::string& title,
                    const std::array<std::string, 2>& labels, std::span<double, 2> values,
                    bool bothSides = false);
// OK is enabled only while all four fields hold numbers; a change marks its field and those
// after it; with proportional, a new second value scales the third and fourth.
int ShowFourValueDialog(const DialogEnvironment& environment, const std::string& title,
                        const std::array<std::string, 4>& labels, std::span<double, 4> values,
                        bool proportional);
int AskLayerName(const DialogEnvironment& environment, const std::string& title, std::string& name);
// state: bit 0 the first choice, bit 1 the second; the focus starts on the second with
// focusSecond.
int ShowTwoWayChoiceDialog(const DialogEnvironment& environment, const std::string& title,
                           const std::array<std::string, 2>& choices, uint16_t& state,
                           bool focusSecond);

enum class Confirmation {
    PickedElement,  // "この要素でよろしいですか？": yes, next search, cancel
    PickedElement2, // yes, next candidate, end of selection, cancel
    ChainDirection, // "この方向でよろしいですか？": yes, reverse, cancel
    SetPosition,    // "こちら側でよろしいですか？": yes, next candidate, cancel
    DeleteElement, // "この要素を削除しますよろしいですか？": yes, previous, next, cancel
};
// 1 yes, 0 cancel, -1 the first extra button, -2 the second.
int Confirm(const DialogEnvironment& environment, Confirmation kind);

// Label and value pairs (two to seven) under a title; 0 OK, 1 Cancel.
int ShowInfoDialog(const DialogEnvironment& environment, const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& pairs);
// Two labelled values under a title with the one button "了解" (dialog 610).
void ShowInfoDialog2(const DialogEnvironment& environment, const std::string& title,
                     const std::array<std::string, 2>& labels,
                     const std::array<std::string, 2>& values);

} // namespace shell
