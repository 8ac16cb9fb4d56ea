// The sizes a TEXT or MTEXT carries in a written file. A drawing text made into a TEXT or MTEXT
// keeps its character width and spacing; with width compensation on, the written height and
// width factor take the drawing's spacing and the narrower glyphs of the target fonts into
// account. Objects read from files have width and spacing 0 and keep their own sizes.

#include "engine/model/shift_jis_text.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dxf_text_rules.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace dwg {
namespace {

constexpr double CompensatedHalfWidth = 0.41;
constexpr double VerticalWidth = 1.2195121951219512;
constexpr double MinSpacingFactor = 0.75;
constexpr double MaxSpacingFactor = 4.0;

struct TextOptions {
    bool compensate = false; // width-compensation option
    bool keepText = true;    // keep-text option
};

TextOptions OptionsOf(const CDwgObject& object) {
    const CDwgDatabase* database = object.GetDatabase();
    if (database == nullptr) {
        return {};
    }
    return {database->dxfsavemwMode == 1, database->dxfsave8Mode == 1};
}

bool IsAllSingleByte(const std::string& text) {
    return exchange::ExchangeTextConverter::CharCount(text) == static_cast<int>(text.size());
}

// The spacing correction: the drawing's spacing spread over the characters of the text.
double SpacingCorrection(const TextOptions& options, const std::string& text, double spacing) {
    const double n = static_cast<double>(text.size()) / 2.0;
    if (!options.compensate || spacing == 0.0 || n == 0.0) {
        return 0.0;
    }
    return (n - 1.0) * spacing / n;
}

// The inline codes of the drawing's character width and spacing, from the contents as held:
// "\W" the width factor, "\T" the spacing factor when it is not 1. A text without a drawing's
// character width (one read from a file) has its size in its style and gets neither.
std::string MTextSizeCodes(const CDwgMText& mtext) {
    if (mtext.characterWidth == 0.0) {
        return {};
    }
    const model::DbcsCount count = model::CountDbcsChars(mtext.contents);
    const double singleBytes = count.singleByte;
    const double doubleBytes = count.doubleByte;
    const double characters = count.Total();
    const double bytes = static_cast<double>(mtext.contents.size());
    const bool vertical = mtext.IsVerticalStyle() != 0;
    const bool keepText = OptionsOf(mtext).keepText;
    double spacing = mtext.GetExportSpacingFactor();
    double width = mtext.GetExportWidthFactor();
    if (characters == bytes) {
        width /= 2.0;
        spacing = vertical ? spacing : 2.0 * spacing - 1.0;
    } else if (2.0 * characters != bytes && !vertical && !keepText) {
        const double height = mtext.GetExportHeight();
        const double divisor = ((characters - 1.0) * spacing + 1.0) * height;
        if (divisor != 0.0) {
            width = ((singleBytes / 2.0 + doubleBytes) * mtext.characterWidth +
                     (characters - 1.0) * mtext.characterSpacing) /
                    divisor;
        }
    }
    // A factor that is no number is no code a reader takes: the text keeps its style's size.
    if (!std::isfinite(width) || !std::isfinite(spacing)) {
        return {};
    }
    const std::string widthCode = "\\W" + platform::FormatRealFixed(width, 3) + ";";
    if (spacing == 1.0) {
        return widthCode;
    }
    return "\\T" + platform::FormatRealFixed(spacing, 3) + ";" + widthCode;
}

double ExportHeight(const CDwgObject& object, const CDwgHandle& styleRef, double height,
                    const std::string& text, double spacing) {
    const CDwgTextStyleTableRecord* style = FindTextStyle(object, styleRef);
    const TextOptions options = OptionsOf(object);
    if (style == nullptr || !options.compensate || style->vertical != 1) {
        return height;
    }
    return (SpacingCorrection(options, text, spacing) + height) * CompensatedWidth;
}

} // namespace

double CDwgText::GetExportHeight() const {
    return ExportHeight(*this, styleHandle, height, text, characterSpacing);
}

double CDwgText::GetExportWidthFactor() const {
    const CDwgTextStyleTableRecord* style = FindTextStyle(*this, styleHandle);
    const double d = characterWidth;
    if (d == 0.0 || height == 0.0 || style == nullptr) {
        return widthFactor;
    }
    const TextOptions options = OptionsOf(*this);
    const bool single = IsAllSingleByte(text);
    if (options.compensate) {
        if (style->vertical != 0) {
            const double c = SpacingCorrection(options, text, characterSpacing);
            return (single ? d / 2.0 : d) / (c + height) * VerticalWidth;
        }
        if (options.keepText) {
            return CompensatedWidth * d / height;
        }
        return (single ? CompensatedHalfWidth : CompensatedWidth) * d / height;
    }
    if (options.keepText) {
        return d / height;
    }
    return (single ? 0.5 : 1.0) * d / height;
}

double CDwgMText::GetExportHeight() const {
    return ExportHeight(*this, styleHandle, textHeight, contents, characterSpacing);
}

// A height of 0 cannot scale a width: the factor then stays 1.0.
double CDwgMText::GetExportWidthFactor() const {
    const CDwgTextStyleTableRecord* style = FindTextStyle(*this, styleHandle);
    if (style == nullptr) {
        return 1.0;
    }
    const double height = style->vertical == 1 ? GetExportHeight() : textHeight;
    if (height == 0.0) {
        return 1.0;
    }
    if (style->vertical == 1) {
        return characterWidth / height;
    }
    return (OptionsOf(*this).compensate ? characterWidth * CompensatedWidth : characterWidth) /
           height;
}

double CDwgMText::GetExportSpacingFactor() const {
    const CDwgTextStyleTableRecord* style = FindTextStyle(*this, styleHandle);
    if (style == nullptr || style->vertical != 0 || characterSpacing == 0.0) {
        return 1.0;
    }
    if (characterWidth == 0.0) {
        return characterSpacing > 0.0 ? MaxSpacingFactor : MinSpacingFactor;
    }
    return std::clamp(characterSpacing / characterWidth + 1.0, MinSpacingFactor, MaxSpacingFactor);
}

std::string CDwgMText::GetExportText() const {
    const std::string fontCode =
        faceName.empty() ? std::string() : "\\f" + MTextFaceName(faceName) + "|b0|i0|c128|p50;";
    const std::string text = ConvertDxfText(*this, contents, styleHandle, false);
    // A drawing's text is plain text; the contents of a text read from a file are already in
    // MTEXT's own form.
    const bool fromDrawing = characterWidth != 0.0;
    return fontCode + MTextSizeCodes(*this) + (fromDrawing ? EscapeMTextCodeCharacters(text) : text);
}

} // namespace dwg
