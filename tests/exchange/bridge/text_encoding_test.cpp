// Texts of DWG and DXF files reach the drawing in code page 932 whatever the file's encoding:
// UTF-8 from release 2007 on (on the database road and the R12 reader's alike), the header's
// code page before it. A character code page 932 lacks becomes its stand-in (the Greek mu of the
// micro sign) or else the full-width question mark.

#include "exchange/bridge/exchange_bridge.h"

#include "engine/model/drawing_state.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string DwgData(const std::string& name) {
    return test_support::TestDataFolder() + "/exchange/dwg/" + name;
}

class TextEncodingTest : public exchange::testing::DxfImportTest {
protected:
    // The texts of one import in UTF-8, in drawing order.
    std::vector<std::string> ImportTexts(const std::string& name) {
        exchange::ImportRequest request;
        request.typeId =
            name.ends_with(".dwg") ? exchange::FileTypeDwgImport : exchange::FileTypeDxfImport;
        request.path = DwgData(name);
        // Single-byte characters keep their width, so the texts read as they were written.
        request.options.dxfsave8Mode = 1;
        request.r12Options.keepSingleByte = true;
        const model::ElementList& list = List();
        const int32_t first = list.recordCount;
        EXPECT_EQ(exchange::ImportExchangeFile(request), 0) << name;
        std::vector<std::string> texts;
        for (int32_t n = first; n < list.recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(list, n, record);
            if (record.type == model::ElementType::Text && !model::IsStepMarker(record) &&
                (record.state & model::StateDeletedBit) == 0) {
                texts.push_back(platform::Cp932ToUtf8Lossy(record.text.string));
            }
        }
        return texts;
    }
};

TEST_F(TextEncodingTest, TextsOfEveryReleaseAndCodePageArriveInCodePage932) {
    struct Case {
        const char* file;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"encodings/jp_r2000.dxf", {"日本語の文字", "漢字", "かなカナ"}},
        {"encodings/jp_r2007.dxf", {"日本語の文字 caf？", "漢字", "かなカナ"}},
        {"encodings/jp_r2018.dxf", {"日本語の文字", "漢字", "かなカナ"}},
        {"encodings/west_r2000.dxf", {"45° ±0.1 5？", "？20", "±0.05"}},
        {"encodings/greek_r2000.dxf", {"αβγ Ω", "π", "μm"}},
        // The degree sign written as an escape and as "%%d", the micro sign as Windows' best fit
        // gives it (the Greek mu), a Thai letter as the full-width question mark.
        {"encodings/signs_r2000.dxf", {"° ° 5μm ？", "° °", "5μm ？"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportTexts(c.file), c.texts) << c.file;
    }
}

// Real drawings of code page 1252 (the DWG header's number 30, the DXF's "ANSI_1252"): the
// degree sign after "108" is the drawing's degree sign, not a half-width katakana.
TEST_F(TextEncodingTest, DegreeSignsOfAWesternDrawingStayDegreeSigns) {
    for (const char* name : {"example_2000.dwg", "example_2000.dxf"}) {
        const std::vector<std::string> texts = ImportTexts(name);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
            return text.find("108°") != std::string::npos;
        })) << name;
    }
}

} // namespace
