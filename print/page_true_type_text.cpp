#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/glyph_fill.h"
#include "engine/display/text_drawing.h"
#include "engine/display/truetype_text_drawing.h"
#include "engine/display/truncation.h"
#include "engine/model/shift_jis_text.h"
#include "engine/model/text_metrics.h"
#include "platform/angle_units.h"
#include "print/page_lines.h"
#include "print/page_pens.h"
#include "print/page_text.h"
#include "print/pdf_font_writer.h"

namespace print {

namespace {

using display::TruncToInt;

// The description of the text's face in pixels, and its width fitted to the nominal length for
// a horizontal text that asks for it; null font when none can be made.
struct PageFont {
    platform::LogFont description;
    std::unique_ptr<platform::TrueTypeFont> font;
    bool fitted = false;
};

PageFont MakePageFont(const PageRenderState& state, const PageTextFrame& frame) {
    const model::ElementRecord& text = state.element;
    PageFont page;
    page.description = display::TextLogFont(text, TruncToInt(frame.h), 0,
                                            TruncToInt(text.text.direction * 10));
    const platform::FontEngine& engine = platform::ActiveFontEngine();
    page.description.width = TruncToInt(frame.w / 2);
    page.fitted = !frame.vertical && (text.text.font & display::FitTrueTypeWidthBit) != 0;
    if (page.fitted) {
        model::ElementRecord inPixels = text;
        inPixels.text.width = frame.w;
        page.font = display::FitTrueTypeWidth(inPixels, page.description);
        if (page.font) {
            page.description = page.font->Description();
        }
        return page;
    }
    page.font = engine.CreateFont(page.description);
    return page;
}

// The character's one or two Shift-JIS bytes.
std::string BytesOf(const model::TextCharacter& character) {
    if (character.doubleByte) {
        return {static_cast<char>(character.fontCode >> 8),
                static_cast<char>(character.fontCode & 0xFF)};
    }
    return std::string(1, static_cast<char>(character.fontCode));
}

double NominalWidth(const PageTextFrame& frame, const model::TextCharacter& character) {
    return character.doubleByte ? frame.w : frame.w / 2;
}

// Nominal over measured length of the characters: how much a fitted text's measured advances
// are stretched so that it keeps its nominal length.
double LengthRatio(const PageTextFrame& frame, const PageFont& page,
                   const std::vector<model::TextCharacter>& characters) {
    if (!page.fitted || !page.font) {
        return 1.0;
    }
    double nominal = 0;
    double measured = 0;
    for (const model::TextCharacter& character : characters) {
        nominal += NominalWidth(frame, character);
        measured += page.font->TextExtent(BytesOf(character));
    }
    return measured != 0 ? nominal / measured : 1.0;
}

// The character's outline filled in the text's colour on the device, its cell's top left at
// (x, y) (y up).
void FillCharOnDevice(PageRenderState& state, const PageFont& page, uint16_t code, int x, int y) {
    PrintJobState& job = *state.job;
    platform::GlyphOutline outline;
    platform::OutlineTextMetrics metrics;
    if (job.printDC == nullptr || !page.font || !page.font->OutlineMetrics(metrics) ||
        !page.font->GlyphOutlineOf(code, outline) || outline.empty()) {
        return;
    }
    FlushPendingPolyline();
    const double angle = page.description.escapement / 10.0 * platform::RadiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double lastRow = job.vertRes - 1.0;
    auto place = [&](const platform::OutlinePoint& p) {
        const double v = p.y - metrics.ascent;
        return display::FillPoint{x + p.x * c - v * s, lastRow - (y + p.x * s + v * c)};
    };
    const platform::Color colour = state.print->settings.monochrome != 0
                                       ? platform::Black
                                       : PagePenColor(*state.print, state.element.pen);
    const platform::DeviceRect tile{
        TruncToInt(state.deviceX0) + job.offX,
        TruncToInt(lastRow - state.deviceY1 - job.offY), TruncToInt(state.deviceX1) + job.offX,
        TruncToInt(lastRow - state.deviceY0 - job.offY) + 1};
    const int oldRop = job.printDC->SetRop2(platform::RopCopyPen);
    display::FillPolygonsNonZero(*job.printDC, display::FlattenOutline(outline, place), colour,
                                 tile);
    job.printDC->SetRop2(oldRop);
}

// With "STFont" 1 to 8 a horizontal text of more than one character is placed by the ink of its
// characters as on screen; otherwise in its cells with the spacing.
display::TrueTypePlacement PlaceOnPage(const PageRenderState& state, const PageTextFrame& frame,
                                       const PageFont& page) {
    model::ElementRecord inPixels = state.element;
    inPixels.text.width = frame.w;
    inPixels.text.height = frame.h;
    inPixels.text.spacing = frame.spacingX;
    display::TrueTypePlacement placement;
    placement.spacing = frame.spacingX;
    if (state.print->stFont == 0 || !page.font) {
        return placement;
    }
    return display::PlaceTrueType(inPixels, page.description, state.print->stFont,
                                  state.print->fontSpace);
}

// At the frame's advance: its stroke glyph in a dry run, else the character itself.
void DrawCharacter(PageRenderState& state, PageTextFrame& frame, const PageFont& page,
                   const model::TextCharacter& character) {
    int x = 0;
    int y = 0;
    if (frame.vertical) {
        frame.advY += frame.h;
        const double v = frame.h - frame.advY;
        x = TruncToInt(frame.x - v * frame.sinA);
        y = TruncToInt(frame.y + v * frame.cosA);
    } else {
        x = TruncToInt(frame.x + frame.advX * frame.cosA - frame.h * frame.sinA);
        y = TruncToInt(frame.y + frame.advX * frame.sinA + frame.h * frame.cosA);
    }
    if (state.job->countOnly) {
        DrawStrokeCharOnPage(state, frame, character.jisCode,
                             character.doubleByte ? StrokeGlyphMode::FullWidth
                                                  : StrokeGlyphMode::HalfWidth);
    } else if (state.pdf != nullptr) {
        DrawTrueTypeChar(state, page.description, state.element.text.direction, x, y,
                         BytesOf(character));
    } else {
        FillCharOnDevice(state, page, character.fontCode, x, y);
    }
}

constexpr int MaxFitRounds = 11;
constexpr uint16_t FullWidthSpace = 0x8140;

// The width a fitted character is measured by: its ink, or for the spaces (and an ink of one
// unit, which is what a blank glyph reports) its C width; -1 without widths.
int FittedWidth(const platform::TrueTypeFont& font, uint16_t code) {
    platform::AbcWidths abc;
    if (!font.CharAbcWidths(code, abc)) {
        return -1;
    }
    return code == ' ' || code == FullWidthSpace || abc.b == 1 ? abc.c : abc.b;
}

// A font of the description at the width, and what the character measures in it.
struct FitTrial {
    std::unique_ptr<platform::TrueTypeFont> font;
    int measured = -1;
};

FitTrial TryWidth(const platform::FontEngine& engine, platform::LogFont description, int width,
                  uint16_t code) {
    description.width = width;
    FitTrial trial{engine.CreateFont(description), -1};
    if (trial.font) {
        trial.measured = FittedWidth(*trial.font, code);
    }
    return trial;
}

// How the characters of a text advance.
struct CharacterLayout {
    const display::TrueTypePlacement& placement;
    double ratio = 1;    // of a fitted font's measured advances
    double widening = 0; // mode 2: what each character's ink grows by
};

// Mode 2 spreads the length its gaps do not take over the characters' ink.
double Widening(const PageRenderState& state, const PageTextFrame& frame,
                const display::TrueTypePlacement& placement) {
    if (placement.mode != 2 || placement.metrics.empty()) {
        return 0;
    }
    model::ElementRecord inPixels = state.element;
    inPixels.text.width = frame.w;
    inPixels.text.height = frame.h;
    inPixels.text.spacing = frame.spacingX;
    double ink = 0;
    for (const model::TrueTypeCharMetrics& m : placement.metrics) {
        ink += m.inkWidth;
    }
    const auto count = static_cast<double>(placement.metrics.size());
    const double free = model::TextLength(inPixels) - ink - (count - 1) * frame.spacingX;
    return (1 - state.print->fontSpace) * free / count;
}

// Modes 0, 1 and 3 to 8: the character at the advance its measures give.
void DrawPlacedCharacter(PageRenderState& state, PageTextFrame& frame, const PageFont& page,
                         const model::TextCharacter& character,
                         const model::TrueTypeCharMetrics* metrics, const CharacterLayout& layout) {
    const int mode = layout.placement.mode;
    const double sign = frame.w < 0 ? -1 : 1;
    const bool kerned = metrics != nullptr && mode >= 3 && mode <= 5;
    const bool inked = metrics != nullptr && (mode == 1 || mode >= 6);
    if (kerned) {
        frame.advX -= sign * metrics->gap;
    } else if (inked) {
        frame.advX -= sign * metrics->inkLeft;
    }
    DrawCharacter(state, frame, page, character);
    if (kerned) {
        frame.advX += frame.w;
    } else if (inked) {
        frame.advX += sign * (metrics->inkLeft + metrics->inkWidth);
    } else if (page.fitted && page.font) {
        frame.advX += page.font->TextExtent(BytesOf(character)) * layout.ratio;
    } else {
        frame.advX += NominalWidth(frame, character);
    }
}

// Mode 2: the character's own font is fitted so that its ink is as wide as its share, and its
// ink starts at the advance.
void DrawWidenedCharacter(PageRenderState& state, PageTextFrame& frame, const PageFont& page,
                          const model::TextCharacter& character, double share) {
    const int target = std::max(1, TruncToInt(share));
    PageFont own{page.description, nullptr, false};
    own.font = MeasureTrueTypeChar(platform::ActiveFontEngine(), character.fontCode, target,
                                   own.description);
    platform::AbcWidths abc;
    const int before = own.font && own.font->CharAbcWidths(character.fontCode, abc) ? abc.a : 0;
    frame.advX -= before;
    DrawCharacter(state, frame, own, character);
    frame.advX += before + target;
}

} // namespace

void DrawPageTrueTypeText(PageRenderState& state, PageTextFrame& frame) {
    const std::vector<model::TextCharacter> characters =
        model::SplitTextCharacters(state.element.text.string);
    if (characters.empty()) {
        return;
    }
    const PageFont page = MakePageFont(state, frame);
    const display::TrueTypePlacement placement = PlaceOnPage(state, frame, page);
    const CharacterLayout layout{placement, LengthRatio(frame, page, characters),
                                 Widening(state, frame, placement)};
    for (size_t i = 0; i < characters.size(); ++i) {
        const model::TrueTypeCharMetrics* metrics =
            placement.metrics.empty() ? nullptr : &placement.metrics[i];
        if (metrics != nullptr && placement.mode == 2) {
            DrawWidenedCharacter(state, frame, page, characters[i],
                                 metrics->inkWidth + layout.widening);
        } else {
            DrawPlacedCharacter(state, frame, page, characters[i], metrics, layout);
        }
        frame.advX += placement.spacing;
        frame.advY += frame.spacingY;
    }
}

std::unique_ptr<platform::TrueTypeFont> MeasureTrueTypeChar(const platform::FontEngine& engine,
                                                            uint16_t code, int target,
                                                            platform::LogFont& description) {
    int width = std::max(description.width, 1);
    FitTrial trial = TryWidth(engine, description, width, code);
    int low = 0;  // widest known to be too narrow
    int high = 0; // narrowest known to be too wide
    for (int round = 0; round < MaxFitRounds && trial.measured > 0; ++round) {
        if (trial.measured == target) {
            description.width = width;
            return std::move(trial.font);
        }
        int next = std::max(1, TruncToInt(static_cast<double>(target) * width / trial.measured + 0.5));
        if (trial.measured < target) {
            low = width;
            next = std::max(next, width + 1);
        } else {
            high = width;
            next = std::min(next, width - 1);
        }
        if ((low != 0 && high != 0) || next < 1) {
            break;
        }
        width = next;
        trial = TryWidth(engine, description, width, code);
    }
    while (low != 0 && high != 0 && low + 1 < high) {
        const int middle = (low + high) / 2;
        FitTrial half = TryWidth(engine, description, middle, code);
        if (half.measured == target) {
            description.width = middle;
            return std::move(half.font);
        }
        (half.measured < target ? low : high) = middle;
    }
    // Between two widths the narrower is too narrow: the wider one is taken.
    if (low != 0 && high != 0) {
        width = high;
        trial = TryWidth(engine, description, width, code);
    }
    description.width = width;
    return std::move(trial.font);
}

} // namespace print
