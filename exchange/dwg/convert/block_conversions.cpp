// Block references: an INSERT places the entities of its block (moved from the block's base
// point, scaled, rotated, moved to the insertion point, mirrored by the extrusion), nested
// references placing theirs inside it, then gives its attributes as they stand. A MINSERT does
// the same once per row and column. The elements of one reference are made on its first call
// and handed over one per call, ended by a call that gives none.
//
// Outside data can make a block insert itself, directly or through others (also through the
// block of a dimension), nest without end or multiply copies beyond any memory: a block met
// again inside its own walk gives nothing, nesting is bounded, and the entities converted and
// the elements placed spend an allowance of work per walk of the drawing that goes by the entity
// and block records its file holds, not by its size: comments and padding buy no copies. Reaching
// a bound marks the walk's context, so that the open can say the drawing was cut.

#include "engine/model/editing_steps.h"
#include "engine/model/element_record.h"
#include "engine/model/element_side_tables.h"
#include "exchange/dwg/convert/block_walk.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/convert/xref_loading.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace dwg {
namespace {

using model::ElementRecord;

constexpr int DeepestBlockNesting = 100;

bool IsProduced(int code) {
    return code >= ConversionOnly && code <= ConversionLast;
}

bool IsStructural(const CDwgObject& entity) {
    return entity.typeNumber == DwgTypeBlock || entity.typeNumber == DwgTypeEndBlk ||
           entity.typeNumber == DwgTypeSeqEnd;
}

bool IsOpen(const BlockWalkState& state, const CDwgObject* block) {
    return std::find(state.openBlocks.begin(), state.openBlocks.end(), block) !=
           state.openBlocks.end();
}

// Spends units of the walk's work; false, and the drawing cut, once its allowance is spent.
bool SpendBlockWork(BlockWalkState& state, int64_t units) {
    state.root.blockWork += units;
    if (state.root.blockWork > model::RecordCopyWorkAllowance(state.root.heldRecords)) {
        state.root.drawingCut = true;
        return false;
    }
    return true;
}

// The units of work the walk may still spend.
int64_t BlockWorkLeft(const BlockWalkState& state) {
    return std::max<int64_t>(
        model::RecordCopyWorkAllowance(state.root.heldRecords) - state.root.blockWork, 0);
}

// The number of copies of a reference: rows times columns, one for a plain INSERT.
int64_t CopyCount(const CDwgBlockReference& reference) {
    return int64_t{std::max<int>(reference.rowCount, 0)} * std::max<int>(reference.columnCount, 0);
}

// The copy of the reference in row-major order, in its own frame: the array turned with the
// reference.
BlockPlacement PlacementAt(const CDwgBlockReference& reference, int64_t copy) {
    const double c = std::cos(reference.rotation);
    const double s = std::sin(reference.rotation);
    const double dx = static_cast<double>(copy % reference.columnCount) * reference.columnSpacing;
    const double dy = static_cast<double>(copy / reference.columnCount) * reference.rowSpacing;
    return {reference.insertionPoint.x + dx * c - dy * s,
            reference.insertionPoint.y + dx * s + dy * c, reference.scale.x, reference.scale.y,
            reference.rotation};
}

// From the block's base point to the copy's place; the reference's extrusion last, as for any
// entity filled in its own coordinates.
void Place(ElementRecord& record, const CDwgBlockHeader& block, const BlockPlacement& placement,
           const DwgPoint3& extrusion) {
    CDwgConvertContext::TransformElement(record, -block.baseX, -block.baseY, 1.0, 1.0, 0.0);
    CDwgConvertContext::TransformElement(record, placement.x, placement.y, placement.sx,
                                         placement.sy, placement.angle);
    CDwgObject::ApplyExtrusion(record, extrusion);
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

void ExpandReference(CDwgBlockReference& reference, BlockWalkState& state,
                     std::vector<ElementRecord>& out);

// Every element an entity gives, asked again while it leaves itself pending; a reference or a
// dimension inside it continues this walk. A reference places its copies straight into the list:
// handing them over one by one would first build them all in a list of their own.
void ConvertEntity(CDwgObject& entity, BlockWalkState& state, std::vector<ElementRecord>& out,
                   bool marked) {
    if (auto* reference = dynamic_cast<CDwgBlockReference*>(&entity)) {
        const size_t first = out.size();
        ExpandReference(*reference, state, out);
        if (marked) {
            for (ElementRecord& record : std::span(out).subspan(first)) {
                MarkBlockInheritance(entity, record);
            }
        }
        return;
    }
    CDwgConvertContext context;
    ElementRecord record;
    context.target = &record;
    context.blockWalk = &state;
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
        state.root.unconvertedObject = context.unconvertedObject;
    }
}

// The block record the handle names, unless it cannot be walked now: none, one under way (a
// block inside itself) or one too deep, both of which cut the drawing.
CDwgBlockHeader* WalkableBlock(const CDwgObject& owner, const CDwgHandle& handle,
                               BlockWalkState& state) {
    const CDwgDatabase* database = owner.GetDatabase();
    auto* block = database != nullptr
                      ? dynamic_cast<CDwgBlockHeader*>(database->FindByHandle(handle))
                      : nullptr;
    if (block != nullptr && (state.depth >= DeepestBlockNesting || IsOpen(state, block))) {
        state.root.drawingCut = true;
        return nullptr;
    }
    return block;
}

// Converts the entities in turn within the work bound of the walk.
template <typename Entities>
void ConvertEntities(const Entities& entities, BlockWalkState& state,
                     std::vector<ElementRecord>& out) {
    for (CDwgObject* entity : entities) {
        if (entity == nullptr || IsStructural(*entity)) {
            continue;
        }
        if (!SpendBlockWork(state, 1)) {
            break;
        }
        ConvertEntity(*entity, state, out, true);
    }
}

// The file of the reference, unless the chain holds it already (a file that references its
// referrer) or is as long as it may be.
std::string ReferencedFileToLoad(const CDwgBlockHeader& block, BlockWalkState& state) {
    const CDwgDatabase* holder = block.GetDatabase();
    if (holder == nullptr) {
        return {};
    }
    if (state.openFiles.empty()) {
        state.hostFile = FileIdentity(holder->fileName);
    }
    const std::string file = FindReferencedFile(block.xrefPath, holder->folder);
    if (file.empty() || state.openFiles.size() + 1 >= MostReferencedFiles) {
        return {};
    }
    const std::string identity = FileIdentity(file);
    const bool inChain = identity == state.hostFile ||
                         std::find(state.openFiles.begin(), state.openFiles.end(), identity) !=
                             state.openFiles.end();
    return inChain ? std::string() : identity;
}

// The drawing of the file, loaded once per walk.
const CDwgDatabase* ReferencedDrawing(const std::string& file, BlockWalkState& state) {
    auto [loaded, added] = state.root.referencedDrawings.try_emplace(file);
    if (added) {
        loaded->second = LoadReferencedDrawing(file);
    }
    return loaded->second.get();
}

// The model-space entities of the drawing an external reference names, as the block's contents;
// false when it cannot be loaded, which is noted for the open's message. The loaded drawing is
// no part of the importing one, so the walk's note of an entity left unconverted is kept as it
// was.
bool ExpandReferencedDrawing(const CDwgBlockHeader& block, BlockWalkState& state,
                             std::vector<ElementRecord>& out) {
    const std::string file = ReferencedFileToLoad(block, state);
    const CDwgDatabase* drawing = file.empty() ? nullptr : ReferencedDrawing(file, state);
    if (drawing == nullptr) {
        NoteUnloadedFile(state.root.unloadedReferences, block.xrefPath);
        return false;
    }
    std::vector<CDwgObject*> entities;
    for (int slot = 0; slot < drawing->GetObjectCount(); ++slot) {
        CDwgObject* object = drawing->GetObjectAt(slot);
        if (object != nullptr && object->entityMode == EntityModeModelSpace) {
            entities.push_back(object);
        }
    }
    const CDwgObject* unconverted = state.root.unconvertedObject;
    const size_t first = out.size();
    state.openFiles.push_back(file);
    ConvertEntities(entities, state, out);
    state.openFiles.pop_back();
    state.root.unconvertedObject = unconverted;
    if (const CDwgDatabase* host = block.GetDatabase()) {
        MapOntoHostLayers(std::span(out).subspan(first), HostLayersOf(*drawing, *host));
    }
    return true;
}

// The block's entities in the block's own coordinates, nested references expanded; those of the
// referenced drawing for an external reference that loads.
std::vector<ElementRecord> ExpandBlockEntities(CDwgBlockHeader& block, BlockWalkState& state) {
    std::vector<ElementRecord> out;
    state.openBlocks.push_back(&block);
    ++state.depth;
    if (block.xrefPath.empty() || !ExpandReferencedDrawing(block, state, out)) {
        ConvertEntities(block.GetChildren(), state, out);
    }
    --state.depth;
    state.openBlocks.pop_back();
    return out;
}

// What the block left to its owner is resolved against the owner, unless the owner stands in
// another block and leaves it in turn to the reference around it.
void ResolveForOwner(CDwgObject& owner, const BlockWalkState& state,
                     std::vector<ElementRecord>& elements) {
    if (state.depth > 0 && PassesInheritanceOn(owner)) {
        return;
    }
    for (ElementRecord& record : elements) {
        ResolveBlockInheritance(owner, record);
    }
}

// A bitmap element frees its picture with itself, so every copy of a block after the first
// gives its bitmaps pictures of their own, and the pictures of a block placed nowhere are freed.
void TakeOwnPicture(ElementRecord& record) {
    if (record.type == model::ElementType::Bitmap && record.bitmap.blockId != 0) {
        record.bitmap.blockId = model::GlobalBitmapBlocks().Duplicate(record.bitmap.blockId);
    }
}

void FreePictures(const std::vector<ElementRecord>& records) {
    for (const ElementRecord& record : records) {
        if (record.type == model::ElementType::Bitmap) {
            model::GlobalBitmapBlocks().Free(record.bitmap.blockId);
        }
    }
}

// The reference's copies of its block's elements, each spending their number (one for an empty
// block, so that arrays of one are bounded too), as far as the walk's allowance goes.
void PlaceCopies(const CDwgBlockReference& reference, const CDwgBlockHeader& block,
                 const std::vector<ElementRecord>& own, BlockWalkState& state,
                 std::vector<ElementRecord>& out) {
    const int64_t copyWork = std::max<int64_t>(static_cast<int64_t>(own.size()), 1);
    const int64_t count = CopyCount(reference);
    const int64_t affordable = std::min(count, BlockWorkLeft(state) / copyWork);
    if (affordable < count && state.copyingReferences > 0) {
        // The copies run past the allowance, after which the reference around this one places
        // no copy of its own: all made here would be dropped with it.
        SpendBlockWork(state, (affordable + 1) * copyWork);
        FreePictures(own);
        return;
    }
    // Room for every copy the allowance pays for at once: growing the list copy by copy moves
    // every record already placed again and again.
    out.reserve(out.size() + own.size() * static_cast<size_t>(affordable));
    int64_t copies = 0;
    while (copies < count && SpendBlockWork(state, copyWork)) {
        const BlockPlacement placement = PlacementAt(reference, copies);
        for (const ElementRecord& element : own) {
            ElementRecord& record = out.emplace_back(element);
            Place(record, block, placement, reference.extrusion);
            if (copies > 0) {
                TakeOwnPicture(record);
            }
        }
        ++copies;
    }
    if (copies == 0) {
        FreePictures(own);
    }
}

// The reference's copies and attributes in the coordinates the reference stands in. Attributes
// stand where they are; the reference gives them what it gives its block's elements.
void ExpandReference(CDwgBlockReference& reference, BlockWalkState& state,
                     std::vector<ElementRecord>& out) {
    if (CDwgBlockHeader* block = WalkableBlock(reference, reference.blockHeaderHandle, state)) {
        ++state.copyingReferences;
        std::vector<ElementRecord> own = ExpandBlockEntities(*block, state);
        --state.copyingReferences;
        ResolveForOwner(reference, state, own);
        PlaceCopies(reference, *block, own, state, out);
    }
    std::vector<ElementRecord> attributes;
    for (CDwgObject* attribute : reference.GetChildren()) {
        if (attribute->typeNumber == DwgTypeAttrib) {
            ConvertEntity(*attribute, state, attributes, false);
        }
    }
    for (ElementRecord& record : attributes) {
        ResolveBlockInheritance(reference, record);
        out.push_back(std::move(record));
    }
}

// Continues the block walk the context belongs to, or starts one on the drawing's walk.
template <typename Expand> void InWalk(CDwgConvertContext& context, Expand expand) {
    if (context.blockWalk != nullptr) {
        expand(*context.blockWalk);
        return;
    }
    BlockWalkState state{context, {}, 0, {}, {}, 0};
    expand(state);
}

} // namespace

void ExpandOwnedBlock(CDwgObject& owner, const CDwgHandle& handle, const BlockPlacement& placement,
                      const DwgPoint3& extrusion, CDwgConvertContext& context,
                      std::vector<ElementRecord>& out) {
    InWalk(context, [&](BlockWalkState& state) {
        CDwgBlockHeader* block = WalkableBlock(owner, handle, state);
        if (block == nullptr) {
            return;
        }
        out = ExpandBlockEntities(*block, state);
        ResolveForOwner(owner, state, out);
        for (ElementRecord& record : out) {
            Place(record, *block, placement, extrusion);
        }
    });
}

int HandOutPlacedElements(CDwgObject& object, CDwgConvertContext& context,
                          std::shared_ptr<PlacedBlockElements>& placed,
                          const std::function<void(std::vector<ElementRecord>&)>& fill,
                          bool endMarker) {
    if (context.target == nullptr) {
        if (context.keepCounted && placed == nullptr) {
            placed = std::make_shared<PlacedBlockElements>();
            fill(placed->elements);
            return static_cast<int>(placed->elements.size());
        }
        std::vector<ElementRecord> counted;
        fill(counted);
        return static_cast<int>(counted.size());
    }
    if (placed == nullptr) {
        placed = std::make_shared<PlacedBlockElements>();
        fill(placed->elements);
    }
    const std::vector<ElementRecord>& elements = placed->elements;
    const size_t index = placed->next++;
    const size_t calls = elements.size() + (endMarker && !elements.empty() ? 1 : 0);
    if (index >= elements.size()) {
        placed.reset();
        return index > 0 ? ConversionFinishedEmpty : ConversionNothing;
    }
    *context.target = elements[index];
    const int code = context.HandOver(object, static_cast<int>(index), static_cast<int>(calls));
    if (index + 1 >= calls) {
        placed.reset();
    }
    return code;
}

// Counting mode tells the number of elements and leaves a conversion under way alone.
int CDwgBlockReference::ConvertToDrawing(CDwgConvertContext& context) {
    return HandOutPlacedElements(
        *this, context, placedElements,
        [&](std::vector<ElementRecord>& out) {
            InWalk(context, [&](BlockWalkState& state) { ExpandReference(*this, state, out); });
        },
        true);
}

} // namespace dwg
