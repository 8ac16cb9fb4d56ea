/*
 * Lists the engine's installed families afresh on each call, in the engine's order, translating
 * its TrueType flag into the model's font kinds.
 */
#include "engine/model/system_font_catalog.h"

#include "platform/font_engine.h"

namespace model {

std::vector<FontFamily> SystemFontCatalog::Families() const {
    std::vector<FontFamily> families;
    for (const platform::InstalledFamily& installed : m_engine.Families()) {
        families.push_back(
            {installed.faceName, installed.trueType ? TrueTypeFontKind : RasterFontKind});
    }
    return families;
}

} // namespace model
