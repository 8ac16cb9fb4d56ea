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
#include <iterator>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"

namespace test_support {

enum class KillPoint {
    CopyKept,     // the old contents copied aside, the file untouched
    // The new contents written over the file up to the first page that changed it, not yet
    // recorded (pages the same as the old ones leave the file as it was)
    HalfWritten,
    UncutWritten, // every new byte written, the file not yet cut to their length
    Written,      // the new contents whole and on the disk, the copy not yet removed
};

namespace detail {

inline KillPoint g_killPoint = KillPoint::CopyKept;
inline std::string g_killedBytes;
inline std::string g_oldBytes;

// Whether the file holds bytes at its start.
inline bool Holds(int target, const std::string& bytes) {
    std::string start(bytes.size(), '\0');
    return pread(target, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()) &&
           start == bytes;
}

// Whether the file holds its old contents and no more.
inline bool Untouched(int target) {
    struct stat info {};
    return fstat(target, &info) == 0 && info.st_size == static_cast<off_t>(g_oldBytes.size()) &&
           Holds(target, g_oldBytes);
}

inline void StopRewrite(platform::RewriteStage stage, int target) {
    const bool stop = [&] {
        switch (g_killPoint) {
        case KillPoint::CopyKept:
            return stage == platform::RewriteStage::CopyKept;
        case KillPoint::HalfWritten:
            return stage == platform::RewriteStage::PieceWritten && !Untouched(target);
        case KillPoint::UncutWritten:
            return stage == platform::RewriteStage::PieceWritten &&
                   Holds(target, g_killedBytes);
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
    std::ifstream old(path, std::ios::binary);
    detail::g_oldBytes.assign(std::istreambuf_iterator<char>(old), {});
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
