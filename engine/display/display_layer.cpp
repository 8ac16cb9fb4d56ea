/*
 * Supplies one shared fallback view, reset on every call, so values written to it do not last.
 */
#include "engine/display/display_layer.h"

namespace display {

ViewTransform& EmptyView() {
    static ViewTransform empty;
    empty = {};
    return empty;
}

} // namespace display
