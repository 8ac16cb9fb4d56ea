#pragma once
// The list of the copies of old contents that in-place rewrites by this user's programs keep
// (held_copy.h), in a folder private to the user (HeldCopyRegistryFolder). A copy is listed before
// its rewrite touches the file and struck off once the copy is removed. Only a listed copy is ever
// read or put back over a file: a file someone else placed under a copy's name is never taken for
// one, and the copies of a file are found by the file itself (device and inode), whatever name it
// was rewritten by and whatever folder that name lies in.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// One listed copy.
struct HeldCopyEntry {
    std::filesystem::path entry;  // the list's own file of the copy
    std::filesystem::path copy;   // the name the copy was made under (absolute)
    std::filesystem::path target; // the name its file was rewritten by (absolute)
    uint64_t copyDevice = 0;
    uint64_t copyInode = 0;
};

// Lists the copy open as held, made under copy, of the file open as target and named targetPath.
// The entry's path, on the disk when this returns; empty when it could not be written.
std::filesystem::path RegisterHeldCopy(const std::filesystem::path& copy, int held,
                                       const std::filesystem::path& targetPath, int target);

// Strikes a copy off the list.
void ForgetHeldCopy(const std::filesystem::path& entry);

// The copies listed for the file of device and inode; none when the list cannot be read or is
// not the user's own.
std::vector<HeldCopyEntry> HeldCopiesOf(uint64_t device, uint64_t inode);

} // namespace platform
