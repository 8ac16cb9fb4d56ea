/*
 * Holds one process-wide context pointer; while it is null, callers get a default context that is
 * built on first use and then kept.
 */
#include "engine/model/element_list_context.h"

namespace model {
namespace {

ElementListContext* g_installedContext = nullptr;

DefaultElementListContext& DefaultContext() {
    static DefaultElementListContext context;
    return context;
}

} // namespace

ElementListContext& ActiveElementListContext() {
    return g_installedContext != nullptr ? *g_installedContext : DefaultContext();
}

void InstallElementListContext(ElementListContext* context) {
    g_installedContext = context;
}

} // namespace model
