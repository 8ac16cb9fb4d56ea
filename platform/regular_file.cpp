/*
 * Opens files by path through OpenRegularFile, whose check is made on the descriptor already open,
 * and turns descriptors into streams or byte vectors. Where a later step fails, the descriptor
 * opened here is closed before the failure is returned. ReadOpenFile keeps its own offset, so
 * ReadRegularFile needs only an open, that read and a close.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(const std::filesystem::path& path, int access) {
    const int fd = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    // The flags are read back so that only O_NONBLOCK is cleared below.
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFileStream(const std::filesystem::path& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    // fdopen takes over fd only when it succeeds.
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

std::FILE* StreamOnDescriptor(int fd, const char* mode) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(copy, mode);
    if (stream == nullptr) {
        close(copy);
        return nullptr;
    }
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = ReadOpenFile(fd);
    close(fd);
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadOpenFile(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    // The size is a first guess: a file that grows meanwhile is read to its end.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1);
    // For 10 bytes the buffer has 11: one pread gives 10, the next has room for 1 and gives 0,
    // with no resize. An empty file still starts with 1, so doubling always makes room.
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            bytes.resize(got);
            return bytes;
        }
        got += static_cast<size_t>(n);
    }
}

} // namespace platform
