#include "platform/draw_device.h"

#include <algorithm>

namespace platform {

DeviceRect IntersectRects(const DeviceRect& a, const DeviceRect& b) {
    DeviceRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    if (result.IsEmpty()) {
        return {};
    }
    return result;
}

ClipRegion::ClipRegion(const DeviceRect& bounds) {
    Reset(bounds);
}

void ClipRegion::Reset(const DeviceRect& bounds) {
    m_rects.clear();
    if (!bounds.IsEmpty()) {
        m_rects.push_back(bounds);
    }
}

void ClipRegion::Intersect(const DeviceRect& rect) {
    std::vector<DeviceRect> kept;
    for (const DeviceRect& part : m_rects) {
        DeviceRect cut = IntersectRects(part, rect);
        if (!cut.IsEmpty()) {
            kept.push_back(cut);
        }
    }
    m_rects = std::move(kept);
}

void ClipRegion::Exclude(const DeviceRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    std::vector<DeviceRect> kept;
    for (const DeviceRect& part : m_rects) {
        DeviceRect hole = IntersectRects(part, rect);
        if (hole.IsEmpty()) {
            kept.push_back(part);
            continue;
        }
        // What is left of the part: bands above and below the hole, and beside it.
        const DeviceRect pieces[] = {
            {part.left, part.top, part.right, hole.top},
            {part.left, hole.bottom, part.right, part.bottom},
            {part.left, hole.top, hole.left, hole.bottom},
            {hole.right, hole.top, part.right, hole.bottom},
        };
        for (const DeviceRect& piece : pieces) {
            if (!piece.IsEmpty()) {
                kept.push_back(piece);
            }
        }
    }
    m_rects = std::move(kept);
}

bool ClipRegion::Contains(int x, int y) const {
    for (const DeviceRect& part : m_rects) {
        if (part.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

bool ClipRegion::Touches(const DeviceRect& rect) const {
    for (const DeviceRect& part : m_rects) {
        if (!IntersectRects(part, rect).IsEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace platform
