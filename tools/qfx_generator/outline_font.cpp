/*
 * Turns a character of a font into a black and white picture by letting FreeType fill its outline
 * in greys and cutting those at a threshold. Open sets up the library and face once at a fixed
 * size and Render reuses them. Render shifts the outline in the face's single glyph slot, which
 * the next load overwrites, so calls on one OutlineFont must not overlap even though the method is
 * const. DecodeUtf8 yields the kind of character code that Render takes.
 */
#include "tools/qfx_generator/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <string_view>

namespace qfx_generator {
namespace {

// The em box's bottom below the baseline, in 1024ths of the em.
constexpr long EmBottom = 144;
// FreeType's outline coordinates are 26.6 fixed point.
constexpr long SubPixels = 64;
// Of 255: a pixel counts as ink when the outline covers about half of it or more.
constexpr int InkThreshold = 128;
// Paper kept round a glyph's box, so that the tracer never meets the picture's edge.
constexpr int Margin = 2;

} // namespace

struct OutlineFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Face() {
        // The face has to go before the library, since closing the library frees its faces too.
        // The null checks allow for an Open that failed halfway.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

OutlineFont::OutlineFont(std::unique_ptr<Face> face) : m_face(std::move(face)) {}
OutlineFont::OutlineFont(OutlineFont&&) noexcept = default;
OutlineFont& OutlineFont::operator=(OutlineFont&&) noexcept = default;
// Defined here and not in the header because unique_ptr needs the complete Face to delete it.
OutlineFont::~OutlineFont() = default;

std::optional<OutlineFont> OutlineFont::Open(const std::filesystem::path& path) {
    auto face = std::make_unique<Face>();
    // The steps depend on each other and stop at the first failure; Face already owns whatever was
    // opened, so returning releases it. Index 0 picks the first face in the file.
    if (FT_Init_FreeType(&face->library) != 0 ||
        FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0 ||
        FT_Set_Pixel_Sizes(face->face, OutlinePixelsPerEm, OutlinePixelsPerEm) != 0) {
        return std::nullopt;
    }
    return OutlineFont(std::move(face));
}

std::optional<InkImage> OutlineFont::Render(char32_t character) const {
    FT_Face face = m_face->face;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    // Index 0 is the font's missing-glyph entry. Hinting is off so that the outline keeps its
    // designed shape.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return std::nullopt;
    }
    // The em's bottom onto row 0 of the filled bitmap (FreeType fills it bottom up), then the
    // glyph's box with a margin cut from it.
    FT_Outline& outline = face->glyph->outline;
    // 384 * 144 / 1024 = 54 pixels upwards, in 26.6 units.
    FT_Outline_Translate(&outline, 0, OutlinePixelsPerEm * EmBottom * SubPixels / 1024);
    FT_BBox box{};
    FT_Outline_Get_CBox(&outline, &box);
    const auto column = [](FT_Pos value) { return static_cast<int>(value >> 6); };
    const int left = std::max(0, column(box.xMin) - Margin);
    const int bottom = std::max(0, column(box.yMin) - Margin);
    // Adding 63 before the shift rounds up, where the lower edges round down: an xMax of 130, just
    // over 2 pixels, gives column 3.
    const int right = std::min(OutlinePixelsPerEm, column(box.xMax + SubPixels - 1) + Margin);
    const int upper = std::min(OutlinePixelsPerEm, column(box.yMax + SubPixels - 1) + Margin);
    if (right <= left || upper <= bottom) {
        return std::nullopt;
    }
    FT_Outline_Translate(&outline, -left * SubPixels, -bottom * SubPixels);
    InkImage image;
    image.width = right - left;
    image.height = upper - bottom;
    image.left = left;
    // Counted downwards from the top of the em, while upper counts upwards from its bottom.
    image.top = OutlinePixelsPerEm - upper;
    std::vector<uint8_t> grey(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    FT_Bitmap target{};
    target.rows = static_cast<unsigned>(image.height);
    target.width = static_cast<unsigned>(image.width);
    // One byte per pixel without padding. A positive pitch puts the top row first in the buffer,
    // so the pixels can be copied in order.
    target.pitch = image.width;
    target.buffer = grey.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(m_face->library, &outline, &target) != 0) {
        return std::nullopt;
    }
    image.pixels.resize(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) {
        image.pixels[i] = grey[i] >= InkThreshold ? 1 : 0;
    }
    return image;
}

char32_t DecodeUtf8(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte's high bits tell the length. A continuation byte in first place matches none
    // and gives 0.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || text.size() != length) {
        return 0;
    }
    // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    // For E3 81 82 the value goes 0x3, 0xC1, 0x3042.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 0x2) {
            return 0;
        }
        value = value << 6 | (next & 0x3F);
    }
    return value;
}

} // namespace qfx_generator
