/*
 * Moves drawings in and out of the single global DrawingState, which holds one document's drawing
 * at a time. LoadedOwner notes whose drawing that is, and the save and load functions copy between
 * the global state and the blocks kept by documents and views. Scopes built on ContextGuard store
 * the drawing they displace, load their own, and bring the earlier one back when they end. Since a
 * load overwrites the global state, whatever it held must be stored beforehand.
 */
#include "engine/model/document_context.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "engine/model/drawing_host.h"

namespace model {
namespace {

constexpr int SaveCommandId = 1009;

} // namespace

uint64_t DrawingDocument::NextDocumentSerial() {
    // Serials start at 1, and the atomic increment gives concurrent callers different numbers.
    static std::atomic<uint64_t> next{0};
    return ++next;
}

namespace {

ContextOwner& LoadedOwner() {
    static ContextOwner owner;
    return owner;
}

// The active view's drawing, as the program last named it.
ContextOwner& RestingOwner() {
    static ContextOwner owner;
    return owner;
}

// The open guards, innermost last.
std::vector<ContextGuard*>& OpenGuards() {
    static std::vector<ContextGuard*> guards;
    return guards;
}

void NoteLoadedDocument(DrawingDocument* document) {
    ContextOwner& loaded = LoadedOwner();
    // When the document is already noted, the entry keeps the view it was loaded through. A
    // different document is noted without a view.
    if (loaded.document != document) {
        loaded = {nullptr, document};
    }
}

void StoreOwner(const ContextOwner& owner) {
    if (owner.view != nullptr) {
        SaveDocumentContext(owner.view);
    } else {
        SaveStateToDocument(owner.document);
    }
}

void LoadOwner(const ContextOwner& owner) {
    if (owner.view != nullptr) {
        LoadDocumentContext(owner.view);
    } else {
        LoadStateFromDocument(owner.document);
    }
}

} // namespace

DrawingDocument::~DrawingDocument() {
    // Takes the document out of the open guards and both owner records, so that no guard later
    // stores to or loads from a destroyed object through them.
    ContextGuard::Forget(nullptr, this);
}

DrawingView::~DrawingView() {
    ContextGuard::Forget(this, nullptr);
}

ContextOwner LoadedContextOwner() {
    return LoadedOwner();
}

void ForgetLoadedContextOwner() {
    // Drops only the note; the global state keeps its contents. With no known owner,
    // SaveDocumentContext stores that state into whichever view it is given.
    LoadedOwner() = {};
}

void SaveDocumentState(DocumentBlock& block) {
    const DrawingState& s = GlobalDrawingState();
    block.state = s.document;
    block.feedbackMode = s.view.cursor.feedbackMode;
    const SelectionMarkList& marks = s.selectionMarks;
    // Caps the count before it serves as an offset into the mark arrays.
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
    // The lists may be shorter than the count, so the smallest size wins: 5 marks with 3 arrow
    // values load as 3.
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
    // The list pointer and the pitch are not read from the block but set up anew. The pitch
    // depends on the unit factor just loaded, so this has to follow the copy.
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
        // The view goes first because LoadDocumentState then sets the cursor's feedback mode from
        // the document. In the reverse order the view's copy would win.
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

// Null brings the built-in swap back. The pointer is held without ownership, so the object must
// live until another is installed. Saves and loads of a document without a view do not pass
// through it.
void InstallDocumentContextSwap(DocumentContextSwap* swap) {
    InstalledDocumentContextSwap() = swap;
}

void SaveStateToDocument(DrawingDocument* document) {
    if (document != nullptr) {
        SaveDocumentState(document->Context().block);
        NoteLoadedDocument(document);
    }
}

void LoadStateFromDocument(DrawingDocument* document) {
    if (document != nullptr) {
        LoadDocumentState(document->Context().block);
        NoteLoadedDocument(document);
    }
}

void SaveDocumentContext(DrawingView* view) {
    if (view == nullptr) {
        return;
    }
    const ContextOwner loaded = LoadedOwner();
    // The global state belongs to another document, so it is stored there instead of into this
    // view. With A loaded and a view of B given, A's block is updated, B's stays untouched and A
    // remains the loaded owner.
    if (loaded.document != nullptr && loaded.document != view->Document()) {
        StoreOwner(loaded);
        return;
    }
    ActiveDocumentContextSwap().Save(*view);
    LoadedOwner() = {view, view->Document()};
}

int LoadDocumentContext(DrawingView* view) {
    if (view == nullptr) {
        return 1;
    }
    // Replaces the global state without storing it first; a caller that still needs the earlier
    // drawing saves it before, as PutAside does.
    ActiveDocumentContextSwap().Load(*view);
    LoadedOwner() = {view, view->Document()};
    return 0;
}

// The scopes call this only for a non-null target, so BringBack can tell an idle guard by its
// absence from the list.
void ContextGuard::Open() {
    OpenGuards().push_back(this);
}

// Runs after the derived scope's destructor, so the guard is still listed while that one calls
// BringBack. Searching by address also allows guards to end out of order.
ContextGuard::~ContextGuard() {
    std::vector<ContextGuard*>& guards = OpenGuards();
    const auto found = std::find(guards.begin(), guards.end(), this);
    if (found != guards.end()) {
        guards.erase(found);
    }
}

void ContextGuard::Forget(const DrawingView* view, const DrawingDocument* document) {
    // A closed view leaves its document the owner; a closed document leaves none.
    const auto forget = [view, document](ContextOwner& owner) {
        if (document != nullptr && owner.document == document) {
            owner = {};
        } else if (view != nullptr && owner.view == view) {
            owner.view = nullptr;
        }
    };
    for (ContextGuard* guard : OpenGuards()) {
        forget(guard->m_aside);
    }
    forget(LoadedOwner());
    forget(RestingOwner());
}

void ContextGuard::Rest(DrawingView* view) {
    RestingOwner() = view != nullptr ? ContextOwner{view, view->Document()} : ContextOwner{};
}

// An inner guard has to hand back the drawing of the scope around it, the outermost one only when
// a resting owner is known. Open must come first, because front() needs a list that is not empty.
bool ContextGuard::PutsAside() const {
    return OpenGuards().front() != this || RestingOwner().Known();
}

void ContextGuard::PutAside(ContextOwner owner) {
    m_aside = owner;
    // Stored at once, because the load that follows overwrites the global state; BringBack later
    // reads this copy.
    if (m_aside.Known()) {
        StoreOwner(m_aside);
    }
}

void ContextGuard::BringBack() const {
    if (std::find(OpenGuards().begin(), OpenGuards().end(), this) == OpenGuards().end()) {
        return;
    }
    const bool outermost = OpenGuards().front() == this;
    // Rest may have named another view while the guards were open, so the outermost guard returns
    // to that one and inner guards to what they put aside.
    const ContextOwner back = outermost && RestingOwner().Known() ? RestingOwner() : m_aside;
    // An owner that is still loaded is not loaded again, which would replace the live state with
    // its last stored copy.
    if (back.Known() && back != LoadedOwner()) {
        LoadOwner(back);
    }
}

DocumentStateScope::DocumentStateScope(DrawingDocument* document) : m_document(document) {
    if (m_document == nullptr) {
        return;
    }
    Open();
    // A document loaded through a view is put aside too, so that the view comes back with it. This
    // must precede the load below.
    if (PutsAside() && LoadedOwner() != ContextOwner{nullptr, m_document}) {
        PutAside(LoadedOwner());
    }
    LoadStateFromDocument(m_document);
}

DocumentStateScope::~DocumentStateScope() {
    // Saving comes first, since BringBack may replace the global state and the changes made in
    // this scope would be lost. For a null document both calls do nothing.
    SaveStateToDocument(m_document);
    BringBack();
}

void DocumentStateScope::Store() const {
    SaveStateToDocument(m_document);
}

ViewContextScope::ViewContextScope(DrawingView* view) : m_view(view) {
    if (m_view == nullptr) {
        return;
    }
    Open();
    if (PutsAside() && LoadedOwner().view != m_view) {
        PutAside(LoadedOwner());
    }
    LoadDocumentContext(m_view);
}

ViewContextScope::~ViewContextScope() {
    SaveDocumentContext(m_view);
    BringBack();
}

void ViewContextScope::Store() const {
    SaveDocumentContext(m_view);
}

// Loads nothing, unlike ViewContextScope: the current state is stored now and loaded again at the
// end if another owner has taken its place.
KeptViewContext::KeptViewContext(DrawingView* view) {
    if (view == nullptr) {
        return;
    }
    Open();
    // The view goes with its document's drawing when that is loaded without a view.
    const ContextOwner loaded = LoadedOwner();
    const bool ofView =
        !loaded.Known() || (loaded.view == nullptr && loaded.document == view->Document());
    PutAside(ofView ? ContextOwner{view, view->Document()} : loaded);
}

KeptViewContext::~KeptViewContext() {
    BringBack();
}

KeptDocumentContext::KeptDocumentContext(DrawingDocument* document) {
    if (document == nullptr) {
        return;
    }
    Open();
    const ContextOwner loaded = LoadedOwner();
    // With no known owner, the global state is taken to be this document's and stored there.
    PutAside(loaded.Known() ? loaded : ContextOwner{nullptr, document});
}

KeptDocumentContext::~KeptDocumentContext() {
    BringBack();
}

// Copies drawing settings between stored blocks and leaves the target's element list alone. The
// global state does not change, so a loaded target has to be loaded again to show them, before a
// save overwrites the block.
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

// Copies modeWord into savedModeWord; SaveCurrentMode copies the other way.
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
    // Set after the assign, which may move the buffer. The save below then carries this view into
    // the document's block.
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
    // The new list goes straight into the global state, so the drawing held there before must
    // already be stored.
    if (CreateElementList(s.document.mainElementList) == nullptr) {
        ActiveDrawingHost().ShowErrorCode(CreateDrawingError);
        return 0;
    }
    // From here the global state holds the new document's drawing, also while it is read.
    LoadedOwner() = {nullptr, &document};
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
    // The list to destroy is reached through the global state, so the document is loaded first.
    // Saving afterwards keeps its block from naming the destroyed list, and the work buffer is
    // cleared last, once neither state refers to it.
    LoadStateFromDocument(&document);
    DestroyElementList(s.document.mainElementList);
    s.document.commandWorkBlock = {};
    SaveStateToDocument(&document);
    document.Context().commandWorkBlock.clear();
}

} // namespace model
