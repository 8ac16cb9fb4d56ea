#include "shell/screen_fonts.h"

#include "engine/settings/shell_texts.h"

namespace shell {

ScreenFontSpecs MakeScreenFontSpecs(int captionHeight) {
    ScreenFontSpecs specs;
    specs.cell = {"Courier", TextCellHeight / 2, TextCellWidth / 2, true};
    specs.caption = {"Courier", -(captionHeight / 2), 0, false};
    // Sizes one and a half cells, truncated, halved; the height one pixel less.
    const int fieldHeight = static_cast<int>(TextCellHeight * 1.5) / 2 - 1;
    const int fieldWidth = static_cast<int>(TextCellWidth * 1.5) / 2;
    specs.field = {std::string(settings::ShellText(FieldFontFaceText)), fieldHeight, fieldWidth,
                   true};
    return specs;
}

} // namespace shell
