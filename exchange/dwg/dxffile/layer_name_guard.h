#pragma once
// Layer names for DXF R13 and R14, which refuse many names that R2000 and the drawing take: while
// a guard lives, the LAYER records of the drawing's layers carry valid names; it gives every
// LAYER record its own name back when it ends, also after a failed save.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dwg {

class CDwgDatabase;
class CDwgLayerTableRecord;

// Bit of the database's text conversion flags that keeps double-byte characters out of names.
constexpr int16_t TableNameNoDoubleByte = 0x200;

struct ValidTableName {
    std::string name;
    bool replaced = false;
};

// The name with every character R13 and R14 refuse turned into "_", cut to 31 bytes (27 once a
// character was replaced).
ValidTableName MakeValidTableName(std::string_view name, int16_t flags);

class LayerNameGuard {
public:
    // Inactive, it changes nothing.
    LayerNameGuard(CDwgDatabase& database, bool active);
    ~LayerNameGuard();
    LayerNameGuard(const LayerNameGuard&) = delete;
    LayerNameGuard& operator=(const LayerNameGuard&) = delete;

private:
    std::vector<std::pair<CDwgLayerTableRecord*, std::string>> m_saved;
};

} // namespace dwg
