#pragma once
// One open drawing or symbol: the document's copy of the drawing state, its path and title, its
// modified flag and its block of CAM output parameters. Reading and writing drawing files is the
// file subsystem's; the document only keeps what they leave.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/files/drawing_file.h"
#include "engine/model/document_context.h"

namespace shell {

// The document's block of CAM output parameters, as its drawing file stores it.
using CamOutputParams = files::CamParameterTables;
using files::CamParameterCount;

// The block a document starts with: reals 2.0, 3.0, 4.0, 10.0, 1.0, integers 0, 10, 5, 30000.
CamOutputParams DefaultCamOutputParams();
// A new drawing's block from section "Attribute" "CamOutParm1" to "CamOutParm14".
CamOutputParams LoadCamOutputParams();

class Document : public model::DrawingDocument {
public:
    // Creates the document's drawing (an empty one) and saves the state into it. Created() is
    // false when the drawing could not be made (the error box has been shown).
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool Created() const { return m_created; }

    bool IsModified() const override { return m_modified; }
    void SetModified() override { m_modified = true; }
    void ClearModified() { m_modified = false; }
    model::DocumentContext& Context() override { return m_context; }
    int32_t PendingOpenError() const override { return m_pendingOpenError; }
    void SetPendingOpenError(int32_t error) override { m_pendingOpenError = error; }

    const std::string& Title() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    // The title's suffix rules (a symbol's name in parentheses).
    void SetTitleSuffix(std::string_view suffix);
    // The text of the title's suffix; nullopt when the title has none.
    std::optional<std::string> TitleSuffix() const;

    const std::filesystem::path& Path() const { return m_path; }
    // Applies the title rules of a path: the hand-over file, PDF and spreadsheet paths leave
    // the document untitled and without a path; with fullPathTitle the title is the path.
    // Returns whether the path belongs in the recent-file list.
    bool SetPathName(const std::filesystem::path& path, bool addToRecent, bool fullPathTitle);

    CamOutputParams& Cam() { return m_cam; }

    // The auto-save file last written for the document, or the one it was recovered from; the
    // document deletes it when it is destroyed.
    const std::filesystem::path& AutoSavePath() const { return m_autoSavePath; }
    void SetAutoSavePath(std::filesystem::path path) { m_autoSavePath = std::move(path); }

    // True while the document holds no lock on its file.
    bool NoFileLock() const { return m_noFileLock; }
    void SetNoFileLock(bool noLock) { m_noFileLock = noLock; }

private:
    model::DocumentContext m_context;
    bool m_created = false;
    bool m_modified = false;
    bool m_noFileLock = true;
    int32_t m_pendingOpenError = 0;
    std::string m_title;
    std::optional<std::string> m_titleSuffix; // the suffix last set
    std::filesystem::path m_path;
    std::filesystem::path m_autoSavePath;
    CamOutputParams m_cam = DefaultCamOutputParams();
};

} // namespace shell
