// TOLERANCE into drawing elements: the feature-control text is laid out once into framed rows
// of boxes with their texts and symbols, and the primitives are handed over one per call.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/text/exchange_text_converter.h"

#include <string>
#include <string_view>
#include <vector>

namespace dwg {
namespace {

// Lays out a tolerance's frame text and hands the result out as drawing elements. On the first
// call ConvertToDrawing takes the text height and scale from the dimension style, SplitFrameText
// cuts the text into tokens, and FrameLayout walks them with a cursor that moves along the row,
// appending lines, arcs and texts to the tolerance's own primitives. That list and emitIndex live
// on between calls, and a call with a target copies one entry into it through FillPrimitive. While
// entries remain, context.pendingObject is the tolerance; after the last one the list is cleared,
// so a later call lays the frame out afresh.
constexpr int32_t PrimitiveLine = 1;
constexpr int32_t PrimitiveArc = 2;
constexpr int32_t PrimitiveText = 3;
constexpr int DimTxtCode = 140;
constexpr int DimScaleCode = 40;
constexpr std::string_view DimStyleOverrides = "DSTYLE";
constexpr std::string_view Separator = "%%v";
constexpr std::string_view SymbolGroup = "{\\F";
// Per unit size: the inset and right margin of a box, the gap before a symbol group (and part
// of the gap before a separator), a text's drop below the row centre, its height and its
// advance per byte, and the half-height of a row.
constexpr double BoxMargin = 0.25;
constexpr double SymbolGap = 0.2;
constexpr double TextDrop = 0.4;
constexpr double TextHeight = 0.8;
constexpr double TextAdvance = 0.4;
constexpr double RowHalfHeight = 1.0;
constexpr size_t InitialPrimitiveRoom = 100;

// The frame text split as the layout reads it: line feeds, symbol groups and separators stand
// alone, a "%" of no separator is dropped, and everything else gathers into text tokens.
std::vector<std::string> SplitFrameText(std::string_view text) {
    std::vector<std::string> tokens;
    std::string current;
    const auto flush = [&tokens, &current] {
        if (!current.empty()) {
            // A moved-from string holds an unspecified value, so the clear() that follows is what
            // makes the next text start empty.
            tokens.push_back(std::move(current));
            current.clear();
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            tokens.emplace_back(1, '\n');
            ++i;
        } else if (c == '{') {
            flush();
            const size_t close = text.find('}', i);
            // A group with no closing brace takes the rest of the text, line feeds and separators
            // included.
            const size_t end = close == std::string_view::npos ? text.size() : close + 1;
            tokens.emplace_back(text.substr(i, end - i));
            i = end;
        } else if (text.substr(i, Separator.size()) == Separator) {
            flush();
            tokens.emplace_back(Separator);
            i += Separator.size();
        } else {
            // One byte at a time is passed over, so in "%%%v" the first "%" is dropped and the
            // separator behind it is still found.
            if (c != '%') {
                current.push_back(c);
            }
            ++i;
        }
    }
    flush();
    return tokens;
}

// The rows of one frame being laid out.
class FrameLayout {
public:
    FrameLayout(CDwgTolerance& tolerance, double dimScale, double dimTxt)
        : m_tolerance(tolerance), m_dimScale(dimScale), m_dimTxt(dimTxt), m_unit(dimScale * dimTxt),
          m_rowCentre(tolerance.insertionPoint.y) {
        StartRow();
    }

    // An empty frame text draws no frame: it has no box to close.
    void Run(const std::vector<std::string>& tokens) {
        if (tokens.empty()) {
            return;
        }
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            // The first token has no box before it, and a separator has just drawn the edge of
            // one. In both cases there is nothing to close, so two separators in a row draw a
            // single line.
            const bool boxOpen = i > 0 && tokens[i - 1] != Separator;
            if (token.empty()) {
                continue;
            }
            // A braced group with any other beginning falls through to the text branch and is
            // written out with its braces.
            if (token.starts_with(SymbolGroup)) {
                DrawSymbols(token);
            } else if (token == Separator) {
                if (boxOpen) {
                    // With unit size 1 and the left edge at 0, a group with the one symbol "j"
                    // starts at 0.25 + 0.2 = 0.45 and ends at 1.95, so this line stands at 2.40.
                    m_cursor += (SymbolGap + BoxMargin) * m_unit;
                    AddVertical(m_cursor);
                }
            } else if (token.front() == '\n') {
                // The row is closed before the centre moves, because Bottom() and Top() read
                // m_rowCentre. Rows share an edge: with centre 10 and unit size 0.5 the bottom is
                // 9.5, and the next row, centred on 9, has its top there.
                CloseRow(boxOpen);
                m_rowCentre -= 2.0 * RowHalfHeight * m_unit;
                StartRow();
            } else {
                m_tolerance.AddTextPrimitive(m_cursor, m_rowCentre,
                                             exchange::ExchangeTextConverter::Widen(token),
                                             m_dimScale, m_dimTxt);
            }
        }
        CloseRow(tokens.back() != Separator);
    }

private:
    void StartRow() {
        m_left = m_tolerance.insertionPoint.x;
        m_cursor = m_left + BoxMargin * m_unit;
    }

    double Bottom() const { return m_rowCentre - RowHalfHeight * m_unit; }
    double Top() const { return m_rowCentre + RowHalfHeight * m_unit; }

    void AddVertical(double x) { m_tolerance.AddLinePrimitive(x, Bottom(), x, Top()); }

    void DrawSymbols(const std::string& token) {
        const size_t semicolon = token.find(';');
        if (semicolon == std::string::npos || semicolon == 0) {
            return;
        }
        // The gap is added once for the whole group; between symbols the cursor moves by their own
        // advances.
        m_cursor += SymbolGap * m_unit;
        // The group's closing brace passes through here too; DrawToleranceSymbol ignores it, as it
        // does whatever is not "a" to "z".
        for (size_t i = semicolon + 1; i < token.size(); ++i) {
            m_tolerance.DrawToleranceSymbol(m_cursor, m_rowCentre, token[i], m_dimScale, m_dimTxt);
            // The second byte of a two-byte character can equal a lower-case letter, so it is
            // skipped lest it draw a symbol.
            if (exchange::IsExchangeLeadByte(static_cast<unsigned char>(token[i]))) {
                ++i;
            }
        }
    }

    void CloseRow(bool boxOpen) {
        // StartRow has already added the left margin, so the two are equal when the unit size is
        // 0, not when the row is blank. A blank row after a line feed still gets a box.
        if (m_cursor == m_left) {
            return;
        }
        if (boxOpen) {
            m_cursor += BoxMargin * m_unit;
        }
        m_tolerance.AddLinePrimitive(m_left, Bottom(), m_cursor, Bottom());
        m_tolerance.AddLinePrimitive(m_left, Top(), m_cursor, Top());
        AddVertical(m_left);
        // After a separator the right edge is already there, at the cursor, so neither the margin
        // nor another line is added.
        if (boxOpen) {
            AddVertical(m_cursor);
        }
    }

    CDwgTolerance& m_tolerance;
    double m_dimScale;
    double m_dimTxt;
    double m_unit;
    double m_rowCentre;
    double m_left = 0.0;
    double m_cursor = 0.0;
};

void FillPrimitive(CDwgTolerance& tolerance, const TolerancePrimitive& primitive,
                   model::ElementRecord& record) {
    FillElementHead(tolerance, record, static_cast<uint8_t>(primitive.kind));
    // Written after the head, so that 0 holds whatever FillElementHead put there.
    record.lineType = 0;
    if (primitive.kind == PrimitiveLine) {
        record.line.pitch = 0.0;
        record.line.x1 = primitive.a;
        record.line.y1 = primitive.b;
        record.line.x2 = primitive.c;
        record.line.y2 = primitive.d;
    } else if (primitive.kind == PrimitiveArc) {
        record.arc.pitch = 0.0;
        record.arc.cx = primitive.a;
        record.arc.cy = primitive.b;
        // The one radius serves both axes, which makes the arc circular; it starts at angle 0, and
        // only its sweep varies.
        record.arc.ra = primitive.c;
        record.arc.rb = primitive.c;
        record.arc.start = 0.0;
        record.arc.sweep = primitive.d;
        record.arc.rotation = 0.0;
    } else {
        model::TextTail& text = record.text;
        text.x = primitive.a;
        text.y = primitive.b;
        text.height = primitive.c;
        text.width = primitive.c;
        text.spacing = 0.0;
        text.slant = 0.0;
        text.direction = 0.0;
        text.font = 0;
        text.string = primitive.text;
    }
    const DwgPoint3& extrusion = tolerance.extrusion;
    // Applied last, when the coordinates are in the record. The plain direction (0, 0, 1) is
    // compared exactly and leaves them as laid out.
    if (extrusion.x != 0.0 || extrusion.y != 0.0 || extrusion.z != 1.0) {
        CDwgObject::ApplyExtrusion(record, extrusion);
    }
}

} // namespace

void CDwgTolerance::AddLinePrimitive(double x1, double y1, double x2, double y2) {
    primitives.push_back({PrimitiveLine, x1, y1, x2, y2, {}});
}

void CDwgTolerance::AddTextPrimitive(double& cursorX, double rowCentreY, const std::string& text,
                                     double dimScale, double dimTxt) {
    const double unit = dimScale * dimTxt;
    // The drop of 0.4 is half the height of 0.8, which centres the text on the row.
    primitives.push_back(
        {PrimitiveText, cursorX, rowCentreY - TextDrop * unit, TextHeight * unit, 0.0, text});
    // The advance counts bytes, so a two-byte character takes 0.8 unit sizes, as much as the text
    // is high. Six bytes at unit size 2.5 move the cursor by 6.
    cursorX += static_cast<double>(text.size()) * unit * TextAdvance;
}

int CDwgTolerance::ConvertToDrawing(CDwgConvertContext& context) {
    if (primitives.empty()) {
        const CDwgDatabase* database = GetDatabase();
        CDwgObject* found = database != nullptr ? database->FindByHandle(dimStyleHandle) : nullptr;
        const auto* style = found != nullptr && found->typeNumber == DwgTypeDimStyle
                                ? dynamic_cast<const CDwgDimStyleTableRecord*>(found)
                                : nullptr;
        if (style == nullptr) {
            return ConversionNothing;
        }
        // Local copies, so that an override in the extended data applies to this tolerance and
        // leaves the shared style alone.
        double dimTxt = style->dimTxt;
        double dimScale = style->dimScale;
        if (xdata != nullptr) {
            xdata->GetDimStyleOverride(DimStyleOverrides, DimTxtCode, dimTxt);
            xdata->GetDimStyleOverride(DimStyleOverrides, DimScaleCode, dimScale);
        }
        primitives.reserve(InitialPrimitiveRoom);
        emitIndex = 0;
        FrameLayout(*this, dimScale, dimTxt).Run(SplitFrameText(frameText));
        if (primitives.empty()) {
            return ConversionNothing;
        }
        if (context.target == nullptr) {
            const auto count = static_cast<int>(primitives.size());
            // A count alone leaves no layout behind, so the next call starts again from the style
            // and the frame text.
            primitives.clear();
            return count;
        }
    } else if (context.target == nullptr) {
        // In the middle of a run the answer is what is still to come, and the run is not
        // disturbed.
        return static_cast<int>(primitives.size()) - emitIndex;
    }
    if (emitIndex < 0 || static_cast<size_t>(emitIndex) >= primitives.size()) {
        emitIndex = 0;
    }
    FillPrimitive(*this, primitives[static_cast<size_t>(emitIndex)], *context.target);
    const int index = emitIndex++;
    const auto count = static_cast<int>(primitives.size());
    if (index + 1 >= count) {
        // Clearing has to wait until FillPrimitive is done, since that reads the entry by
        // reference. Three primitives return First, Further and Last; a single one returns First,
        // and the null pendingObject tells that nothing follows.
        primitives.clear();
        emitIndex = 0;
        context.pendingObject = nullptr;
        return index == 0 ? ConversionFirst : ConversionLast;
    }
    context.pendingObject = this;
    return index == 0 ? ConversionFirst : ConversionFurther;
}

} // namespace dwg
