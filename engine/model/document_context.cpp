#include "engine/model/document_context.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "engine/model/drawing_host.h"

namespace model {
namespace {

constexpr int SaveCommandId = 1009;

} // namespace

uint64_t DrawingDocument::NextDocumentSerial() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

void SaveDocumentState(DocumentBlock& block) {
    const DrawingState& s = GlobalDrawingState();
    block.state = s.document;
    block.feedbackMode = s.view.cursor.feedbackMode;
    const SelectionMarkList& marks = s.selectionMarks;
    uint16_t count = std::min<uint16_t>(marks.count, SelectionMarkCapacity);
    block.selectionMarkCount = count;
    block.selectionMarkElements.assign(marks.elements.begin(), marks.elements.begin() + count);
    block.selectionMarkArrows.assign(marks.arrowValues.begin(), marks.arrowValues.begin() + count);
    block.viewMouseWord = static_cast<uint16_t>(s.viewMouseWord);
    block.currentLayer = s.currentAttributes.layer;
    for (int pen = 0; pen < PenCount; ++pen) {
        block.hiddenPens[pen] = static_cast<int8_t>(s.hiddenPens[pen]);
    }
}

void LoadDocumentState(const DocumentBlock& block) {
    DrawingState& s = GlobalDrawingState();
    s.document = block.state;
    s.view.cursor.feedbackMode = block.feedbackMode;
    SelectionMarkList& marks = s.selectionMarks;
    size_t count = std::min({static_cast<size_t>(block.selectionMarkCount),
                             block.selectionMarkElements.size(), block.selectionMarkArrows.size()});
    std::copy_n(block.selectionMarkElements.begin(), count, marks.elements.begin());
    std::copy_n(block.selectionMarkArrows.begin(), count, marks.arrowValues.begin());
    marks.count = static_cast<uint16_t>(count);
    s.viewMouseWord = block.viewMouseWord;
    s.currentAttributes.layer = block.currentLayer;
    for (int pen = 0; pen < PenCount; ++pen) {
        s.hiddenPens[pen] = block.hiddenPens[pen];
    }
    s.currentElementList = &s.document.mainElementList;
    s.currentPitch = s.document.unitFactor * LineTypePitchFactor(s, s.currentAttributes.lineType);
}

void SaveViewState(ViewBlock& block) {
    block.state = GlobalDrawingState().view;
}

void LoadViewState(const ViewBlock& block) {
    GlobalDrawingState().view = block.state;
}

namespace {

class EngineDocumentContextSwap : public DocumentContextSwap {
public:
    void Save(DrawingView& view) override {
        SaveViewState(view.Context());
        SaveStateToDocument(view.Document());
    }
    void Load(DrawingView& view) override {
        LoadViewState(view.Context());
        LoadStateFromDocument(view.Document());
    }
};

DocumentContextSwap*& InstalledDocumentContextSwap() {
    static DocumentContextSwap* swap = nullptr;
    return swap;
}

} // namespace

DocumentContextSwap& ActiveDocumentContextSwap() {
    static EngineDocumentContextSwap engine;
    DocumentContextSwap* installed = InstalledDocumentContextSwap();
    return installed != nullptr ? *installed : engine;
}

void InstallDocumentContextSwap(DocumentContextSwap* swap) {
    InstalledDocumentContextSwap() = swap;
}

void SaveStateToDocument(DrawingDocument* document) {
    if (document != nullptr) {
        SaveDocumentState(document->Context().block);
    }
}

void LoadStateFromDocument(DrawingDocument* document) {
    if (document != nullptr) {
        LoadDocumentState(document->Context().block);
    }
}

void SaveDocumentContext(DrawingView* view) {
    if (view == nullptr) {
        return;
    }
    ActiveDocumentContextSwap().Save(*view);
}

int LoadDocumentContext(DrawingView* view) {
    if (view == nullptr) {
        return 1;
    }
    ActiveDocumentContextSwap().Load(*view);
    return 0;
}

DocumentStateScope::DocumentStateScope(DrawingDocument* document) : m_document(document) {
    LoadStateFromDocument(m_document);
}

DocumentStateScope::~DocumentStateScope() {
    SaveStateToDocument(m_document);
}

void DocumentStateScope::Store() const {
    SaveStateToDocument(m_document);
}

ViewContextScope::ViewContextScope(DrawingView* view) : m_view(view) {
    LoadDocumentContext(m_view);
}

ViewContextScope::~ViewContextScope() {
    SaveDocumentContext(m_view);
}

void ViewContextScope::Store() const {
    SaveDocumentContext(m_view);
}

KeptViewContext::KeptViewContext(DrawingView* view) : m_view(view) {
    SaveDocumentContext(m_view);
}

KeptViewContext::~KeptViewContext() {
    LoadDocumentContext(m_view);
}

KeptDocumentContext::KeptDocumentContext(DrawingDocument* document) : m_document(document) {
    SaveStateToDocument(m_document);
}

KeptDocumentContext::~KeptDocumentContext() {
    LoadStateFromDocument(m_document);
}

void CopyDocumentState(DrawingDocument& document, const DocumentBlock& source) {
    DocumentBlock& target = document.Context().block;
    const DocumentState& from = source.state;
    DocumentState& to = target.state;
    to.header = from.header;
    to.savedHeader = from.savedHeader;
    to.layerNames = from.layerNames;
    to.titles = from.titles;
    to.unitFactor = from.unitFactor;
    to.unitValue = from.unitValue;
    to.paperLimits = from.paperLimits;
    target.currentLayer = source.currentLayer;
}

void RecallSavedMode() {
    DrawingState& state = GlobalDrawingState();
    state.savedModeWord = state.modeWord;
}

void SaveCurrentMode() {
    DrawingState& state = GlobalDrawingState();
    state.modeWord = state.savedModeWord;
}

namespace {

// The document's work block and views of its new list; throws std::bad_alloc.
void StartDocumentDrawing(DrawingDocument& document) {
    DrawingState& s = GlobalDrawingState();
    DrawingHost& host = ActiveDrawingHost();
    s.currentElementList = &s.document.mainElementList;
    DocumentContext& context = document.Context();
    context.commandWorkBlock.assign(CommandWorkBlockBytes, 0);
    s.document.commandWorkBlock = context.commandWorkBlock;
    s.view.runningCommand = {};
    host.SendPromptMessage(PromptClearCommandName);
    host.SendPromptMessage(PromptClearStepText);
    host.SendPromptMessage(PromptClearPrompt);
    SaveStateToDocument(&document);
    host.SetCommandButtonsEnabled(SaveCommandId, SaveCommandId, document.IsModified());
    host.RefreshSelectionModeButtons();
}

} // namespace

int CreateDocumentDrawing(DrawingDocument& document) {
    DrawingState& s = GlobalDrawingState();
    s.document.elementListReady = false;
    if (CreateElementList(s.document.mainElementList) == nullptr) {
        ActiveDrawingHost().ShowErrorCode(CreateDrawingError);
        return 0;
    }
    try {
        StartDocumentDrawing(document);
    } catch (const std::bad_alloc&) {
        // The document is not made: its list would be left with no owner.
        DestroyElementList(s.document.mainElementList);
        throw;
    }
    return 1;
}

void DestroyDocumentDrawing(DrawingDocument& document) {
    DrawingState& s = GlobalDrawingState();
    LoadStateFromDocument(&document);
    DestroyElementList(s.document.mainElementList);
    s.document.commandWorkBlock = {};
    SaveStateToDocument(&document);
    document.Context().commandWorkBlock.clear();
}

} // namespace model
