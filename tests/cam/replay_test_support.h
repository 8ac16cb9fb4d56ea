#pragma once
// The replayed view of the replay tests: a document whose context each step loads and saves, the
// steps it was shown, and a copy of the whole list to compare the head and the records with after
// the replay, whichever way it ended.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cam/element_replay.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"

namespace cam::testing {

class DocumentReplayScreen : public ReplayScreen {
public:
    explicit DocumentReplayScreen(model::DrawingDocument& document) : m_document(document) {}

    model::ElementList& LoadReplayContext() override {
        model::LoadStateFromDocument(&m_document);
        return *model::GlobalDrawingState().currentElementList;
    }
    void SaveReplayContext() override { model::SaveStateToDocument(&m_document); }
    void Show(const ReplayStep& step) override { m_shown.push_back(step); }

    // The record count the document's views would draw now.
    int32_t DocumentCount() const {
        return m_document.Context().block.state.mainElementList.recordCount;
    }

    std::vector<ReplayStep> m_shown;

private:
    model::DrawingDocument& m_document;
};

// Appends one record a letter to the current list, each the record that recordOf makes of its
// letter; a record of letter d is deleted once it is stored.
inline void AppendRecords(const std::string& kinds,
                          const std::function<model::ElementRecord(char)>& recordOf) {
    model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    for (char kind : kinds) {
        model::ElementRecord record = recordOf(kind);
        const int32_t number = list.recordCount;
        ASSERT_EQ(model::AppendElement(list, record), model::ListDone);
        ASSERT_EQ(list.recordCount, number + 1) << kind;
        if (kind == 'd') {
            model::CElementIterator(list).GetRecord(number).SetState(model::StateDeleted);
        }
    }
}

// A tick with the slider where the user left it (-1: where the last step put it), and what it
// gives: the record count the views draw, the slider, the repaint (n the new records, f full,
// - none) and whether the dialog closes.
struct Tick {
    int32_t slider;
    int32_t count;
    int32_t position;
    char repaint;
    bool ends = false;
};

inline char RepaintLetter(ReplayRepaint repaint) {
    switch (repaint) {
    case ReplayRepaint::NewRecords:
        return 'n';
    case ReplayRepaint::Full:
        return 'f';
    default:
        return '-';
    }
}

// Runs the ticks on a dialog model whose replay has started and checks what each gave.
inline void ExpectTicks(ReplayDialogModel& model, const DocumentReplayScreen& screen,
                        const std::vector<Tick>& ticks) {
    for (size_t i = 0; i < ticks.size(); ++i) {
        const Tick& tick = ticks[i];
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        const size_t shownBefore = screen.m_shown.size();
        const bool goesOn = model.OnTimer(tick.slider < 0 ? model.SliderPosition() : tick.slider);
        EXPECT_EQ(goesOn, !tick.ends);
        EXPECT_EQ(model.SliderPosition(), tick.position);
        EXPECT_EQ(model.Replay().Count(), tick.count);
        const bool shown = screen.m_shown.size() > shownBefore;
        EXPECT_EQ(shown ? RepaintLetter(screen.m_shown.back().repaint) : '-', tick.repaint);
        if (tick.ends) {
            continue;
        }
        EXPECT_EQ(screen.DocumentCount(), tick.count);
        if (tick.repaint == 'n') {
            EXPECT_EQ(screen.m_shown.back().lastNew, tick.count - 1);
        }
    }
}

// The document's list as it was: its head and every record's stored bytes.
struct ListSnapshot {
    model::ElementList head;
    std::vector<std::vector<uint8_t>> records;
};

inline ListSnapshot TakeSnapshot(model::DrawingDocument& document) {
    ListSnapshot snapshot;
    snapshot.head = document.Context().block.state.mainElementList;
    for (int32_t n = 0; n < snapshot.head.recordCount; ++n) {
        snapshot.records.emplace_back();
        model::CopyStoredRecord(snapshot.head, n, snapshot.records.back());
    }
    return snapshot;
}

// The document's head is the one it had, field by field, and so is every record.
inline void ExpectWholeList(model::DrawingDocument& document, const ListSnapshot& before) {
    const ListSnapshot now = TakeSnapshot(document);
    const model::ElementList& a = now.head;
    const model::ElementList& b = before.head;
    EXPECT_EQ(a.recordCount, b.recordCount);
    EXPECT_EQ(a.indexEntries, b.indexEntries);
    EXPECT_EQ(a.pageFill, b.pageFill);
    EXPECT_EQ(a.writePosition, b.writePosition);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.indexCapacity, b.indexCapacity);
    EXPECT_EQ(a.pageTable, b.pageTable);
    EXPECT_EQ(a.pagesInUse, b.pagesInUse);
    EXPECT_EQ(now.records, before.records);
    EXPECT_FALSE(ReplayRunning());
}

} // namespace cam::testing
