#pragma once
// Keeping a running operation's drawing while other code may run: modal dialogs and message
// pumps let any view or document handle messages, and those handlers load their own context into
// the global drawing state. The keepers save the operation's context when they start and load it
// again when they end.

namespace model {
class DrawingDocument;
class DrawingView;
} // namespace model

namespace input {

// Around code that may run another view's handlers, for an operation of a view (null: nothing).
class KeptViewContext {
public:
    explicit KeptViewContext(model::DrawingView* view);
    ~KeptViewContext();
    KeptViewContext(const KeptViewContext&) = delete;
    KeptViewContext& operator=(const KeptViewContext&) = delete;

private:
    model::DrawingView* m_view;
};

// The same for document-level work without a view (null: nothing).
class KeptDocumentContext {
public:
    explicit KeptDocumentContext(model::DrawingDocument* document);
    ~KeptDocumentContext();
    KeptDocumentContext(const KeptDocumentContext&) = delete;
    KeptDocumentContext& operator=(const KeptDocumentContext&) = delete;

private:
    model::DrawingDocument* m_document;
};

} // namespace input
