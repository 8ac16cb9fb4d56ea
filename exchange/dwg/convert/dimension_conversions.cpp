// The seven DIMENSION kinds: a dimension is drawn by its anonymous block, placed by the
// dimension's insertion point for clones, insertion scale and rotation (normally none of them
// moves the block). Its elements end with a call of their own that gives none, so that the
// dimension ends with its own step marker. A dimension whose block is missing gives nothing, and
// the walk goes on with the entities after it.

#include "exchange/dwg/convert/block_walk.h"
#include "exchange/dwg/objects/dimensions.h"

#include <vector>

namespace dwg {

int CDwgDimension::ConvertToDrawing(CDwgConvertContext& context) {
    return HandOutPlacedElements(
        *this, context, placedElements,
        [&](std::vector<model::ElementRecord>& out) {
            const BlockPlacement placement{cloneInsertionX, cloneInsertionY, insertionScale.x,
                                           insertionScale.y, insertionRotation};
            ExpandOwnedBlock(*this, blockHandle, placement, extrusion, context, out);
        },
        true);
}

} // namespace dwg
