#pragma once
// Stand-ins for what surrounds the drawing state in the program: documents and views, the view
// updates, the shell host, the settings and the font catalog; and a fixture that gives every
// test a fresh global state with one document whose drawing is an empty A3 sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/default_fonts.h"
#include "engine/model/document_context.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/font_catalog.h"
#include "engine/model/new_drawing.h"
#include "engine/model/settings_store.h"
#include "engine/model/view_update_sink.h"
#include "tests/support/element_records.h"

namespace model::testing {

class FakeDocument : public DrawingDocument {
public:
    bool IsModified() const override { return m_modified; }
    void SetModified() override { m_modified = true; }
    DocumentContext& Context() override { return m_context; }
    int32_t PendingOpenError() const override { return m_pendingOpenError; }
    void SetPendingOpenError(int32_t error) override { m_pendingOpenError = error; }

    bool m_modified = false;
    int32_t m_pendingOpenError = 0;
    DocumentContext m_context;
};

class FakeView : public DrawingView {
public:
    explicit FakeView(FakeDocument* document) : m_document(document) {}
    ViewBlock& Context() override { return m_block; }
    DrawingDocument* Document() override { return m_document; }

    ViewBlock m_block;
    FakeDocument* m_document;
};

// One call of the view-update sink.
struct ViewCall {
    std::string what; // "draw", "step", "repaint", "marks", "wait", "restore"
    int32_t first = 0;
    int32_t last = 0;
    int penMode = 0;

    bool operator==(const ViewCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ViewCall& call) {
    return out << call.what << "(" << call.first << ".." << call.last << ", pen mode "
               << call.penMode << ")";
}

class RecordingViewUpdates : public ViewUpdateSink {
public:
    void DrawAndUpdateViews(ElementList&, int32_t first, int32_t last,
                            const DrawRequest& request) override {
        m_calls.push_back({"draw", first, last, request.penMode});
        if (m_requestRepaintOnErase && request.penMode == PenModeErase) {
            GlobalDrawingState().repaintFlag = 1;
        }
    }
    void DrawAndUpdateViewsIncremental(ElementList&, int32_t first, int32_t last,
                                       const DrawRequest& request) override {
        m_calls.push_back({"step", first, last, request.penMode});
    }
    void RepaintActiveView() override { m_calls.push_back({"repaint"}); }
    void RedrawSelectionMarksInView() override { m_calls.push_back({"marks"}); }
    void ShowWaitCursor() override {
        m_calls.push_back({"wait"});
        ++m_waitDepth;
    }
    void RestoreCursor() override {
        m_calls.push_back({"restore"});
        m_lowestWaitDepth = std::min(m_lowestWaitDepth, --m_waitDepth);
    }
    // The calls of one kind.
    int Count(std::string_view what) const {
        return static_cast<int>(std::count_if(
            m_calls.begin(), m_calls.end(), [what](const ViewCall& c) { return c.what == what; }));
    }

    // The fewest times the wait cursor was up at a draw of a range that starts at one of the
    // elements, 0 also when none was drawn; the calls are counted from the last clear, made with
    // it down.
    int LowestWaitDepthAtDraws(const std::vector<int32_t>& elements) const {
        int lowest = -1;
        int depth = 0;
        for (const ViewCall& call : m_calls) {
            depth += call.what == "wait" ? 1 : call.what == "restore" ? -1 : 0;
            if (call.what == "draw" &&
                std::find(elements.begin(), elements.end(), call.first) != elements.end()) {
                lowest = lowest < 0 ? depth : std::min(lowest, depth);
            }
        }
        return std::max(lowest, 0);
    }
    // Every show of the wait cursor restored, and no restore before its show.
    bool WaitCursorDown() const { return m_waitDepth == 0 && m_lowestWaitDepth == 0; }

    std::vector<ViewCall> m_calls;
    // How often the wait cursor is up now, and the lowest that ever was: below 0 a restore came
    // without its show.
    int m_waitDepth = 0;
    int m_lowestWaitDepth = 0;
    // Acts like the renderer erasing TrueType text: only a full repaint cleans the views.
    bool m_requestRepaintOnErase = false;
};

class RecordingHost : public DrawingHost {
public:
    ModifiableDocument* ActiveDocument() override { return m_activeDocument; }
    void SetCommandButtonsEnabled(int first, int, bool enable) override {
        m_buttons.emplace_back(first, enable);
    }
    void RefreshSelectionModeButtons() override { ++m_selectionModeRefreshes; }
    void SendPromptMessage(int message) override { m_prompts.push_back(message); }
    void ShowErrorCode(int code) override { m_errors.push_back(code); }
    void ShowInfoMessage(int stringId) override { m_infoMessages.push_back(stringId); }

    ModifiableDocument* m_activeDocument = nullptr;
    std::vector<std::pair<int, bool>> m_buttons;
    int m_selectionModeRefreshes = 0;
    std::vector<int> m_prompts;
    std::vector<int> m_errors;
    std::vector<int> m_infoMessages;
};

class FakeSettings : public SettingsStore {
public:
    std::string GetText(std::string_view section, std::string_view key,
                        std::string_view defaultText, size_t bufferSize) const override {
        auto it = m_texts.find(Name(section, key));
        std::string text(it == m_texts.end() ? defaultText : std::string_view(it->second));
        return text.substr(0, bufferSize - 1);
    }
    bool PutText(std::string_view section, std::string_view key, std::string_view text) override {
        m_texts[Name(section, key)] = text;
        return true;
    }
    static std::string Name(std::string_view section, std::string_view key) {
        return std::string(section) + "/" + std::string(key);
    }

    std::map<std::string, std::string> m_texts;
};

class FakeFontCatalog : public FontCatalog {
public:
    std::vector<FontFamily> Families() const override { return m_families; }
    std::vector<FontFamily> m_families;
};

inline ElementRecord MakeLine(double x1, double y1, double x2, double y2, uint16_t layer = 1) {
    return test_support::LineRecord(x1, y1, x2, y2, {.layer = layer, .depth = 0});
}

inline ElementRecord MakeText(std::string string, uint16_t font) {
    return test_support::TextRecord(
        {.x = 10, .y = 10, .width = 3, .height = 3, .font = font, .string = std::move(string)},
        {.layer = 1});
}

// A fresh global state whose context the element list reads, the recording sink and host, no
// default fonts, and one active document holding a new A3 drawing.
class DrawingStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        InstallDrawingStateContext();
        InstallViewUpdateSink(&m_views);
        InstallDrawingHost(&m_host);
        FakeSettings none;
        for (auto kind : {DefaultFontKind::Font, DefaultFontKind::SFont, DefaultFontKind::Font2}) {
            LoadDefaultFont(kind, none);
        }
        m_host.m_activeDocument = &m_document;
        ASSERT_EQ(CreateDocumentDrawing(m_document), 1);
        InitNewDrawing();
        SetUpDrawingSheet(&m_document, OriginAtPaperCorner);
        SaveStateToDocument(&m_document);
    }

    void TearDown() override {
        SaveStateToDocument(&m_document);
        DestroyDocumentDrawing(m_document);
        InstallViewUpdateSink(nullptr);
        InstallDrawingHost(nullptr);
        InstallElementListContext(nullptr);
        ResetDrawingState();
    }

    static DrawingState& State() { return GlobalDrawingState(); }
    static ElementList& List() { return *GlobalDrawingState().currentElementList; }

    RecordingViewUpdates m_views;
    RecordingHost m_host;
    FakeDocument m_document;
};

} // namespace model::testing
