// An INSERT (or a MINSERT array) places copies of a block definition. The drawing has no block
// element, so each copy reads the definition again from the file offset the block index noted
// and places its elements as they come: a sink between the entity handlers and the drawing moves
// every element from block coordinates to where the copy goes. A nested INSERT stacks one more
// such sink, so nesting needs no stored definitions. A DIMENSION draws the block that holds its
// picture in the same way.
//
// Elements of the auxiliary colour 13 take the reference's pen and those of colour "by block" pen
// 4, whatever the reference's colour: pens choose machining values, so a block cuts alike in
// every copy. Elements of layer 0 take the reference's layer, and lines and arcs of line type
// "BYBLOCK" its line type and dash pitch.
//
// Definitions may insert themselves, directly or in a cycle; the depth of nesting and the number
// of copies of one read are bounded, and reaching either bound ends the read with an error.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "exchange/dxf12/dxf_entity_handler.h"
#include "platform/angle_units.h"

namespace exchange {
namespace {

using platform::RadiansPerDegree;
constexpr int MaxNesting = 100;
constexpr int32_t MaxBlockCopies = 100000;
// The largest MINSERT array side read; larger counts are taken as this many.
constexpr int32_t MaxArraySide = 1000;
// The pen of elements of colour "by block" inside a block.
constexpr uint8_t ByBlockColourPen = 4;

// Where one copy of a definition goes: its base point lands on (x, y) (relative to the import
// origin, in the coordinates of the sink below), scaled and turned about it.
struct DxfPlacement {
    double x = 0;
    double y = 0;
    double sx = 1;
    double sy = 1;
    double rotation = 0; // degrees
};

// How the elements of one copy are made beyond their placement.
struct DxfCopyKind {
    // The definition holds its elements where they go, whatever its base point (a DIMENSION's
    // picture).
    bool drawnInPlace = false;
    // SOLIDs and TRACEs of the copy, and of the copies inside it, are mirrored across the
    // definition's y axis: a block reference inside a definition marks them so by carrying
    // extended data.
    bool mirrorSolids = false;
    // Texts may hold stacked fractions or tolerances (a DIMENSION's picture and what it holds).
    bool stacksTexts = false;
};

// Moves the elements of one copy from block coordinates to their place, then hands them to the
// sink of the entity that holds the INSERT.
class PlacingSink : public DxfElementSink {
public:
    PlacingSink(DxfElementSink& parent, const DxfReadContext& context, DxfPoint base,
                const DxfPlacement& placement, const model::ElementRecord& insert,
                const DxfCopyKind& kind)
        : m_parent(parent), m_placement(placement), m_insert(insert),
          m_cos(std::cos(placement.rotation * RadiansPerDegree)),
          m_sin(std::sin(placement.rotation * RadiansPerDegree)),
          m_mirrorSolids(kind.mirrorSolids || parent.MirrorsSolids()),
          m_stacksTexts(kind.stacksTexts || parent.StacksTexts()) {
        // Handlers give points relative to the import origin; the block's are relative to its
        // base point.
        m_shiftX = context.originX - base.x;
        m_shiftY = context.originY - base.y;
    }

    void FixPen(model::ElementRecord& record) const override {
        if (record.pen == AuxiliaryPen) {
            record.pen = m_insert.pen;
        } else if (record.pen == 0) {
            record.pen = ByBlockColourPen;
        }
        if (record.layer == 0) {
            record.layer = m_insert.layer;
        }
        m_parent.FixPen(record);
    }
    bool Add(model::ElementRecord& record) override {
        switch (record.type) {
        case model::ElementType::Line:
        case model::ElementType::Auxiliary:
            Place(record.line.x1, record.line.y1);
            Place(record.line.x2, record.line.y2);
            break;
        case model::ElementType::Arc:
            PlaceArc(record.arc);
            break;
        case model::ElementType::Text:
            Place(record.text.x, record.text.y);
            record.text.width *= std::abs(m_placement.sx);
            record.text.height *= std::abs(m_placement.sy);
            record.text.direction += m_placement.rotation;
            break;
        default:
            return true;
        }
        return m_parent.Add(record);
    }
    // The copies of one INSERT are closed together by the INSERT's own separator.
    bool Separate() override { return true; }

    void InheritLineType(model::ElementRecord& record) const override {
        record.lineType = m_insert.lineType;
        record.line.pitch = m_insert.line.pitch;
        record.arc.pitch = m_insert.line.pitch;
    }
    DxfPoint SolidCorner(DxfPoint corner) const override {
        if (m_mirrorSolids) {
            corner.x = -(corner.x + m_shiftX) - m_shiftX;
        }
        return corner;
    }
    bool MirrorsSolids() const override { return m_mirrorSolids; }
    bool StacksTexts() const override { return m_stacksTexts; }

private:
    void Place(double& x, double& y) const {
        double bx = (x + m_shiftX) * m_placement.sx;
        double by = (y + m_shiftY) * m_placement.sy;
        x = bx * m_cos - by * m_sin + m_placement.x;
        y = bx * m_sin + by * m_cos + m_placement.y;
    }
    // A mirror turns the arc the other way and reflects its axis.
    void PlaceArc(model::ArcTail& arc) const {
        Place(arc.cx, arc.cy);
        arc.ra *= std::abs(m_placement.sx);
        arc.rb *= std::abs(m_placement.sy);
        if (m_placement.sx < 0) {
            arc.start = 180 - arc.start;
            arc.sweep = -arc.sweep;
            arc.rotation = -arc.rotation;
        }
        if (m_placement.sy < 0) {
            arc.start = -arc.start;
            arc.sweep = -arc.sweep;
            arc.rotation = -arc.rotation;
        }
        arc.rotation += m_placement.rotation;
    }

    DxfElementSink& m_parent;
    DxfPlacement m_placement;
    model::ElementRecord m_insert;
    double m_cos;
    double m_sin;
    double m_shiftX = 0;
    double m_shiftY = 0;
    bool m_mirrorSolids;
    bool m_stacksTexts;
};

// Reads one copy of the definition at offset into the sink, then puts the reader back where it
// was, with the group it had.
bool ReadBlockCopy(DxfReadContext& context, uint64_t offset, DxfElementSink& parent,
                   const DxfPlacement& placement, const model::ElementRecord& insert,
                   const DxfCopyKind& kind) {
    DxfGroup resumeGroup = context.group;
    uint64_t resumeAt = context.reader.Position();
    if (!context.reader.Seek(offset)) {
        return false;
    }
    bool read = context.Next();
    while (read && !context.At(0, "BLOCK")) {
        read = context.Next();
    }
    DxfPoint base;
    read = read && context.Next();
    while (read && context.group.code != 0) {
        if (context.group.code == 10) {
            base.x = context.group.real;
        } else if (context.group.code == 20) {
            base.y = context.group.real;
        }
        read = context.Next();
    }
    if (read) {
        PlacingSink sink(parent, context, kind.drawnInPlace ? DxfPoint{} : base, placement, insert,
                         kind);
        ++context.blockDepth;
        read = ReadDxfEntityRun(context, sink, true);
        --context.blockDepth;
    }
    if (!context.reader.Seek(resumeAt)) {
        return false;
    }
    context.group = resumeGroup;
    return read;
}

// INSERT: block name (2), insertion point (10, 20), scales (41, 42), rotation (50); of a MINSERT
// array the column and row counts (70, 71) and spacings (44, 45).
class InsertHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override {
        m_name.clear();
        m_x = 0;
        m_y = 0;
        m_sx = 1;
        m_sy = 1;
        m_rotation = 0;
        m_columns = 1;
        m_rows = 1;
        m_columnSpacing = 0;
        m_rowSpacing = 0;
        m_extendedData = false;
    }
    void Group(DxfEntityState& state, const DxfGroup& group) override {
        switch (group.code) {
        case 2:
            m_name = group.text;
            break;
        case 10:
            m_x = group.real;
            break;
        case 20:
            m_y = group.real;
            break;
        case 41:
            m_sx = group.real;
            break;
        case 42:
            m_sy = group.real;
            break;
        case 50:
            m_rotation = group.real;
            break;
        case 70:
            m_columns = group.integer;
            break;
        case 71:
            m_rows = group.integer;
            break;
        case 44:
            m_columnSpacing = group.real;
            break;
        case 45:
            m_rowSpacing = group.real;
            break;
        case 1000:
            m_extendedData = state.Context().blockDepth > 0;
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override;

private:
    std::string m_name;
    double m_x = 0;
    double m_y = 0;
    double m_sx = 1;
    double m_sy = 1;
    double m_rotation = 0;
    int32_t m_columns = 1;
    int32_t m_rows = 1;
    double m_columnSpacing = 0;
    double m_rowSpacing = 0;
    bool m_extendedData = false; // a reference inside a definition carries extended data
};

// Counts one more copy; false (and the read's nesting error) past the bounds of nesting and copies.
bool MayCopyBlock(DxfReadContext& context) {
    if (context.blockDepth >= MaxNesting || ++context.blockCopies > MaxBlockCopies) {
        context.nestingTooDeep = true;
        return false;
    }
    return true;
}

// Every copy of an array reads the same block for the same work: when the copies still to come
// would spend more than the budget has left, the read ends now with the work error, not after
// millions of elements.
bool RestOfArrayFits(DxfReadContext& context, int64_t workPerCopy, int64_t copiesLeft) {
    const int64_t workLeft = std::min(context.workLeft, context.copyWorkLeft);
    if (copiesLeft > 0 && workPerCopy > 0 && workPerCopy > workLeft / copiesLeft) {
        context.tooMuchWork = true;
        return false;
    }
    return true;
}

int32_t ArraySide(int32_t count) {
    return count < 1 ? 1 : std::min(count, MaxArraySide);
}

bool InsertHandler::End(DxfEntityState& state) {
    DxfReadContext& context = state.Context();
    const DxfBlockRecord* block = context.tables.blocks.Find(m_name);
    if (block == nullptr) {
        return true;
    }
    uint64_t offset = block->fileOffset;
    model::ElementRecord insert = state.NewRecord(model::ElementType::Line);
    DxfPoint origin = state.FromFile(m_x, m_y);
    double c = std::cos(m_rotation * RadiansPerDegree);
    double s = std::sin(m_rotation * RadiansPerDegree);
    int32_t rows = ArraySide(m_rows);
    int32_t columns = ArraySide(m_columns);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            if (!MayCopyBlock(context)) {
                return false;
            }
            // Array spacings run along the INSERT's turned axes, unscaled.
            double dx = column * m_columnSpacing;
            double dy = row * m_rowSpacing;
            DxfPlacement placement{origin.x + dx * c - dy * s, origin.y + dx * s + dy * c, m_sx,
                                   m_sy, m_rotation};
            DxfCopyKind kind;
            kind.mirrorSolids = m_extendedData;
            const int64_t workBefore = context.workLeft;
            if (!ReadBlockCopy(context, offset, state.Sink(), placement, insert, kind) ||
                !RestOfArrayFits(context, workBefore - context.workLeft,
                                 int64_t{rows} * columns - 1 - (int64_t{row} * columns + column))) {
                return false;
            }
        }
    }
    return state.Separate();
}

// DIMENSION: its picture is the block it names (2), drawn in place in the drawing's coordinates.
class DimensionHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override { m_name.clear(); }
    void Group(DxfEntityState&, const DxfGroup& group) override {
        if (group.code == 2) {
            m_name = group.text;
        }
    }
    bool End(DxfEntityState& state) override {
        DxfReadContext& context = state.Context();
        const DxfBlockRecord* block = context.tables.blocks.Find(m_name);
        if (block == nullptr) {
            return true;
        }
        if (!MayCopyBlock(context)) {
            return false;
        }
        DxfPoint origin = state.FromFile(0, 0);
        DxfPlacement placement{origin.x, origin.y, 1, 1, 0};
        model::ElementRecord dimension = state.NewRecord(model::ElementType::Line);
        DxfCopyKind kind;
        kind.drawnInPlace = true;
        kind.stacksTexts = true;
        return ReadBlockCopy(context, block->fileOffset, state.Sink(), placement, dimension,
                             kind) &&
               state.Separate();
    }

private:
    std::string m_name;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfDimensionHandler() {
    return std::make_unique<DimensionHandler>();
}

std::unique_ptr<DxfEntityHandler> MakeDxfInsertHandler() {
    return std::make_unique<InsertHandler>();
}

} // namespace exchange
