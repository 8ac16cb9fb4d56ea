#pragma once
// Reading the glyphs of a TrueType stroke-order font through FreeType: each glyph is filled into
// an ink picture of the font's em square at the working size of the centre-line tracer. The
// picture spans the em from its left edge and from 0.859375 em above the baseline down to
// 0.140625 em below it (the design box of such fonts), so every glyph lands at the same place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "tools/qfx_generator/ink_image.h"

namespace qfx_generator {

// Pixels per em of the pictures: strokes come out about 12 pixels wide and the small
// stroke-order numbers about 6, far enough apart to tell them by width.
inline constexpr int OutlinePixelsPerEm = 384;

class OutlineFont {
public:
    // nullopt when the file cannot be read as a font.
    static std::optional<OutlineFont> Open(const std::filesystem::path& path);

    OutlineFont(OutlineFont&&) noexcept;
    OutlineFont& operator=(OutlineFont&&) noexcept;
    ~OutlineFont();

    // The glyph of a Unicode character, cut from the em's picture to the glyph's box and a
    // margin of paper; nullopt when the font has none for it or its outline cannot be filled.
    std::optional<InkImage> Render(char32_t character) const;

private:
    struct Face;
    explicit OutlineFont(std::unique_ptr<Face> face);

    std::unique_ptr<Face> m_face;
};

// The Unicode character of one UTF-8 sequence; 0 when it is not one well-formed character.
char32_t DecodeUtf8(std::string_view text);

} // namespace qfx_generator
