#pragma once
// The program around a drawing as the probe needs it: one document with a fresh drawing in the
// global state, a host that keeps the error code a reader or writer reports instead of showing a
// box, and the document's CAM output parameters.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/drawing_file.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/font_catalog.h"

namespace probe {

// The exit codes of a failed run and of a call that does not say what to do.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

class ProbeDocument final : public model::DrawingDocument {
public:
    bool IsModified() const override { return m_modified; }
    void SetModified() override { m_modified = true; }
    model::DocumentContext& Context() override { return m_context; }
    int32_t PendingOpenError() const override { return m_pendingOpenError; }
    void SetPendingOpenError(int32_t error) override { m_pendingOpenError = error; }

private:
    bool m_modified = false;
    int32_t m_pendingOpenError = 0;
    model::DocumentContext m_context;
};

// Keeps the last error code instead of showing it.
class ProbeHost final : public model::DrawingHost {
public:
    explicit ProbeHost(model::ModifiableDocument* document) : m_document(document) {}
    model::ModifiableDocument* ActiveDocument() override { return m_document; }
    void SetCommandButtonsEnabled(int, int, bool) override {}
    void RefreshSelectionModeButtons() override {}
    void SendPromptMessage(int) override {}
    void ShowErrorCode(int code) override { m_lastError = code; }
    void ShowInfoMessage(int) override {}

    int LastError() const { return m_lastError; }

private:
    model::ModifiableDocument* m_document;
    int m_lastError = 0;
};

// Every face a drawing names counts as installed, so that dumps do not depend on the fonts of
// the machine they run on.
class EveryFaceCatalog final : public model::FontCatalog {
public:
    std::vector<model::FontFamily> Families() const override;
};

class ProbeSession {
public:
    ProbeSession();
    ~ProbeSession();
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;

    ProbeDocument& Document() { return m_document; }
    files::CamParameterTables& Cam() { return m_cam; }
    const model::FontCatalog& Fonts() const { return m_fonts; }
    // The code the last failing reader or writer reported, -1 when it reported none.
    int FailureCode() const { return m_host.LastError() != 0 ? m_host.LastError() : -1; }

    // Lines a reader notes about the file itself (its preview block), printed before the drawing.
    void AddFileLine(std::string line) { m_fileLines.push_back(std::move(line)); }
    const std::vector<std::string>& FileLines() const { return m_fileLines; }

    // What the open tells the user of what it left out or could not load (its prompt-bar note,
    // its message once the drawing is open), printed on stderr by the dump; an empty text is no
    // note.
    void AddNote(std::string note) {
        if (!note.empty()) {
            m_notes.push_back(std::move(note));
        }
    }
    const std::vector<std::string>& Notes() const { return m_notes; }

    // What a reader said of its failure in its own words, printed instead of the error code's
    // text; empty when it said nothing.
    void SetFailureText(std::string text) { m_failureText = std::move(text); }
    const std::string& FailureText() const { return m_failureText; }

    // "--dxf-reader r12": DXF files go to the R12 reader alone, as the open did before the
    // exchange bridge read them.
    void UseDxfR12Reader() { m_dxfR12Reader = true; }
    bool DxfR12Reader() const { return m_dxfR12Reader; }

private:
    ProbeDocument m_document;
    ProbeHost m_host{&m_document};
    files::CamParameterTables m_cam;
    bool m_dxfR12Reader = false;
    EveryFaceCatalog m_fonts;
    std::vector<std::string> m_fileLines;
    std::vector<std::string> m_notes;
    std::string m_failureText;
};

// The text of an error code, as the error box would show it (UTF-8).
std::string ErrorText(int code);

} // namespace probe
