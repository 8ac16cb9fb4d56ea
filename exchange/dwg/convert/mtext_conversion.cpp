// MTEXT into drawing elements: the contents are interpreted into runs once, laid out line by
// line from the insertion point by the attachment point, and handed over one element per call,
// a bar coming before the text of an underlined or overlined run.

#include "engine/model/element_record.h"
#include "engine/model/shift_jis_text.h"
#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"

#include <algorithm>
#include <cmath>

namespace dwg {
namespace {

using exchange::ExchangeTextConverter;

constexpr auto MTextTextType = static_cast<uint8_t>(model::ElementType::Text);
constexpr auto MTextBarType = static_cast<uint8_t>(model::ElementType::Line);
// A line's pitch per line height at line-spacing factor 1.
constexpr double LinePitchFactor = 5.0 / 3.0;
// With this style every line is as high as the MTEXT's own text height, whatever its runs measure.
constexpr int16_t ExactLineSpacing = 2;
constexpr int16_t TopDown = 1;
// A run with this value keeps the pen that FillElementHead gave the element.
constexpr int NoRunColour = -1;

struct MTextStep {
    double x = 0.0;
    double y = 0.0;
};

// Angles are in degrees, counterclockwise from the x axis: 10 at 90 degrees is (0, 10). The layout
// goes down a page with theta - 90 and up with theta + 90, so rotated text needs no special case.
MTextStep MTextToward(double distance, double degrees) {
    const double radians = degrees / platform::DegreesPerRadian;
    return {distance * std::cos(radians), distance * std::sin(radians)};
}

// The width a run takes on its line: a run of single-byte characters only is drawn with twice
// the run's character width (see the hand-over), so it is measured so too.
double RunWidth(const CDwgMTextRun& run) {
    const model::DbcsCount counts = model::CountDbcsChars(run.text);
    // Characters and bytes are equal in number when no character takes two bytes: "AB" is 2 of 2
    // and doubled, while "AB" with one double-byte character is 3 of 4 and not. The doubling must
    // agree with the one in ConvertToDrawing, or the following runs would overlap or leave gaps.
    const double doubling = static_cast<size_t>(counts.Total()) == run.text.size() ? 2.0 : 1.0;
    return TextWidthOfBuffer(run.text, run.GetCharWidth() * doubling, run.GetCharSpacing());
}

bool IsDefaultExtrusion(const DwgPoint3& extrusion) {
    return extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0;
}

// Heights and widths of every line, in one pass over the runs: an MTEXT of many lines
// is laid out in time linear in its runs.
struct MTextLines {
    std::vector<double> heights;
    std::vector<double> widths;
};

// The value of a line, 0 for a line number outside the runs' lines.
double ValueOfLine(const std::vector<double>& values, int line) {
    return line >= 0 && static_cast<size_t>(line) < values.size()
               ? values[static_cast<size_t>(line)]
               : 0.0;
}

// A line is as high as its tallest run and as wide as the sum of its runs. The vectors are sized
// by GetLineCount, one more than the highest line number, so each line number from 0 up is a valid
// index.
MTextLines MeasureLines(const CDwgMText& mtext) {
    const auto count = static_cast<size_t>(mtext.GetLineCount());
    MTextLines lines{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0)};
    for (const CDwgMTextRun& run : mtext.textRuns) {
        // A negative line number would become a huge index after the cast.
        if (run.line >= 0) {
            const auto k = static_cast<size_t>(run.line);
            lines.heights[k] = std::max(lines.heights[k], run.height);
            lines.widths[k] += RunWidth(run);
        }
    }
    if (mtext.lineSpacingStyle == ExactLineSpacing) {
        std::fill(lines.heights.begin(), lines.heights.end(), mtext.textHeight);
    }
    return lines;
}

// The layout of the runs: each run's position goes into its offset fields.
class MTextLayout {
public:
    // Each line's entry is the total before its own pitch is added. Two lines of height 3 at
    // factor 1 have a pitch of 5 each, which gives 0 and 5 above them and a total of 10.
    MTextLayout(CDwgMText& mtext, double theta)
        : m_mtext(mtext), m_theta(theta), m_lines(MeasureLines(mtext)) {
        m_above.reserve(m_lines.heights.size());
        for (const double height : m_lines.heights) {
            m_above.push_back(m_total);
            m_total += height * mtext.lineSpacingFactor * LinePitchFactor;
        }
    }

    // On entry the offset fields of a run hold its shift within a stack, or 0 for plain text; on
    // exit they hold its position in the drawing. The layout must therefore run once per
    // interpretation: a second pass would take placed runs for stacked ones.
    void Run() {
        const bool vertical = m_mtext.IsVerticalStyle() == 1;
        int previousLine = -1;
        for (size_t i = 0; i < m_mtext.textRuns.size(); ++i) {
            CDwgMTextRun& run = m_mtext.textRuns[i];
            if (i == 0 || run.line != previousLine) {
                StartLine(run, i == 0);
            } else if (run.offsetX == 0.0 && run.offsetY == 0.0) {
                ContinueLine(run);
            } else {
                Stack(run);
            }
            previousLine = run.line;
            // Written after the branch above, which still needs the old offsets to recognise and
            // place a stacked run.
            run.offsetX = m_x;
            run.offsetY = m_y;
            // Vertical text is raised by its line height; the cursor itself stays put, so the
            // shift does not add up from run to run.
            if (vertical) {
                const MTextStep up = MTextToward(HeightOf(run.line), m_theta + 90.0);
                run.offsetX += up.x;
                run.offsetY += up.y;
            }
        }
    }

private:
    void Move(MTextStep step) {
        m_x += step.x;
        m_y += step.y;
    }

    double HeightOf(int line) const { return ValueOfLine(m_lines.heights, line); }

    // Places each line afresh from the insertion point, not from the line before. The examples
    // below take two lines of height 3 and pitch 5 in unrotated text.
    void StartLine(const CDwgMTextRun& run, bool first) {
        const int k = run.line;
        const double h = HeightOf(k);
        const double pitch = h * m_mtext.lineSpacingFactor * LinePitchFactor;
        const double above = ValueOfLine(m_above, k);
        m_x = m_mtext.insertionPoint.x;
        m_y = m_mtext.insertionPoint.y;
        const int attachment = m_mtext.attachment;
        // Top attachment: the insertion point is at the top of the first line, so the baselines
        // lie 3 and 8 below it.
        if (attachment >= 1 && attachment <= 3) {
            Move(MTextToward(above + h, m_theta - 90.0));
        } else if (attachment >= 4 && attachment <= 6) {
            // Middle attachment: up by half the total, then down with the space between lines
            // split evenly above and below each. The baselines lie 1 above and 4 below the point,
            // so the text reaches from 4 above to 4 below it.
            Move(MTextToward(m_total / 2.0, m_theta + 90.0));
            Move(MTextToward(above + h + (pitch - h) / 2.0, m_theta - 90.0));
        } else {
            // Bottom attachment, and any value outside 1 to 9: the baselines lie 5 above the point
            // and on it.
            Move(MTextToward(m_total, m_theta + 90.0));
            Move(MTextToward(above + pitch, m_theta - 90.0));
        }
        // 0 is left, 1 centre and 2 right: attachment 5 gives 1 and moves the line back by half
        // its width, attachment 6 gives 2 and moves it by all of it.
        const int column = (attachment - 1) % 3;
        if (attachment >= 1 && attachment <= 9 && column > 0) {
            const double width = ValueOfLine(m_lines.widths, k);
            Move(MTextToward(column == 1 ? width / 2.0 : width, m_theta - 180.0));
        }
        // The x of the first line is kept, and with TopDown the later lines take it in place of
        // the one found from their own width.
        if (first) {
            m_firstX = m_x;
        } else if (m_mtext.drawingDirection == TopDown) {
            m_x = m_firstX;
        }
        // The step over this run is put off until another run follows on the same line.
        m_advance = MTextToward(RunWidth(run), m_theta);
    }

    void ContinueLine(const CDwgMTextRun& run) {
        // The first plain run after a stack steps over the widest part of it; clearing the extent
        // keeps the next plain run from stepping over it again.
        if (m_stacked.x != 0.0 || m_stacked.y != 0.0) {
            m_advance = m_stacked;
            m_stacked = {};
        }
        Move(m_advance);
        m_advance = MTextToward(RunWidth(run), m_theta);
    }

    // Moves by the run's own shift, counted from where the cursor stands after the run before. The
    // advance is then cleared, so the next part of the stack starts from here and not behind this
    // one.
    void Stack(const CDwgMTextRun& run) {
        Move(m_advance);
        const MTextStep extent = MTextToward(RunWidth(run), m_theta);
        Move({run.offsetX, run.offsetY});
        m_stacked.x = std::max(m_stacked.x, extent.x);
        m_stacked.y = std::max(m_stacked.y, extent.y);
        m_advance = {};
    }

    // Held by reference, because the layout writes the positions into the runs of this object.
    CDwgMText& m_mtext;
    double m_theta;
    MTextLines m_lines;
    // The pitches of the lines above each line, and of all lines.
    std::vector<double> m_above;
    double m_total = 0.0;
    // The cursor: the start of the current run, before the lift for vertical text.
    double m_x = 0.0;
    double m_y = 0.0;
    double m_firstX = 0.0;
    // The width step of the last plain run, still to be made; zero after a stacked run.
    MTextStep m_advance;
    MTextStep m_stacked;
};

} // namespace

// One more than the highest line number, 0 without runs. A number that no run uses still counts as
// a line, with height and width 0.
int CDwgMText::GetLineCount() const {
    int count = 0;
    for (const CDwgMTextRun& run : textRuns) {
        count = std::max(count, run.line + 1);
    }
    return count;
}

int CDwgMText::GetRunColumnCount() const {
    int count = 0;
    for (const CDwgMTextRun& run : textRuns) {
        count = std::max(count, run.runIndex + 1);
    }
    return count;
}

double CDwgMText::GetLineHeight(int line) const {
    // Answers before any measuring, so with exact spacing a line number outside the text gets this
    // height too.
    if (lineSpacingStyle == ExactLineSpacing) {
        return textHeight;
    }
    return ValueOfLine(MeasureLines(*this).heights, line);
}

// Measures all runs on each call; the layout measures once and keeps the result.
double CDwgMText::GetLineWidth(int line) const {
    return ValueOfLine(MeasureLines(*this).widths, line);
}

int CDwgMText::ConvertToDrawing(CDwgConvertContext& context) {
    const CDwgTextStyleTableRecord* style = FindTextStyle(*this, styleHandle);
    const int styleFont = style != nullptr ? style->GetFontIndex() : 0;
    double directionLength = 0.0;
    double theta = 0.0;
    ExchangeTextConverter::VectorAngleDegrees(0.0, 0.0, xAxisDirection.x, xAxisDirection.y,
                                              directionLength, theta);
    model::ElementRecord* record = context.target;
    // Empty runs mark the start of a conversion, and conversionState is the index of the run to
    // hand over. Each way to the end clears the runs, so that a later conversion starts afresh.
    const bool firstCall = textRuns.empty();
    if (firstCall) {
        if (style == nullptr) {
            context.pendingObject = nullptr;
            return ConversionNothing;
        }
        // The base values are in place before the codes are interpreted; the style's slant is
        // turned from radians into degrees.
        baseHeight = textHeight;
        baseWidthFactor = style->widthFactor;
        baseObliqueAngle = style->obliqueAngle * platform::DegreesPerRadian;
        baseFontName.clear();
        InterpretMTextCodes();
        if (textRuns.empty()) {
            context.pendingObject = nullptr;
            return ConversionNothing;
        }
        if (record == nullptr) {
            const auto count = static_cast<int>(textRuns.size());
            // A call without a target asks for the number of runs. They are dropped again so that
            // the next call still counts as the first and lays them out.
            ClearTextLines();
            return count;
        }
        GetRunColumnCount();
        MTextLayout(*this, theta).Run();
        context.pendingObject = nullptr;
        conversionState = 0;
    } else if (record == nullptr) {
        return static_cast<int>(textRuns.size());
    }
    if (conversionState < 0 || static_cast<size_t>(conversionState) >= textRuns.size()) {
        conversionState = 0;
    }
    CDwgMTextRun& run = textRuns[static_cast<size_t>(conversionState)];
    FillElementHead(*this, *record, MTextTextType);
    record->lineType = IsVerticalStyle() != 0 ? model::TextVerticalFlag : 0;
    record->text.direction = theta;
    if (run.colour != NoRunColour) {
        record->pen = static_cast<uint8_t>(GetPenNumberForColour(run.colour));
    }
    if (run.underline != 0 || run.overline != 0) {
        // Kept aside because the head is filled anew for the bar, which must have the colour of
        // its run.
        const uint8_t pen = record->pen;
        FillElementHead(*this, *record, MTextBarType);
        record->pen = pen;
        record->lineType = 0;
        record->line.pitch = 0.0;
        MTextStep start{run.offsetX, run.offsetY};
        if (run.overline != 0) {
            const MTextStep up = MTextToward(run.height, theta + 90.0);
            start = {start.x + up.x, start.y + up.y};
        }
        const MTextStep along = MTextToward(run.GetTextWidth(ConvertedTextBytes), theta);
        record->line.x1 = start.x;
        record->line.y1 = start.y;
        record->line.x2 = start.x + along.x;
        record->line.y2 = start.y + along.y;
        if (!IsDefaultExtrusion(extrusion)) {
            // A half turn about the insertion point: with that point at (10, 5), (14, 5) goes to
            // (6, 5).
            RotatePointAbout(insertionPoint.x, insertionPoint.y, 180.0, record->line.x1,
                             record->line.y1);
            RotatePointAbout(insertionPoint.x, insertionPoint.y, 180.0, record->line.x2,
                             record->line.y2);
        }
        // With the flags cleared and the index set back, the increment at the end leads to the
        // same run again, this time for its text. For the first run the index is -1 for a moment,
        // so the comparisons with the last index are made with signed numbers.
        run.underline = 0;
        run.overline = 0;
        --conversionState;
    } else {
        model::TextTail& text = record->text;
        text.slant = run.oblique;
        text.spacing = run.GetCharSpacing();
        text.x = run.offsetX;
        text.y = run.offsetY;
        text.width = run.GetCharWidth();
        text.height = run.height;
        const CDwgDatabase* database = GetDatabase();
        int font = database != nullptr ? database->FindFontIndex(run.fontName) : 0;
        // The style's font stands in when the run's font is not found; if both are 0 the element
        // gets font 0 without the bit.
        font = font != 0 ? font : styleFont;
        text.font = static_cast<uint16_t>(font != 0 ? font | ListedFontBit : 0);
        const bool narrow = database != nullptr && database->dxfsave8Mode == 1;
        text.string = CutConvertedText(ExchangeTextConverter::FromDxfTextWhole(run.text, narrow));
        if (model::ClassifyTextWidth(text.string) == 0) {
            text.width *= 2.0;
        }
        // The signs from the extrusion go into width and height, and the text is turned by 180
        // degrees about the insertion point, as its bar was.
        if (!IsDefaultExtrusion(extrusion)) {
            text.width *= OcsXSign(extrusion);
            text.height *= OcsYSign(extrusion);
            RotatePointAbout(insertionPoint.x, insertionPoint.y, 180.0, text.x, text.y);
            text.direction += 180.0;
        }
    }
    const int last = static_cast<int>(textRuns.size()) - 1;
    // A single run without a bar is done in one call. With a bar the index is -1 here, so the call
    // returns ConversionFirst and the text follows as ConversionLast.
    if (firstCall && conversionState >= last) {
        ClearTextLines();
        conversionState = 0;
        return ConversionOnly;
    }
    if (!firstCall && conversionState == last) {
        ClearTextLines();
        conversionState = 0;
        context.pendingObject = nullptr;
        return ConversionLast;
    }
    // More is to come: this object stays pending, and the index moves on to the next run, or back
    // to the same one after a bar.
    context.pendingObject = this;
    ++conversionState;
    return firstCall ? ConversionFirst : ConversionFurther;
}

} // namespace dwg
