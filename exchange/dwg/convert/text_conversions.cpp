// TEXT, ATTRIB and ATTDEF: one text element each, in one call. The three place their text alike
// from the insertion point, the alignment point and the alignment codes; the attributes show
// their value or tag as stored, in the drawing's default font, and know no fit alignment.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"

#include <cmath>

namespace dwg {
namespace {

using exchange::ExchangeTextConverter;
using platform::DegreesPerRadian;

constexpr auto TextElementType = static_cast<uint8_t>(model::ElementType::Text);
// The length of the segment along the baseline onto which a bottom-aligned text's alignment
// point is projected.
constexpr double BaselineSegment = 100.0;
constexpr double ShortestFitVector = 1e-7;
// Spacing of a vertical attribute, per character width.
constexpr double VerticalAttributeSpacing = 0.4;
// Where a single fitted character sits: half its width (single-byte) or its full width
// (double-byte) back from the middle of the fit line, each per character width.
constexpr double SingleByteFitCentring = 0.25;
constexpr double DoubleByteFitCentring = 0.5;
constexpr int16_t InvisibleAttributeBit = 0x01;
constexpr int16_t HiddenEntity = 1;
constexpr int BlockColour = 0;

enum TextHorizontal {
    AlignLeft = 0,
    AlignCentre = 1,
    AlignRight = 2,
    AlignAligned = 3,
    AlignMiddle = 4,
    AlignFit = 5
};
enum TextVertical { AlignBaseline = 0, AlignBottom = 1, AlignMiddleLine = 2, AlignTop = 3 };

struct TextPoint {
    double x = 0.0;
    double y = 0.0;
};

TextPoint TextAlong(TextPoint p, double distance, double degrees) {
    const double radians = degrees / DegreesPerRadian;
    return {p.x + distance * std::cos(radians), p.y + distance * std::sin(radians)};
}

// What differs between TEXT and the attributes once the element's head is filled.
struct TextRules {
    std::string shown;    // the element's text, cut
    std::string measured; // the text whose width places a centred or right-aligned element
    double widthFactor = 1.0;
    double spacing = 0.0;
    bool fits = false;             // TEXT: code 5 is fit; attributes: left/baseline
    bool attributeSpacing = false; // vertical attributes: spacing 0.4 x character width
};

void NormaliseAlignment(int& h, int& v, bool fits) {
    if (h == AlignAligned) {
        h = AlignLeft;
        v = AlignBaseline;
    } else if (h == AlignMiddle) {
        h = AlignCentre;
        v = AlignMiddleLine;
    } else if (h < AlignLeft || h > (fits ? AlignFit : AlignMiddle)) {
        h = AlignLeft;
        v = AlignBaseline;
    }
    if (v < AlignBaseline || v > AlignTop) {
        v = AlignBaseline;
    }
}

// Where a left, centred or right-aligned text starts: from the insertion point for left on the
// baseline or bottom, else back from the alignment point by the text's width (half of it when
// centred) and down by its height (half of it on the middle line). A bottom-aligned text's
// alignment point is first taken onto the baseline through the insertion point.
TextPoint AlignedInsertion(const CDwgTextEntity& entity, int h, int v, double w, double height,
                           double theta) {
    const TextPoint insertion{entity.insertionX, entity.insertionY};
    TextPoint anchor{entity.alignmentX, entity.alignmentY};
    if (h == AlignLeft && (v == AlignBaseline || v == AlignBottom)) {
        return insertion;
    }
    if (v == AlignBottom) {
        const TextPoint end = TextAlong(insertion, BaselineSegment, theta);
        double fx = 0.0;
        double fy = 0.0;
        if (ExchangeTextConverter::FootOfPerpendicular(insertion.x, insertion.y, end.x, end.y,
                                                       anchor.x, anchor.y, fx, fy) == 0) {
            anchor = {fx, fy};
        }
    }
    const double back = h == AlignCentre ? w / 2.0 : h == AlignRight ? w : 0.0;
    const double down = v == AlignMiddleLine ? height / 2.0 : v == AlignTop ? height : 0.0;
    return TextAlong(TextAlong(anchor, back, theta + 180.0), down, theta - 90.0);
}

// Fit: the text stretched between the insertion and the alignment point. An empty text, or
// one whose width and spacing add up to 0, stays as a left-aligned text would.
void FitBetweenPoints(const CDwgTextEntity& entity, model::TextTail& text) {
    double length = 0.0;
    double alpha = 0.0;
    if (ExchangeTextConverter::VectorAngleDegrees(entity.insertionX, entity.insertionY,
                                                  entity.alignmentX, entity.alignmentY, length,
                                                  alpha) != 0 ||
        length < ShortestFitVector) {
        return;
    }
    const TextCharCounts counts = CountSingleAndDoubleChars(text.string);
    const int n = counts.singleByte + counts.doubleByte;
    const double c = text.width;
    const double s = text.spacing;
    if (n == 1) {
        const double centring =
            counts.singleByte == 1 ? SingleByteFitCentring : DoubleByteFitCentring;
        const TextPoint moved = TextAlong({text.x, text.y}, length / 2.0 - centring * c, alpha);
        text.x = moved.x;
        text.y = moved.y;
        return;
    }
    if (n == 0 || c + s == 0.0) {
        return;
    }
    const double excess = length - TextWidthOfBuffer(text.string, c, s);
    const double spacingGrowth = s * excess / ((c + s) * n);
    text.width = c + c * excess / ((c + s) * (counts.doubleByte + counts.singleByte / 2.0)) +
                 spacingGrowth / n;
    text.spacing = s + spacingGrowth;
}

// Places, sizes and mirrors an element whose head, slant, direction, font and spacing are set.
// A vertical text stands half a character back along its direction instead of aligning.
void PlaceText(const CDwgTextEntity& entity, model::ElementRecord& record, const TextRules& rules) {
    model::TextTail& text = record.text;
    int h = entity.horizontalAlignment;
    int v = entity.verticalAlignment;
    NormaliseAlignment(h, v, rules.fits);
    const double height = entity.height;
    const double theta = entity.rotation * DegreesPerRadian;
    text.width = height * rules.widthFactor;
    text.height = height;
    text.x = entity.insertionX;
    text.y = entity.insertionY;
    if (record.lineType != 0) {
        text.direction = theta - text.slant;
        if (h == AlignLeft || h == AlignCentre || h == AlignRight) {
            const TextPoint moved =
                TextAlong({text.x, text.y}, text.width / 2.0, text.direction + 180.0);
            text.x = moved.x;
            text.y = moved.y;
        }
        if (rules.attributeSpacing) {
            text.spacing = VerticalAttributeSpacing * text.width;
        }
        text.string = rules.shown;
    } else if (h == AlignFit) {
        text.string = rules.shown;
        if (v == AlignBaseline) {
            FitBetweenPoints(entity, text);
        }
    } else {
        const double w = TextWidthOfBuffer(rules.measured, text.width, 0.0);
        const TextPoint placed = AlignedInsertion(entity, h, v, w, height, theta);
        text.x = placed.x;
        text.y = placed.y;
        text.string = rules.shown;
    }
    text.x = CDwgObject::OcsX(text.x, entity.extrusion);
    text.y = CDwgObject::OcsY(text.y, entity.extrusion);
    text.width *= CDwgObject::OcsXSign(entity.extrusion);
    text.height *= CDwgObject::OcsYSign(entity.extrusion);
}

// The head, vertical flag, slant and direction that the three kinds give alike.
model::ElementRecord& StartText(CDwgTextEntity& entity, model::ElementRecord& record, int pen) {
    FillElementHead(entity, record, TextElementType);
    record.pen = static_cast<uint8_t>(pen);
    record.lineType = entity.IsVerticalStyle() != 0 ? model::TextVerticalFlag : 0;
    record.text.slant = entity.obliqueAngle * DegreesPerRadian;
    record.text.direction = entity.rotation * DegreesPerRadian;
    record.text.font = 0;
    record.text.spacing = 0.0;
    return record;
}

int StyleFontNumber(const CDwgTextEntity& entity) {
    const CDwgTextStyleTableRecord* style = FindTextStyle(entity, entity.styleHandle);
    const int font = style != nullptr ? style->GetFontIndex() : 0;
    return font != 0 ? font | ListedFontBit : 0;
}

// The attributes' shared part once their own skip tests passed.
int ConvertAttribute(CDwgTextEntity& entity, CDwgConvertContext& context, int pen,
                     const std::string& stored, int16_t flags) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = StartText(entity, *context.target, pen);
    TextRules rules;
    rules.shown = (flags & InvisibleAttributeBit) != 0 ? std::string() : CutConvertedText(stored);
    rules.measured = stored;
    rules.widthFactor = entity.widthFactor;
    rules.attributeSpacing = true;
    PlaceText(entity, record, rules);
    return ConversionOnly;
}

} // namespace

int16_t CDwgTextEntity::IsVerticalStyle() const {
    const CDwgTextStyleTableRecord* style = FindTextStyle(*this, styleHandle);
    return style != nullptr ? style->vertical : int16_t{0};
}

int CDwgText::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    if (invisibility == HiddenEntity) {
        return ConversionNothing;
    }
    model::ElementRecord& record = StartText(*this, *context.target, GetPenNumber());
    record.text.spacing = characterSpacing;
    record.text.font = static_cast<uint16_t>(StyleFontNumber(*this));
    TextRules rules;
    rules.shown = CutConvertedText(ExchangeTextConverter::FromDxfTextWhole(text, true));
    rules.measured = rules.shown;
    rules.widthFactor =
        characterWidth != 0.0 && height != 0.0 ? characterWidth / height : widthFactor;
    rules.spacing = characterSpacing;
    rules.fits = true;
    PlaceText(*this, record, rules);
    return ConversionOnly;
}

int CDwgAttrib::GetPenNumber() {
    int penColour = colour;
    if (penColour == BlockColour) {
        const auto* insert = dynamic_cast<const CDwgBlockReference*>(FindOwner());
        const CDwgDatabase* database = GetDatabase();
        const CDwgObject* block =
            insert != nullptr && insert->typeNumber == DwgTypeInsert && database != nullptr
                ? database->FindByHandle(insert->blockHeaderHandle)
                : nullptr;
        if (block != nullptr && !block->GetChildren().empty() &&
            block->GetChildren().front()->entityMode != EntityModeModelSpace) {
            penColour = block->GetChildren().front()->colour;
        }
    }
    return GetPenNumberForColour(penColour);
}

int CDwgAttrib::ConvertToDrawing(CDwgConvertContext& context) {
    if (invisibility == HiddenEntity) {
        return ConversionNothing;
    }
    return ConvertAttribute(*this, context, context.target != nullptr ? GetPenNumber() : 0, text,
                            attributeFlags);
}

int CDwgAttDef::ConvertToDrawing(CDwgConvertContext& context) {
    if (entityMode != EntityModeModelSpace || invisibility == HiddenEntity) {
        return ConversionNothing;
    }
    return ConvertAttribute(*this, context,
                            context.target != nullptr ? CDwgObject::GetPenNumber() : 0, tag,
                            attributeFlags);
}

} // namespace dwg
