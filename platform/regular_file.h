#pragma once
// Opening outside files for reading. A named pipe, a device or a socket under a drawing's name
// would make a plain open or read wait for ever (or read without end): readers open with
// O_NONBLOCK, refuse anything but a regular file on the descriptor itself, and only then read in
// the ordinary blocking way.

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// A descriptor of the regular file at path (close-on-exec) opened for access (O_RDONLY or
// O_WRONLY, with O_NOFOLLOW where a link under path is not to be followed), or -1 when the path
// cannot be opened or is no regular file (errno is then EINVAL).
int OpenRegularFile(const std::filesystem::path& path, int access = O_RDONLY);

// The same as a stdio stream opened "rb"; null on failure.
std::FILE* OpenRegularFileStream(const std::filesystem::path& path);

// A stdio stream of its own, opened with mode ("rb", "wb"), on the file open as fd, at the file's
// start: a duplicate of the descriptor, so that the file is not opened again (a file its maker may
// write only through the descriptor made is written all the same). Closing the stream leaves fd
// open; the two share the file's position. Null on failure.
std::FILE* StreamOnDescriptor(int fd, const char* mode);

// The whole regular file at path in memory, read with as few system calls as the kernel allows
// (one read for the bytes, one to see the end); nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path);
// The same of the file open as fd, from its start, whatever fd's position (left as it was).
std::optional<std::vector<uint8_t>> ReadOpenFile(int fd);

} // namespace platform
