#pragma once
// The parts of the entity reader that every entity kind shares, and the interface each kind
// implements. The section loop (dxf_entity_reader.cpp) finds the handler of an entity by its name
// in one table, feeds it the entity's groups after applying the common ones (layer, line type,
// colour, extrusion), and lets it make its elements at the entity's end. A new entity kind is a
// handler in a file of its own and one row of that table.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/model/element_record.h"
#include "exchange/dxf12/dxf_object_axes.h"
#include "exchange/dxf12/dxf_read_context.h"

namespace exchange {

// The pen of auxiliary elements.
inline constexpr uint8_t AuxiliaryPen = 13;
// Bit 1 of group 70 of a POLYLINE or SPLINE: the curve is closed.
inline constexpr int ClosedFlag = 1;

// Where the elements of entities go. The ENTITIES section adds them to the drawing with the
// import placement; block definitions keep them elsewhere with rules of their own.
class DxfElementSink {
public:
    virtual ~DxfElementSink() = default;
    // The pen rule applied to every element at the end of its entity.
    virtual void FixPen(model::ElementRecord& record) const = 0;
    // False when the drawing takes no more elements.
    virtual bool Add(model::ElementRecord& record) = 0;
    // Closes the elements of one entity; false when the drawing takes no more.
    virtual bool Separate() = 0;

    // Gives a line or arc whose line type is "BYBLOCK" the line type and dash pitch of the block
    // reference that copies it. Outside block copies it stays continuous.
    virtual void InheritLineType(model::ElementRecord&) const {}
    // A corner of a SOLID or TRACE (relative to the import origin), mirrored inside copies that
    // a block reference with extended data made.
    virtual DxfPoint SolidCorner(DxfPoint corner) const { return corner; }
    virtual bool MirrorsSolids() const { return false; }
    // True inside the picture of a DIMENSION, where a text may hold a stacked fraction or
    // tolerance.
    virtual bool StacksTexts() const { return false; }
};

// The state of the entity being read that the common groups set, and the way out for its
// elements.
class DxfEntityState {
public:
    DxfEntityState(DxfReadContext& context, DxfElementSink& sink)
        : m_context(context), m_sink(sink) {}

    DxfReadContext& Context() { return m_context; }
    // Where the entity's elements go, for entities that place copies of others.
    DxfElementSink& Sink() { return m_sink; }
    const DxfReadOptions& Options() const { return m_context.options; }

    // At each entity's start: its plane is the drawing's until an extrusion group says otherwise.
    void BeginEntity();
    // Layer (8), line type (6), colour (62), paper space (67) and extrusion (210, 220, 230).
    void ApplyCommonGroup(const DxfGroup& group);
    // The plane of the entity, once all its groups are read.
    DxfObjectAxes Axes() const { return DxfObjectAxes(m_extrusion); }

    // A point of the drawing's coordinates in the file, relative to the import origin.
    DxfPoint FromFile(DxfPoint point) const;
    DxfPoint FromFile(double x, double y) const { return FromFile(DxfPoint{x, y}); }

    // A live record of that type with the entity's layer, pen and, for lines and arcs, line type
    // and dash pitch.
    model::ElementRecord NewRecord(model::ElementType type) const;
    // A line record between two points (already relative to the origin).
    model::ElementRecord NewLine(DxfPoint from, DxfPoint to) const;

    // Applies the pen rule and hands the element over (which may change it); false when the
    // drawing takes no more.
    bool Emit(model::ElementRecord& record);
    bool Separate() { return m_context.paperSpace || m_sink.Separate(); }
    bool EmitAndSeparate(model::ElementRecord& record) { return Emit(record) && Separate(); }

private:
    struct LayerLookup {
        DxfAttributes attributes;
        DxfLookupResults lookup;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    // Enough for every layer a table can hold, spelt a few ways; names past it are looked up in
    // the table each time, so a file of made-up names cannot grow the map without end.
    static constexpr size_t MaxResolvedLayers = 4096;

    void ApplyLayer(const std::string& name);

    DxfReadContext& m_context;
    DxfElementSink& m_sink;
    // The layers met so far by their names in the file: the look-up of a layer gives the same
    // results every time after its first, and entities of many layers alternate.
    std::unordered_map<std::string, LayerLookup, NameHash, std::equal_to<>> m_resolvedLayers;
    // Layer, pen and line type stay from one entity to the next unless its groups set them.
    DxfAttributes m_attributes;
    DxfVector3 m_extrusion;
    // Under the older mapping a LWPOLYLINE inside a block definition takes the pen of its own
    // colour, so colour 0 does not follow the INSERT as it does for the other entities.
    bool m_lightPolyline = false;
};

class DxfEntityHandler {
public:
    virtual ~DxfEntityHandler() = default;
    // At the entity's code-0 group.
    virtual void Begin(DxfEntityState& state) = 0;
    // Each further group of the entity, after the common groups were applied.
    virtual void Group(DxfEntityState& state, const DxfGroup& group) = 0;
    // At the next code-0 group: makes the elements. False when the drawing takes no more.
    virtual bool End(DxfEntityState& state) = 0;
};

// The handlers, one for each entity name they serve.
std::unique_ptr<DxfEntityHandler> MakeDxfLineHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfXlineHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfRayHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfPointHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfSolidHandler(); // SOLID and TRACE
std::unique_ptr<DxfEntityHandler> MakeDxfArcHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfCircleHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfEllipseHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfTextHandler(); // TEXT and ATTRIB
std::unique_ptr<DxfEntityHandler> MakeDxfAttdefHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfLightPolylineHandler(); // LWPOLYLINE
// POLYLINE, VERTEX and SEQEND
std::unique_ptr<DxfEntityHandler> MakeDxfPolylineChainHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfInsertHandler(); // INSERT and MINSERT arrays
std::unique_ptr<DxfEntityHandler> MakeDxfSplineHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfMtextHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfLeaderHandler();
std::unique_ptr<DxfEntityHandler> MakeDxfDimensionHandler(); // the block it names

// Reads entities from the current code-0 group into the sink up to the ENDSEC group or, in a
// block definition, the ENDBLK group, which stays the current group. False when the group reader
// stopped first or the sink took no more elements.
bool ReadDxfEntityRun(DxfReadContext& context, DxfElementSink& sink, bool blockDefinition);

} // namespace exchange
