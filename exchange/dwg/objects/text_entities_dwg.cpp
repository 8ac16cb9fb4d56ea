// The DWG records of TEXT, ATTRIB, ATTDEF and MTEXT: one description of each record's fields that
// the decoder and the encoder both run. Before writing, the displayed text (a
// TEXT's value, an ATTRIB's value, an ATTDEF's tag, an MTEXT's contents) goes through the
// export's text treatment: the conversions of the DXF writers, so that DWG and DXF exports carry
// the same texts. A TEXT and an MTEXT carry the export height and width factor; the width factor
// of an attribute follows the width-compensation option.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_text_rules.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"

#include <string>

namespace dwg {
namespace {

// The displayed text, height and width factor as the record carries them.
struct PreparedText {
    std::string text;
    double widthFactor = 1.0;
    double height = 0.0;
};

bool CompensatesWidth(const CDwgObject& object) {
    const CDwgDatabase* database = object.GetDatabase();
    return database != nullptr && database->dxfsavemwMode == 1;
}

// The style record of the attribute gets the database's default big font when it has none.
void SetDefaultBigFont(const CDwgTextEntity& entity) {
    const CDwgDatabase* database = entity.GetDatabase();
    CDwgObject* found = database != nullptr ? database->FindByHandle(entity.styleHandle) : nullptr;
    auto* style = found != nullptr && found->typeNumber == DwgTypeStyle
                      ? dynamic_cast<CDwgTextStyleTableRecord*>(found)
                      : nullptr;
    if (style != nullptr && style->bigFontFile.empty()) {
        style->bigFontFile = database->bigFontName;
    }
}

// Widening keeps the look of the text only at half the width; a text that held a double-byte
// character already was drawn at its own width.
PreparedText PrepareDisplayedText(CDwgTextEntity& entity, const std::string& displayed,
                                  const CDwgBitWriter& writer) {
    const CDwgDatabase* database = entity.GetDatabase();
    const bool keepText = database == nullptr || database->dxfsave8Mode != 0;
    const bool compensate = CompensatesWidth(entity);
    PreparedText prepared{displayed, entity.widthFactor, entity.height};
    bool hasDoubleByte = false;
    if (!keepText) {
        prepared.text =
            exchange::ExchangeTextConverter::NormalizeEscapes(displayed, false, &hasDoubleByte);
        SetDefaultBigFont(entity);
    }
    if (compensate) {
        if (WritesR2000(writer)) {
            entity.dataFlags = static_cast<int16_t>(entity.dataFlags & ~TextDataNoWidthFactor);
        }
        prepared.widthFactor =
            entity.widthFactor == 0.0 ? CompensatedWidth : CompensatedWidth / entity.widthFactor;
    } else if (!keepText && !hasDoubleByte) {
        prepared.widthFactor = entity.widthFactor / 2;
    }
    return prepared;
}

// The data flags of an R2000 record of the entity's values: the bit of each field that holds
// what an R2000 reader takes for the field when the record leaves it out.
int16_t DataFlagsOfValues(const CDwgTextEntity& entity) {
    const struct {
        bool absent;
        int16_t bit;
    } fields[] = {
        {entity.elevation == 0.0, TextDataNoElevation},
        {entity.alignmentX == 0.0 && entity.alignmentY == 0.0, TextDataNoAlignment},
        {entity.obliqueAngle == 0.0, TextDataNoOblique},
        {entity.rotation == 0.0, TextDataNoRotation},
        {entity.widthFactor == 1.0, TextDataNoWidthFactor},
        {entity.generation == 0, TextDataNoGeneration},
        {entity.horizontalAlignment == 0, TextDataNoHorizontal},
        {entity.verticalAlignment == 0, TextDataNoVertical},
    };
    int16_t flags = 0;
    for (const auto& field : fields) {
        flags = static_cast<int16_t>(flags | (field.absent ? field.bit : 0));
    }
    return flags;
}

// An R13/R14 record carries every field and no flags; the reader gives the entity the flags that
// an R2000 record of its values carries, so that a copy saved as R2000 leaves out no field that
// matters. The height, width factor and text go out as prepared.
template <typename V> bool R13TextFields(V& v, CDwgTextEntity& e, const PreparedText& out) {
    return v.BD(e.elevation) && v.RD(e.insertionX) && v.RD(e.insertionY) && v.RD(e.alignmentX) &&
           v.RD(e.alignmentY) && v.BD3(e.extrusion) && v.BD(e.thickness) && v.BD(e.obliqueAngle) &&
           v.BD(e.rotation) && v.BD(v.WriteAs(e.height, out.height)) &&
           v.BD(v.WriteAs(e.widthFactor, out.widthFactor)) && v.TV(v.WriteAs(e.text, out.text)) &&
           v.BS(e.generation) && v.BS(e.horizontalAlignment) && v.BS(e.verticalAlignment) &&
           v.OnRead([&] { e.dataFlags = DataFlagsOfValues(e); });
}

// Each field whose bit of the data flags is set stays out of the record; the flags are written
// as held.
template <typename V> bool R2000TextFields(V& v, CDwgTextEntity& e, const PreparedText& out) {
    if (!v.RC(e.dataFlags)) {
        return false;
    }
    const auto absent = [flags = e.dataFlags](int16_t bit) { return (flags & bit) != 0; };
    return (absent(TextDataNoElevation) || v.RD(e.elevation)) && v.RD(e.insertionX) &&
           v.RD(e.insertionY) &&
           (absent(TextDataNoAlignment) ||
            (v.DD(e.alignmentX, e.insertionX) && v.DD(e.alignmentY, e.insertionY))) &&
           v.BE(e.extrusion) && v.BT(e.thickness) &&
           (absent(TextDataNoOblique) || v.RD(e.obliqueAngle)) &&
           (absent(TextDataNoRotation) || v.RD(e.rotation)) &&
           v.RD(v.WriteAs(e.height, out.height)) &&
           (absent(TextDataNoWidthFactor) || v.RD(v.WriteAs(e.widthFactor, out.widthFactor))) &&
           v.TV(v.WriteAs(e.text, out.text)) &&
           (absent(TextDataNoGeneration) || v.BS(e.generation)) &&
           (absent(TextDataNoHorizontal) || v.BS(e.horizontalAlignment)) &&
           (absent(TextDataNoVertical) || v.BS(e.verticalAlignment));
}

template <typename V> bool TextFields(V& v, CDwgTextEntity& e, const PreparedText& out) {
    return v.IsR2000() ? R2000TextFields(v, e, out) : R13TextFields(v, e, out);
}

// The fields after the text fields that both attributes carry; the tag goes out as shownTag.
template <typename V>
bool AttributeFields(V& v, std::string& tag, const std::string& shownTag, int16_t& fieldLength,
                     int16_t& attributeFlags) {
    return v.TV(v.WriteAs(tag, shownTag)) && v.BS(fieldLength) && v.RC(attributeFlags);
}

constexpr auto StyleHandle = [](auto& v, auto& e) { return v.H(e.styleHandle); };

// The contents go out with the codes of the DXF writer in front (GetExportText), the height as
// exported.
template <typename V>
bool MTextFields(V& v, CDwgMText& e, const std::string& written, double writtenHeight) {
    return v.BD3(e.insertionPoint) && v.BD3(e.extrusion) && v.BD3(e.xAxisDirection) &&
           v.BD(e.rectangleWidth) && v.BD(v.WriteAs(e.textHeight, writtenHeight)) &&
           v.BS(e.attachment) && v.BS(e.drawingDirection) && v.BD(e.extentsHeight) &&
           v.BD(e.extentsWidth) && v.TV(v.WriteAs(e.contents, written)) &&
           (!v.IsR2000() ||
            (v.BS(e.lineSpacingStyle) && v.BD(e.lineSpacingFactor) && v.B(e.lineSpacingBit)));
}

} // namespace

int CDwgText::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(
        *this, reader,
        [this](auto& v, CDwgText& e) {
            if (!TextFields(v, e, {})) {
                return false;
            }
            text = DecodeOptionalEscapes(text);
            return true;
        },
        StyleHandle);
}

// The value is converted by the TEXT rule of the DXF writer; under width compensation an R2000
// record always carries its width factor.
int CDwgText::WriteDwg(CDwgBitWriter& writer) {
    const PreparedText value{ConvertDxfText(*this, text, styleHandle, true), GetExportWidthFactor(),
                             GetExportHeight()};
    if (CompensatesWidth(*this) && WritesR2000(writer)) {
        dataFlags = static_cast<int16_t>(dataFlags & ~TextDataNoWidthFactor);
    }
    return WriteEntityFields(
        writer, *this, [&](auto& v, CDwgText& e) { return TextFields(v, e, value); }, StyleHandle);
}

int CDwgAttrib::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(
        *this, reader,
        [this](auto& v, CDwgAttrib& e) {
            if (!TextFields(v, e, {}) ||
                !AttributeFields(v, e.tag, e.tag, e.fieldLength, e.attributeFlags)) {
                return false;
            }
            text = DecodeOptionalEscapes(text);
            return true;
        },
        StyleHandle);
}

int CDwgAttrib::WriteDwg(CDwgBitWriter& writer) {
    const PreparedText value = PrepareDisplayedText(*this, text, writer);
    return WriteEntityFields(
        writer, *this,
        [&](auto& v, CDwgAttrib& e) {
            return TextFields(v, e, value) &&
                   AttributeFields(v, e.tag, e.tag, e.fieldLength, e.attributeFlags);
        },
        StyleHandle);
}

// The default value is kept as the file gives it.
int CDwgAttDef::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(
        *this, reader,
        [](auto& v, CDwgAttDef& e) {
            return TextFields(v, e, {}) &&
                   AttributeFields(v, e.tag, e.tag, e.fieldLength, e.attributeFlags) &&
                   v.TV(e.prompt);
        },
        StyleHandle);
}

// The default value goes out as stored; the tag is the displayed text.
int CDwgAttDef::WriteDwg(CDwgBitWriter& writer) {
    const PreparedText shownTag = PrepareDisplayedText(*this, tag, writer);
    const PreparedText defaultValue{text, shownTag.widthFactor, height};
    return WriteEntityFields(
        writer, *this,
        [&](auto& v, CDwgAttDef& e) {
            return TextFields(v, e, defaultValue) &&
                   AttributeFields(v, e.tag, shownTag.text, e.fieldLength, e.attributeFlags) &&
                   v.TV(e.prompt);
        },
        StyleHandle);
}

int CDwgMText::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(
        *this, reader,
        [](auto& v, CDwgMText& e) {
            if (!MTextFields(v, e, {}, 0.0)) {
                return false;
            }
            if (DecodesEscapes(e)) {
                e.contents = CDxfStream::DecodeUnicodeEscapes(e.contents);
            }
            return true;
        },
        StyleHandle);
}

int CDwgMText::WriteDwg(CDwgBitWriter& writer) {
    const std::string written = GetExportText();
    const double writtenHeight = GetExportHeight();
    return WriteEntityFields(
        writer, *this,
        [&](auto& v, CDwgMText& e) { return MTextFields(v, e, written, writtenHeight); },
        StyleHandle);
}

} // namespace dwg
