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
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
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
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::vector<uint8_t>> bytes;
    if (fstat(fd, &info) == 0) {
        // The size is a first guess: a file that grows meanwhile is read to its end.
        bytes.emplace(static_cast<size_t>(info.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes->size()) {
                bytes->resize(bytes->size() * 2);
            }
            const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                n < 0 ? bytes.reset() : bytes->resize(got);
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    close(fd);
    return bytes;
}

} // namespace platform
