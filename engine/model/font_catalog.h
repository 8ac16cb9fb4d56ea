#pragma once
// The font families installed on the system, as the drawing model needs to know them: their face
// names (in code page 932, as drawings store them) and their kinds. The real catalog comes from
// the font library of the platform; tests use a fake.

#include <cstdint>
#include <string>
#include <vector>

namespace model {

// Font kind bits of a family.
constexpr uint32_t RasterFontKind = 1;
constexpr uint32_t DeviceFontKind = 2;
constexpr uint32_t TrueTypeFontKind = 4;

struct FontFamily {
    std::string faceName; // code page 932
    uint32_t kinds = 0;
};

class FontCatalog {
public:
    virtual ~FontCatalog() = default;
    virtual std::vector<FontFamily> Families() const = 0;
};

} // namespace model
