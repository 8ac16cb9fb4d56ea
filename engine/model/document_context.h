#pragma once
// The document context: each document keeps its part of the drawing state in a document block,
// each view its part in a view block. The protocol every caller keeps:
// 1. at rest the global state holds the active view's context;
// 2. a view's handlers run inside a ViewContextScope of the view;
// 3. code that lets other views run in between (view updates, message pumps, modal dialogs)
//    saves the running operation's context before and loads it again after (a KeptViewContext);
// 4. document-level code without a view runs inside a DocumentStateScope.
// Every save and load notes whose drawing the global state holds. The scopes and keepers work
// on that owner, not on the view their caller names: a scope stores the owner it finds and loads
// it again when it ends, so that a handler of another view (a mouse move or repaint of an
// inactive window, or one in the middle of a command under a modal message) leaves the drawing
// as it found it, and a keeper keeps the drawing that is loaded, which inside a loop over the
// views is not the active view's. A program that names the view it makes active has that view's
// drawing loaded at rest: the outermost scope or keeper leaves it loaded when it ends.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"

namespace model {

// Bytes of the command work block a document's drawing gets.
constexpr size_t CommandWorkBlockBytes = 120072;
// Error code shown when a document's drawing cannot be created.
constexpr int CreateDrawingError = -21;

struct DocumentBlock {
    DocumentState state;
    uint16_t feedbackMode = 0; // loaded after the view's, so the document's copy wins
    uint16_t selectionMarkCount = 0;
    std::vector<int32_t> selectionMarkElements; // only the entries in use
    std::vector<int32_t> selectionMarkArrows;
    uint16_t viewMouseWord = 0;
    uint16_t currentLayer = 0;
    std::array<int8_t, PenCount> hiddenPens{};
};

struct ViewBlock {
    ViewState state;
};

// What a document owns of its drawing.
struct DocumentContext {
    DocumentBlock block;
    std::vector<uint8_t> commandWorkBlock;
};

class DrawingDocument : public ModifiableDocument {
public:
    ~DrawingDocument() override;
    virtual DocumentContext& Context() = 0;
    // Negative while an open of the document runs: a message due during the open is left here
    // (as its negative string id) and shown once the document has opened.
    virtual int32_t PendingOpenError() const = 0;
    virtual void SetPendingOpenError(int32_t error) = 0;

    // Tells this document from every other of the program's run, also from one made later at
    // the same address after this one closed.
    uint64_t Serial() const { return m_serial; }

private:
    uint64_t m_serial = NextDocumentSerial();
    static uint64_t NextDocumentSerial();
};

class DrawingView {
public:
    virtual ~DrawingView();
    virtual ViewBlock& Context() = 0;
    virtual DrawingDocument* Document() = 0;
};

void SaveDocumentState(DocumentBlock& block);
// Also points the current element list at the document's list and sets the current pitch from
// the drawing's unit factor and the current line type.
void LoadDocumentState(const DocumentBlock& block);
void SaveViewState(ViewBlock& block);
void LoadViewState(const ViewBlock& block);

// A null document does nothing.
void SaveStateToDocument(DrawingDocument* document);
void LoadStateFromDocument(DrawingDocument* document);

// How a view's context is saved and loaded. The engine swaps the view block, then the
// document's; a program whose views keep more of the state per view (paper, header) installs its
// own swap at start-up, which must let those per-view parts win over the document's on a load.
class DocumentContextSwap {
public:
    virtual ~DocumentContextSwap() = default;
    virtual void Save(DrawingView& view) = 0;
    virtual void Load(DrawingView& view) = 0;
};

// The installed swap, the engine's own until a program installs another; null puts the
// engine's back. The caller keeps an installed swap alive.
DocumentContextSwap& ActiveDocumentContextSwap();
void InstallDocumentContextSwap(DocumentContextSwap* swap);

// Through the installed swap; a null view does nothing. A document's block takes only its own
// drawing: while another document's drawing is loaded, that drawing goes back to its owner and
// none of it into the view's document.
void SaveDocumentContext(DrawingView* view);
// 0, or 1 for a null view.
int LoadDocumentContext(DrawingView* view);

// Whose drawing the global state holds: a view with its document, a document without a view, or
// none known (at start, while a document's drawing is being made, after its owner closed).
struct ContextOwner {
    DrawingView* view = nullptr;
    DrawingDocument* document = nullptr;

    bool Known() const { return view != nullptr || document != nullptr; }
    bool operator==(const ContextOwner&) const = default;
};

ContextOwner LoadedContextOwner();
// The global state was made afresh: it holds no one's drawing, and no scope stores it into one.
void ForgetLoadedContextOwner();

// The part the scopes and keepers below share: the owner a guard put aside and brings back.
// Guards nest; a closing view or document is forgotten by every open guard.
class ContextGuard {
public:
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

    // A view or document that closes: no guard loads it again, and it owns the state no more.
    static void Forget(const DrawingView* view, const DrawingDocument* document);
    // The program made the view the active one (null: none): its drawing is the one at rest.
    static void Rest(DrawingView* view);

protected:
    ContextGuard() = default;
    ~ContextGuard();
    // Counts the guard among the open ones; a guard of nothing (a null view or document) never
    // opens and does nothing when it ends.
    void Open();
    // Whether a scope puts aside the drawing it finds: inside another guard, or wherever the
    // program names its active view. A program that names none keeps, at rest, the drawing of
    // the view whose handler ran last.
    bool PutsAside() const;
    // Stores the owner's drawing into it and remembers it.
    void PutAside(ContextOwner owner);
    // Loads the remembered owner's drawing again, if it is still there; the outermost guard
    // loads the drawing at rest instead, when one is known.
    void BringBack() const;

private:
    ContextOwner m_aside;
};

// The document's drawing is the global state for the life of the scope: loaded when it starts,
// stored back into the document whichever way it ends. A null document does nothing.
class DocumentStateScope : ContextGuard {
public:
    explicit DocumentStateScope(DrawingDocument* document);
    ~DocumentStateScope();

    // Stores the state now as well, for code that reads the document's block before the end.
    void Store() const;

private:
    DrawingDocument* m_document;
};

// The same for a view: its block and then its document's are loaded when the scope starts and
// saved whichever way it ends. A null view does nothing.
class ViewContextScope : ContextGuard {
public:
    explicit ViewContextScope(DrawingView* view);
    ~ViewContextScope();

    // False for a null view.
    bool Loaded() const { return m_view != nullptr; }
    // Saves the context now as well, before code that lets other views run.
    void Store() const;

private:
    DrawingView* m_view;
};

// The inverse, around code that may run another view's or document's handlers (modal dialogs,
// message pumps, other views' steps): those handlers load their own context into the global
// state, so the running operation's context is saved when the keeper starts and loaded again
// when it ends. The running operation is the loaded owner; the view named stands for it when no
// owner is known or its document's drawing is loaded without a view. A null view does nothing.
class KeptViewContext : ContextGuard {
public:
    explicit KeptViewContext(DrawingView* view);
    ~KeptViewContext();
};

// The same for document-level work without a view (null: nothing).
class KeptDocumentContext : ContextGuard {
public:
    explicit KeptDocumentContext(DrawingDocument* document);
    ~KeptDocumentContext();
};

// Copies the drawing settings of source (header, saved header, layer names, titles, unit factor
// and value, paper limits, current layer) into the document's block.
void CopyDocumentState(DrawingDocument& document, const DocumentBlock& source);

// The mode word around a file dialog, one level deep: RecallSavedMode puts the global mode word
// aside into its save, SaveCurrentMode takes it back from there.
void RecallSavedMode();
void SaveCurrentMode();

// The document constructor's part: creates the document's element list and command work block,
// clears the running command and the prompt line and saves the state into the document's block.
// 1, or 0 after the error box when the list cannot be created.
int CreateDocumentDrawing(DrawingDocument& document);
// The document destructor's part: loads the document's block, frees its element list and saves
// the emptied block back.
void DestroyDocumentDrawing(DrawingDocument& document);

} // namespace model
