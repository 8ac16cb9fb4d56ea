#pragma once
// Files that belong with a file being saved (the bitmaps beside an exported drawing). Each is
// written in full to a temporary beside its name as it comes, and all of them take their names
// only once the saved file is complete: a save that fails, is refused or is killed leaves the
// files of those names as they were. A name that is a symbolic link or anything but a regular
// file is never written through or replaced.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

class CompanionFiles {
public:
    // What becomes of a regular file that already has a name given: Replace takes its place;
    // KeepOthers keeps it, a file of the same bytes standing for the one to be written and a file
    // of other bytes failing the name, and gives a name that was free only while it still is.
    enum class Existing { Replace, KeepOthers };

    explicit CompanionFiles(std::filesystem::path folder, Existing existing = Existing::Replace);
    // Removes the temporaries that were not moved in; a record MoveIn kept stays for the next open
    // or save of its owner to settle.
    ~CompanionFiles();
    CompanionFiles(const CompanionFiles&) = delete;
    CompanionFiles& operator=(const CompanionFiles&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

    // The longest name, in the file system's bytes, a companion file may have: the temporaries
    // written beside it carry its whole name and more, and must fit the limit on a name too.
    static size_t LongestName();

    // The file to be of name (a plain name in the folder): the pieces go one after another to a
    // temporary beside it, put on the disk. A later file of the same name takes the place of an
    // earlier one. False, with nothing kept and the path among Failed, when the name is a link
    // or no regular file or the temporary cannot be made or written.
    bool Add(const std::string& name, std::initializer_list<std::string_view> pieces);
    // Counts path among the files that could not be written, for a file the caller could not
    // even begin (no usable name).
    void Refuse(const std::string& path, int error);
    // The paths that Add could not write or Refuse was given, in order, and the error number of
    // the first of them (0 when none is known).
    const std::vector<std::string>& Failed() const { return m_failed; }
    int Error() const { return m_error; }

    // Gives every file its name, to be called once the file they belong with is complete. The
    // paths that could not get their file (a link or a folder put there meanwhile, a temporary
    // that is no longer the one written, a file put at a free name) keep what they had and are
    // returned. Given owner, the file they belong with (in the folder, yet to take its place), and
    // written, a path that opens the file that is to take it, the files going to names that were
    // free are first listed in a hidden record beside owner: should the program be killed before
    // owner holds that file, the next open or save of owner takes them out again
    // (RemoveLeftoversBeside).
    std::vector<std::string> MoveIn(const std::filesystem::path& owner = {},
                                    const std::string& written = {});
    // Takes the files MoveIn put at names that were free out again, for a save that failed after
    // all: the folder is as it was before the save.
    void TakeBack();
    // The owner holds the file the companions were written for: they stay, their record goes.
    void Placed();

    // Nothing is at path, or a regular file that holds exactly the pieces: a KeepOthers save may
    // give that name.
    static bool NameServes(const std::filesystem::path& path,
                           std::initializer_list<std::string_view> pieces);

private:
    struct Pending {
        std::string path;
        std::string temporary;
        dev_t device = 0;
        ino_t inode = 0;
        bool nameWasFree = false;
    };

    static bool StillWritten(const Pending& pending);
    static void Remove(const Pending& pending);
    bool TakesName(const Pending& pending) const;
    void Fail(const std::string& path, int error);
    void KeepRecord(const std::filesystem::path& owner, const std::string& written);
    void DropRecord();

    std::filesystem::path m_folder;
    Existing m_existing = Existing::Replace;
    std::vector<Pending> m_pending;
    std::vector<Pending> m_moved;
    std::vector<std::string> m_failed;
    int m_error = 0;
    // The record of the files MoveIn gives free names, held locked while this save lives.
    int m_record = -1;
    std::string m_recordPath;
};

// Removes what saves of path that were killed left beside it: path's temporary siblings and the
// temporaries of companion files ("..._NNNN.BMP") in its folder, while no one holds them (see
// RemoveAbandonedFile), and the companion files a killed save had given free names before path
// held its file (the record of MoveIn), each only while it is still the file moved in. Companion
// files of a save that put its file in place stay, as that file names them.
void RemoveLeftoversBeside(const std::filesystem::path& path);

// Where a save of a file with its companion files stopped: Done, or the step that failed.
enum class CompanionSaveStep {
    Done,
    NotMade,              // the temporary of the file could not be made
    NotWritten,           // the writer failed
    CompanionsNotWritten, // a companion file could not be written (or was refused)
    NotCheckedBack,       // the written file did not pass the check
    CompanionsNotPlaced,  // a companion file could not take its name
    NotPlaced,            // the file could not take the target's place
};

struct CompanionSave {
    CompanionSaveStep step = CompanionSaveStep::Done;
    // The error number of the failing step (0 when none is known).
    int error = 0;
    // The companion files that were not written or could not take their names.
    std::vector<std::string> companions;
};

// Saves the file at path and its companion files as one. write is given a path that opens a
// temporary sibling of the target and the queue of the companions, which go to the target's
// folder; it writes both and says whether it succeeded. check, when given, reads the written file
// back through that path. Only when the file, every companion and the check succeeded do the
// companions take their names and then the file the target's; a file that cannot take its place
// takes the companions out again. Whatever fails, the target and the names of the companions
// keep what they had, and no temporary is left. What a killed save of path left beside it goes
// first (RemoveLeftoversBeside).
CompanionSave SaveWithCompanions(
    const std::filesystem::path& path, CompanionFiles::Existing existing,
    const std::function<bool(const std::string& written, CompanionFiles& companions)>& write,
    const std::function<bool(const std::string& written)>& check = {});

} // namespace platform
