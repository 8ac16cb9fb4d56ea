#include "platform/process_memory.h"

#include "tests/support/address_space_limit.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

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

// A copy of the machines' figures (tests/data/platform/memory_figures) that a case may change.
class MemoryFigures {
public:
    MemoryFigures() {
        std::string folder = testing::TempDir() + "memory_figures_XXXXXX";
        if (mkdtemp(folder.data()) != nullptr) {
            m_folder = folder;
            fs::copy(fs::path(test_support::TestDataFolder()) / "platform/memory_figures", m_folder,
                     fs::copy_options::recursive);
        }
    }
    ~MemoryFigures() { fs::remove_all(m_folder); }
    MemoryFigures(const MemoryFigures&) = delete;
    MemoryFigures& operator=(const MemoryFigures&) = delete;

    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(m_folder / file, std::ios::trunc) << text;
    }
    platform::MemoryLeft Read(const std::string& machine) const {
        const std::string proc = (m_folder / machine / "proc").string();
        const std::string groups = (m_folder / machine / "groups").string();
        const std::string memoryGroups = (m_folder / machine / "memory").string();
        return platform::ProcessMemoryLeft({proc.c_str(), groups.c_str(), memoryGroups.c_str()});
    }

private:
    fs::path m_folder;
};

// The room of a group is its limit less what it holds beyond its file cache, which the kernel
// reclaims at the limit; the least room of the chain of groups, and of the system, is what is
// left. Without the cache the process's group of version 2 would tell 512 MB.
TEST(ProcessMemory, AGroupsRoomLeavesOutItsFileCacheAndTheChainsLeastCounts) {
    const struct {
        const char* machine;
        const char* file; // changed before the reading, when not empty
        const char* text;
        uint64_t shared;
    } cases[] = {
        // The parent's smaller limit: 2,816 MB less 576 MB beyond the cache.
        {"unified", "", "", 2240 * Megabyte},
        // The process's own group: 3,072 MB less 512 MB (its shared memory counts as used).
        {"unified", "unified/groups/work.slice/memory.max", "max\n", 2560 * Megabyte},
        {"unified", "unified/proc/meminfo", "MemAvailable:    1048576 kB\n", 1024 * Megabyte},
        // A group that holds more than its limit beyond its cache (as for a moment it may) has
        // no room.
        {"unified", "unified/groups/work.slice/import.scope/memory.current", "5368709120\n", 0},
        // Without limits, the system's available memory; its free swap does not count.
        {"unified", "unified/proc/self/cgroup", "0::/\n", 16384 * Megabyte},
        // Version 1: the parent batch limits the group that has no limit of its own.
        {"legacy", "", "", 2560 * Megabyte},
    };
    for (const auto& c : cases) {
        const MemoryFigures figures;
        if (*c.file != '\0') {
            figures.Write(c.file, c.text);
        }
        EXPECT_EQ(figures.Read(c.machine).shared, c.shared) << c.machine << " " << c.file;
    }
}

// Where nothing tells, nothing bounds: no figures at all leave the memory unbounded.
TEST(ProcessMemory, NoFiguresLeaveTheMemoryUnbounded) {
    EXPECT_EQ(MemoryFigures().Read("nowhere").shared, UINT64_MAX);
}

} // namespace
