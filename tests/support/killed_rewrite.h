#pragma once
// A save of a file with several hard links that stops at one step of its in-place rewrite, as a
// killed program would: the save runs in a child process that ends there, leaving the disk as the
// kill would.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"

namespace test_support {

enum class KillPoint {
    CopyKept,     // the old contents copied aside, the file untouched
    HalfWritten,  // the first page of the new contents written over the file, not yet recorded
    UncutWritten, // every new byte written, the file not yet cut to their length
    Written,      // the new contents whole and on the disk, the copy not yet removed
};

namespace detail {

inline KillPoint g_killPoint = KillPoint::CopyKept;
inline std::string g_killedBytes;

// Whether the file holds every new byte at its start.
inline bool AllWritten(int target) {
    std::string start(g_killedBytes.size(), '\0');
    return pread(target, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()) &&
           start == g_killedBytes;
}

inline void StopRewrite(platform::RewriteStage stage, int target) {
    const bool stop = [&] {
        switch (g_killPoint) {
        case KillPoint::CopyKept:
            return stage == platform::RewriteStage::CopyKept;
        case KillPoint::HalfWritten:
            return stage == platform::RewriteStage::PieceWritten;
        case KillPoint::UncutWritten:
            return stage == platform::RewriteStage::PieceWritten && AllWritten(target);
        case KillPoint::Written:
            return stage == platform::RewriteStage::Written;
        }
        return false;
    }();
    if (stop) {
        _exit(0);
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

// Writes bytes over the file at path in place, as another program would, once the clock has moved
// on far enough that the write gives the file a change time later than the one it has.
inline void WriteInPlaceLater(const std::filesystem::path& path, const std::string& bytes) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        timespec now{};
        do {
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
        } while (now.tv_sec < info.st_ctim.tv_sec ||
                 (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec <= info.st_ctim.tv_nsec));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace test_support
