/*
 * Places items in equal cells, row by row, and works out scrolling and selection from that
 * placement. The cell position in the state is a shared cursor: BeginLayout puts it at the first
 * cell, NextCell advances it, and WalkVisibleCells calls a visitor at each stop. Clicks are tested
 * on the same walk that painting uses, so both agree on where an item lies. Column and row counts
 * divide by the cell size, so BeginLayout must have run before them, and Resize or ResetScroll
 * must set the scroll range before Scroll.
 */
#include "engine/files/thumbnail_grid.h"

#include <algorithm>

namespace files {

ThumbnailGridModel::ThumbnailGridModel(GridKind kind, DialogBaseUnits units)
    : m_kind(kind), m_units(units) {}

int ThumbnailGridModel::CaptionOffset() const {
    return m_state.enlarged ? LargeCaptionOffset : SmallCaptionOffset;
}

// With 8 x 16 base units a small cell is 84 + 8 = 92 wide and 48 + 64 = 112 high. A wider font
// takes ten characters instead of the box: 9 gives 90 + 9 = 99.
void ThumbnailGridModel::BeginLayout() {
    int width = SmallBoxWidth;
    if (m_kind == GridKind::Files) {
        width = std::max(m_state.enlarged ? LargeBoxWidth : SmallBoxWidth, 10 * m_units.x);
    } else if (m_units.x > 8) {
        width = 10 * m_units.x;
    }
    m_state.cellWidth = width + m_units.x;
    m_state.cellHeight = 3 * m_units.y + CaptionOffset();
    m_state.rowHeight = m_state.cellHeight;
    m_state.cellX = m_client.left + m_units.x;
    m_state.cellY = m_units.y / 2;
    m_state.currentIndex = 0;
}

bool ThumbnailGridModel::NextCell() {
    m_state.cellX += m_state.cellWidth;
    // In a client 300 wide, 92-wide cells start at 8, 100 and 192; a fourth would end at 376, so
    // the row wraps.
    if (m_client.right - m_client.left >= m_state.cellX + m_state.cellWidth) {
        return true;
    }
    m_state.cellX = m_client.left + m_units.x;
    m_state.cellY += m_state.cellHeight;
    // A row counts while its top is inside the client, so a partly visible last row is walked too.
    return m_client.bottom >= m_state.cellY;
}

bool ThumbnailGridModel::PointInCell(int x, int y) const {
    return CellRect().Contains(x, y);
}

platform::DeviceRect ThumbnailGridModel::CellRect() const {
    return {m_state.cellX, m_state.cellY, m_state.cellX + m_state.cellWidth,
            m_state.cellY + m_state.cellHeight};
}

int ThumbnailGridModel::FirstVisibleItem() const {
    const int width = m_client.right - m_client.left;
    // The division must come first to give whole columns: 292 / 92 = 3, times top row 2, makes
    // item 6 the first.
    return (width - m_units.x) / m_state.cellWidth * m_state.topRow;
}

void ThumbnailGridModel::WalkVisibleCells(int count, const std::function<void(int)>& visit) {
    const int first = FirstVisibleItem();
    for (int index = std::max(first, 0); index < count; ++index) {
        m_state.currentIndex = index;
        // The visitor runs before the cursor moves, so CellRect and PointInCell refer to this
        // index inside it.
        visit(index);
        if (!NextCell()) {
            return;
        }
    }
}

int ThumbnailGridModel::ScrollStepOf(ScrollCode code, int thumbPosition) const {
    // A window shorter than one row still pages by one.
    const int page = std::max(m_state.rowsPerPage, 1);
    switch (code) {
    case ScrollCode::LineUp:
        return -1;
    case ScrollCode::LineDown:
        return 1;
    case ScrollCode::PageUp:
        return -page;
    case ScrollCode::PageDown:
        return page;
    case ScrollCode::ThumbTrack:
        return thumbPosition - m_state.topRow;
    case ScrollCode::Top:
        return -m_state.topRow;
    case ScrollCode::Bottom:
        return m_state.maxTopRow - m_state.topRow;
    // Releasing the thumb moves nothing, as tracking has already followed it.
    case ScrollCode::ThumbPosition:
    case ScrollCode::EndScroll:
        break;
    }
    return 0;
}

int ThumbnailGridModel::WheelStep(int delta) {
    if (delta > 0) {
        return -1;
    }
    return delta < 0 ? 1 : 0;
}

ScrollMove ThumbnailGridModel::Scroll(int step) {
    // At top row 2 of at most 5, a step of 10 becomes 3. The top row must already lie within 0 to
    // maxTopRow, or the bounds would cross.
    step = std::clamp(step, -m_state.topRow, m_state.maxTopRow - m_state.topRow);
    m_state.scrollStep = step;
    if (step == 0) {
        return {};
    }
    m_state.topRow += step;
    ScrollMove move{step, -step * m_state.rowHeight, -1};
    if (step > 0) {
        // With four rows of 112 and a step of 3, repainting starts at 112; a step of a page or
        // more repaints from the top.
        move.repaintFromY = std::max((m_state.rowsPerPage - step) * m_state.rowHeight, 0);
    }
    return move;
}

int ThumbnailGridModel::Columns(int width) const {
    // At least one column, which also protects the division in MaxTopRowFor.
    return std::max(width / m_state.cellWidth, 1);
}

int ThumbnailGridModel::MaxTopRowFor(int count, int columns) const {
    // Rounds up: 10 items in 3 columns need 4 rows.
    const int rows = (count + columns - 1) / columns;
    return std::max(rows - m_state.rowsPerPage, 0);
}

void ThumbnailGridModel::Resize(int width, int height, int count) {
    m_client = {0, 0, width, height};
    BeginLayout();
    m_state.rowsPerPage = height / m_state.cellHeight;
    m_state.maxTopRow = MaxTopRowFor(count, Columns(width - m_units.x));
    // A larger window can shorten the scroll range, so the top row is pulled back into it.
    m_state.topRow = std::min(m_state.topRow, m_state.maxTopRow);
}

void ThumbnailGridModel::ResetScroll(int count) {
    BeginLayout();
    m_state.topRow = 0;
    m_state.scrollStep = 0;
    m_state.selectedIndex = -1;
    m_state.rowsPerPage = (m_client.bottom - m_client.top) / m_state.cellHeight;
    m_state.maxTopRow = MaxTopRowFor(count, Columns(m_client.right - m_client.left));
}

SelectionChange ThumbnailGridModel::SelectAt(int x, int y, int count, const ItemPath& pathOf) {
    SelectionChange change{m_state.selectedIndex, -1};
    BeginLayout();
    WalkVisibleCells(count, [&](int index) {
        if (PointInCell(x, y)) {
            m_state.selectedIndex = index;
            change.selected = index;
            if (pathOf) {
                m_state.selectionText = pathOf(index);
            }
        } else if (index == m_state.selectedIndex) {
            m_state.selectedIndex = -1;
        }
    });
    // Also clears a selection that is scrolled out of view, which the walk never reaches.
    if (change.selected < 0) {
        m_state.selectedIndex = -1;
    }
    return change;
}

SelectionChange ThumbnailGridModel::MoveSelection(GridKey key, int count, const ItemPath& pathOf) {
    BeginLayout();
    const int columns = Columns(m_client.right - m_client.left);
    const int selected = m_state.selectedIndex;
    int target = -1;
    switch (key) {
    case GridKey::Left:
        target = selected - 1;
        break;
    case GridKey::Up:
        target = selected - columns;
        break;
    case GridKey::Right:
        target = selected < 0 ? 0 : selected + 1;
        break;
    case GridKey::Down:
        target = selected < 0 ? columns - 1 : selected + columns;
        break;
    case GridKey::Other:
        return {};
    }
    // With no selection, Left and Up end below zero and are refused; an empty grid refuses every
    // target.
    if (target < 0 || target > count - 1) {
        return {};
    }
    m_state.selectedIndex = target;
    if (pathOf) {
        m_state.selectionText = pathOf(target);
    }
    return {selected, target};
}

void ThumbnailGridModel::TakeSelection(int count, const ItemPath& pathOf) {
    BeginLayout();
    bool found = false;
    WalkVisibleCells(count, [&](int index) {
        // A selected item outside the visible cells leaves the text unchanged.
        if (!found && index == m_state.selectedIndex && pathOf) {
            m_state.selectionText = pathOf(index);
            found = true;
        }
    });
}

} // namespace files
