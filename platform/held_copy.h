#pragma once
// The copy of its old contents that an in-place rewrite of a file (one with several hard links)
// keeps beside it while the new contents are written over the file, and what becomes of such a
// copy after a rewrite that was killed. The copy records which file it belongs to (device and
// inode) and a fingerprint of every page of the contents that were to replace the old, so that a
// later open or save can tell a file that the killed rewrite left half-written (the old contents
// go back) from one whose rewrite was complete or that someone wrote since (the file is kept).

#include <filesystem>
#include <sys/types.h>
#include <vector>

namespace platform {

// The fixed name of the copy an in-place rewrite of path keeps: ".<name>.corvex-old" beside it.
// A copy under that name is always complete.
std::filesystem::path HeldCopyPath(const std::filesystem::path& path);

// What was found beside a file under HeldCopyPath (or under a name of the copy's own, see
// RestoreInterruptedRewrite), and what was done with it. Where there were several copies, the
// outcome is the last of these that one of them had.
enum class HeldCopyOutcome {
    None,     // no copy, or one that a save under way still holds
    Restored, // a rewrite was killed before its new contents were whole: the old ones went back
    Finished, // the rewrite was killed after its new contents were whole: they stay
    // A copy that cannot be shown to belong to a killed rewrite of this very file that left the
    // file as it now is (the file was written since, it is another file now, the copy is no copy
    // of this program's): both are left as they are, and the user should be told.
    LeftAlone,
};

// Puts back the old contents of a file whose in-place rewrite was killed half-way, or removes
// the copy of a rewrite that had finished: the copy's contents are written over the file (which
// keeps its inode and so every name) only when the file still holds nothing but pages of its old
// and of its unfinished new contents, in their places. Every open and every replacement of a
// file does this first. A rewrite that finds the fixed name taken (by a copy left alone) keeps
// its copy under that name followed by a random part: such copies are settled by the same rule.
// The names of the copies left alone are added to leftAlone where given.
HeldCopyOutcome RestoreInterruptedRewrite(const std::filesystem::path& path,
                                          std::vector<std::filesystem::path>* leftAlone = nullptr);

// Fills held (a new, empty file) with the copy of target's present contents, naming target and
// the pages of the contents that will replace them, read from replacement; synced to the disk.
// False on any error.
bool WriteHeldCopy(int held, int target, int replacement);

// Writes the old contents kept in held back over target and cuts it to their length; false on
// any error.
bool PutHeldCopyBack(int held, int target);

// Copies the whole of source over the start of target, cuts target to that length and syncs it;
// false on any error.
bool CopyContents(int source, int target);

// The steps of an in-place rewrite at which a test may stop it as a kill would.
enum class RewriteStage {
    CopyKept, // the copy has its fixed name; the file is untouched
    Written,  // the new contents are whole and on the disk; the copy is not yet removed
};
using RewriteStageHook = void (*)(RewriteStage stage, int target);
// Called at each step with the rewritten file's descriptor; null (the default) calls nothing.
void SetRewriteStageHook(RewriteStageHook hook);
void ReachRewriteStage(RewriteStage stage, int target);

} // namespace platform
