#pragma once
// The figures of the kernel's status file of the running process, for tests and benchmarks that
// measure or bound its memory.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace test_support {

// The bytes of a line "Key: 1234 kB" of /proc/self/status (key with its colon, "VmPeak:"); 0
// when there is none.
inline uint64_t ProcessStatusBytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    uint64_t kilobytes = 0;
    while (status >> word) {
        if (word == key && status >> kilobytes) {
            return kilobytes * 1024;
        }
    }
    return 0;
}

} // namespace test_support
