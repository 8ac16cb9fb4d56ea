#pragma once
// Auto-save: while documents are open, every modified document is written now and then to an
// auto-save file in the user's private auto-save folder, and the files that a crash left behind
// come back at the next start as modified documents. The file format is the file subsystem's;
// this file decides when files are written, how they are named and how they come back.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace model {
class FontCatalog;
}

namespace shell {

class Document;

// The main frame's auto-save timer: one tick a minute.
inline constexpr int AutoSaveTickMilliseconds = 60000;

// Counts the timer's ticks down to the next auto-save run. [SaveOption] "TimeOut" is the number
// of ticks between two runs; a value below 1 counts as 1, so that a bad setting cannot stop the
// runs for good.
class AutoSaveCountdown {
public:
    // Starts counting afresh (the first document opened).
    void Reset(int timeOut);
    // One tick; true when the documents are to be written now (the count then starts again).
    bool Tick();
    int Remaining() const { return m_remaining; }

private:
    int m_timeOut = 1;
    int m_remaining = 1;
};

// "KS%05d.BPS" in the folder.
std::filesystem::path MakeAutoSavePath(const std::filesystem::path& folder, int number);

// Writes every modified document to its auto-save file: a document that has one keeps it (it is
// written anew in its place), any other takes the lowest number whose file no open document
// names and that does not exist, so that one document's file is never another's. All data is
// written, whatever the displayed-data setting says. Unmodified documents are left as they are.
// The global drawing state is left holding the last document written: the caller saves the
// active context before and loads it again after. Returns the number of documents written: none
// while a replay runs, since its document's list is narrowed to the part replayed so far.
int AutoSaveDocuments(std::span<Document* const> documents, const std::filesystem::path& folder);

// The auto-save files of the folder ("*.BPS", the extension in any case), sorted by name.
std::vector<std::filesystem::path> FindAutoSaveFiles(const std::filesystem::path& folder);

// Cuts the auto-save suffix "(自動保存されたファイル)" off the end of text, stepping through it
// character by character; true when it was there.
bool StripAutoSaveSuffix(std::string& text);

// The title of a recovered document: its origin path (or "無題") and "(自動保存されたファイル)".
std::string RecoveredTitle(const std::string& originPath);

} // namespace shell
