#include "platform/process_memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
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

constexpr size_t PathCapacity = 512;
using PathBuffer = char[PathCapacity];

// The parts one after the other, as a path into the buffer; false when it would not fit.
bool JoinPath(PathBuffer& path, std::initializer_list<std::string_view> parts) {
    size_t length = 0;
    for (const std::string_view part : parts) {
        if (part.size() >= PathCapacity - length) {
            return false;
        }
        std::copy(part.begin(), part.end(), path + length);
        length += part.size();
    }
    path[length] = '\0';
    return true;
}

// The first bytes of the file at the joined path; empty when it cannot be read.
std::string_view ReadJoined(std::initializer_list<std::string_view> parts, std::span<char> buffer) {
    PathBuffer path;
    return JoinPath(path, parts) ? ReadSmallFile(path, buffer) : std::string_view();
}

// A number of a line "key value" of a control group's memory.stat.
uint64_t StatField(std::string_view stat, std::string_view key) {
    const std::optional<std::string_view> rest = LineAfter(stat, key);
    return rest ? NumberAt(*rest).value_or(0) : 0;
}

// Where a version of control groups keeps the memory figures of the process's group: the marker
// of its line in /proc/self/cgroup, the folder its hierarchy is mounted at, the files of the limit
// and the use, and the keys in memory.stat of the group's file cache, the pages on the kernel's
// lists of file pages (inactive and active), which the kernel drops or writes back to stay under
// the limit. Shared memory and tmpfs files, counted in the cache too by version 2's "file", are
// swap-backed and stay on the lists of anonymous pages, so they count as used. Version 1's
// "total_" keys count the group's descendants as its usage does.
struct GroupVersion {
    std::string_view marker;
    const char* MemoryFigureFolders::*folder;
    std::string_view limit;
    std::string_view used;
    std::string_view inactiveFile;
    std::string_view activeFile;
};
constexpr GroupVersion GroupVersions[] = {
    {"0::", &MemoryFigureFolders::groups, "/memory.max", "/memory.current", "inactive_file ",
     "active_file "},
    {":memory:", &MemoryFigureFolders::memoryGroups, "/memory.limit_in_bytes",
     "/memory.usage_in_bytes", "total_inactive_file ", "total_active_file "},
};

// The room under one group's limit: the limit less the usage beyond the file cache; unbounded
// when the group has no limit ("max") or its files are not there, as for the hierarchy's root.
uint64_t GroupRoom(const GroupVersion& version, std::string_view folder, std::string_view group,
                   std::span<char> buffer) {
    const std::optional<uint64_t> limit =
        NumberAt(ReadJoined({folder, group, version.limit}, buffer));
    if (!limit) {
        return Unbounded;
    }
    const uint64_t used = NumberAt(ReadJoined({folder, group, version.used}, buffer)).value_or(0);
    const std::string_view stat = ReadJoined({folder, group, "/memory.stat"}, buffer);
    const uint64_t cache =
        StatField(stat, version.inactiveFile) + StatField(stat, version.activeFile);
    return Room(*limit, used - std::min(cache, used));
}

// The least room under the limits of the process's group and of every group above it, each of
// which bounds what the groups below it take together.
uint64_t GroupChainRoom(const GroupVersion& version, const MemoryFigureFolders& folders,
                        std::span<char> buffer) {
    const std::optional<std::string_view> line =
        LineAfter(ReadJoined({folders.proc, "/self/cgroup"}, buffer), version.marker);
    if (!line || line->size() >= PathCapacity) {
        return Unbounded;
    }
    // The group's path leaves the buffer, which every group's files are read into.
    PathBuffer groupPath;
    std::copy(line->begin(), line->end(), groupPath);
    std::string_view group(groupPath, line->size());
    if (group == "/") {
        group = {};
    }
    const std::string_view folder = folders.*version.folder;
    uint64_t room = GroupRoom(version, folder, group, buffer);
    while (!group.empty()) {
        group = group.substr(0, group.rfind('/'));
        room = std::min(room, GroupRoom(version, folder, group, buffer));
    }
    return room;
}

} // namespace

MemoryLeft ProcessMemoryLeft(const MemoryFigureFolders& folders) {
    char buffer[8192];
    MemoryLeft left;
    const std::string_view system = ReadJoined({folders.proc, "/meminfo"}, buffer);
    left.shared = KilobyteField(system, "MemAvailable:").value_or(Unbounded);
    for (const GroupVersion& version : GroupVersions) {
        left.shared = std::min(left.shared, GroupChainRoom(version, folders, buffer));
    }
    const std::string_view status = ReadJoined({folders.proc, "/self/status"}, buffer);
    const uint64_t addressSpace = KilobyteField(status, "VmSize:").value_or(0);
    const uint64_t data = KilobyteField(status, "VmData:").value_or(0);
    left.own =
        std::min(Room(SoftLimit(RLIMIT_AS), addressSpace), Room(SoftLimit(RLIMIT_DATA), data));
    return left;
}

} // namespace platform
