#pragma once
// Level numbers for the heights of an NC program: every distinct Z height met in a file gets the
// next free level 0 to 127, written into the layer word of the path records that are drawn flat
// (hole points and the lines that stand for arcs in the ZX and YZ planes).

#include <array>
#include <cstddef>

namespace viewer {

class ZLevelTable {
public:
    static constexpr int LevelCount = 128;
    ZLevelTable() { Reset(); }

    // Every entry free again.
    void Reset() { m_used = 0; }

    // The level of z: the entry that holds it, else the first free entry, which takes it. When
    // all are taken the last level, without storing z.
    int LookUpZLevel(double z);

private:
    // Entries below m_used hold a height; a flag rather than a marker height, so that every height
    // (9999 too) is an ordinary level.
    std::array<double, LevelCount> m_heights{};
    int m_used = 0;
};

} // namespace viewer
