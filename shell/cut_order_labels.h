#pragma once
// The numbers in the cut-order marks of the drawing views, written in the field font (the third
// screen font) as filled glyph outlines, black on the mark's white box.

#include <memory>
#include <string_view>

#include "engine/display/cut_order_marks.h"
#include "platform/font_engine.h"

namespace shell {

struct ScreenFontSpec;

class FieldFontLabelText final : public display::LabelText {
public:
    // The font is made from the engine once, at the first label; without a font the labels keep
    // the box's default height and show no number.
    FieldFontLabelText(const platform::FontEngine& engine, const ScreenFontSpec& field);
    ~FieldFontLabelText() override;

    int TextHeight(std::string_view text) override;
    void DrawCentered(platform::DrawDevice& device, const platform::DeviceRect& box,
                      std::string_view text) override;

private:
    const platform::TrueTypeFont* Font();

    const platform::FontEngine& m_engine;
    platform::LogFont m_description;
    std::unique_ptr<platform::TrueTypeFont> m_font;
    bool m_tried = false;
};

} // namespace shell
