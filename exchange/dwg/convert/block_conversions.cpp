// Block references: an INSERT places the entities of its block (moved from the block's base
// point, scaled, rotated, moved to the insertion point, mirrored by the extrusion), nested
// references placing theirs inside it, then gives its attributes as they stand. A MINSERT does
// the same once per row and column. The elements of one reference are made on its first call
// and handed over one per call.
//
// Outside data can make a block insert itself, directly or through others, nest without end or
// multiply copies beyond any memory: a block met again inside its own walk gives nothing, and
// nesting, copies and converted entities are bounded per walk. Reaching a bound marks the walk's
// context, so that the open can say the drawing was cut.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace dwg {

struct PlacedBlockElements {
    std::vector<model::ElementRecord> elements;
    size_t next = 0;
};

namespace {

using model::ElementRecord;

constexpr int DeepestBlockNesting = 100;
constexpr int32_t MostPlacedCopies = 100000;
constexpr int64_t MostBlockEntities = 2000000;

// Where one copy of a block goes.
struct BlockPlacement {
    double x = 0.0;
    double y = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    double angle = 0.0;
};

// The state of one expansion: the walk's context (bounds and the cut mark) and the blocks
// whose walk is under way.
struct BlockWalk {
    CDwgConvertContext& walk;
    std::vector<const CDwgObject*> openBlocks;
};

bool IsProduced(int code) {
    return code >= ConversionOnly && code <= ConversionLast;
}

bool IsStructural(const CDwgObject& entity) {
    return entity.typeNumber == DwgTypeBlock || entity.typeNumber == DwgTypeEndBlk ||
           entity.typeNumber == DwgTypeSeqEnd;
}

bool IsReference(const CDwgObject& entity) {
    return entity.typeNumber == DwgTypeInsert || entity.typeNumber == DwgTypeMInsert;
}

bool IsOpen(const BlockWalk& state, const CDwgObject* block) {
    for (const CDwgObject* open : state.openBlocks) {
        if (open == block) {
            return true;
        }
    }
    return false;
}

// The copies of a reference in its own frame: one for an INSERT, rows times columns for a
// MINSERT, the array turned with the reference.
std::vector<BlockPlacement> PlacementsOf(const CDwgBlockReference& reference) {
    const BlockPlacement first{reference.insertionPoint.x, reference.insertionPoint.y,
                               reference.scale.x, reference.scale.y, reference.rotation};
    const auto* array = dynamic_cast<const CDwgMInsert*>(&reference);
    if (array == nullptr) {
        return {first};
    }
    std::vector<BlockPlacement> placements;
    const double c = std::cos(reference.rotation);
    const double s = std::sin(reference.rotation);
    for (int row = 0; row < array->rowCount; ++row) {
        for (int column = 0; column < array->columnCount; ++column) {
            const double dx = column * array->columnSpacing;
            const double dy = row * array->rowSpacing;
            BlockPlacement placement = first;
            placement.x += dx * c - dy * s;
            placement.y += dx * s + dy * c;
            placements.push_back(placement);
        }
    }
    return placements;
}

// From the block's base point to the copy's place; the reference's extrusion last, as for any
// entity filled in its own coordinates.
void Place(ElementRecord& record, const CDwgBlockHeader& block, const BlockPlacement& placement,
           const CDwgBlockReference& reference) {
    CDwgConvertContext::TransformElement(record, -block.baseX, -block.baseY, 1.0, 1.0, 0.0);
    CDwgConvertContext::TransformElement(record, placement.x, placement.y, placement.sx,
                                         placement.sy, placement.angle);
    CDwgObject::ApplyExtrusion(record, reference.extrusion);
}

// Whether a nested reference leaves what its block left to it for the reference around it: it
// is on drawing layer 0 and its own pen is left open by the same rule as any entity's.
bool PassesInheritanceOn(CDwgObject& reference) {
    ElementRecord probe;
    probe.layer = static_cast<uint16_t>(reference.GetLayerIndex());
    probe.pen = 1;
    MarkBlockInheritance(reference, probe);
    return probe.layer == 0 && probe.pen == 0;
}

// Every element an entity gives, asked again while it leaves itself pending.
void ConvertEntity(CDwgObject& entity, BlockWalk& state, std::vector<ElementRecord>& out,
                   bool marked) {
    CDwgConvertContext context;
    ElementRecord record;
    context.target = &record;
    CDwgObject* next = &entity;
    while (next != nullptr) {
        context.pendingObject = nullptr;
        record = ElementRecord{};
        const int code = next->ConvertToDrawing(context);
        if (IsProduced(code)) {
            if (marked) {
                MarkBlockInheritance(entity, record);
            }
            out.push_back(record);
        }
        next = context.pendingObject;
    }
    if (context.unconvertedObject != nullptr) {
        state.walk.unconvertedObject = context.unconvertedObject;
    }
}

void ExpandReference(CDwgBlockReference& reference, BlockWalk& state, int depth,
                     std::vector<ElementRecord>& out);

// The block's entities in the block's own coordinates, nested references expanded.
void ExpandBlockEntities(const CDwgObject& block, BlockWalk& state, int depth,
                         std::vector<ElementRecord>& out) {
    for (CDwgObject* entity : block.GetChildren()) {
        if (IsStructural(*entity)) {
            continue;
        }
        if (++state.walk.blockEntityCount > MostBlockEntities) {
            state.walk.drawingCut = true;
            return;
        }
        auto* nested = dynamic_cast<CDwgBlockReference*>(entity);
        if (nested == nullptr || !IsReference(*entity)) {
            ConvertEntity(*entity, state, out, true);
            continue;
        }
        ExpandReference(*nested, state, depth + 1, out);
    }
}

// The reference's copies and attributes in the coordinates the reference stands in. What the
// block left to the reference is resolved here, unless a nested reference leaves it in turn to
// the reference around it. Attributes stand where they are and keep their own properties.
void ExpandReference(CDwgBlockReference& reference, BlockWalk& state, int depth,
                     std::vector<ElementRecord>& out) {
    const CDwgDatabase* database = reference.GetDatabase();
    auto* block = database != nullptr ? dynamic_cast<CDwgBlockHeader*>(
                                            database->FindByHandle(reference.blockHeaderHandle))
                                      : nullptr;
    if (block != nullptr && (depth >= DeepestBlockNesting || IsOpen(state, block))) {
        state.walk.drawingCut = true;
        block = nullptr;
    }
    if (block != nullptr) {
        std::vector<ElementRecord> own;
        state.openBlocks.push_back(block);
        ExpandBlockEntities(*block, state, depth, own);
        state.openBlocks.pop_back();
        if (depth == 0 || !PassesInheritanceOn(reference)) {
            for (ElementRecord& record : own) {
                ResolveBlockInheritance(reference, record);
            }
        }
        for (const BlockPlacement& placement : PlacementsOf(reference)) {
            if (++state.walk.placedCopies > MostPlacedCopies) {
                state.walk.drawingCut = true;
                break;
            }
            for (ElementRecord record : own) {
                Place(record, *block, placement, reference);
                out.push_back(std::move(record));
            }
        }
    }
    for (CDwgObject* attribute : reference.GetChildren()) {
        if (attribute->typeNumber == DwgTypeAttrib) {
            ConvertEntity(*attribute, state, out, false);
        }
    }
}

} // namespace

// Counting mode tells the number of elements and leaves a conversion under way alone.
int CDwgBlockReference::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        std::vector<ElementRecord> counted;
        BlockWalk state{context, {}};
        ExpandReference(*this, state, 0, counted);
        return static_cast<int>(counted.size());
    }
    if (placedElements == nullptr) {
        placedElements = std::make_shared<PlacedBlockElements>();
        BlockWalk state{context, {}};
        ExpandReference(*this, state, 0, placedElements->elements);
    }
    const std::vector<ElementRecord>& elements = placedElements->elements;
    const size_t index = placedElements->next++;
    if (index >= elements.size()) {
        placedElements.reset();
        return ConversionNothing;
    }
    *context.target = elements[index];
    const int code =
        context.HandOver(*this, static_cast<int>(index), static_cast<int>(elements.size()));
    if (index + 1 >= elements.size()) {
        placedElements.reset();
    }
    return code;
}

} // namespace dwg
