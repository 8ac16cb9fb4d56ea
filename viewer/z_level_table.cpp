/*
 * Numbers heights in order of first arrival by exact comparison, so values differing only by
 * rounding take separate levels.
 */
#include "viewer/z_level_table.h"

namespace viewer {

int ZLevelTable::LookUpZLevel(double z) {
    for (int level = 0; level < m_used; ++level) {
        if (m_heights[static_cast<std::size_t>(level)] == z) {
            return level;
        }
    }
    if (m_used == LevelCount) {
        return LevelCount - 1;
    }
    m_heights[static_cast<std::size_t>(m_used)] = z;
    return m_used++;
}

} // namespace viewer
