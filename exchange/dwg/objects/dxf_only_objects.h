#pragma once
// Objects that only DXF files carry: the table entity ACAD_TABLE with its cells, the table style
// TABLESTYLE with its cell styles, the multileader MULTILEADER, and the catch-all object that
// reads past a record of any name the library does not know. Nothing builds them from DWG, and
// none of them is written back.

#include "exchange/dwg/database/dwg_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dwg {

class CDxfGroup;

// Stands in for an object of an unknown name: it keeps what the common object groups give
// (handle, reactors, extension dictionary, extended data) and nothing else.
class CDwgUnknownObject : public CDwgObject {
public:
    CDwgUnknownObject();
    int ReadDxf(CDxfStream& stream) override;
};

struct DwgTableCell {
    int32_t cellType = 1;
    int32_t cellFlag = 0;
    int32_t mergedFlag = 0;
    int32_t autofitFlag = 0;
    int32_t spanWidth = 0;
    int32_t spanHeight = 0;
    int32_t overrideFlag = 0;
    int32_t virtualEdgeFlag = 0;
    double rotation = 0.0;
    std::string text;
    // Groups 140 (truncated) and 170 share it; the later one wins.
    int32_t attribute = 0;
    int32_t colour = 0;
    std::array<int32_t, 2> reserved{};
};

class CDwgTable : public CDwgObject {
public:
    CDwgTable();
    int ReadDxf(CDxfStream& stream) override;

    std::vector<double> rowHeights;
    std::vector<double> columnWidths;
    std::vector<std::unique_ptr<DwgTableCell>> cells;
    // Working storage of the conversion into the drawing.
    std::vector<double> convertRows;
    std::vector<double> convertColumns;
    std::array<int32_t, 3> convertValues{};
    std::string blockName;
    double insertionX = 0.0;
    double insertionY = 0.0;
    double insertionZ = 0.0;
    CDwgHandle tableStyleRef{HandleCodePlain};
    CDwgHandle blockRecordRef{HandleCodePlain};
    double directionX = 0.0;
    double directionY = 0.0;
    double directionZ = 0.0;
    int32_t valueFlag = 0;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    // Table, border colour, border lineweight and border visibility overrides.
    std::array<int32_t, 4> overrideFlags{};
    int16_t value280 = 0;
    int16_t value281 = 0;

private:
    bool TakeCellGroup(const CDxfGroup& group, const std::string& marker);
    std::string CellText(const std::string& text) const;
};

struct DwgTableCellStyle {
    std::string textStyleName;
    double textHeight = 0.0;
    int16_t alignment = 0;
    int16_t textColour = 0;
    int16_t fillColour = 0;
    int16_t fillOn = 0;
    int32_t dataType = 0;
    int32_t unitType = 0;
    std::array<int16_t, 6> borderLineweights{};
    std::array<int16_t, 6> borderVisibility{};
    std::array<int16_t, 6> borderColours{};
};

class CDwgTableStyle : public CDwgObject {
public:
    static constexpr double DefaultCellMargin = 0.06;

    CDwgTableStyle();
    int ReadDxf(CDxfStream& stream) override;

    std::string description;
    int16_t flowDirection = 0;
    int16_t flags = 0;
    double horizontalMargin = DefaultCellMargin;
    double verticalMargin = DefaultCellMargin;
    int16_t value280 = 0;
    int16_t value281 = 0;
    std::vector<std::unique_ptr<DwgTableCellStyle>> cellStyles;
};

class CDwgMultiLeader : public CDwgObject {
public:
    CDwgMultiLeader();
    int ReadDxf(CDxfStream& stream) override;

    std::vector<double> vertexX;
    std::vector<double> vertexY;
    std::vector<double> vertexZ;
    // Working storage of the conversion into the drawing.
    int32_t convertValue = 0;
    std::vector<double> convertX;
    std::vector<double> convertY;
    int32_t convertCount = 0;
    double contextScale = 1.0;
    double contextX = 0.0;
    double contextY = 0.0;
    double contextZ = 0.0;
    double contextValueA = 0.0;
    double contextValueB = 0.0;
    double contextValueC = 0.0;
    int16_t value174 = 0;
    int16_t contextValue171 = 0;
    int16_t value290 = 0;
    std::string textContents;
    double textX = 0.0;
    double textY = 0.0;
    double textZ = 0.0;
    int32_t contextValue90 = 0;
    double leaderX = 0.0;
    double leaderY = 0.0;
    double leaderZ = 0.0;
    double leaderDirectionX = 0.0;
    double leaderDirectionY = 0.0;
    double leaderDirectionZ = 0.0;
    double leaderLength = 0.0;
    double contextFactor = 1.0;
    int32_t topValue90 = 0;
    int32_t topValue91 = 0;
    std::vector<std::string> convertTexts;
    CDwgHandle textStyleRef{HandleCodeHardPointer};
    CDwgHandle topHandle342{HandleCodeHardPointer};

private:
    bool TakeContextGroup(const CDxfGroup& group);
    bool TakeLeaderGroup(const CDxfGroup& group);
    bool TakeLeaderLineGroup(const CDxfGroup& group);
    bool TakeTopGroup(const CDxfGroup& group);
};

} // namespace dwg
