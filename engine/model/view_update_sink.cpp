/*
 * Holds an unowned sink pointer, which must stay valid while installed, and falls back to a static
 * silent sink.
 */
#include "engine/model/view_update_sink.h"

namespace model {
namespace {

ViewUpdateSink* g_installedSink = nullptr;

} // namespace

ViewUpdateSink& ActiveViewUpdates() {
    static NullViewUpdateSink silent;
    return g_installedSink != nullptr ? *g_installedSink : silent;
}

void InstallViewUpdateSink(ViewUpdateSink* sink) {
    g_installedSink = sink;
}

} // namespace model
