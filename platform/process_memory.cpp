#include "platform/process_memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace platform {
namespace {

constexpr uint64_t Unbounded = UINT64_MAX;

// The file's first bytes, into the buffer; empty when it cannot be read.
std::string_view ReadSmallFile(const char* path, std::span<char> buffer) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    close(fd);
    return {buffer.data(), filled};
}

std::optional<uint64_t> NumberAt(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    return error == std::errc() && end != first ? std::optional(value) : std::nullopt;
}

// The rest of the first line of text that holds the marker: at the line's start, or, for a
// marker that starts with ':', anywhere in it (a line of /proc/self/cgroup of version 1 names its
// controllers after a number); nullopt when no line does.
std::optional<std::string_view> LineAfter(std::string_view text, std::string_view marker) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const size_t found = line.find(marker);
        if (found != std::string_view::npos && (found == 0 || marker.front() == ':')) {
            return line.substr(found + marker.size());
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The bytes of a line "Key: 1234 kB" of /proc's files; nullopt when there is none.
std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view key) {
    const std::optional<std::string_view> rest = LineAfter(text, key);
    const std::optional<uint64_t> kilobytes = rest ? NumberAt(*rest) : std::nullopt;
    return kilobytes ? std::optional(*kilobytes * 1024) : std::nullopt;
}

uint64_t Room(uint64_t limit, uint64_t used) {
    return limit == Unbounded ? Unbounded : limit > used ? limit - used : 0;
}

uint64_t SoftLimit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return Unbounded;
    }
    return limit.rlim_cur;
}

// Where a version of control groups keeps the memory limit of the process's group: the marker of
// its line in /proc/self/cgroup, the folder it mounts at, and the files of the limit and the use.
struct GroupMemoryFiles {
    std::string_view marker;
    const char* folder;
    const char* limit;
    const char* used;
};
constexpr GroupMemoryFiles GroupVersions[] = {
    {"0::", "/sys/fs/cgroup", "memory.max", "memory.current"},
    {":memory:", "/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes"},
};

// The room under the limit of the process's own control group; a limit of "max" reads as none.
uint64_t GroupRoom(const GroupMemoryFiles& version, std::span<char> buffer) {
    // The group's path follows the marker in the line of the version's hierarchy.
    const std::optional<std::string_view> group =
        LineAfter(ReadSmallFile("/proc/self/cgroup", buffer), version.marker);
    if (!group) {
        return Unbounded;
    }
    // Both paths are made before either file is read into the buffer that holds the group.
    char limitPath[512];
    char usedPath[512];
    const auto pathOf = [&](char(&path)[512], const char* file) {
        const int length = std::snprintf(path, sizeof path, "%s%.*s/%s", version.folder,
                                         static_cast<int>(group->size()), group->data(), file);
        return length > 0 && static_cast<size_t>(length) < sizeof path;
    };
    if (!pathOf(limitPath, version.limit) || !pathOf(usedPath, version.used)) {
        return Unbounded;
    }
    const std::optional<uint64_t> limit = NumberAt(ReadSmallFile(limitPath, buffer));
    return limit ? Room(*limit, NumberAt(ReadSmallFile(usedPath, buffer)).value_or(0)) : Unbounded;
}

} // namespace

uint64_t AvailableProcessMemory() {
    char buffer[8192];
    uint64_t room = Unbounded;
    const std::string_view system = ReadSmallFile("/proc/meminfo", buffer);
    if (const std::optional<uint64_t> available = KilobyteField(system, "MemAvailable:")) {
        room = *available + KilobyteField(system, "SwapFree:").value_or(0);
    }
    const std::string_view status = ReadSmallFile("/proc/self/status", buffer);
    const uint64_t addressSpace = KilobyteField(status, "VmSize:").value_or(0);
    const uint64_t data = KilobyteField(status, "VmData:").value_or(0);
    room = std::min(room, Room(SoftLimit(RLIMIT_AS), addressSpace));
    room = std::min(room, Room(SoftLimit(RLIMIT_DATA), data));
    for (const GroupMemoryFiles& version : GroupVersions) {
        room = std::min(room, GroupRoom(version, buffer));
    }
    return room;
}

} // namespace platform
