/*
 * Turns error codes and string ids into message boxes: the texts are looked up, copied into a
 * request and passed to MessageBoxes, which does the showing.
 */
#include "engine/input/dialog_messages.h"

#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"

namespace input {
namespace {

std::string_view TextOf(int id) {
    // The dialog texts win when both sources know the id; the shell texts are asked only after an
    // empty result.
    const std::string_view text = settings::DialogText(id);
    return text.empty() ? settings::ShellText(id) : text;
}

} // namespace

void ShowErrorCode(MessageBoxes& boxes, int code) {
    const int textId = settings::ErrorCodeTextId(code);
    if (textId == 0) {
        return;
    }
    boxes.Show({std::string(settings::DialogText(textId)),
                std::string(settings::DialogText(settings::ModuleErrorCaptionText)),
                MessageIcon::Error, false});
}

int ShowInfoMessage(MessageBoxes& boxes, int stringId) {
    // Id 0 is never looked up; it takes the same silent exit as an id with an empty text.
    const std::string_view text = stringId == 0 ? std::string_view() : TextOf(stringId);
    if (text.empty()) {
        return 0;
    }
    return boxes.Show({std::string(text),
                       std::string(settings::DialogText(settings::ModuleErrorCaptionText)),
                       MessageIcon::Information, true});
}

void ShowExpressionError(MessageBoxes& boxes) {
    boxes.Show({std::string(settings::DialogText(settings::ExpressionErrorText)),
                std::string(settings::DialogText(settings::ExpressionErrorCaptionText)),
                MessageIcon::Error, false});
}

} // namespace input
