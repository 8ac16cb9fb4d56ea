#pragma once
// The text entities TEXT, ATTRIB, ATTDEF and MTEXT: their fields with the defaults of a new
// entity, their DWG decoders and DXF parsers, and the step the loads run on a text once it is
// read, which turns single-byte characters into their full-width forms and gives a STYLE without
// a font the database's default font. Texts are held in code page 932; angles in radians.

#include "exchange/dwg/convert/mtext_run.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

// Bits of dataFlags: an R2000 record leaves a field out while its bit is set, a DXF group of the
// field clears it.
constexpr int16_t TextDataNoElevation = 0x01;
constexpr int16_t TextDataNoAlignment = 0x02;
constexpr int16_t TextDataNoOblique = 0x04;
constexpr int16_t TextDataNoRotation = 0x08;
constexpr int16_t TextDataNoWidthFactor = 0x10;
constexpr int16_t TextDataNoGeneration = 0x20;
constexpr int16_t TextDataNoHorizontal = 0x40;
constexpr int16_t TextDataNoVertical = 0x80;
constexpr int16_t TextDataAllDefault = 0xFF;

// Whether the database asks for the Unicode escapes of texts read to be decoded.
bool DecodesEscapes(const CDwgObject& object);

// Fields 1 to 14 and the STYLE of TEXT, ATTRIB and ATTDEF.
class CDwgTextEntity : public CDwgObject {
public:
    void DecodeLoadedText() override;
    // A STYLE record without a font file takes the database's default SHX font.
    void SetDefaultStyleFont();
    // The vertical flag (0 or 1) of the STYLE record; 0 without one (convert/text_conversions.cpp).
    int16_t IsVerticalStyle() const;
    // The text value of a record or a DXF group 1 with its Unicode escapes decoded when the
    // database's option asks for it.
    std::string DecodeOptionalEscapes(const std::string& value) const;

    int16_t dataFlags = TextDataAllDefault;
    double elevation = 0.0;
    double insertionX = 0.0;
    double insertionY = 0.0;
    double alignmentX = 0.0;
    double alignmentY = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
    double thickness = 0.0;
    double obliqueAngle = 0.0;
    double rotation = 0.0;
    double height = 0.0;
    double widthFactor = 1.0;
    std::string text;
    int16_t generation = 0;
    int16_t horizontalAlignment = 0;
    int16_t verticalAlignment = 0;
    CDwgHandle styleHandle{HandleCodeHardPointer};
};

class CDwgText : public CDwgTextEntity {
public:
    CDwgText();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // The height and width factor a written file carries, from the stored ones and the export's
    // text options (objects/text_export_sizes.cpp).
    double GetExportHeight() const;
    double GetExportWidthFactor() const;

    // Filled by the conversion from the drawing for the writers; the readers leave them 0.
    double characterSpacing = 0.0;
    double characterWidth = 0.0;
    double textLength = 0.0;
};

class CDwgAttrib : public CDwgTextEntity {
public:
    CDwgAttrib();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // A ByBlock attribute takes the colour of the first entity of its INSERT's block, unless
    // that entity lies in model space.
    int GetPenNumber();

    std::string tag;
    int16_t fieldLength = 0;
    int16_t attributeFlags = 0;
};

class CDwgAttDef : public CDwgTextEntity {
public:
    CDwgAttDef();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    // Only a definition of model space shows (its tag); those of blocks stay out.
    int ConvertToDrawing(CDwgConvertContext& context) override;

    std::string tag;
    int16_t fieldLength = 0;
    int16_t attributeFlags = 0;
    std::string prompt;
};

class CDwgMText : public CDwgObject {
public:
    CDwgMText();
    int ReadDwg(CDwgBitReader& reader) override;
    // Both writers give the file GetExportText and leave the contents as they are, so that every
    // export of the database writes the same text.
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    void DecodeLoadedText() override;
    // One element per call: a text per run, a bar before an underlined or overlined run
    // (convert/mtext_conversion.cpp). The runs stay here until the last is handed over.
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // Measures of the runs: lines, runs per line, a line's height (the MTEXT height with
    // line-spacing style 2) and width.
    int GetLineCount() const;
    int GetRunColumnCount() const;
    double GetLineHeight(int line) const;
    double GetLineWidth(int line) const;
    void SetDefaultStyleFont();

    // The contents with every plain single-byte character in its full-width form; formatting
    // codes, braces and double-byte characters stay as they are. Unchanged when the database
    // keeps texts narrow.
    std::string WidenContents(const std::string& contents) const;
    // The vertical flag (0 or 1) of the MTEXT's STYLE record; 0 without one.
    int16_t IsVerticalStyle() const;

    // The formatting codes (convert/mtext_interpreter.cpp). The interpretation appends the runs
    // of the contents, on the base attributes, to textRuns; widened to full width when the
    // database's keep-text option is 0. Always 0: the contents are in memory.
    int InterpretMTextCodes();
    void ClearTextLines();
    // Both interpret on plain base attributes (no font, upright, unstretched) and leave no runs
    // behind. CollectFontNames appends the font names that the codes use and the array does not
    // hold yet, in order of first use. FormatToLines takes a table cell's or leader's text as
    // the contents and appends the text of each run to lines.
    void CollectFontNames(std::vector<std::string>& names);
    void FormatToLines(std::string_view text, std::vector<std::string>& lines);

    // The height, width factor and line-spacing factor a written file carries
    // (objects/text_export_sizes.cpp).
    double GetExportHeight() const;
    double GetExportWidthFactor() const;
    double GetExportSpacingFactor() const;
    // The text the DXF and DWG writers give the file: the font code of the face name when there
    // is one, the size codes of the drawing's character width and spacing (from the contents
    // as held; none for a text without a drawing's character width, as one read from a file),
    // then the contents converted by the text rule.
    std::string GetExportText() const;
    // The drawing's character spacing and width, kept by the export build for the writers.
    double characterSpacing = 0.0;
    double characterWidth = 0.0;
    // Character widths of the conversion into the drawing.
    double singleByteWidth = 0.0;
    double doubleByteWidth = 0.0;
    DwgPoint3 insertionPoint;
    DwgPoint3 extrusion = DefaultExtrusion;
    DwgPoint3 xAxisDirection = {1.0, 0.0, 0.0};
    double rectangleWidth = 0.0;
    double textHeight = 0.0;
    int16_t attachment = 0;
    int16_t drawingDirection = 0;
    double extentsHeight = 0.0;
    double extentsWidth = 0.0;
    std::string contents;
    int16_t lineSpacingStyle = 1;
    double lineSpacingFactor = 1.0;
    // An R2000 bit that only travels to the writers.
    int16_t lineSpacingBit = 0;
    CDwgHandle styleHandle{HandleCodeHardPointer};
    // Working values of the conversion into the drawing.
    double baseHeight = 0.0;
    double baseWidthFactor = 1.0;
    double baseObliqueAngle = 0.0; // degrees
    std::string baseFontName;
    std::vector<CDwgMTextRun> textRuns;
    std::string faceName;
    // The run that the next conversion call hands over.
    int32_t conversionState = 0;
    std::string conversionText;

private:
    bool KeepsTextsNarrow() const;
};

} // namespace dwg
