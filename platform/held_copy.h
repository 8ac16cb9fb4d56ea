#pragma once
// The copy of its old contents that an in-place rewrite of a file (one with several hard links)
// keeps while the new contents are written over the file, and what becomes of such a copy after a
// rewrite that was killed. The copy records which file it belongs to (device and inode), a
// fingerprint of every page of the contents that were to replace the old, and how far the rewrite
// had come: the bytes written and the file's change time after each of its writes. A later open
// or save puts the old contents back only over a file that the killed rewrite left half-written
// and that nothing wrote since; a file whose rewrite was complete, or that someone wrote since,
// is kept. (After the system itself stopped, the times and the progress may not have reached the
// disk with the pages: the pages alone decide then.) Copies are listed in the user's list of copies (held_copy_registry.h): only a listed
// copy is ever read, and every copy of a file is found through any of its names.

#include <filesystem>
#include <vector>

namespace platform {

// The fixed name of the copy an in-place rewrite of path keeps: ".<name>.corvex-old" beside it.
// A copy under that name is always complete.
std::filesystem::path HeldCopyPath(const std::filesystem::path& path);

// What became of a copy of a file's old contents.
enum class HeldCopyOutcome {
    None,     // no copy, one that a save under way still holds, or one that could not be looked at
    Restored, // a rewrite was killed before its new contents were whole: the old ones went back
    Finished, // the rewrite was killed after its new contents were whole: they stay
    // A copy that cannot be shown to belong to a killed rewrite of this very file that left the
    // file as it now is (the file was written since, it is another file now, the copy is no listed
    // copy): both are left as they are, and the user should be told.
    LeftAlone,
};

// What the settling of a file's copies did.
struct SettledCopies {
    HeldCopyOutcome outcome = HeldCopyOutcome::None; // the last of the outcomes above any copy had
    bool restored = false;                           // old contents went back
    std::vector<std::filesystem::path> leftAlone;    // the copies left as they are
};

// Settles every listed copy of the file at path (wherever the name it was rewritten by lies):
// puts back the old contents of a file whose in-place rewrite was killed half-way, or removes the
// copy of a rewrite that had finished. Nothing is done while a rewrite of the file is under way
// (it holds the file locked). A file of the user's under the fixed name beside path that is no
// listed copy of this file is only named among the copies left alone. Every open and every
// replacement of a file does this first.
SettledCopies RestoreInterruptedRewrite(const std::filesystem::path& path);

// The same for a rewrite that holds the file open as target and locked.
SettledCopies SettleCopiesOf(int target);

// The steps of an in-place rewrite at which a test may stop it as a kill would.
enum class RewriteStage {
    CopyKept,     // the copy has its fixed name; the file is untouched
    PieceWritten, // a piece of the new contents was just written; the copy does not record it yet
    Written,      // the new contents are whole and on the disk; the copy is not yet removed
};
using RewriteStageHook = void (*)(RewriteStage stage, int target);
// Called at each step with the rewritten file's descriptor; null (the default) calls nothing.
void SetRewriteStageHook(RewriteStageHook hook);
void ReachRewriteStage(RewriteStage stage, int target);

// The copy one in-place rewrite keeps, from its making until the file is whole. The rewrite holds
// the file locked all along; the copy is held locked too while this lives.
class HeldCopy {
public:
    HeldCopy() = default;
    ~HeldCopy();
    HeldCopy(const HeldCopy&) = delete;
    HeldCopy& operator=(const HeldCopy&) = delete;

    // Copies the present contents of the file open as target (named path) and the fingerprints of
    // replacement's pages, puts them on the disk, lists the copy and gives it the fixed name
    // unless another copy has it. Nothing is written over the file before. False on any error.
    bool Make(const std::filesystem::path& path, int target, int replacement);
    // Writes the whole of replacement over target piece by piece, recording each step in the
    // copy, cuts target to its length and puts it on the disk; false on any error.
    bool WriteOver(int replacement, int target);
    // After a failed or unconfirmed rewrite: puts the old contents back and removes the copy when
    // the file is as this rewrite left it (Restored); otherwise someone else wrote the file, which
    // is kept with the copy beside it (LeftAlone).
    HeldCopyOutcome Undo(int target);
    // Removes the copy and strikes it off the list: the file is whole.
    void Remove();

private:
    int m_fd = -1;
    std::filesystem::path m_name;
    std::filesystem::path m_entry;
};

} // namespace platform
