#pragma once
// The installed font families as the drawing model lists them, taken from the program's font
// engine.

#include "engine/model/font_catalog.h"

namespace platform {
class FontEngine;
}

namespace model {

class SystemFontCatalog : public FontCatalog {
public:
    // The engine must outlive the catalog.
    explicit SystemFontCatalog(const platform::FontEngine& engine) : m_engine(engine) {}

    // TrueType families are of the TrueType kind; the others are raster (bitmap) fonts.
    std::vector<FontFamily> Families() const override;

private:
    const platform::FontEngine& m_engine;
};

} // namespace model
