#pragma once
// The table records that give entities their look: layers, text styles and linetypes. Each
// begins with the fields every table record has (name, the 64-flag, the xref index plus one,
// xref-dependent) and enters its control's entry list while it is parsed from DXF.

#include "exchange/dwg/database/dwg_object.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

class CDxfGroup;

// An external-reference name ("XREF|WALLS") has a bar after its first character; a bar that is
// the second byte of a double-byte character does not count. The place of that bar, npos without.
size_t XrefBarPosition(std::string_view name);
bool HasXrefBar(std::string_view name);

// The fields every symbol-table record begins with.
struct DwgTableRecordHead {
    std::string name;
    int16_t flag64 = 0;
    int16_t xrefIndex = 0;
    int16_t xrefDependent = 0;
};

class CDwgLayerTableRecord : public CDwgObject {
public:
    // Bits of the R2000 flag word.
    static constexpr uint16_t FlagFrozen = 0x01;
    static constexpr uint16_t FlagOff = 0x02;
    static constexpr uint16_t FlagFrozenInNewViewports = 0x04;
    static constexpr uint16_t FlagLocked = 0x08;
    static constexpr uint16_t FlagPlot = 0x10;
    static constexpr int LineweightShift = 5;
    static constexpr uint16_t LineweightMask = 0x1F << LineweightShift;
    // Plotted, lineweight index 31 (by default).
    static constexpr uint16_t DefaultFlagWord = 1008;

    CDwgLayerTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    CDwgHandle GetRecordLinetypeHandle() const override { return linetypeRef; }
    // Off by its flag (DXF, R13/R14) or by a negative colour (as DWG files mark it).
    bool IsLayerOff() const override { return off != 0 || colour < 0; }
    int GetRecordFlags() const override;

    DwgTableRecordHead head;
    int16_t frozen = 0;
    int16_t off = 0;
    int16_t frozenInNewViewports = 0;
    int16_t locked = 0;
    uint16_t flagWord = DefaultFlagWord;
    CDwgHandle layerControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
    CDwgHandle linetypeRef{HandleCodeHardPointer};
    // A record of the export build: its drawing layer (the writers append it to a name they had
    // to change), and for layer 0 the drawing's own name of the layer, which the record's name
    // "0" cannot carry. -1 and empty for a record read from a file.
    int32_t drawingLayer = -1;
    std::string secondName;

    void SetFlagBit(uint16_t bit, bool set);
    void SingleFlagsFromWord();

private:
    // The references the encoder fills in before writing; they stay in the record.
    void CompleteReferences(bool r2000);
    // The groups that the flag word, the colour's sign and the linetype record follow from.
    bool TakeDxfGroup(const CDxfGroup& group);
};

class CDwgTextStyleTableRecord : public CDwgObject {
public:
    CDwgTextStyleTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    int GetRecordFlags() const override;
    // The Windows face name of a TrueType font file (".TTF", ".TTC"), with ";ITALIC" or ";BOLD"
    // for such a face; empty for a stroke font or a file no font is known by
    // (convert/font_lookup.cpp).
    std::string GetTrueTypeFaceName() const;
    // The face's number in the database's font list with its style bits; 0 without one.
    int GetFontIndex() const;

    DwgTableRecordHead head;
    int16_t vertical = 0;
    int16_t shapeFile = 0;
    double fixedHeight = 0.0;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;
    int16_t generationFlags = 0;
    double lastHeight = 0.0;
    std::string fontFile;
    std::string bigFontFile;
    CDwgHandle styleControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
};

// One dash of a linetype pattern.
struct DwgDash {
    double length = 0.0;
    // The shape number, or for a text dash the offset of its text in the text area.
    int16_t shapeNumber = 0;
    double xOffset = 0.0;
    double yOffset = 0.0;
    double scale = 0.0;
    double rotation = 0.0; // radians
    int16_t shapeFlag = 0;
};

class CDwgLinetypeTableRecord : public CDwgObject {
public:
    static constexpr size_t TextAreaSize = 256;

    CDwgLinetypeTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    int GetRecordFlags() const override { return head.flag64; }
    // The drawing line type 0 to 7 of the pattern, and the pattern length times LTSCALE
    // (convert/linetype_codes.cpp).
    int GetLineTypeCode() const override;
    double GetScaledPatternLength() const override;

    // Appends a dash; the dash count and the shape-file handles stay as they are.
    void AddDash(double length, int16_t shapeNumber, double xOffset, double yOffset, double scale,
                 double rotation, int16_t shapeFlag);

    DwgTableRecordHead head;
    std::string description;
    double patternLength = 0.0;
    int16_t alignment = 'A';
    int16_t dashCount = 0;
    std::vector<DwgDash> dashes;
    std::array<uint8_t, TextAreaSize> textArea{};
    CDwgHandle linetypeControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
    CDwgHandleList shapeFileRefs;
    // The drawing line type a record made from a drawing line type stands for; 0 for records
    // read from files, whose code follows from the pattern.
    int16_t presetLineType = 0;

private:
    bool TakeDxfGroup(const CDxfGroup& group);
    bool TakeDashGroup(const CDxfGroup& group, DwgDash& dash);
    // Copies a text with its closing zero into the text area at offset, as far as the area
    // reaches; an offset outside the area copies nothing.
    void PlaceText(int offset, const std::string& text);
    void LinkToLinetypeControl();
};

} // namespace dwg
