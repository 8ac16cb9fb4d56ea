#pragma once
// MLINE, the multiline entity with its vertex and per-line parameter records, and MLINESTYLE,
// the non-graphical object that describes the lines of a multiline.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/dwg_ptr_list.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dwg {

class CDxfGroup;
struct PlacedBlockElements;

// The parameters of one line of the style at one vertex.
struct CDwgMLineParams {
    std::vector<double> segmentParameters;
    std::vector<double> areaFillParameters;
};

class CDwgMLineVertex {
public:
    // 1 with the point of style line `line` here: the point moved along the miter direction by
    // the line's first segment parameter (not at all without one); 0 for a line the vertex does
    // not have or a miter direction shorter than 1e-7.
    int GetLinePoint(int line, double& x, double& y) const;

    // One entry per line of the style, in line order.
    CDwgPtrList<CDwgMLineParams> lines;
    DwgPoint3 point;
    DwgPoint3 vertexDirection;
    DwgPoint3 miterDirection;
};

// Values of openClosed read from DXF.
constexpr int16_t MLineOpen = 1;
constexpr int16_t MLineClosed = 3;

class CDwgMLine : public CDwgObject {
public:
    CDwgMLine();
    // One line element per segment of every style line, one per call
    // (convert/multiline_conversions.cpp); nothing without the style.
    int ConvertToDrawing(CDwgConvertContext& context) override;
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // Vertex groups before the group 11 that opens a vertex, and parameter groups before the
    // group 74 that opens a parameter record, fail the object.
    int ReadDxf(CDxfStream& stream) override;
    // The style's name when the style is found; its handle always.
    int WriteDxf(CDxfStream& stream) override;

    void AddVertex(std::unique_ptr<CDwgMLineVertex> vertex) { vertices.Add(std::move(vertex)); }
    int32_t GetVertexCount() const { return vertices.GetCount(); }
    // Null for an index outside the list.
    CDwgMLineVertex* GetVertex(int32_t index) const { return vertices.GetAt(index); }

    CDwgPtrList<CDwgMLineVertex> vertices;
    double scale = 0.0;
    int16_t justification = 0;
    DwgPoint3 basePoint;
    DwgPoint3 extrusion = DefaultExtrusion;
    int16_t openClosed = 0;
    int16_t linesInStyle = 0;
    // What the file states; the vertices held are GetVertexCount.
    int16_t vertexCountRead = 0;
    CDwgHandle styleHandle{HandleCodeHardPointer};
    // The elements of a conversion under way, made on its first call.
    std::shared_ptr<PlacedBlockElements> placedElements;

private:
    // The style's name and the open-or-closed group, which the group table leaves.
    bool TakeMLineGroup(const CDxfGroup& group);
};

// A multiline style's flags in the other bit layout: DXF and DWG swap the same pairs of bits
// (and keep 16 and 256), so one function turns either layout into the other; other bits drop.
int16_t SwapMLineStyleFlagLayout(int32_t value);

class CDwgMLineStyle : public CDwgObject {
public:
    CDwgMLineStyle();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    CDwgHandle* OwnerReference() override { return &parentHandle; }
    std::string GetRecordName() const override { return name; }

    std::string name;
    std::string description;
    // In the numbering of DWG records; DXF numbers some of the bits differently.
    int16_t flags = 0;
    int16_t fillColour = 0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    int16_t lineCount = 0;
    std::vector<double> lineOffsets;
    std::vector<int16_t> lineColours;
    // Linetype indexes: the place of the LTYPE among the control's entries, 32767 ByLayer,
    // 32766 ByBlock.
    std::vector<int16_t> lineLinetypes;
    CDwgHandle parentHandle{HandleCodeSoftPointer};

private:
    bool TakeStyleGroup(const CDxfGroup& group);
    void TakeLinetypeName(const std::string& linetype);

    // A group 71 came: from then on a group 62 is a line's colour.
    bool m_linesBegun = false;
};

} // namespace dwg
