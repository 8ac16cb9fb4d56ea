/*
 * Saves the global drawing state into a view or document on construction and loads it back on
 * destruction, so early returns restore it and nested keepers unwind innermost first.
 */
#include "engine/input/dialog_context.h"

#include "engine/model/document_context.h"

namespace input {

KeptViewContext::KeptViewContext(model::DrawingView* view) : m_view(view) {
    model::SaveDocumentContext(m_view);
}

KeptViewContext::~KeptViewContext() {
    model::LoadDocumentContext(m_view);
}

KeptDocumentContext::KeptDocumentContext(model::DrawingDocument* document) : m_document(document) {
    model::SaveStateToDocument(m_document);
}

KeptDocumentContext::~KeptDocumentContext() {
    model::LoadStateFromDocument(m_document);
}

} // namespace input
