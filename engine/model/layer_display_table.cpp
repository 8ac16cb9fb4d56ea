/*
 * Answers whether a layer or pen is displayed and builds the standard layer order together with
 * its inverse.
 */
#include "engine/model/layer_display_table.h"

#include <bit>

namespace model {

bool LayerDisplayTable::IsLayerShown(int layer) const {
    return layer >= 0 && layer < LayerCount && (layerFlags[layer] & LayerShown) != 0;
}

bool LayerDisplayTable::IsPenShown(int pen) const {
    return pen < 1 || pen > PenCount || (penFlags[pen - 1] & PenShown) != 0;
}

void LayerDisplayTable::SetStandardOrder() {
    int next = 0;
    for (int layer = 64; layer >= 1; layer /= 2) {
        order[next++] = static_cast<uint8_t>(layer);
    }
    for (int layer = 3; layer < LayerCount; ++layer) {
        if (!std::has_single_bit(static_cast<unsigned>(layer))) {
            order[next++] = static_cast<uint8_t>(layer);
        }
    }
    // The 7 bit layers and 120 others have filled positions 0 to 126, so this lands on 127 and the
    // inverse below covers every layer.
    order[next] = MainLayer;
    for (int p = 0; p < LayerCount; ++p) {
        position[order[p]] = static_cast<uint8_t>(p);
    }
}

} // namespace model
