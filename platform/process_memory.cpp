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

uint64_t SaturatingSum(uint64_t a, uint64_t b) {
    return a > Unbounded - b ? Unbounded : a + b;
}

// Where a version of control groups keeps the memory figures of the process's group: the marker
// of its line in /proc/self/cgroup, the folder its hierarchy is mounted at, the files of the limit
// and the use, and the keys in memory.stat of the group's file cache, the pages on the kernel's
// lists of file pages (inactive and active), which the kernel drops or writes back to stay under
// the limit. Shared memory and tmpfs files, counted in the cache too by version 2's "file", are
// swap-backed and stay on the lists of anonymous pages, so they count as used. Version 1's
// "total_" keys count the group's descendants as its usage does. Then the files of the swap limit
// and its use: version 2's bounds the group's swap alone, version 1's (memsw) its memory and swap
// together, so that the file cache is left out of that usage too.
struct GroupVersion {
    std::string_view marker;
    const char* MemoryFigureFolders::*folder;
    std::string_view limit;
    std::string_view used;
    std::string_view inactiveFile;
    std::string_view activeFile;
    std::string_view swapLimit;
    std::string_view swapUsed;
    bool swapLimitHoldsMemory;
};
constexpr GroupVersion GroupVersions[] = {
    {"0::", &MemoryFigureFolders::groups, "/memory.max", "/memory.current", "inactive_file ",
     "active_file ", "/memory.swap.max", "/memory.swap.current", false},
    {":memory:", &MemoryFigureFolders::memoryGroups, "/memory.limit_in_bytes",
     "/memory.usage_in_bytes", "total_inactive_file ", "total_active_file ",
     "/memory.memsw.limit_in_bytes", "/memory.memsw.usage_in_bytes", true},
};

// The room under one of a group's limits: the limit less the usage beyond what the kernel
// reclaims; unbounded when the group has no such limit ("max") or its files are not there, as for
// the hierarchy's root, or for swap where the kernel keeps no account of the groups' swap.
uint64_t LimitRoom(std::string_view folder, std::string_view group, std::string_view limitFile,
                   std::string_view usedFile, uint64_t reclaimable, std::span<char> buffer) {
    const std::optional<uint64_t> limit = NumberAt(ReadJoined({folder, group, limitFile}, buffer));
    if (!limit) {
        return Unbounded;
    }
    const uint64_t used = NumberAt(ReadJoined({folder, group, usedFile}, buffer)).value_or(0);
    return Room(*limit, used - std::min(reclaimable, used));
}

// The rooms under one group's limit of memory and under its limit of swap.
struct GroupRooms {
    uint64_t memory = Unbounded;
    uint64_t swap = Unbounded;
};

GroupRooms GroupRoomsOf(const GroupVersion& version, std::string_view folder,
                        std::string_view group, std::span<char> buffer) {
    const std::string_view stat = ReadJoined({folder, group, "/memory.stat"}, buffer);
    const uint64_t cache =
        StatField(stat, version.inactiveFile) + StatField(stat, version.activeFile);
    const uint64_t memory = LimitRoom(folder, group, version.limit, version.used, cache, buffer);
    return {memory, LimitRoom(folder, group, version.swapLimit, version.swapUsed,
                              version.swapLimitHoldsMemory ? cache : 0, buffer)};
}

// The swap the process's pages may go to, of the system's free swap: none where its group of
// version 1 has a swappiness of 0, for then the kernel swaps none of the group's pages to keep
// it under a limit (version 2 has no such file; a group that allows no swap sets its limit).
uint64_t GroupSwap(std::string_view folder, std::string_view group, uint64_t freeSwap,
                   std::span<char> buffer) {
    const std::optional<uint64_t> swappiness =
        NumberAt(ReadJoined({folder, group, "/memory.swappiness"}, buffer));
    return swappiness == 0 ? 0 : freeSwap;
}

// The least room under the memory limits and the least under the swap limits of the groups of the
// chain from the hierarchy's root down to the process's group.
GroupRooms LeastRoomsOfChain(const GroupVersion& version, std::string_view folder,
                             std::string_view group, std::span<char> buffer) {
    GroupRooms least;
    for (size_t end = 0;; end = std::min(group.find('/', end + 1), group.size())) {
        const GroupRooms rooms = GroupRoomsOf(version, folder, group.substr(0, end), buffer);
        least = {std::min(least.memory, rooms.memory), std::min(least.swap, rooms.swap)};
        if (end == group.size()) {
            return least;
        }
    }
}

// The least room under the limits of the process's group and of every group above it, each of
// which bounds what the groups below it take together: a group's room is what its memory limit
// leaves with the swap the process's pages may still go to. Of version 2 that swap is the least
// swap room of the whole chain, for a page goes to swap only within the swap limits of its own
// group and of every group above it: a group that allows no swap leaves none to count in the
// rooms of the groups above it either. As that swap is the same for every group, the least room
// is the least memory room with it. A limit of version 1 on memory and swap together bounds the
// sum on its own.
uint64_t GroupChainRoom(const GroupVersion& version, const MemoryFigureFolders& folders,
                        uint64_t freeSwap, std::span<char> buffer) {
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
    const GroupRooms least = LeastRoomsOfChain(version, folder, group, buffer);
    const uint64_t swap = GroupSwap(folder, group, freeSwap, buffer);
    if (version.swapLimitHoldsMemory) {
        return std::min(SaturatingSum(least.memory, swap), least.swap);
    }
    return SaturatingSum(least.memory, std::min(swap, least.swap));
}

} // namespace

MemoryLeft ProcessMemoryLeft(const MemoryFigureFolders& folders) {
    char buffer[8192];
    MemoryLeft left;
    const std::string_view system = ReadJoined({folders.proc, "/meminfo"}, buffer);
    const std::optional<uint64_t> available = KilobyteField(system, "MemAvailable:");
    const uint64_t freeSwap = KilobyteField(system, "SwapFree:").value_or(0);
    left.shared = available ? SaturatingSum(*available, freeSwap) : Unbounded;
    for (const GroupVersion& version : GroupVersions) {
        left.shared = std::min(left.shared, GroupChainRoom(version, folders, freeSwap, buffer));
    }
    const std::string_view status = ReadJoined({folders.proc, "/self/status"}, buffer);
    const uint64_t addressSpace = KilobyteField(status, "VmSize:").value_or(0);
    const uint64_t data = KilobyteField(status, "VmData:").value_or(0);
    left.own =
        std::min(Room(SoftLimit(RLIMIT_AS), addressSpace), Room(SoftLimit(RLIMIT_DATA), data));
    return left;
}

} // namespace platform
