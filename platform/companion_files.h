#pragma once
// Files that belong with a file being saved (the bitmaps beside an exported drawing). Each is
// written in full to a temporary beside its name as it comes, and all of them take their names
// only once the saved file is complete: a save that fails, is refused or is killed leaves the
// files of those names as they were. A name that is a symbolic link or anything but a regular
// file is never written through or replaced.

#include <filesystem>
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
    // Removes the temporaries that were not moved in.
    ~CompanionFiles();
    CompanionFiles(const CompanionFiles&) = delete;
    CompanionFiles& operator=(const CompanionFiles&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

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
    // Removes the temporaries of companion files in folder that an earlier save left when it was
    // killed (see RemoveAbandonedFile): hidden names of files named "..._NNNN.BMP".
    static void RemoveAbandoned(const std::filesystem::path& folder);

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

    std::filesystem::path m_folder;
    Existing m_existing = Existing::Replace;
    std::vector<Pending> m_pending;
    std::vector<Pending> m_moved;
    std::vector<std::string> m_failed;
    int m_error = 0;
};

} // namespace platform
