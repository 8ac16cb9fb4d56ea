#pragma once
// What the kernel's list of the locks it keeps (/proc/locks) shows, for tests that check which
// locks are the kernel's and which a file system keeps itself.

#include <sys/types.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// Whether the list has a lock, held or waited for, on a file whose inode number is inode: its
// lines name the file as "MAJOR:MINOR:INODE" ("1: FLOCK ADVISORY WRITE 1234 00:2d:5678 0 EOF",
// a waiter "1: -> FLOCK ..."). Only the inode is compared, for some file systems list a device
// other than the one stat gives.
inline bool KernelListsLockOn(ino_t inode) {
    const std::string wanted = ":" + std::to_string(inode);
    std::ifstream list("/proc/locks");
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        for (std::string field; fields >> field;) {
            if (std::count(field.begin(), field.end(), ':') == 2 && field.ends_with(wanted)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace test_support
