/*
 * Sets up the program's global drawing state for one probe session and takes it down again. The
 * constructor resets that state, installs the context and the host, and only then creates the
 * drawing; the destructor saves the state into the document before destroying its drawing. As the
 * state is global, two sessions must not be alive at once.
 */
#include "tests/tools/probe_session.h"

#include "engine/commands/attribute_settings.h"
#include "engine/commands/display_colors.h"
#include "engine/model/drawing_state.h"
#include "engine/model/new_drawing.h"

namespace probe {

std::vector<model::FontFamily> EveryFaceCatalog::Families() const {
    std::vector<model::FontFamily> families;
    for (const auto& face : model::GlobalDrawingState().document.header.fontSlots.faces) {
        if (!face.Empty()) {
            // A face named in two slots is listed twice.
            families.push_back({std::string(face.View()), model::TrueTypeFontKind});
        }
    }
    return families;
}

ProbeSession::ProbeSession() {
    model::ResetDrawingState();
    model::InstallDrawingStateContext();
    model::InstallDrawingHost(&m_host);
    commands::PublishAttributeSettings(commands::GlobalAttributeSettings(),
                                       model::GlobalDrawingState());
    // The screen colours of a fresh start, which the icons of written drawings are drawn with.
    commands::LoadColorSettings();
    commands::PublishDisplayColors(commands::GlobalDisplayColorTable());
    model::CreateDocumentDrawing(m_document);
    model::InitNewDrawing();
    model::SetUpDrawingSheet(&m_document, model::OriginAtPaperCorner);
    model::SaveStateToDocument(&m_document);
}

ProbeSession::~ProbeSession() {
    model::SaveStateToDocument(&m_document);
    model::DestroyDocumentDrawing(m_document);
    // The host is a member and dies with the session, so no global pointer to it may remain.
    model::InstallDrawingHost(nullptr);
    model::InstallElementListContext(nullptr);
}

// Codes without a text of their own, such as FailureCode's -1, give "failed". The breaks are a
// written backslash and n, so each text stays on one line.
std::string ErrorText(int code) {
    switch (code) {
    case files::NoMemoryError:
        return "メモリーが足りません。\\n読み込みを中止します。";
    case files::WriteFailedError:
        return "書き込み操作に失敗しました。デイスクを確認してください。\\n作業を中止します。";
    case files::ReadFailedError:
        return "読み込み操作に失敗しました。デイスクを確認してください。\\n作業を中止します。";
    default:
        return "failed";
    }
}

} // namespace probe
