#pragma once
// LEADER, an arrowed line to an annotation, and TOLERANCE, a feature-control frame. Both carry
// the DIMSTYLE reference of the dimensions.

#include "exchange/dwg/objects/dimensions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

class CDxfGroup;

class CDwgLeader : public CDwgDimensionBase {
public:
    CDwgLeader();
    int ReadDwg(CDwgBitReader& reader) override;
    // The vertex lists grow by their own groups and pointCount is what the file says last (a
    // group 76, or the number of groups 10 so far): the lists and the count may disagree, so
    // users read no further than GetUsableVertexCount.
    int ReadDxf(CDxfStream& stream) override;

    // The shortest of the three vertex lists and pointCount (never below 0).
    int GetUsableVertexCount() const;

    int16_t unnamedBit = 0;
    int16_t annotationType = 3;
    int16_t pathType = 0;
    int32_t pointCount = 0;
    std::vector<double> vertexX;
    std::vector<double> vertexY;
    std::vector<double> vertexZ;
    DwgPoint3 origin;
    DwgPoint3 extrusion = DefaultExtrusion;
    DwgPoint3 xDirection;
    DwgPoint3 blockInsertionOffset;
    // R14 and R2000 records.
    DwgPoint3 endPointProjection;
    // R13 and R14 records.
    double dimensionGap = 0.0;
    double boxHeight = 0.0;
    double boxWidth = 0.0;
    int16_t hookLineDirection = 0;
    int16_t arrowheadOn = 1;
    // R13 and R14 records.
    int16_t arrowheadType = 0;
    double arrowSize = 0.0;
    int16_t unnamedBitA = 0;
    int16_t unnamedBitB = 0;
    int16_t unnamedShort = 0;
    // R13 and R14 records.
    int16_t byBlockColour = 0;
    int16_t hookLineFlag = 0;
    int16_t unnamedBitC = 0;
    CDwgHandle annotationHandle{HandleCodeHardPointer};

private:
    bool ReadDwgVertices(CDwgBitReader& reader);
    bool ReadDwgDirections(CDwgBitReader& reader);
    bool ReadDwgBoxAndArrow(CDwgBitReader& reader);
    bool TakeLeaderGroup(const CDxfGroup& group);
};

class CDwgTolerance : public CDwgDimensionBase {
public:
    CDwgTolerance();
    int ReadDwg(CDwgBitReader& reader) override;
    // The frame text's "^M" and "^J" become carriage returns and line feeds.
    int ReadDxf(CDxfStream& stream) override;

    // R13 and R14 records.
    int16_t unnamedShort = 0;
    double height = 0.0;
    double dimensionGap = 0.0;
    DwgPoint3 insertionPoint;
    DwgPoint3 xDirection;
    DwgPoint3 extrusion = DefaultExtrusion;
    std::string frameText;
};

} // namespace dwg
