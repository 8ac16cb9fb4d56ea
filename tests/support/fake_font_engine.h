/*
 * Answers font queries from plain public fields that a test fills in before the code under test
 * asks for fonts. CreateFont copies the metrics and the glyph map into each font, so later changes
 * to the fields reach only fonts made afterwards. A font looks up character codes in its own copy,
 * and the engine's mutable fields keep a record of calls for the test to read back.
 */
#pragma once
// A font engine for tests: every font it makes has the same metrics and the glyphs the test
// gave it; characters without a glyph have no widths and no outline. It notes the descriptions
// it was asked for.

#include <map>
#include <memory>
#include <vector>

#include "platform/font_engine.h"

namespace test_support {

struct FakeGlyph {
    platform::AbcWidths abc;
    platform::GlyphOutline outline;
    // False gives a character that has widths but no outline: CharAbcWidths succeeds and
    // GlyphOutlineOf returns false.
    bool hasOutline = true;
};

// A rectangle as a one-contour outline of lines.
inline platform::GlyphOutline RectangleOutline(double x0, double y0, double x1, double y1) {
    platform::OutlineContour contour;
    contour.start = {x0, y0};
    // Three points follow the start; the side back to it is not listed. For (0, 0, 10, 20) they
    // are (10, 0), (10, 20) and (0, 20).
    contour.curves.push_back({platform::OutlineCurveKind::Line, {{x1, y0}, {x1, y1}, {x0, y1}}});
    return {contour};
}

class FakeFont : public platform::TrueTypeFont {
public:
    FakeFont(platform::LogFont description, platform::OutlineTextMetrics metrics,
             std::map<uint16_t, FakeGlyph> glyphs)
        : m_description(std::move(description)), m_metrics(metrics), m_glyphs(std::move(glyphs)) {}

    const platform::LogFont& Description() const override { return m_description; }
    bool OutlineMetrics(platform::OutlineTextMetrics& metrics) const override {
        metrics = m_metrics;
        return true;
    }
    bool CharAbcWidths(uint16_t code, platform::AbcWidths& widths) const override {
        auto found = m_glyphs.find(code);
        if (found == m_glyphs.end()) {
            // widths keeps whatever the caller had in it.
            return false;
        }
        widths = found->second.abc;
        return true;
    }
    bool GlyphOutlineOf(uint16_t code, platform::GlyphOutline& outline) const override {
        auto found = m_glyphs.find(code);
        if (found == m_glyphs.end() || !found->second.hasOutline) {
            return false;
        }
        outline = found->second.outline;
        return true;
    }
    int TextExtent(std::string_view cp932) const override {
        int extent = 0;
        for (uint16_t code : platform::FontCharacterCodes(cp932)) {
            platform::AbcWidths abc;
            // A code without a glyph adds nothing: if A has widths 1, 6, 1 and B has no glyph,
            // "AB" measures 8.
            if (CharAbcWidths(code, abc)) {
                extent += abc.a + abc.b + abc.c;
            }
        }
        return extent;
    }

private:
    platform::LogFont m_description;
    platform::OutlineTextMetrics m_metrics;
    std::map<uint16_t, FakeGlyph> m_glyphs;
};

class FakeFontEngine : public platform::FontEngine {
public:
    std::unique_ptr<platform::TrueTypeFont>
    CreateFont(const platform::LogFont& description) const override {
        // Noted before the refusal below, so m_created also lists requests that got no font.
        m_created.push_back(description);
        if (!m_makesFonts) {
            return nullptr;
        }
        return std::make_unique<FakeFont>(description, m_metrics, m_glyphs);
    }
    std::vector<platform::InstalledFamily> Families() const override { return m_families; }
    std::vector<platform::InstalledFontFile> FontFiles() const override {
        ++m_fontFileQueries;
        return m_fontFiles;
    }

    platform::OutlineTextMetrics m_metrics{40, 32, 8, 0, 20};
    std::map<uint16_t, FakeGlyph> m_glyphs;
    std::vector<platform::InstalledFamily> m_families;
    std::vector<platform::InstalledFontFile> m_fontFiles;
    // Counts calls of FontFiles, which is const, hence mutable.
    mutable int m_fontFileQueries = 0;
    bool m_makesFonts = true;
    mutable std::vector<platform::LogFont> m_created;
};

} // namespace test_support
