#include "platform/process_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr uint64_t Megabyte = uint64_t{1} << 20;

// The process's address space now, from /proc.
uint64_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kilobytes = 0;
    while (status >> key) {
        if (key == "VmSize:" && status >> kilobytes) {
            return kilobytes * 1024;
        }
    }
    return 0;
}

// A child whose address space may grow by 256 MB more: it tells no more room than that. The
// figure is read without allocating, so that the limit does not reach anything else the child
// does.
TEST(ProcessMemory, TheAddressSpaceLimitBoundsTheMemoryLeft) {
    EXPECT_GT(platform::AvailableProcessMemory(), 64 * Megabyte);
    const uint64_t inUse = AddressSpaceInUse();
    ASSERT_GT(inUse, 0u);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = inUse + 256 * Megabyte;
        const uint64_t left =
            setrlimit(RLIMIT_AS, &limit) == 0 ? platform::AvailableProcessMemory() : 0;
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

} // namespace
