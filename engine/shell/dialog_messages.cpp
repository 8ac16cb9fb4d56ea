/*
 * Turns error codes and string ids into message boxes: an error code that maps to text 0, or an
 * info id whose text is empty, ends without a box, while the expression error has a fixed text and
 * caption.
 */
#include "engine/shell/dialog_messages.h"

#include "engine/shell/dialog_texts.h"
#include "engine/shell/shell_texts.h"

namespace shell {
namespace {

// An id that both tables know gives the dialog text, since the shell texts are asked only when
// that is empty.
std::string_view TextOf(int id) {
    const std::string_view text = DialogText(id);
    return text.empty() ? ShellText(id) : text;
}

} // namespace

void ShowErrorCode(MessageBoxes& boxes, int code) {
    const int textId = ErrorCodeTextId(code);
    if (textId == 0) {
        return;
    }
    boxes.Show({std::string(DialogText(textId)), std::string(DialogText(ModuleErrorCaptionText)),
                MessageIcon::Error, false});
}

int ShowInfoMessage(MessageBoxes& boxes, int stringId) {
    const std::string_view text = stringId == 0 ? std::string_view() : TextOf(stringId);
    if (text.empty()) {
        return 0;
    }
    return boxes.Show({std::string(text), std::string(DialogText(ModuleErrorCaptionText)),
                       MessageIcon::Information, true});
}

void ShowExpressionError(MessageBoxes& boxes) {
    boxes.Show({std::string(DialogText(ExpressionErrorText)),
                std::string(DialogText(ExpressionErrorCaptionText)), MessageIcon::Error, false});
}

} // namespace shell
