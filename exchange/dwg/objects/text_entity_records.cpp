// The records of TEXT, ATTRIB, ATTDEF and MTEXT: one description of each DWG record's fields that
// the decoder and the encoder both run, and one DXF group table of each that the reader and the
// writer both run. Before writing, the displayed text (a TEXT's value, an ATTRIB's value, an
// ATTDEF's tag, an MTEXT's contents) goes through the export's text treatment, so that DWG and
// DXF exports carry the same texts. A TEXT and an MTEXT carry the export height and width factor;
// the width factor of an attribute follows the width-compensation option.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/dxf_text_rules.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"

#include <array>
#include <string>
#include <string_view>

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
                                  bool r2000) {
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
        if (r2000) {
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

// The descriptions the encoders run, holding the values they prepare for a file of R2000
// (r2000) or of an earlier version.

// The value is converted by the TEXT rule of the DXF writer; under width compensation an R2000
// record always carries its width factor.
auto WrittenTextFields(CDwgText& text, bool r2000) {
    const PreparedText value{ConvertDxfText(text, text.text, text.styleHandle, true),
                             text.GetExportWidthFactor(), text.GetExportHeight()};
    if (CompensatesWidth(text) && r2000) {
        text.dataFlags = static_cast<int16_t>(text.dataFlags & ~TextDataNoWidthFactor);
    }
    return [value](auto& v, CDwgText& e) { return TextFields(v, e, value); };
}

auto WrittenAttribFields(CDwgAttrib& attrib, bool r2000) {
    return [value = PrepareDisplayedText(attrib, attrib.text, r2000)](auto& v, CDwgAttrib& e) {
        return TextFields(v, e, value) &&
               AttributeFields(v, e.tag, e.tag, e.fieldLength, e.attributeFlags);
    };
}

// The default value goes out as stored; the tag is the displayed text.
auto WrittenAttDefFields(CDwgAttDef& attDef, bool r2000) {
    const PreparedText shownTag = PrepareDisplayedText(attDef, attDef.tag, r2000);
    const PreparedText defaultValue{attDef.text, shownTag.widthFactor, attDef.height};
    return [shownTag, defaultValue](auto& v, CDwgAttDef& e) {
        return TextFields(v, e, defaultValue) &&
               AttributeFields(v, e.tag, shownTag.text, e.fieldLength, e.attributeFlags) &&
               v.TV(e.prompt);
    };
}

auto WrittenMTextFields(const CDwgMText& mtext) {
    const std::string written = mtext.GetExportText();
    const double writtenHeight = mtext.GetExportHeight();
    return [written, writtenHeight](auto& v, CDwgMText& e) {
        return MTextFields(v, e, written, writtenHeight);
    };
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

int CDwgText::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, WrittenTextFields(*this, WritesR2000(writer)),
                             StyleHandle);
}

bool CDwgText::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, WrittenTextFields(*this, lister.IsR2000()), StyleHandle);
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
    return WriteEntityFields(writer, *this, WrittenAttribFields(*this, WritesR2000(writer)),
                             StyleHandle);
}

bool CDwgAttrib::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, WrittenAttribFields(*this, lister.IsR2000()), StyleHandle);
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

int CDwgAttDef::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, WrittenAttDefFields(*this, WritesR2000(writer)),
                             StyleHandle);
}

bool CDwgAttDef::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, WrittenAttDefFields(*this, lister.IsR2000()), StyleHandle);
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
    return WriteEntityFields(writer, *this, WrittenMTextFields(*this), StyleHandle);
}

bool CDwgMText::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, WrittenMTextFields(*this), StyleHandle);
}

namespace {

// The DXF groups. The reader hook takes what only reading knows: the decoded value, the STYLE by
// its name, and the data flags that a group of an optional field clears. The write hooks give the
// file the prepared values: the converted text, the export height and width factor, the style's
// name, the alignment point only for an aligned text.

// Group 7: the STYLE record of that name, when there is one.
void TakeStyleGroup(const CDwgObject& object, const CDxfGroup& group, CDwgHandle& style) {
    const CDwgDatabase* database = object.GetDatabase();
    const CDwgObject* record =
        database != nullptr ? database->FindTableRecord(DwgTypeStyle, group.text) : nullptr;
    if (record != nullptr) {
        style = record->ownHandle;
        style.SetCode(HandleCodeHardPointer);
    }
}

void SetStandardStyle(const CDwgObject& object, CDwgHandle& style) {
    if (object.GetDatabase() != nullptr) {
        style = object.GetDatabase()->GetStandardStyleHandle();
        style.SetCode(HandleCodeHardPointer);
    }
}

// A group of an optional field clears the field's bit of the data flags; the vertical alignment
// is group 73 of a TEXT and 74 of an attribute.
void ClearDataFlagOfGroup(CDwgTextEntity& e, int code, int verticalCode) {
    const struct {
        int code;
        int16_t bit;
    } optionalGroups[] = {
        {30, TextDataNoElevation},  {11, TextDataNoAlignment},   {21, TextDataNoAlignment},
        {51, TextDataNoOblique},    {50, TextDataNoRotation},    {41, TextDataNoWidthFactor},
        {71, TextDataNoGeneration}, {72, TextDataNoHorizontal},  {verticalCode, TextDataNoVertical},
    };
    for (const auto& entry : optionalGroups) {
        if (code == entry.code) {
            e.dataFlags = static_cast<int16_t>(e.dataFlags & ~entry.bit);
            return;
        }
    }
}

// The reader hook of the three: true for the groups it takes (group 1 when decodeValue, 7).
bool TakeTextEntityGroup(CDwgTextEntity& e, const CDxfGroup& group, int verticalCode,
                         bool decodeValue) {
    ClearDataFlagOfGroup(e, group.code, verticalCode);
    if (group.code == 1 && decodeValue) {
        // The blank that the writer puts after "^" goes.
        e.text = CDxfStream::UnescapeCaret(e.DecodeOptionalEscapes(group.text));
        return true;
    }
    if (group.code == 7) {
        TakeStyleGroup(e, group, e.styleHandle);
        return true;
    }
    return false;
}

template <typename R>
int ReadTextEntityGroups(R& e, CDxfStream& stream, DxfGroupTable<R> table, int verticalCode,
                         bool decodeValue) {
    SetStandardStyle(e, e.styleHandle);
    return ReadEntityGroupTable(e, stream, table, [&](const CDxfGroup& group) {
        return TakeTextEntityGroup(e, group, verticalCode, decodeValue);
    });
}

void WriteStyleName(DxfRecordWriter& w, const CDwgObject& object, const CDwgHandle& style) {
    if (const std::string name = TextStyleGroupName(object, style, w.Stream()); !name.empty()) {
        w.Text(7, name);
    }
}

template <typename R> void WriteTextStyle(DxfRecordWriter& w, R& e) {
    WriteStyleName(w, e, e.styleHandle);
}

bool IsAligned(const CDwgTextEntity& e) {
    return e.horizontalAlignment != 0 || e.verticalAlignment != 0;
}

// A TEXT's alignment point lies at the elevation; an attribute's is written in x and y only.
void WriteTextAlignment(DxfRecordWriter& w, CDwgText& e) {
    if (IsAligned(e)) {
        w.Point(11, e.alignmentX, e.alignmentY, e.elevation);
    }
}

template <typename R> void WriteAttributeAlignment(DxfRecordWriter& w, R& e) {
    if (IsAligned(e)) {
        w.Point(11, e.alignmentX, e.alignmentY);
    }
}

void WriteTextHeight(DxfRecordWriter& w, CDwgText& e) {
    w.Real(40, e.GetExportHeight());
}

void WriteTextWidth(DxfRecordWriter& w, CDwgText& e) {
    w.Real(41, e.GetExportWidthFactor());
}

void WriteTextValue(DxfRecordWriter& w, CDwgText& e) {
    w.Text(1, CDxfStream::EscapeCaret(ConvertDxfText(e, e.text, e.styleHandle, true)));
}

// Group 41 of an attribute: with width compensation the compensated factor, always; otherwise
// the stored factor (halved for a widened text without double-byte characters) unless it is 1.
// original is the text the attribute rule converts (the value, or the definition's tag).
void WriteAttributeWidth(DxfRecordWriter& w, const CDwgTextEntity& e, std::string_view original) {
    const CDwgDatabase* database = e.GetDatabase();
    const bool compensate = database != nullptr && database->dxfsavemwMode == 1;
    const bool keepText = database == nullptr || database->dxfsave8Mode == 1;
    if (compensate) {
        w.Real(41, e.widthFactor == 0.0 ? CompensatedWidth : CompensatedWidth / e.widthFactor);
        return;
    }
    const double factor =
        !keepText && !HasDoubleByte(original) ? e.widthFactor / 2.0 : e.widthFactor;
    if (factor != 1.0) {
        w.Real(41, factor);
    }
}

void WriteAttribWidth(DxfRecordWriter& w, CDwgAttrib& e) {
    WriteAttributeWidth(w, e, e.text);
}

void WriteAttDefWidth(DxfRecordWriter& w, CDwgAttDef& e) {
    WriteAttributeWidth(w, e, e.tag);
}

void WriteAttribValue(DxfRecordWriter& w, CDwgAttrib& e) {
    w.Text(1, ConvertAttributeText(e, e.text, e.styleHandle));
}

void WriteAttDefTag(DxfRecordWriter& w, CDwgAttDef& e) {
    w.Text(2, ConvertAttributeText(e, e.tag, e.styleHandle));
}

template <typename R> using G = DxfGroups<R>;

constexpr auto TextGroups = std::to_array({
    G<CDwgText>::Marker("AcDbText"),
    G<CDwgText>::Reals(10, &CDwgText::insertionX, &CDwgText::insertionY, &CDwgText::elevation),
    G<CDwgText>::WrittenBy(G<CDwgText>::Real(40, &CDwgText::height), WriteTextHeight),
    G<CDwgText>::Written(1, WriteTextValue),
    G<CDwgText>::Extrusion(&CDwgText::extrusion),
    G<CDwgText>::AngleUnlessZero(50, &CDwgText::rotation),
    G<CDwgText>::WrittenBy(G<CDwgText>::Real(41, &CDwgText::widthFactor), WriteTextWidth),
    G<CDwgText>::AngleUnlessZero(51, &CDwgText::obliqueAngle),
    G<CDwgText>::Written(7, WriteTextStyle<CDwgText>),
    G<CDwgText>::ShortUnlessZero(71, &CDwgText::generation),
    G<CDwgText>::ShortUnlessZero(72, &CDwgText::horizontalAlignment),
    G<CDwgText>::WrittenBy(G<CDwgText>::Reals(11, &CDwgText::alignmentX, &CDwgText::alignmentY),
                           WriteTextAlignment),
    G<CDwgText>::Marker("AcDbText"),
    G<CDwgText>::ShortUnlessZero(73, &CDwgText::verticalAlignment),
});

// The extrusion follows the value in an ATTRIB.
constexpr auto AttribGroups = std::to_array({
    G<CDwgAttrib>::Marker("AcDbText"),
    G<CDwgAttrib>::Thickness(&CDwgAttrib::thickness),
    G<CDwgAttrib>::Reals(10, &CDwgAttrib::insertionX, &CDwgAttrib::insertionY,
                         &CDwgAttrib::elevation),
    G<CDwgAttrib>::Real(40, &CDwgAttrib::height),
    G<CDwgAttrib>::Written(1, WriteAttribValue),
    G<CDwgAttrib>::Extrusion(&CDwgAttrib::extrusion),
    G<CDwgAttrib>::AngleUnlessZero(50, &CDwgAttrib::rotation),
    G<CDwgAttrib>::WrittenBy(G<CDwgAttrib>::Real(41, &CDwgAttrib::widthFactor), WriteAttribWidth),
    G<CDwgAttrib>::AngleUnlessZero(51, &CDwgAttrib::obliqueAngle),
    G<CDwgAttrib>::Written(7, WriteTextStyle<CDwgAttrib>),
    G<CDwgAttrib>::ShortUnlessZero(71, &CDwgAttrib::generation),
    G<CDwgAttrib>::ShortUnlessZero(72, &CDwgAttrib::horizontalAlignment),
    G<CDwgAttrib>::WrittenBy(
        G<CDwgAttrib>::Reals(11, &CDwgAttrib::alignmentX, &CDwgAttrib::alignmentY),
        WriteAttributeAlignment<CDwgAttrib>),
    G<CDwgAttrib>::ShortUnlessZero(73, &CDwgAttrib::fieldLength),
    G<CDwgAttrib>::ShortUnlessZero(74, &CDwgAttrib::verticalAlignment),
    G<CDwgAttrib>::Marker("AcDbAttribute"),
    G<CDwgAttrib>::Text(2, &CDwgAttrib::tag),
    G<CDwgAttrib>::Short(70, &CDwgAttrib::attributeFlags),
});

// The default value is kept and written as the file gives it; the tag goes out converted.
constexpr auto AttDefGroups = std::to_array({
    G<CDwgAttDef>::Marker("AcDbText"),
    G<CDwgAttDef>::Thickness(&CDwgAttDef::thickness),
    G<CDwgAttDef>::Reals(10, &CDwgAttDef::insertionX, &CDwgAttDef::insertionY,
                         &CDwgAttDef::elevation),
    G<CDwgAttDef>::Real(40, &CDwgAttDef::height),
    G<CDwgAttDef>::Text(1, &CDwgAttDef::text),
    G<CDwgAttDef>::AngleUnlessZero(50, &CDwgAttDef::rotation),
    G<CDwgAttDef>::WrittenBy(G<CDwgAttDef>::Real(41, &CDwgAttDef::widthFactor), WriteAttDefWidth),
    G<CDwgAttDef>::AngleUnlessZero(51, &CDwgAttDef::obliqueAngle),
    G<CDwgAttDef>::Written(7, WriteTextStyle<CDwgAttDef>),
    G<CDwgAttDef>::ShortUnlessZero(71, &CDwgAttDef::generation),
    G<CDwgAttDef>::ShortUnlessZero(72, &CDwgAttDef::horizontalAlignment),
    G<CDwgAttDef>::WrittenBy(
        G<CDwgAttDef>::Reals(11, &CDwgAttDef::alignmentX, &CDwgAttDef::alignmentY),
        WriteAttributeAlignment<CDwgAttDef>),
    G<CDwgAttDef>::Extrusion(&CDwgAttDef::extrusion),
    G<CDwgAttDef>::Marker("AcDbAttributeDefinition"),
    G<CDwgAttDef>::Text(3, &CDwgAttDef::prompt),
    G<CDwgAttDef>::WrittenBy(G<CDwgAttDef>::Text(2, &CDwgAttDef::tag), WriteAttDefTag),
    G<CDwgAttDef>::Short(70, &CDwgAttDef::attributeFlags),
    G<CDwgAttDef>::ShortUnlessZero(73, &CDwgAttDef::fieldLength),
    G<CDwgAttDef>::ShortUnlessZero(74, &CDwgAttDef::verticalAlignment),
});

// MTEXT contents go into groups of at most this many bytes.
constexpr size_t MTextPieceBytes = 250;

// The export text in pieces of at most 250 bytes that split no double-byte character: group 3
// while more follows, group 1 for the last (an empty text is one empty group 1).
void WriteMTextPieces(DxfRecordWriter& w, CDwgMText& e) {
    const std::string written = e.GetExportText();
    std::string_view text = written;
    do {
        std::string piece = CutToBytes(text, MTextPieceBytes);
        if (piece.empty()) {
            piece = std::string(text.substr(0, 1));
        }
        text.remove_prefix(piece.size());
        w.Text(text.empty() ? 1 : 3, CDxfStream::EscapeCaret(piece));
    } while (!text.empty());
}

void WriteMTextHeight(DxfRecordWriter& w, CDwgMText& e) {
    w.Real(40, e.GetExportHeight());
}

void WriteMTextDirection(DxfRecordWriter& w, CDwgMText& e) {
    const DwgPoint3& axis = e.xAxisDirection;
    if (axis.x != 1.0 || axis.y != 0.0 || axis.z != 0.0) {
        w.Point(11, axis);
    }
}

constexpr auto MTextGroups = std::to_array({
    G<CDwgMText>::Marker("AcDbMText"),
    G<CDwgMText>::Point(10, &CDwgMText::insertionPoint),
    G<CDwgMText>::WrittenBy(G<CDwgMText>::Real(40, &CDwgMText::textHeight), WriteMTextHeight),
    G<CDwgMText>::Real(41, &CDwgMText::rectangleWidth),
    G<CDwgMText>::Short(71, &CDwgMText::attachment),
    G<CDwgMText>::Short(72, &CDwgMText::drawingDirection),
    G<CDwgMText>::Written(1, WriteMTextPieces),
    G<CDwgMText>::Written(7, WriteTextStyle<CDwgMText>),
    G<CDwgMText>::Extrusion(&CDwgMText::extrusion),
    G<CDwgMText>::WrittenBy(G<CDwgMText>::Point(11, &CDwgMText::xAxisDirection),
                            WriteMTextDirection),
    G<CDwgMText>::Short(73, &CDwgMText::lineSpacingStyle, DxfGroupR2000),
    G<CDwgMText>::Real(44, &CDwgMText::lineSpacingFactor, DxfGroupR2000),
});

// Later releases append an embedded object (columns, its own frame) after group 101: its groups
// reuse the codes of the insertion point, the direction and the height with other meanings and
// must not overwrite the entity's own. Extended data still follows. The contents come in pieces;
// groups 42, 43 and 50 are read for their values' sake and kept nowhere.
class MTextReaderHook {
public:
    explicit MTextReaderHook(CDwgMText& e) : m_e(e) {}

    bool operator()(const CDxfGroup& group) {
        constexpr int EmbeddedObjectMarker = 101;
        constexpr int FirstExtendedDataCode = 1000;
        if (group.code == EmbeddedObjectMarker) {
            m_embeddedObject = true;
        }
        if (m_embeddedObject && group.code < FirstExtendedDataCode) {
            return true;
        }
        switch (group.code) {
        case 1:
        case 3:
            m_e.contents += group.text;
            return true;
        case 7:
            TakeStyleGroup(m_e, group, m_e.styleHandle);
            return true;
        case 42:
        case 43:
        case 50:
            return true;
        default:
            return false;
        }
    }

private:
    CDwgMText& m_e;
    bool m_embeddedObject = false;
};

} // namespace

int CDwgText::ReadDxf(CDxfStream& stream) {
    return ReadTextEntityGroups(*this, stream, TextGroups, 73, true);
}

int CDwgText::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "TEXT", TextGroups);
}

int CDwgAttrib::ReadDxf(CDxfStream& stream) {
    return ReadTextEntityGroups(*this, stream, AttribGroups, 74, true);
}

int CDwgAttrib::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "ATTRIB", AttribGroups);
}

int CDwgAttDef::ReadDxf(CDxfStream& stream) {
    return ReadTextEntityGroups(*this, stream, AttDefGroups, 74, false);
}

int CDwgAttDef::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "ATTDEF", AttDefGroups);
}

int CDwgMText::ReadDxf(CDxfStream& stream) {
    SetStandardStyle(*this, styleHandle);
    const int result = ReadEntityGroupTable(*this, stream, MTextGroups, MTextReaderHook(*this));
    if (result == 0 && DecodesEscapes(*this)) {
        contents = CDxfStream::DecodeUnicodeEscapes(contents);
    }
    return result;
}

int CDwgMText::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "MTEXT", MTextGroups);
}

} // namespace dwg
