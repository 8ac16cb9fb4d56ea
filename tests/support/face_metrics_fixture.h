#pragma once
// The IPA Gothic measures that fontTools read once (tests/data/platform/ipag_metrics.txt, made
// by make_ipag_metrics.py beside it), for the font tests to compare the font engine with.

#include "tests/support/test_paths.h"
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

struct FaceMetricsFixture {
    int unitsPerEm = 0;
    int winAscent = 0;
    int winDescent = 0;
    int averageWidth = 0;
    int hheaAscender = 0;
    int hheaDescender = 0;
    int lineGap = 0;

    struct Glyph {
        uint16_t code = 0; // code page 932
        int advance = 0;
        int xMin = 0;
        int yMin = 0;
        int xMax = 0;
        int yMax = 0;
    };
    std::vector<Glyph> glyphs;

    int CellHeight() const { return winAscent + winDescent; }
};

// Empty glyphs when the file cannot be read.
inline FaceMetricsFixture ReadFaceMetricsFixture(const std::string& path) {
    FaceMetricsFixture fixture;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "face") {
            fields >> fixture.unitsPerEm >> fixture.winAscent >> fixture.winDescent >>
                fixture.averageWidth >> fixture.hheaAscender >> fixture.hheaDescender >>
                fixture.lineGap;
        } else if (kind == "glyph") {
            FaceMetricsFixture::Glyph glyph;
            unsigned code = 0;
            fields >> std::hex >> code >> std::dec >> glyph.advance >> glyph.xMin >> glyph.yMin >>
                glyph.xMax >> glyph.yMax;
            glyph.code = static_cast<uint16_t>(code);
            fixture.glyphs.push_back(glyph);
        }
    }
    return fixture;
}

inline FaceMetricsFixture IpaGothicFixture() {
    return ReadFaceMetricsFixture(test_support::TestDataFolder() + "/platform/ipag_metrics.txt");
}

} // namespace test_support
