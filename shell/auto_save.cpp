/*
 * Decides when modified documents are written to numbered auto-save files, and finds and titles
 * those files at the next start. The countdown says when a run is due; the run gives each modified
 * document without a file a free name, then writes it with its origin path. The suffix that marks
 * a recovered title is added by one function here and cut off by another, so both must use the
 * same shell text.
 */
#include "shell/auto_save.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "cam/element_replay.h"
#include "engine/files/auto_save_file.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/model/document_context.h"
#include "engine/settings/shell_texts.h"
#include "shell/shell_document.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

bool NamedByADocument(const fs::path& path, std::span<Document* const> documents) {
    return std::any_of(documents.begin(), documents.end(),
                       [&](const Document* d) { return d->AutoSavePath() == path; });
}

// The lowest-numbered name that neither an open document nor a file on disk holds.
fs::path FreeAutoSavePath(const fs::path& folder, std::span<Document* const> documents) {
    for (int number = 1;; ++number) {
        fs::path path = MakeAutoSavePath(folder, number);
        std::error_code error;
        // Both tests are needed: a document may hold a name whose file is not on disk. A failed
        // existence query counts as taken, and the next number is tried.
        if (!NamedByADocument(path, documents) && !fs::exists(path, error) && !error) {
            return path;
        }
    }
}

} // namespace

void AutoSaveCountdown::Reset(int timeOut) {
    m_timeOut = std::max(timeOut, 1);
    m_remaining = m_timeOut;
}

bool AutoSaveCountdown::Tick() {
    // With a time-out of 3 the count goes 2, 1, 0, so the third tick reports true and the count
    // returns to 3.
    if (--m_remaining > 0) {
        return false;
    }
    m_remaining = m_timeOut;
    return true;
}

fs::path MakeAutoSavePath(const fs::path& folder, int number) {
    char name[32];
    // Padding to five digits makes name order follow number order up to 99999: 7 gives
    // KS00007.BPS.
    std::snprintf(name, sizeof name, "KS%05d.BPS", number);
    return folder / name;
}

int AutoSaveDocuments(std::span<Document* const> documents, const fs::path& folder) {
    int written = 0;
    if (cam::ReplayRunning()) {
        return written;
    }
    for (Document* document : documents) {
        if (!document->IsModified()) {
            continue;
        }
        if (document->AutoSavePath().empty()) {
            // Stored on the document at once, so the search for the next document in this loop
            // already sees the name as taken.
            document->SetAutoSavePath(FreeAutoSavePath(folder, documents));
        }
        // A recovered document comes back under its origin, never under a suffixed name.
        std::string origin = document->Path().string();
        StripAutoSaveSuffix(origin);
        {
            // The writer refreshes the header's layer and pen bits, which go back with the state.
            model::DocumentStateScope scope(document);
            files::WriteAutoSaveFile(document->AutoSavePath(), origin, false, document->Cam());
        }
        ++written;
    }
    return written;
}

std::vector<fs::path> FindAutoSaveFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        // Kept apart from the loop's own error: an entry whose kind cannot be read is passed over
        // without ending the walk.
        std::error_code kindError;
        if (it->is_regular_file(kindError) &&
            files::IsExtensionText(files::GetUpperExtension(it->path().string()),
                                   files::AutoSaveExtensionText)) {
            found.push_back(it->path());
        }
    }
    // Directory iteration has no defined order, so the sort makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

bool StripAutoSaveSuffix(std::string& text) {
    const std::string_view suffix = settings::ShellText(settings::AutoSaveSuffixText);
    if (suffix.empty()) {
        return false;
    }
    // Only a whole character can begin the suffix, never the inside of a multi-byte one.
    for (size_t at = 0; at < text.size(); at += files::PathCharacterLength(text[at])) {
        // The whole rest of the text is compared, so a suffix followed by anything else stays.
        if (std::string_view(text).substr(at) == suffix) {
            text.resize(at);
            return true;
        }
    }
    return false;
}

std::string RecoveredTitle(const std::string& originPath) {
    std::string title =
        originPath.empty() ? std::string(settings::ShellText(settings::UntitledText)) : originPath;
    return title + std::string(settings::ShellText(settings::AutoSaveSuffixText));
}

} // namespace shell
