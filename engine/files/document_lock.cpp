#include "engine/files/document_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/model/drawing_state.h"
#include "platform/regular_file.h"

namespace files {
namespace {

// True when the file could be opened for writing and no document or program holds it.
bool WritableAndFree(const std::filesystem::path& path) {
    int writer = platform::OpenRegularFile(path, O_WRONLY);
    if (writer < 0) {
        return false;
    }
    bool free = !HeldByAnother(writer);
    close(writer);
    return free;
}

} // namespace

bool HeldByAnother(int fd) {
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked != 0 && errno == EWOULDBLOCK;
}

bool CanOpenFile(const std::filesystem::path& path) {
    int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

int32_t LockDocumentFile(const std::filesystem::path& path, model::DocumentState& document) {
    document.fileWord = NoLockHandle;
    document.fileLockWord = 0;
    if (!WritableAndFree(path)) {
        return NoLockHandle;
    }
    int holder = platform::OpenRegularFile(path, O_RDONLY);
    if (holder < 0) {
        return NoLockHandle;
    }
    // Someone may have taken the file between the test and this open. Where no lock can be
    // taken at all, the descriptor is kept all the same: the file was free to write.
    if (flock(holder, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(holder);
        return NoLockHandle;
    }
    document.fileLockWord = 1;
    document.fileWord = holder;
    return holder;
}

int UnlockDocumentFile(model::DocumentState& document) {
    if (document.fileLockWord == 0 || document.fileWord < 0) {
        return -1;
    }
    int result = close(document.fileWord);
    document.fileWord = NoLockHandle;
    return result;
}

void SetNoFileLock(model::DocumentState& document) {
    document.fileLockWord = 1;
    document.fileWord = NoLockHandle;
}

} // namespace files
