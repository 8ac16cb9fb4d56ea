// The DWG encoders of TEXT, ATTRIB, ATTDEF and MTEXT. Before writing, the displayed text (a
// TEXT's value, an ATTRIB's value, an ATTDEF's tag, an MTEXT's contents) goes through the
// export's text treatment: the conversions of the DXF writers, so that DWG and DXF exports carry
// the same texts. A TEXT and an MTEXT carry the export height and width factor; the width factor
// of an attribute follows the width-compensation option.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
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

int WriteR13TextFields(CDwgBitWriter& writer, const CDwgTextEntity& entity,
                       const PreparedText& prepared) {
    writer.WriteBitDouble(entity.elevation);
    WriteRd2(writer, entity.insertionX, entity.insertionY);
    WriteRd2(writer, entity.alignmentX, entity.alignmentY);
    WriteBd3(writer, entity.extrusion);
    writer.WriteBitDouble(entity.thickness);
    writer.WriteBitDouble(entity.obliqueAngle);
    writer.WriteBitDouble(entity.rotation);
    writer.WriteBitDouble(prepared.height);
    writer.WriteBitDouble(prepared.widthFactor);
    if (writer.WriteText(prepared.text) != 0) {
        return -1;
    }
    writer.WriteBitShort(entity.generation);
    writer.WriteBitShort(entity.horizontalAlignment);
    return writer.WriteBitShort(entity.verticalAlignment);
}

// Each field whose bit of the data flags is set stays out of the record.
int WriteR2000TextFields(CDwgBitWriter& writer, const CDwgTextEntity& entity,
                         const PreparedText& prepared) {
    const int16_t flags = entity.dataFlags;
    const auto present = [flags](int16_t bit) { return (flags & bit) == 0; };
    writer.WriteRawChar(static_cast<uint8_t>(flags));
    if (present(TextDataNoElevation)) {
        writer.WriteRawDouble(entity.elevation);
    }
    WriteRd2(writer, entity.insertionX, entity.insertionY);
    if (present(TextDataNoAlignment)) {
        writer.WriteBitDoubleDefault(entity.alignmentX, entity.insertionX);
        writer.WriteBitDoubleDefault(entity.alignmentY, entity.insertionY);
    }
    WriteExtrusion(writer, entity.extrusion);
    writer.WriteBitThickness(entity.thickness);
    if (present(TextDataNoOblique)) {
        writer.WriteRawDouble(entity.obliqueAngle);
    }
    if (present(TextDataNoRotation)) {
        writer.WriteRawDouble(entity.rotation);
    }
    writer.WriteRawDouble(prepared.height);
    if (present(TextDataNoWidthFactor)) {
        writer.WriteRawDouble(prepared.widthFactor);
    }
    if (writer.WriteText(prepared.text) != 0) {
        return -1;
    }
    if (present(TextDataNoGeneration)) {
        writer.WriteBitShort(entity.generation);
    }
    if (present(TextDataNoHorizontal)) {
        writer.WriteBitShort(entity.horizontalAlignment);
    }
    return present(TextDataNoVertical) ? writer.WriteBitShort(entity.verticalAlignment) : 0;
}

int WriteTextFields(CDwgBitWriter& writer, const CDwgTextEntity& entity,
                    const PreparedText& prepared) {
    return WritesR2000(writer) ? WriteR2000TextFields(writer, entity, prepared)
                               : WriteR13TextFields(writer, entity, prepared);
}

// The fields after the text fields that both attributes carry.
int WriteAttributeTail(CDwgBitWriter& writer, const std::string& tag, int16_t fieldLength,
                       int16_t attributeFlags) {
    if (writer.WriteText(tag) != 0) {
        return -1;
    }
    writer.WriteBitShort(fieldLength);
    return writer.WriteRawChar(static_cast<uint8_t>(attributeFlags));
}

} // namespace

// The value is converted by the TEXT rule of the DXF writer; under width compensation an R2000
// record always carries its width factor.
int CDwgText::WriteDwg(CDwgBitWriter& writer) {
    const PreparedText value{ConvertDxfText(*this, text, styleHandle, true), GetExportWidthFactor(),
                             GetExportHeight()};
    if (CompensatesWidth(*this) && WritesR2000(writer)) {
        dataFlags = static_cast<int16_t>(dataFlags & ~TextDataNoWidthFactor);
    }
    return WriteEntityRecord(
        writer, *this, [&] { return WriteTextFields(writer, *this, value); },
        [&] { return writer.WriteHandle(styleHandle); });
}

int CDwgAttrib::WriteDwg(CDwgBitWriter& writer) {
    const PreparedText value = PrepareDisplayedText(*this, text, writer);
    return WriteEntityRecord(
        writer, *this,
        [&] {
            return WriteTextFields(writer, *this, value) == 0
                       ? WriteAttributeTail(writer, tag, fieldLength, attributeFlags)
                       : -1;
        },
        [&] { return writer.WriteHandle(styleHandle); });
}

// The default value goes out as stored; the tag is the displayed text.
int CDwgAttDef::WriteDwg(CDwgBitWriter& writer) {
    const PreparedText shownTag = PrepareDisplayedText(*this, tag, writer);
    const PreparedText defaultValue{text, shownTag.widthFactor, height};
    return WriteEntityRecord(
        writer, *this,
        [&] {
            if (WriteTextFields(writer, *this, defaultValue) != 0 ||
                WriteAttributeTail(writer, shownTag.text, fieldLength, attributeFlags) != 0) {
                return -1;
            }
            return writer.WriteText(prompt);
        },
        [&] { return writer.WriteHandle(styleHandle); });
}

// The contents are written whole, with the codes of the DXF writer in front (GetExportText).
int CDwgMText::WriteDwg(CDwgBitWriter& writer) {
    const std::string written = GetExportText();
    return WriteEntityRecord(
        writer, *this,
        [&] {
            WriteBd3(writer, insertionPoint);
            WriteBd3(writer, extrusion);
            WriteBd3(writer, xAxisDirection);
            writer.WriteBitDouble(rectangleWidth);
            writer.WriteBitDouble(GetExportHeight());
            writer.WriteBitShort(attachment);
            writer.WriteBitShort(drawingDirection);
            writer.WriteBitDouble(extentsHeight);
            writer.WriteBitDouble(extentsWidth);
            if (writer.WriteText(written) != 0) {
                return -1;
            }
            if (!WritesR2000(writer)) {
                return 0;
            }
            writer.WriteBitShort(lineSpacingStyle);
            writer.WriteBitDouble(lineSpacingFactor);
            return writer.WriteBit(lineSpacingBit);
        },
        [&] { return writer.WriteHandle(styleHandle); });
}

} // namespace dwg
