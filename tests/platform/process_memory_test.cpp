#include "platform/process_memory.h"

#include "tests/support/address_space_limit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr uint64_t Megabyte = uint64_t{1} << 20;

// A child whose address space may grow by 256 MB more: it tells no more room than that. The
// figure is read without allocating, so that the limit does not reach anything else the child
// does.
TEST(ProcessMemory, TheAddressSpaceLimitBoundsTheMemoryLeft) {
    EXPECT_GT(platform::AvailableProcessMemory(), 64 * Megabyte);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const test_support::AddressSpaceLimit limit(256 * Megabyte);
        const uint64_t left = limit.Set() ? platform::AvailableProcessMemory() : 0;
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
