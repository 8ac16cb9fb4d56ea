#pragma once
// LEADER, an arrowed line to an annotation, and TOLERANCE, a feature-control frame. Both carry
// the DIMSTYLE reference of the dimensions.

#include "exchange/dwg/objects/dimensions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dwg {

class CDxfGroup;

class CDwgLeader : public CDwgDimensionBase {
public:
    CDwgLeader();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // The vertex lists grow by their own groups and pointCount is what the file says last (a
    // group 76, or the number of groups 10 so far): the lists and the count may disagree, so
    // users read no further than GetUsableVertexCount.
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;

    // The shortest of the three vertex lists and pointCount (never below 0).
    int GetUsableVertexCount() const;

    // The arrowhead, the leader lines and the line under the annotation, one element per call
    // (convert/leader_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;
    // The "DSTYLE" override of the extended data, else the dimension style's, else the header's:
    // the arrow size (3.0 without any), the colour of the leader lines (0 without any: the
    // leader's own) and the arrow block (empty without any: the default arrowhead).
    double GetArrowSize() const;
    int16_t GetDimLineColour() const;
    CDwgHandle GetArrowBlockHandle() const;

    int16_t unnamedBit = 0;
    int16_t annotationType = 3;
    int16_t pathType = 0;
    int32_t pointCount = 0;
    std::vector<double> vertexX;
    std::vector<double> vertexY;
    std::vector<double> vertexZ;
    DwgPoint3 origin;
    DwgPoint3 extrusion = DefaultExtrusion;
    // DXF leaves out a group 211 of (1, 0, 0).
    DwgPoint3 xDirection = {1.0, 0.0, 0.0};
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
    // The elements of a conversion under way, made on its first call.
    std::shared_ptr<PlacedBlockElements> placedElements;

private:
    bool ReadDwgVertices(CDwgBitReader& reader);
    bool ReadDwgDirections(CDwgBitReader& reader);
    bool ReadDwgBoxAndArrow(CDwgBitReader& reader);
    bool TakeLeaderGroup(const CDxfGroup& group);
};

// One line, arc or text of a feature-control frame as the conversion lays it out; kind is the
// drawing element type (1 line, 2 arc, 3 text). Lines run from (a, b) to (c, d); arcs have the
// centre (a, b), the radius c and the sweep d in degrees from angle 0; texts stand at (a, b)
// with the character height and width c.
struct TolerancePrimitive {
    int32_t kind = 0;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    std::string text;
};

class CDwgTolerance : public CDwgDimensionBase {
public:
    CDwgTolerance();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // The frame text's "^M" and "^J" become carriage returns and line feeds, and back.
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    // The frame laid out once into primitives, handed over one per call
    // (convert/tolerance_conversions.cpp).
    int ConvertToDrawing(CDwgConvertContext& context) override;
    void AddLinePrimitive(double x1, double y1, double x2, double y2);
    // A text at the cursor, 0.8 unit sizes high and centred on the row; the cursor moves past
    // it by 0.4 unit sizes per byte.
    void AddTextPrimitive(double& cursorX, double rowCentreY, const std::string& text,
                          double dimScale, double dimTxt);
    // The shape of one symbol letter "a" to "z" at the cursor, which moves past it; other
    // letters draw nothing (convert/tolerance_symbols.cpp). Always 0.
    int DrawToleranceSymbol(double& cursorX, double rowCentreY, char letter, double dimScale,
                            double dimTxt);

    // Working values of the conversion: the laid-out frame and the primitive the next call
    // hands over.
    std::vector<TolerancePrimitive> primitives;
    int32_t emitIndex = 0;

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
