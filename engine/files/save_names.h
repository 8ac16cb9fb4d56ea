#pragma once
// The names and companion files around a save: the "~" backup of the file a save replaces, the
// temporary name the new drawing is written under before it takes the file's place, the check of
// a typed file name, the test that nobody else writes the target, and the memo ("MKT", older
// drawings "MET") and CAM-settings ("ZMS") files that live beside a drawing. Companions are found
// without regard to the case of their names, as the drawings that carry them came from systems
// where case did not count; memo texts stay the bytes they were written as (CP932).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace files {

// Puts the tilde backup name of path into path: the extension cut to its first two characters
// (filled up with "~" when shorter) and "~" appended, "plan.vkt" giving "plan.vk~". True when no
// file has that name.
bool MakeTildeBackupName(std::string& path);

// A temporary name that one save has taken for its new drawing, held for as long as the claim
// lives: the name's fixed hidden temporary (platform::ClaimReplacementSibling) is made and held
// locked, so that a second save of the same file at once passes the name over, while the writer
// writes the name through a temporary of its own. A save killed meanwhile leaves the hidden file
// only, which the next save's clean-up takes (RemoveKilledSaveFiles).
class WriteNameClaim {
public:
    WriteNameClaim() = default;
    // Gives the name up again: its hidden file is removed.
    ~WriteNameClaim();
    WriteNameClaim(WriteNameClaim&& other) noexcept = default;
    WriteNameClaim& operator=(WriteNameClaim&&) = delete;

    // Takes name when no other save holds it; false when one does (or nothing can be made).
    bool Take(const std::string& name);

private:
    std::string m_marker;
    platform::FileDescriptor m_held;
};

// Puts the first free temporary name of path into path, takes it with claim and returns 0: the
// two-character stem of the tilde name followed by "_", or when that is taken (a file under it, or
// another save's claim) by 0 to 8 ("plan.vk_", "plan.vk0" ... "plan.vk8"). Returns 1 and leaves
// path as it was when all ten names are taken. A name whose claim fails for another cause (the
// folder may not be written) ends the choice: it is returned (0) without a claim, and the write
// under it fails for that cause.
int MakeUnderscoreBackupName(std::string& path, WriteNameClaim& claim);

// Removes what saves of path that were killed left beside it, matched by their exact names and
// only while no one holds them (platform::RemoveAbandonedSiblings): the temporaries of path and
// of its temporary names, and the hidden second names its previous content takes on its way to
// the tilde name. Nothing else is removed: the temporary names themselves (the new drawing of a
// save killed before it took the target's place) stay, as the save left them.
void RemoveKilledSaveFiles(const std::filesystem::path& path);

// True when a file name typed for a save is not taken: empty, holding ">", or holding a "." that
// ends the name or is followed by anything but the first letter of a drawing extension (A, B, D,
// J, P, S, V, Y or Z in either case).
bool IsInvalidSaveName(std::string_view fileName);

enum class SaveTargetState {
    Missing,     // no file of that name: nothing to check
    Writable,    // it can be opened for writing and nobody holds it
    HeldByOther, // another program, user or document holds it, or may not let us write
    OpenFailed,  // any other reason it cannot be opened for writing
};

// Opens an existing target for writing on a descriptor of its own, without changing it, and tries
// an exclusive lock there: a document of this program or another program that holds the file
// (each holds a lock on its own descriptor) makes the lock fail. The caller gives up the lock of
// the document being saved first, or its own lock would count against it. A pipe, device or
// folder under the name gives OpenFailed.
SaveTargetState CheckSaveTarget(const std::filesystem::path& path);

// Companion extensions.
inline constexpr std::string_view MemoExtension = "MKT";
inline constexpr std::string_view OlderMemoExtension = "MET";
inline constexpr std::string_view CamSettingsExtension = "ZMS";

// The companion of the drawing path with the extension given: an existing file beside it whose
// name matches without regard to case (the exact spelling first), else the drawing path with its
// extension replaced.
std::filesystem::path FindCompanionFile(const std::filesystem::path& drawingPath,
                                        std::string_view extension);

// Copies the whole regular file from to the new name to; a file already there is never
// replaced, and a copy that fails half-way is removed. True when the copy is complete.
bool CopyFileToNewName(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the memo of oldPath ("MKT" when oldPath is a native drawing, "MET" otherwise) to the
// memo of newPath, and the CAM settings of oldPath to those of newPath. A file already there is
// never replaced; a copy that fails half-way is removed. True when a copy was made.
bool CopyMemoFile(const std::filesystem::path& newPath, const std::filesystem::path& oldPath);
bool CopyCamSettingsFile(const std::filesystem::path& newPath,
                         const std::filesystem::path& oldPath);

// Writes text as the memo of path ("MKT" for the save panel's native drawings, "MET" for older
// ones), in place of the memo there was, without a terminator: an empty text leaves an empty
// file. The old memo is replaced only once the new one is complete. 0 written, 1 the memo file
// could not be written.
int WriteSavePanelMemo(const std::filesystem::path& path, std::string_view text);
int WriteSaveMemo(const std::filesystem::path& path, std::string_view text);

// The most of a memo file that is read.
inline constexpr size_t MaxMemoBytes = 1 << 20;

// The text of a memo file, read whole up to MaxMemoBytes (a longer file is cut there, never inside
// a double-byte character) without a trailing Ctrl-Z, under the wait cursor; nullopt when it
// cannot be read.
std::optional<std::string> ReadSaveMemo(const std::filesystem::path& memoPath);

} // namespace files
