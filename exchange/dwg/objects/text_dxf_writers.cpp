// The DXF writers of the text entities: ATTRIB, ATTDEF, TEXT and MTEXT.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/dxf_text_rules.h"
#include "exchange/dwg/objects/text_entities.h"

namespace dwg {
namespace {

// Group 41 of an attribute: with width compensation the compensated factor, always; otherwise
// the stored factor (halved for a widened text without double-byte characters) unless it is 1.
void WriteAttributeWidth(DxfRecordWriter& w, const CDwgTextEntity& text,
                         std::string_view original) {
    const CDwgDatabase* database = text.GetDatabase();
    const bool compensate = database != nullptr && database->dxfsavemwMode == 1;
    const bool keepText = database == nullptr || database->dxfsave8Mode == 1;
    if (compensate) {
        w.Real(41,
               text.widthFactor == 0.0 ? CompensatedWidth : CompensatedWidth / text.widthFactor);
        return;
    }
    const double factor =
        !keepText && !HasDoubleByte(original) ? text.widthFactor / 2.0 : text.widthFactor;
    if (factor != 1.0) {
        w.Real(41, factor);
    }
}

// The AcDbText groups the attributes share, from 39 up to the alignment point: the value goes in
// group 1; the extrusion follows group 1 in an ATTRIB and the alignment point in an ATTDEF.
// convertedField is the text the attribute rule converts (the value, or the definition's tag).
void WriteAttributeText(DxfRecordWriter& w, CDwgTextEntity& text, std::string_view value,
                        std::string_view convertedField, bool definition) {
    w.Text(100, "AcDbText")
        .Thickness(text.thickness)
        .Point(10, text.insertionX, text.insertionY, text.elevation)
        .Real(40, text.height)
        .Text(1, value);
    if (!definition) {
        w.Extrusion(text.extrusion);
    }
    if (text.rotation != 0.0) {
        w.Angle(50, text.rotation);
    }
    WriteAttributeWidth(w, text, convertedField);
    if (text.obliqueAngle != 0.0) {
        w.Angle(51, text.obliqueAngle);
    }
    if (const std::string style = TextStyleGroupName(text, text.styleHandle, w.Stream());
        !style.empty()) {
        w.Text(7, style);
    }
    if (text.generation != 0) {
        w.Int(71, text.generation);
    }
    if (text.horizontalAlignment != 0) {
        w.Int(72, text.horizontalAlignment);
    }
    if (text.horizontalAlignment != 0 || text.verticalAlignment != 0) {
        w.Point(11, text.alignmentX, text.alignmentY);
    }
}

} // namespace

int CDwgAttrib::WriteDxf(CDxfStream& stream) {
    const std::string value = ConvertAttributeText(*this, text, styleHandle);
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "ATTRIB");
    WriteAttributeText(w, *this, value, text, false);
    if (fieldLength != 0) {
        w.Int(73, fieldLength);
    }
    if (verticalAlignment != 0) {
        w.Int(74, verticalAlignment);
    }
    return w.Text(100, "AcDbAttribute").Text(2, tag).Int(70, attributeFlags).XData(*this).Result();
}

int CDwgAttDef::WriteDxf(CDxfStream& stream) {
    const std::string convertedTag = ConvertAttributeText(*this, tag, styleHandle);
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "ATTDEF");
    WriteAttributeText(w, *this, text, tag, true);
    w.Extrusion(extrusion)
        .Text(100, "AcDbAttributeDefinition")
        .Text(3, prompt)
        .Text(2, convertedTag)
        .Int(70, attributeFlags);
    if (fieldLength != 0) {
        w.Int(73, fieldLength);
    }
    if (verticalAlignment != 0) {
        w.Int(74, verticalAlignment);
    }
    return w.XData(*this).Result();
}

namespace {

// MTEXT contents go into groups of at most this many bytes.
constexpr size_t MTextPieceBytes = 250;

// Pieces of at most 250 bytes that split no double-byte character: group 3 while more follows,
// group 1 for the last (an empty text is one empty group 1).
void WriteMTextPieces(DxfRecordWriter& w, std::string_view text) {
    do {
        std::string piece = CutToBytes(text, MTextPieceBytes);
        if (piece.empty()) {
            piece = std::string(text.substr(0, 1));
        }
        text.remove_prefix(piece.size());
        w.Text(text.empty() ? 1 : 3, CDxfStream::EscapeCaret(piece));
    } while (!text.empty());
}

} // namespace

int CDwgText::WriteDxf(CDxfStream& stream) {
    const std::string value =
        CDxfStream::EscapeCaret(ConvertDxfText(*this, text, styleHandle, true));
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "TEXT")
        .Text(100, "AcDbText")
        .Point(10, insertionX, insertionY, elevation)
        .Real(40, GetExportHeight())
        .Text(1, value)
        .Extrusion(extrusion);
    if (rotation != 0.0) {
        w.Angle(50, rotation);
    }
    w.Real(41, GetExportWidthFactor());
    if (obliqueAngle != 0.0) {
        w.Angle(51, obliqueAngle);
    }
    if (const std::string style = TextStyleGroupName(*this, styleHandle, stream); !style.empty()) {
        w.Text(7, style);
    }
    if (generation != 0) {
        w.Int(71, generation);
    }
    if (horizontalAlignment != 0) {
        w.Int(72, horizontalAlignment);
    }
    if (horizontalAlignment != 0 || verticalAlignment != 0) {
        w.Point(11, alignmentX, alignmentY, elevation);
    }
    w.Text(100, "AcDbText");
    if (verticalAlignment != 0) {
        w.Int(73, verticalAlignment);
    }
    return w.XData(*this).Result();
}

int CDwgMText::WriteDxf(CDxfStream& stream) {
    const std::string written = GetExportText();
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "MTEXT")
        .Text(100, "AcDbMText")
        .Point(10, insertionPoint)
        .Real(40, GetExportHeight())
        .Real(41, rectangleWidth)
        .Int(71, attachment)
        .Int(72, drawingDirection);
    WriteMTextPieces(w, written);
    if (const std::string style = TextStyleGroupName(*this, styleHandle, stream); !style.empty()) {
        w.Text(7, style);
    }
    w.Extrusion(extrusion);
    if (xAxisDirection.x != 1.0 || xAxisDirection.y != 0.0 || xAxisDirection.z != 0.0) {
        w.Point(11, xAxisDirection);
    }
    if (w.IsR2000()) {
        w.Int(73, lineSpacingStyle).Real(44, lineSpacingFactor);
    }
    return w.XData(*this).Result();
}

} // namespace dwg
