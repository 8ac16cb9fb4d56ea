#include "platform/process_memory.h"

#include "tests/support/address_space_limit.h"
#include "tests/support/memory_figures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t Megabyte = uint64_t{1} << 20;

// A child whose address space may grow by 256 MB more: it tells no more room of its own than
// that. The figure is read without allocating, so that the limit does not reach anything else the
// child does.
TEST(ProcessMemory, TheAddressSpaceLimitBoundsTheMemoryLeft) {
    const platform::MemoryLeft here = platform::ProcessMemoryLeft();
    EXPECT_GT(here.shared, 64 * Megabyte);
    EXPECT_GT(here.own, 64 * Megabyte);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const test_support::AddressSpaceLimit limit(256 * Megabyte);
        const uint64_t left = limit.Set() ? platform::ProcessMemoryLeft().own : 0;
        _exit(write(channel[1], &left, sizeof left) == sizeof left ? 0 : 1);
    }
    close(channel[1]);
    uint64_t left = 0;
    const ssize_t got = read(channel[0], &left, sizeof left);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof left));
    EXPECT_LE(left, 256 * Megabyte);
    EXPECT_GE(left, 192 * Megabyte);
}

using test_support::FigureChange;
using test_support::MemoryFigures;

std::string Bytes(uint64_t megabytes) {
    return std::to_string(megabytes * Megabyte) + "\n";
}

// The room of a group is its limit less what it holds beyond its file cache, which the kernel
// reclaims at the limit, with the swap the kernel may still put the process's pages out to: the
// system's free swap within the swap limits of the process's group and of every group above it
// (version 2), or within the group's limit of memory and swap together (version 1). The least room
// of the chain of groups, and of the system's available memory with its free swap, is what is left.
// Without the cache the process's group of version 2 would tell 512 MB less.
TEST(ProcessMemory, AGroupsRoomLeavesOutItsFileCacheAndTheChainsLeastCounts) {
    const std::string scope = "unified/groups/work.slice/import.scope";
    const std::string slice = "unified/groups/work.slice";
    const std::string batch = "legacy/memory/batch";
    const FigureChange ownNoSwap{scope + "/memory.swap.max", "0\n"};
    const FigureChange ownSwapOf10{scope + "/memory.swap.max", Bytes(128 + 10)};
    const FigureChange noParentLimit{slice + "/memory.max", "max\n"};
    // The process's group without a memory limit of its own, the changes, and its parent with a
    // limit that leaves 200 MB and no swap limit, on a system of 2 GB of free swap.
    const auto underParentOf200 = [&](std::vector<FigureChange> changes) {
        changes.insert(changes.end(),
                       {{scope + "/memory.max", "max\n"},
                        {slice + "/memory.max", Bytes(576 + 200)},
                        {slice + "/memory.swap.max", "max\n"},
                        {"unified/proc/meminfo",
                         "MemAvailable:   16777216 kB\nSwapFree:        2097152 kB\n"}});
        return changes;
    };
    const struct {
        const char* machine;
        const char* what;
        std::vector<FigureChange> changes;
        uint64_t shared;
    } cases[] = {
        // The parent's smaller limit: 2,816 MB less 576 MB beyond the cache, and 768 MB of swap.
        {"unified", "as found", {}, (2240 + 768) * Megabyte},
        // The process's own group: 3,072 MB less 512 MB (its shared memory counts as used), and
        // the swap its parent's limit leaves, for the group has none of its own.
        {"unified", "no parent limit", {{slice + "/memory.max", "max\n"}}, (2560 + 768) * Megabyte},
        {"unified",
         "little available, no swap",
         {{"unified/proc/meminfo", "MemAvailable:    1048576 kB\n"}},
         1024 * Megabyte},
        {"unified",
         "little available, some swap",
         {{"unified/proc/meminfo", "MemAvailable:    1048576 kB\nSwapFree:         524288 kB\n"}},
         1536 * Megabyte},
        {"unified",
         "the system's free swap bounds the groups'",
         {{"unified/proc/meminfo", "MemAvailable:   16777216 kB\nSwapFree:         524288 kB\n"}},
         (2240 + 512) * Megabyte},
        // A group that holds more than its limit beyond its cache (as for a moment it may) has
        // no room of memory, only the swap it may still use.
        {"unified",
         "over its limit",
         {{scope + "/memory.current", "5368709120\n"}},
         768 * Megabyte},
        // The process's pages go to swap only within the swap limit of its own group and of
        // every group above it: the least of them is the swap counted in every group's room. The
        // group's own limit of 0, of 10 MB more than it has in swap, or none, under the parent
        // as found, under a parent without a memory limit, and, with no memory limit of its own,
        // under a parent whose limit leaves 200 MB and which may use all of 2 GB of free swap.
        {"unified", "a group that allows no swap", {ownNoSwap}, 2240 * Megabyte},
        {"unified", "a group whose swap limit leaves 10 MB", {ownSwapOf10}, (2240 + 10) * Megabyte},
        {"unified",
         "a group that allows no swap, no parent limit",
         {ownNoSwap, noParentLimit},
         2560 * Megabyte},
        {"unified",
         "a group whose swap limit leaves 10 MB, no parent limit",
         {ownSwapOf10, noParentLimit},
         (2560 + 10) * Megabyte},
        {"unified", "a group that allows no swap under a parent of 200 MB",
         underParentOf200({ownNoSwap}), 200 * Megabyte},
        {"unified", "a group whose swap limit leaves 10 MB under a parent of 200 MB",
         underParentOf200({ownSwapOf10}), (200 + 10) * Megabyte},
        {"unified", "a group without a swap limit under a parent of 200 MB", underParentOf200({}),
         (200 + 2048) * Megabyte},
        {"unified",
         "a group's own swap limit",
         {{scope + "/memory.swap.max", Bytes(256)}},
         (2240 + 128) * Megabyte},
        // A group's swap limit above its parent's leaves the parent's.
        {"unified",
         "a group's own swap limit above its parent's",
         {{scope + "/memory.swap.max", Bytes(1024)}},
         (2240 + 768) * Megabyte},
        // Where the kernel keeps no account of the groups' swap, their pages go to the system's.
        {"unified",
         "no swap accounts",
         {{slice + "/memory.swap.max", std::nullopt},
          {slice + "/memory.swap.current", std::nullopt},
          {scope + "/memory.swap.max", std::nullopt},
          {scope + "/memory.swap.current", std::nullopt}},
         (2240 + 8192) * Megabyte},
        // Without limits, the system's available memory and its free swap.
        {"unified",
         "no group",
         {{"unified/proc/self/cgroup", "0::/\n"}},
         (16384 + 8192) * Megabyte},
        // Version 1: the parent batch limits the group that has no limit of its own, and its
        // limit of memory and swap together, 5,120 MB less 2,048 MB beyond the cache, is the less.
        {"legacy", "as found", {}, 3072 * Megabyte},
        {"legacy",
         "no swap accounts",
         {{batch + "/memory.memsw.limit_in_bytes", std::nullopt},
          {batch + "/memory.memsw.usage_in_bytes", std::nullopt}},
         (2560 + 8192) * Megabyte},
        // A limit of memory and swap no higher than that of memory allows no swap, and the
        // group's pages already in swap count against it.
        {"legacy",
         "a group that allows no swap",
         {{batch + "/memory.memsw.limit_in_bytes", Bytes(4096)}},
         2048 * Megabyte},
        {"legacy",
         "a group that swaps nothing",
         {{batch + "/job/memory.swappiness", "0\n"}},
         2560 * Megabyte},
    };
    for (const auto& c : cases) {
        const MemoryFigures figures;
        for (const FigureChange& change : c.changes) {
            figures.Change(change);
        }
        EXPECT_EQ(figures.Read(c.machine).shared, c.shared) << c.machine << ": " << c.what;
    }
}

// Where nothing tells, nothing bounds: no figures at all leave the memory unbounded.
TEST(ProcessMemory, NoFiguresLeaveTheMemoryUnbounded) {
    EXPECT_EQ(MemoryFigures().Read("nowhere").shared, UINT64_MAX);
}

} // namespace
