#pragma once
// Files that belong with a file being saved (the bitmaps beside an exported drawing). Each is
// written in full to a temporary beside its name as it comes, held open and locked until it has
// its name, and all of them take their names only once the saved file is complete: a save that
// fails or is refused leaves the files of those names as they were. A save killed after its files
// took their names leaves them, as a program writing them straight to their names would. A name
// that is a symbolic link or anything but a regular file is never written through or replaced.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/file_access.h"

namespace platform {

class CompanionFiles {
public:
    // What becomes of a regular file that already has a name given: Replace takes its place;
    // KeepOthers keeps it, a file of the same bytes standing for the one to be written and a file
    // of other bytes failing the name, and gives a name that was free only while it still is.
    enum class Existing { Replace, KeepOthers };

    // Each file is made with the access of access (CreateReplacementSibling), the name it is
    // written for standing in where access names no file whose access it takes (like).
    explicit CompanionFiles(std::filesystem::path folder, Existing existing = Existing::Replace,
                            FileAccess access = FileAccess::Shared);
    // Removes the temporaries that were not moved in.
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
    // returned.
    std::vector<std::string> MoveIn();
    // Takes the files MoveIn put at names that were free out again, for a save that failed after
    // all: the folder is as it was before the save.
    void TakeBack();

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
        int fd = -1; // the temporary's, open until it has its name or is gone
    };

    static bool StillWritten(const Pending& pending);
    static void Remove(Pending& pending);
    static void Release(Pending& pending);
    bool TakesName(const Pending& pending) const;
    void Fail(const std::string& path, int error);

    std::filesystem::path m_folder;
    Existing m_existing = Existing::Replace;
    FileAccess m_access;
    std::vector<Pending> m_pending;
    std::vector<Pending> m_moved;
    std::vector<std::string> m_failed;
    int m_error = 0;
};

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

// Saves the file at path and its companion files as one. write is given the descriptor of a
// temporary sibling of the target, open for reading and writing at its start, and the queue of the
// companions, which go to the target's folder; it writes both and says whether it succeeded.
// check, when given, reads the written file back as a new reader of it would, through the
// descriptor FileReplacement::OpenToReadBack gives; write never opens the file again. Only when the
// file, every companion and the check succeeded do the companions take their names and then the
// file the target's; a file that cannot take its place takes the companions out again. Whatever
// fails, the target and the names of the companions keep what they had, and no temporary is left.
// The file gets the access of access (FileReplacement), and so do the companions, from their
// creation: the access of the file that access names, or of the file at path, or where there is
// none, what a new file gets in the folder.
CompanionSave SaveWithCompanions(
    const std::filesystem::path& path, CompanionFiles::Existing existing,
    const std::function<bool(int written, CompanionFiles& companions)>& write,
    const std::function<bool(int written)>& check = {},
    const FileAccess& access = FileAccess::Shared);

} // namespace platform
