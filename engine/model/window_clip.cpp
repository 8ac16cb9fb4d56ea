/*
 * Clips lines by outcodes: the codes of both ends decide whether a line is kept, rejected or cut,
 * and a cut moves one end to a border before both ends are coded again. Infinite lines and rays
 * are first turned into a segment long enough to cross the window, then take the same path.
 */
#include "engine/model/window_clip.h"

#include <cmath>

namespace model {
namespace {

constexpr int OutLeft = 1;
constexpr int OutRight = 2;
constexpr int OutBelow = 4;
constexpr int OutAbove = 8;
constexpr int MaxClipPasses = 16;

} // namespace

int PointOutcode(const WindowRect& window, double x, double y) {
    int code = 0;
    if (x < window.x0) {
        code = OutLeft;
    } else if (x > window.x1) {
        code = OutRight;
    }
    if (y < window.y0) {
        code |= OutBelow;
    } else if (y > window.y1) {
        code |= OutAbove;
    }
    return code;
}

int ClassifyLineInWindow(const WindowRect& window, const ElementRecord& line) {
    int start = PointOutcode(window, line.line.x1, line.line.y1);
    int end = PointOutcode(window, line.line.x2, line.line.y2);
    if ((start | end) == 0) {
        return 0;
    }
    // A shared bit puts both ends beyond the same border, so the line can't touch the window. Ends
    // with codes 1 and 8 share none, yet the line may still pass outside a corner, hence
    // undecided.
    return (start & end) != 0 ? 2 : 1;
}

double LineYAtX(const ElementRecord& line, double x) {
    const LineTail& l = line.line;
    // A vertical line has no single y at x; returning y1 avoids a division by zero.
    if (l.x1 == l.x2) {
        return l.y1;
    }
    return l.y1 + (l.y2 - l.y1) * (x - l.x1) / (l.x2 - l.x1);
}

double LineXAtY(const ElementRecord& line, double y) {
    const LineTail& l = line.line;
    if (l.y1 == l.y2) {
        return l.x1;
    }
    return l.x1 + (l.x2 - l.x1) * (y - l.y1) / (l.y2 - l.y1);
}

int ClipLineToWindow(const WindowRect& window, ElementRecord& line) {
    LineTail& l = line.line;
    bool moved = false;
    // Each pass puts one end on a border. Rounding can make an end that only grazes a corner
    // hop between two borders; such a line is taken as outside once the passes run out.
    for (int pass = 0; pass < MaxClipPasses; ++pass) {
        int start = PointOutcode(window, l.x1, l.y1);
        int end = PointOutcode(window, l.x2, l.y2);
        if ((start | end) == 0) {
            return moved ? 1 : 0;
        }
        if ((start & end) != 0) {
            return 2;
        }
        bool moveStart = start != 0;
        int code = moveStart ? start : end;
        double x = 0;
        double y = 0;
        // For a window from 0 to 10, the line (-5, 0) to (5, 10) has start code 1, so its start
        // moves to (0, 5); the next pass finds both ends inside and returns 1.
        if (code & OutLeft) {
            x = window.x0;
            y = LineYAtX(line, x);
        } else if (code & OutRight) {
            x = window.x1;
            y = LineYAtX(line, x);
        } else if (code & OutBelow) {
            y = window.y0;
            x = LineXAtY(line, y);
        } else {
            y = window.y1;
            x = LineXAtY(line, y);
        }
        if (moveStart) {
            l.x1 = x;
            l.y1 = y;
        } else {
            l.x2 = x;
            l.y2 = y;
        }
        moved = true;
    }
    return 2;
}

bool ClipInfiniteLineToWindow(const WindowRect& window, double baseX, double baseY, double dx,
                              double dy, bool oneWay, ElementRecord& line) {
    // A NaN coordinate compares false against the borders, so PointOutcode would take it as
    // inside.
    if (!std::isfinite(baseX) || !std::isfinite(baseY)) {
        return false;
    }
    const double length = std::hypot(dx, dy);
    double ux = 1;
    double uy = 0;
    if (length > 0 && std::isfinite(length)) {
        ux = dx / length;
        uy = dy / length;
    }
    // No window point is farther from the base than the distances to these two opposite corners
    // added together, so the segment spans the window; the 1 keeps a margin.
    const double reach = std::hypot(baseX - window.x0, baseY - window.y0) +
                         std::hypot(baseX - window.x1, baseY - window.y1) + 1;
    LineTail& l = line.line;
    l.x1 = oneWay ? baseX : baseX - reach * ux;
    l.y1 = oneWay ? baseY : baseY - reach * uy;
    l.x2 = baseX + reach * ux;
    l.y2 = baseY + reach * uy;
    return ClipLineToWindow(window, line) != 2;
}

} // namespace model
