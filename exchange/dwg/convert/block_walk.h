#pragma once
// The walk of a block's entities that block references and dimensions share
// (convert/block_conversions.cpp).

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/database/dwg_object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dwg {

class CDwgHandle;

struct PlacedBlockElements {
    std::vector<model::ElementRecord> elements;
    size_t next = 0;
};

// Where one copy of a block goes: scaled by (sx, sy), turned by angle (radians), moved to (x, y).
struct BlockPlacement {
    double x = 0.0;
    double y = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    double angle = 0.0;
};

// The walk under way: the context of the drawing's walk (bounds and the cut mark), the blocks
// being walked and how deep.
struct BlockWalkState {
    CDwgConvertContext& root;
    std::vector<const CDwgObject*> openBlocks;
    int depth = 0;
    // The importing drawing's file and the referenced files being walked, in chain order.
    std::string hostFile;
    std::vector<std::string> openFiles;
    // The references whose blocks are being walked. Each copy of a reference spends work, so
    // once the allowance is spent none of them places a copy and drops what its block made.
    int copyingReferences = 0;
};

// The entities of the block record placed once for its owner (a dimension) and resolved against
// it, within the bounds of the walk the context belongs to.
void ExpandOwnedBlock(CDwgObject& owner, const CDwgHandle& block, const BlockPlacement& placement,
                      const DwgPoint3& extrusion, CDwgConvertContext& context,
                      std::vector<model::ElementRecord>& out);

// One call of a conversion that makes all its elements on its first call: counting mode tells
// their number and leaves a conversion under way alone (an idle object keeps the elements when
// the walk keeps what it counted); otherwise the next element is handed over. With endMarker the
// elements end with a call that gives none and returns 5.
int HandOutPlacedElements(
    CDwgObject& object, CDwgConvertContext& context,
    std::shared_ptr<PlacedBlockElements>& placed,
    const std::function<void(std::vector<model::ElementRecord>&)>& fill, bool endMarker);

} // namespace dwg
