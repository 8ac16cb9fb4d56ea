#pragma once
// The replay of a drawing element by element, shared by the main program's data preview and the
// viewer's path playback: for the time of the replay the element list's head is narrowed, so
// that the views draw only the records replayed so far, and a timer shows one more element at
// each tick while a slider lets the user jump. The drawing itself is never changed: only the
// head's record count is lowered, and the whole head, copied at the start, is put back on every
// way out.
//
// A policy says which records the replay shows (the others are passed over without a tick of
// their own), how many records stay visible before the first step, where a slider jump lands and
// when a step repaints the views in full. The screen loads the replayed view's context around
// each step and repaints as the step says.

#include <cstdint>
#include <memory>

#include "engine/model/element_list.h"

namespace cam {

class ReplayPolicy {
public:
    virtual ~ReplayPolicy() = default;
    // Whether the record takes a step of its own.
    virtual bool Shows(const model::StoredElementRecord& record) const = 0;
    // The records that stay visible before the first step.
    virtual int32_t FirstCount(const model::ElementList& whole) const = 0;
    // The record count after the user moved the slider to position, before the replay passes
    // over records it does not show.
    virtual int32_t CountAtPosition(const model::ElementList& whole, int32_t position) const = 0;
    // Whether step number step (counted from 1, jumps included) repaints the views in full.
    virtual bool FullRepaintDue(int32_t step) const = 0;

    // Whether record number of the whole list takes a step; false past its end.
    bool ShowsRecord(const model::ElementList& whole, int32_t number) const;
    // The records of the whole list that take a step.
    int32_t CountShown(const model::ElementList& whole) const;
    // The records up to and including the position's shown record; none for position 0.
    int32_t CountThroughShown(const model::ElementList& whole, int32_t position) const;
};

enum class ReplayRepaint {
    None,
    NewRecords, // the records that became visible are drawn over what the views show
    Full,       // the views are erased and drawn again
};

// What a step asks of the screen.
struct ReplayStep {
    bool ended = false; // the dialog closes
    int32_t slider = 0; // the slider's new position
    ReplayRepaint repaint = ReplayRepaint::None;
    int32_t firstNew = 0; // NewRecords: records firstNew to lastNew became visible
    int32_t lastNew = -1;
};

// The replayed view as the replay sees it.
class ReplayScreen {
public:
    virtual ~ReplayScreen() = default;
    // Loads the replayed view's context; the head of its document's list, in the global state.
    virtual model::ElementList& LoadReplayContext() = 0;
    // Saves the view's context, so that every view of the document draws the narrowed list.
    virtual void SaveReplayContext() = 0;
    virtual void Show(const ReplayStep& step) = 0;
};

class ElementReplay {
public:
    ElementReplay(const ReplayPolicy& policy, ReplayScreen& screen)
        : m_policy(policy), m_screen(screen) {}
    // The head goes back if the replay still holds it.
    ~ElementReplay();
    ElementReplay(const ElementReplay&) = delete;
    ElementReplay& operator=(const ElementReplay&) = delete;

    // Keeps a copy of the head, counts the shown records and narrows the list to the policy's
    // first count; the views are repainted with what stays visible.
    void Start();
    // One timer tick with the slider's position.
    ReplayStep Tick(int32_t sliderPosition);
    // The whole head back into the list; nothing when it is back already.
    void Restore();

    bool Narrowed() const { return m_narrowed; }
    int32_t Total() const { return m_total; }
    int32_t VisibleTotal() const { return m_visibleTotal; }
    int32_t Count() const { return m_count; }
    int32_t Position() const { return m_position; }

private:
    void Narrow(model::ElementList& list) const;

    const ReplayPolicy& m_policy;
    ReplayScreen& m_screen;
    model::ElementList m_whole; // the head as it was at the start
    bool m_narrowed = false;
    int32_t m_total = 0;
    int32_t m_visibleTotal = 0;
    int32_t m_count = 0;
    int32_t m_position = 0; // the slider position after the last step
    int32_t m_steps = 0;
};

// The logic both replay dialogs share, driven by their timers: the replay starts when the dialog
// does, each timer message is a step with the slider's position, and every way the dialog closes
// puts the whole head back.
class ReplayDialogModel {
public:
    ReplayDialogModel(std::unique_ptr<ReplayPolicy> policy, ReplayScreen& screen)
        : m_policy(std::move(policy)), m_replay(*m_policy, screen) {}

    // OnInitDialog: the slider runs from 0 to the number of records the replay shows.
    void OnInitDialog();
    int32_t SliderMaximum() const { return m_replay.VisibleTotal(); }
    int32_t SliderPosition() const { return m_slider; }
    // The timer message with the slider's position: false when the dialog closes, else the
    // timer starts again.
    bool OnTimer(int32_t sliderPosition);
    // OK, "中止", the window closed: the whole head goes back.
    void OnClose() { m_replay.Restore(); }

    const ElementReplay& Replay() const { return m_replay; }

private:
    std::unique_ptr<ReplayPolicy> m_policy;
    ElementReplay m_replay;
    int32_t m_slider = 0;
};

// True while a replay holds a narrowed head anywhere in the program. A file written from a
// narrowed head would lose the rest of the drawing, so the saves wait while this is set.
bool ReplayRunning();

} // namespace cam
