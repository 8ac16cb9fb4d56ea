/*
 * Keeps a borrowed pointer to the installed host and falls back on one shared silent host when it
 * is null.
 */
#include "engine/model/drawing_host.h"

namespace model {
namespace {

DrawingHost* g_installedHost = nullptr;

} // namespace

DrawingHost& ActiveDrawingHost() {
    static NullDrawingHost silent;
    return g_installedHost != nullptr ? *g_installedHost : silent;
}

void InstallDrawingHost(DrawingHost* host) {
    g_installedHost = host;
}

} // namespace model
