#pragma once
// A save of a file with several hard links that stops at one step of its in-place rewrite, as a
// killed program would: the save runs in a child process that ends there, leaving the disk as the
// kill would.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"

namespace test_support {

enum class KillPoint {
    CopyKept,     // the old contents copied aside, the file untouched
    HalfWritten,  // the first page of the new contents written over the file
    UncutWritten, // every new byte written, the file not yet cut to their length
    Written,      // the new contents whole and on the disk, the copy not yet removed
};

namespace detail {

inline KillPoint g_killPoint = KillPoint::CopyKept;
inline std::string g_killedBytes;

inline void WriteAndEnd(int target, size_t count) {
    [[maybe_unused]] const ssize_t written = pwrite(target, g_killedBytes.data(), count, 0);
    _exit(0);
}

inline void StopRewrite(platform::RewriteStage stage, int target) {
    const bool kept = stage == platform::RewriteStage::CopyKept;
    switch (g_killPoint) {
    case KillPoint::CopyKept:
        if (kept) {
            _exit(0);
        }
        break;
    case KillPoint::HalfWritten:
        if (kept) {
            WriteAndEnd(target, std::min<size_t>(4096, g_killedBytes.size()));
        }
        break;
    case KillPoint::UncutWritten:
        if (kept) {
            WriteAndEnd(target, g_killedBytes.size());
        }
        break;
    case KillPoint::Written:
        if (stage == platform::RewriteStage::Written) {
            _exit(0);
        }
        break;
    }
}

} // namespace detail

// Saves bytes over path (a file with several names) in a child that is stopped at point. True
// when the child reached the point.
inline bool KillRewriteAt(const std::filesystem::path& path, std::string_view bytes,
                          KillPoint point) {
    detail::g_killPoint = point;
    detail::g_killedBytes = bytes;
    const pid_t child = fork();
    if (child == 0) {
        platform::SetRewriteStageHook(detail::StopRewrite);
        platform::ReplaceFileContents(path, bytes, platform::FileAccess::Shared);
        _exit(1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace test_support
