#include "exchange/dxf12/dxf_entity_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/editing_steps.h"
#include "exchange/dxf12/dxf_entity_handler.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_tables.h"

namespace exchange {
namespace {

// A paper-space entity is counted under its kind with this in front.
constexpr std::string_view PaperSpacePrefix = "PAPERSPACE:";

// Pen 0 (by block) and pen 13 (the auxiliary pen) have no meaning in an imported drawing.

// The entity kinds read, by name. Names are compared exactly, case included. A row without a
// maker shares the handler of the row before it, for entities that read as one chain.
struct DxfEntityRow {
    std::string_view name;
    std::unique_ptr<DxfEntityHandler> (*make)();
};
constexpr std::array<DxfEntityRow, 22> EntityRows = {{
    {"LINE", MakeDxfLineHandler},
    {"XLINE", MakeDxfXlineHandler},
    {"RAY", MakeDxfRayHandler},
    {"POINT", MakeDxfPointHandler},
    {"ARC", MakeDxfArcHandler},
    {"CIRCLE", MakeDxfCircleHandler},
    {"ELLIPSE", MakeDxfEllipseHandler},
    {"TEXT", MakeDxfTextHandler},
    {"ATTRIB", MakeDxfTextHandler},
    {"ATTDEF", MakeDxfAttdefHandler},
    {"SOLID", MakeDxfSolidHandler},
    {"TRACE", MakeDxfSolidHandler},
    {"LWPOLYLINE", MakeDxfLightPolylineHandler},
    {"POLYLINE", MakeDxfPolylineChainHandler},
    {"VERTEX", nullptr},
    {"SEQEND", nullptr},
    {"INSERT", MakeDxfInsertHandler},
    {"SPLINE", MakeDxfSplineHandler},
    {"MTEXT", MakeDxfMtextHandler},
    // Paragraph texts that some files carry under this name read as MTEXT.
    {"blockMTEXT", MakeDxfMtextHandler},
    {"DIMENSION", MakeDxfDimensionHandler},
    {"LEADER", MakeDxfLeaderHandler},
}};

struct NamedHandler {
    std::string_view name;
    DxfEntityHandler* handler;
};

// Elements of the ENTITIES section go into the current drawing through the import placement.
class DxfDrawingSink : public DxfElementSink {
public:
    explicit DxfDrawingSink(bool compatMapping) : m_compatMapping(compatMapping) {}

    void FixPen(model::ElementRecord& record) const override {
        if (record.pen == 0 || record.pen == AuxiliaryPen || (m_compatMapping && record.pen == 7)) {
            record.pen = 1;
        }
    }
    bool Add(model::ElementRecord& record) override {
        return model::AddTransformedElement(record) == model::ListDone;
    }
    bool Separate() override {
        return model::AppendStepMarker(model::StepMarkerKind::GroupSeparator, 0) == model::ListDone;
    }

private:
    bool m_compatMapping;
};

DxfEntityHandler* FindHandler(std::vector<NamedHandler>& handlers, std::string_view name) {
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [&](const NamedHandler& entry) { return entry.name == name; });
    return it == handlers.end() ? nullptr : it->handler;
}

// Counts an entity kind passed over, so that the user can be told what the drawing lacks.
void NoteSkippedKind(DxfReadContext& context, std::string_view name) {
    if (context.skipped != nullptr) {
        CountSkippedKind(*context.skipped, name);
    }
}

// Reads one entity from its code-0 group up to the next one, which stays the current group.
// A paper-space entity is read and counted among the kinds left out.
bool ReadEntity(DxfReadContext& context, DxfEntityState& state, DxfEntityHandler& handler) {
    const std::string name = context.group.text;
    state.BeginEntity();
    handler.Begin(state);
    for (;;) {
        if (!context.Next()) {
            return false;
        }
        if (context.group.code == 0) {
            break;
        }
        state.ApplyCommonGroup(context.group);
        handler.Group(state, context.group);
    }
    if (!handler.End(state)) {
        context.drawingFull = true;
        return false;
    }
    if (context.paperSpace && name != "VERTEX" && name != "SEQEND") {
        NoteSkippedKind(context, std::string(PaperSpacePrefix) + name);
    }
    return true;
}

} // namespace

void CountSkippedKind(DxfSkippedKinds& kinds, std::string_view name) {
    std::string shown;
    for (char c : name.substr(0, DxfSkippedNameLength)) {
        shown.push_back(c > ' ' && c < 0x7f ? c : '?');
    }
    auto it = std::find_if(kinds.begin(), kinds.end(),
                           [&](const DxfSkippedKind& kind) { return kind.name == shown; });
    if (it != kinds.end()) {
        ++it->count;
    } else if (kinds.size() < MaxDxfSkippedKinds) {
        kinds.push_back({std::move(shown), 1});
    }
}

bool DxfR12ReadsEntity(std::string_view name) {
    return std::any_of(EntityRows.begin(), EntityRows.end(), [name](const DxfEntityRow& row) {
        return row.name == name && row.make != nullptr;
    });
}

void DxfEntityState::BeginEntity() {
    m_extrusion = DxfVector3{};
    if (m_context.blockDepth == 0) {
        m_context.paperSpace = false;
    }
    m_lightPolyline = m_context.group.text == "LWPOLYLINE";
}

void DxfEntityState::ApplyCommonGroup(const DxfGroup& group) {
    switch (group.code) {
    case 8:
        ApplyLayer(group.text);
        break;
    case 6:
        ApplyDxfLineType(m_context, m_attributes, group.text);
        break;
    case 62:
        if (!m_context.options.compatMapping) {
            m_attributes.pen = DxfColorToPenDirect(group.integer);
        } else if (m_context.blockDepth > 0 && !m_lightPolyline) {
            m_attributes.pen = DxfColorToPenCompatBlock(group.integer);
        } else {
            m_attributes.pen = DxfColorToPenCompat(group.integer);
        }
        break;
    case 67:
        if (m_context.blockDepth == 0) {
            m_context.paperSpace = group.integer != 0;
        }
        break;
    case 210:
        m_extrusion.x = group.real;
        break;
    case 220:
        m_extrusion.y = group.real;
        break;
    case 230:
        m_extrusion.z = group.real;
        break;
    default:
        break;
    }
}

void DxfEntityState::ApplyLayer(const std::string& name) {
    if (const auto found = m_resolvedLayers.find(std::string_view(name));
        found != m_resolvedLayers.end()) {
        m_attributes = found->second.attributes;
        m_context.lookup = found->second.lookup;
        return;
    }
    ApplyDxfLayer(m_context, m_attributes, name);
    if (m_resolvedLayers.size() < MaxResolvedLayers) {
        m_resolvedLayers.emplace(name, LayerLookup{m_attributes, m_context.lookup});
    }
}

DxfPoint DxfEntityState::FromFile(DxfPoint point) const {
    return {point.x - m_context.originX, point.y - m_context.originY};
}

model::ElementRecord DxfEntityState::NewRecord(model::ElementType type) const {
    model::ElementRecord record;
    record.state = model::StateLive;
    record.type = type;
    record.layer = m_attributes.layer;
    record.pen = m_attributes.pen;
    if (type != model::ElementType::Text) {
        record.lineType = m_attributes.lineType;
        record.line.pitch = m_attributes.pitch;
        record.arc.pitch = m_attributes.pitch;
        // No machining values of its own: the CAM dialog's, as for a drawn element.
        record.line.depth = HUGE_VAL;
        record.arc.depth = HUGE_VAL;
        if (m_attributes.byBlockLineType) {
            m_sink.InheritLineType(record);
        }
    }
    return record;
}

model::ElementRecord DxfEntityState::NewLine(DxfPoint from, DxfPoint to) const {
    model::ElementRecord record = NewRecord(model::ElementType::Line);
    record.line.x1 = from.x;
    record.line.y1 = from.y;
    record.line.x2 = to.x;
    record.line.y2 = to.y;
    return record;
}

bool DxfEntityState::Emit(model::ElementRecord& record) {
    if (!m_context.SpendWork()) {
        return false;
    }
    if (m_context.paperSpace) {
        return true;
    }
    m_sink.FixPen(record);
    return m_sink.Add(record);
}

bool ReadDxfEntityRun(DxfReadContext& context, DxfElementSink& sink, bool blockDefinition) {
    std::vector<std::unique_ptr<DxfEntityHandler>> owned;
    std::vector<NamedHandler> handlers;
    handlers.reserve(EntityRows.size());
    for (const DxfEntityRow& row : EntityRows) {
        if (row.make != nullptr) {
            owned.push_back(row.make());
        }
        handlers.push_back({row.name, owned.back().get()});
    }
    DxfEntityState state(context, sink);
    for (;;) {
        if (context.group.code != 0) {
            if (!context.Next()) {
                return false;
            }
            continue;
        }
        if (context.group.text == "ENDSEC" || (blockDefinition && context.group.text == "ENDBLK")) {
            return true;
        }
        // The attribute definitions of a block are templates for the INSERTs' own attributes.
        bool attributeTemplate = blockDefinition && context.group.text == "ATTDEF";
        DxfEntityHandler* handler =
            attributeTemplate ? nullptr : FindHandler(handlers, context.group.text);
        // What a copy placed in model space passes over is missing from the drawing, once per
        // copy; a layout's copies are named by the INSERT that places them.
        if (handler == nullptr && !attributeTemplate && !(blockDefinition && context.paperSpace)) {
            NoteSkippedKind(context, context.group.text);
        }
        // Each copy reads its definition again: every entity of a copy counts as work, made
        // elements or not.
        if (context.blockDepth > 0 && !context.SpendWork()) {
            return false;
        }
        bool read = handler != nullptr ? ReadEntity(context, state, *handler) : context.Next();
        if (!read) {
            return false;
        }
    }
}

int16_t ReadDxfEntities(DxfReadContext& context) {
    DxfDrawingSink sink(context.options.compatMapping);
    if (!context.Next()) {
        return 1;
    }
    return ReadDxfEntityRun(context, sink, false) ? 0 : 1;
}

} // namespace exchange
