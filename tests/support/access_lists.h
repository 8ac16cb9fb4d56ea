#pragma once
// Who may use the files the tests save: a file's mode and access list, what a file created in a
// folder gets there, folders with and without default lists, and a read tried as another user.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace test_support {

// A file's owner, group, permission bits (with the set-id and sticky bits) and access list in the
// short text form, empty when the file has no more than a mode.
struct FileAccessRecord {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string list;
    bool operator==(const FileAccessRecord&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FileAccessRecord& access);

// The access of the file at path (not followed when it is a link).
FileAccessRecord AccessOf(const std::filesystem::path& path);

// The access a file created in folder by open(O_CREAT, 0666) gets there, as `touch` makes one:
// such a file is made under a name of its own and removed again.
FileAccessRecord NewFileAccessIn(const std::filesystem::path& folder);
// The same for a file made with mode, as cp makes the copy of a file of that mode; with keepMode,
// then given mode where the file system lets its maker change it: what a file that is to keep
// mode can have there at best.
FileAccessRecord MadeFileAccessIn(const std::filesystem::path& folder, mode_t mode,
                                  bool keepMode = false);

// Gives the folder the default access list, or the file the access list, of text (the long or
// short text form, "u::rw-,g::---,o::---"); false where the file system holds no lists.
bool SetDefaultList(const std::filesystem::path& folder, const std::string& text);
bool SetAccessList(const std::filesystem::path& file, const std::string& text);

// The kinds of folder a file is saved to, for tables of cases: list is the default access list
// given to the folder, nullptr for none.
struct FolderKind {
    const char* name;
    const char* list;
};
inline constexpr FolderKind FolderKinds[] = {
    {"folder without a list", nullptr},
    // New files private whatever the umask.
    {"private default list", "u::rw-,g::---,o::---"},
    // A team's folder: the group and a named user read and write the new files, others read.
    {"team default list", "u::rwx,u:nobody:rw-,g::rwx,m::rwx,o::r-x"},
};

// The umasks the tables run under.
inline constexpr mode_t TableUmasks[] = {022, 077};

// A folder made for one case: of kind, searchable by every user so that another user's read
// reaches its files. False in Made() when the file system holds no lists the kind needs (never for
// a kind without a list).
class CaseFolder {
public:
    CaseFolder(const std::filesystem::path& path, const FolderKind& kind);
    bool Made() const { return m_made; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_made = false;
};

// Sets the process's umask for the life of the scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_kept;
};

// A list of a file's own that gives a named user what its group may not: owner rw, "nobody" rw,
// the owning group nothing.
inline constexpr const char* OwnList = "u::rw-,u:nobody:rw-,g::---,m::rw-,o::---";

// Whether a child that has become uid with gid as its only group may open the file at path for
// reading; nullopt where the test may not change its user (it is not root). The file's folder must
// be searchable by uid; the folders above it need not be.
std::optional<bool> ReadsAs(const std::filesystem::path& path, uid_t uid, gid_t gid);

// Whether the running process may open the file at path for reading and writing.
bool OpensForReadingAndWriting(const std::filesystem::path& path);

// The umask of a team's members, whose files their team reads and writes.
inline constexpr mode_t TeamUmask = 007;

// The permission bits of mode in octal ("660").
std::string OctalMode(mode_t mode);

// The id of "nobody", the named user of OwnList and of the team folder.
uid_t NobodyUid();

// A user who is neither the test's nor nobody, and so reads a file of the test's through its group
// or its others' entry.
inline constexpr uid_t StrangerUid = 54321;

} // namespace test_support
