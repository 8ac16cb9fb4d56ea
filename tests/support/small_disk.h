#pragma once
// A small disk of its own for a test: a tmpfs mounted over a folder in a mount namespace private
// to the test process, so that a disk that fills up mid-write can be met for real. Needs root or
// unprivileged user namespaces; Mounted() says whether it is there (the test skips otherwise).

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, size_t bytes) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = unshare(flags) == 0 &&
                    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) {
            umount(m_folder.c_str());
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }

    size_t FreeBytes() const {
        struct statvfs info {};
        return statvfs(m_folder.c_str(), &info) == 0 ? info.f_bavail * info.f_frsize : 0;
    }

    // Removes every file of the disk.
    void Empty() const {
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(m_folder)) {
            std::filesystem::remove(entry.path());
        }
    }

    // Fills the disk with the file at path until freeBytes are left (in whole pages).
    void LeaveFree(const std::filesystem::path& path, size_t freeBytes) const {
        const size_t free = FreeBytes();
        std::ofstream(path, std::ios::binary)
            << std::string(free > freeBytes ? free - freeBytes : 0, 'f');
    }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
};

} // namespace test_support
