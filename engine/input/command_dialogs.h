#pragma once
// The dialogs the interactive commands run, with the values they exchange. The user interface
// implements them with the shell's small input dialogs and the commands' own dialogs; tests
// script the answers. Every dialog runs modally and keeps the active view's drawing (its context
// is saved before and loaded after). Titles and labels are string ids.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace input {

// The confirmations of picked elements and set positions.
enum class ConfirmKind {
    PickedElement,  // yes, next search, cancel
    PickedElement2, // yes, next candidate, end of selection, cancel
    ChainDirection, // yes, reverse, cancel
    SetPosition,    // yes, next candidate, cancel
    DeleteElement,  // yes, previous, next, cancel
};

// What the centre-and-radius dialog puts on the centre of the new arc.
enum class CentreMarkKind : int32_t {
    None = 0,
    Point = 1,      // an auxiliary point
    CrossLines = 2, // vertical and horizontal auxiliary lines through the centre
    CentreCross = 3 // a cross of centre lines reaching past the circle by the projection length
};

// The values of the centre-and-radius dialog (1577): they pre-fill it and keep the last accepted
// ones for the whole program run.
struct ArcCenterRadiusValues {
    CentreMarkKind centreMark = CentreMarkKind::None;
    double radius = 0;
    double startAngle = 0; // degrees
    double endAngle = 360;
    double projectionLength = 5; // millimetres on paper
};

// The dialog's rule: the projection length takes input only for the centre cross.
inline bool TakesProjectionLength(CentreMarkKind kind) {
    return kind == CentreMarkKind::CentreCross;
}

class CommandDialogs {
public:
    virtual ~CommandDialogs() = default;

    // One number; 0 on OK (the value written back only when the user changed it), non-zero on
    // Cancel.
    virtual int AskAngle(int titleId, int labelId, double& value) = 0;
    // Two numbers, each written back only when changed; 0 on OK, non-zero on Cancel.
    virtual int AskElementAngle(int titleId, const std::array<int, 2>& labelIds,
                                std::span<double, 2> values) = 0;
    // The same with the both-sides check box (dialog 658): 0 on OK, 2 on OK with the box set,
    // any other value on Cancel.
    virtual int AskElementAngleBothSides(int titleId, const std::array<int, 2>& labelIds,
                                         std::span<double, 2> values) = 0;
    // 1 yes, 0 cancel, -1 the first extra button, -2 the second.
    virtual int Confirm(ConfirmKind kind) = 0;
    // Label and value pairs (two to seven) under a title; 0 OK, 1 Cancel.
    virtual int ShowInfoDialog(int titleId,
                               const std::vector<std::pair<std::string, std::string>>& rows) = 0;
    // Two labelled values with one OK button (dialog 610).
    virtual void ShowInfoDialog2(int titleId, const std::array<int, 2>& labelIds,
                                 const std::array<std::string, 2>& values) = 0;
    // The centre-and-radius dialog (1577) over the values; true on OK, when the dialog's
    // values have been copied back.
    virtual bool AskArcCenterRadius(ArcCenterRadiusValues& values) = 0;
};

} // namespace input
