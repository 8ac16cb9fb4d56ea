#pragma once
// The message boxes of the shared dialog machinery: the boxes of module error codes, information
// boxes and the calculator's error box. The user interface shows them through MessageBoxes.

#include <string>

namespace input {

enum class MessageIcon { Error, Information };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Error;
    bool ownedByMainWindow = false; // otherwise the box has no owner
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // The box's result (the button pressed).
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// The error box of a negative module error code; codes without a message show nothing.
void ShowErrorCode(MessageBoxes& boxes, int code);

// An information box with the text of the string id, owned by the main window; id 0 (or an id
// without a text) shows nothing and gives 0.
int ShowInfoMessage(MessageBoxes& boxes, int stringId);

// "計算式が間違いです。" with the caption "計算エラー", no owner.
void ShowExpressionError(MessageBoxes& boxes);

} // namespace input
