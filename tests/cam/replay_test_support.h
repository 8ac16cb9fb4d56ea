#pragma once
// The replayed view of the replay tests: a document whose context each step loads and saves, the
// steps it was shown, and a copy of the whole list to compare the head and the records with after
// the replay, whichever way it ended.

#include <gtest/gtest.h>

#include <cstdint>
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
