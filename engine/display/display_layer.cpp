#include "engine/display/display_layer.h"

namespace display {

DisplayLayer& Layer() {
    static DisplayLayer layer;
    return layer;
}

ViewTransform& CurrentView() {
    static ViewTransform empty;
    DisplayLayer& layer = Layer();
    if (layer.view != nullptr) {
        return *layer.view;
    }
    empty = {};
    return empty;
}

} // namespace display
