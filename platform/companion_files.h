#pragma once
// Files that belong with a file being saved (the bitmaps beside an exported drawing). Each is
// written in full to a temporary beside its name as it comes, and all of them take their names
// only once the saved file has taken its own: a save that fails, is refused or is killed leaves
// the files of those names as they were. A name that is a symbolic link or anything but a
// regular file is never written through or replaced.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

class CompanionFiles {
public:
    explicit CompanionFiles(std::filesystem::path folder);
    // Removes the temporaries that were not moved in.
    ~CompanionFiles();
    CompanionFiles(const CompanionFiles&) = delete;
    CompanionFiles& operator=(const CompanionFiles&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

    // The file to be of name (a plain name in the folder): the pieces go one after another to a
    // temporary beside it, put on the disk. A later file of the same name takes the place of an
    // earlier one. False, with nothing kept, when the name is a link or no regular file or the
    // temporary cannot be made or written.
    bool Add(const std::string& name, std::initializer_list<std::string_view> pieces);

    // Gives every file its name, to be called once the file they belong with has taken its own.
    // The paths that could not get their file (a link or a folder put there meanwhile, a temporary
    // that is no longer the one written) keep what they had and are returned.
    std::vector<std::string> MoveIn();

private:
    struct Pending {
        std::string path;
        std::string temporary;
        dev_t device = 0;
        ino_t inode = 0;
    };

    static bool StillWritten(const Pending& pending);
    static void Remove(const Pending& pending);

    std::filesystem::path m_folder;
    std::vector<Pending> m_pending;
};

} // namespace platform
