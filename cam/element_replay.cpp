/*
 * Steps through a drawing by changing how many records the list's head admits. Start keeps a copy
 * of the head, each tick computes a new count from that copy and writes it into the live list, and
 * Restore copies the head back. Every change is bracketed by loading and saving the view's
 * context, and a program-wide counter tells others that a head is narrowed.
 */
#include "cam/element_replay.h"

#include <algorithm>

namespace cam {

namespace {

// The narrowed heads of the running replays; the GUI thread's only.
int g_narrowedHeads = 0;

} // namespace

bool ReplayPolicy::ShowsRecord(const model::ElementList& whole, int32_t number) const {
    if (number < 0 || number >= whole.recordCount) {
        return false;
    }
    return Shows(model::CElementIterator(whole).GetRecord(number));
}

int32_t ReplayPolicy::CountShown(const model::ElementList& whole) const {
    int32_t shown = 0;
    for (int32_t n = 0; n < whole.recordCount; ++n) {
        shown += ShowsRecord(whole, n) ? 1 : 0;
    }
    return shown;
}

// For records shown, hidden, shown, position 1 gives 1 and position 2 gives 3, as the hidden
// record is counted on the way. A position beyond the shown records gives the whole count.
int32_t ReplayPolicy::CountThroughShown(const model::ElementList& whole, int32_t position) const {
    int32_t count = 0;
    for (int32_t shown = 0; shown < position && count < whole.recordCount; ++count) {
        shown += ShowsRecord(whole, count) ? 1 : 0;
    }
    return count;
}

bool ReplayRunning() {
    return g_narrowedHeads > 0;
}

ElementReplay::~ElementReplay() {
    Restore();
}

void ElementReplay::Start() {
    // A second start would copy the narrowed head as if it were the whole one, and the remaining
    // records would be lost.
    if (m_narrowed) {
        return;
    }
    model::ElementList& list = m_screen.LoadReplayContext();
    m_whole.Clear();
    m_whole.CopyFrom(list);
    m_total = list.recordCount;
    m_visibleTotal = m_policy.CountShown(m_whole);
    m_count = std::min(m_policy.FirstCount(m_whole), m_total);
    m_position = 0;
    m_steps = 0;
    m_narrowed = true;
    ++g_narrowedHeads;
    Narrow(list);
    m_screen.SaveReplayContext();
    m_screen.Show({.slider = 0, .repaint = ReplayRepaint::Full});
}

ReplayStep ElementReplay::Tick(int32_t sliderPosition) {
    if (!m_narrowed || m_total == 0) {
        return {.ended = true, .slider = m_visibleTotal};
    }
    sliderPosition = std::clamp(sliderPosition, 0, m_visibleTotal);
    model::ElementList& list = m_screen.LoadReplayContext();
    const int32_t before = m_count;
    // A slider that differs from the last step's position was moved by the user; an equal one
    // means a plain advance by one.
    const bool jumped = sliderPosition != m_position;
    if (jumped) {
        m_position = sliderPosition;
        m_count = m_policy.CountAtPosition(m_whole, sliderPosition);
    } else {
        ++m_count;
        ++m_position;
    }
    // Passes over hidden records. With count 1, record 1 hidden and record 2 shown, an advance
    // gives 2, then 3, and records 1 to 2 are new. Hidden records at the end push the count past
    // the total, which ends the replay. Count 0, after a jump to the start, stays 0.
    while (m_count > 0 && m_count <= m_total && !m_policy.ShowsRecord(m_whole, m_count - 1)) {
        ++m_count;
    }
    ReplayStep step;
    if (m_count > m_total) {
        m_count = m_total;
        step = {.ended = true, .slider = m_visibleTotal, .repaint = ReplayRepaint::Full};
    } else {
        ++m_steps;
        const bool full = jumped || m_policy.FullRepaintDue(m_steps);
        step.slider = m_position;
        step.repaint = full ? ReplayRepaint::Full : ReplayRepaint::NewRecords;
        step.firstNew = before;
        step.lastNew = m_count - 1;
    }
    Narrow(list);
    m_screen.SaveReplayContext();
    m_screen.Show(step);
    return step;
}

void ElementReplay::Restore() {
    if (!m_narrowed) {
        return;
    }
    // Cleared first, so the tick that ends the replay, the dialog's closing and the destructor can
    // all call this while the counter drops only once. No repaint is requested here.
    m_narrowed = false;
    --g_narrowedHeads;
    m_screen.LoadReplayContext().CopyFrom(m_whole);
    m_screen.SaveReplayContext();
}

void ReplayDialogModel::OnInitDialog() {
    m_replay.Start();
    m_slider = 0;
}

bool ReplayDialogModel::OnTimer(int32_t sliderPosition) {
    const ReplayStep step = m_replay.Tick(sliderPosition);
    m_slider = step.slider;
    if (step.ended) {
        m_replay.Restore();
    }
    return !step.ended;
}

// Both counts of the head are lowered together; the records themselves are not touched.
void ElementReplay::Narrow(model::ElementList& list) const {
    list.recordCount = m_count;
    list.indexEntries = m_count;
}

} // namespace cam
