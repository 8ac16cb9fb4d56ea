#include "viewer/z_level_table.h"

namespace viewer {

int ZLevelTable::LookUpZLevel(double z) {
    for (int level = 0; level < LevelCount; ++level) {
        double& entry = m_heights[static_cast<std::size_t>(level)];
        if (entry == z) {
            return level;
        }
        if (entry == FreeEntry) {
            entry = z;
            return level;
        }
    }
    return LevelCount - 1;
}

} // namespace viewer
