/*
 * Loads the built stroke font and gives tests its glyphs as words. The suite's set-up fills one
 * shared font object, which Glyph and HasGlyph then read, so both need that set-up to have run.
 */
#pragma once
// The stroke font the build generated, loaded once for the tests that read its glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/stroke_font.h"
#include "tests/support/test_paths.h"

namespace qfx_generator {

inline const std::filesystem::path& FontFolder() {
    static const std::filesystem::path folder =
        std::filesystem::path(test_support::BinaryFolder()) / "share/corvex";
    return folder;
}

// Binary mode keeps the bytes exact; a file that cannot be opened gives an empty string, not an
// error.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GeneratedFont : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string image = ReadText(FontFolder() / "R_N_T.QFX");
        Font().Adopt(std::vector<uint8_t>(image.begin(), image.end()));
    }
    static model::StrokeFont& Font() {
        static model::StrokeFont font;
        return font;
    }

    static std::vector<uint16_t> Glyph(uint16_t code) {
        std::array<uint16_t, model::MaxStrokeGlyphWords> buffer{};
        size_t count = Font().CopyGlyph(code, buffer);
        return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count)};
    }
    // The font answers a code it lacks with the default glyph, so the words decide, not their
    // count: a glyph drawn exactly like the default counts as missing.
    static bool HasGlyph(uint16_t code) {
        std::vector<uint16_t> words = Glyph(code);
        return !std::equal(words.begin(), words.end(), model::DefaultStrokeGlyph.begin(),
                           model::DefaultStrokeGlyph.end());
    }
};

} // namespace qfx_generator
