#pragma once
// A file system a test mounts in a folder of its own under /tmp, which every user passes through:
// unmounted, its loop device detached and its folder removed when the scope ends, whatever the
// test did. The volumes themselves are in fuse_volumes.h and btrfs_volume.h.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

class MountedVolume {
public:
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;

    // Empty when the file system is mounted; else why this machine cannot mount it.
    const std::string& Refusal() const { return m_refusal; }
    // Where it is mounted.
    const std::filesystem::path& Path() const { return m_mounted; }

protected:
    // Whether the file system is mounted through FUSE, which needs /dev/fuse.
    enum class Driver { Kernel, Fuse };

    MountedVolume() = default;
    ~MountedVolume() {
        if (!m_mounted.empty()) {
            // A lazy unmount where a process of the test still holds a file there.
            if (RunProgram({"/usr/bin/umount", m_mounted.string()}).status != 0) {
                RunProgram({"/usr/bin/umount", "--lazy", m_mounted.string()});
            }
        }
        if (!m_device.empty()) {
            // A device still open is detached as soon as it is closed.
            RunProgram({"/usr/sbin/losetup", "--detach", m_device});
        }
        std::error_code ignored;
        if (!m_folder.empty() && !IsMounted()) {
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    // Makes the mount's folder, which every user passes through; empty, else why it could not.
    std::string MakeFolder(const char* pattern, Driver driver = Driver::Fuse) {
        if (geteuid() != 0) {
            return "mounting a file system needs the administrator";
        }
        if (driver == Driver::Fuse && access("/dev/fuse", R_OK | W_OK) != 0) {
            return "this machine has no /dev/fuse";
        }
        std::string folder = pattern;
        if (mkdtemp(folder.data()) == nullptr || chmod(folder.c_str(), 0755) != 0) {
            return "no folder for the mount";
        }
        m_folder = folder;
        return {};
    }

    // An empty image of bytes bytes in the mount's folder for a volume to be made in; empty
    // where it could not be made.
    std::filesystem::path MakeImage(off_t bytes) const {
        const std::filesystem::path image = m_folder / "volume.img";
        const int fd = open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ftruncate(fd, bytes) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return sized ? image : std::filesystem::path();
    }

    // Puts image on a loop device, kept as m_device; empty, else why it could not.
    std::string AttachLoopDevice(const std::filesystem::path& image) {
        const ProgramRun loop =
            RunProgram({"/usr/sbin/losetup", "--find", "--show", image.string()});
        if (loop.status != 0 || !loop.out.starts_with("/dev/")) {
            return "this machine gives no loop device";
        }
        m_device = loop.out.substr(0, loop.out.find('\n'));
        return {};
    }

    // Runs mount, whose last word is the mount point (the folder's "mounted"), and keeps the
    // point; empty, else refusal.
    std::string MountWith(std::vector<std::string> mount, const std::string& refusal) {
        const std::filesystem::path point = m_folder / "mounted";
        std::error_code error;
        std::filesystem::create_directory(point, error);
        mount.push_back(point.string());
        if (error || RunProgram(mount).status != 0) {
            return refusal;
        }
        m_mounted = point;
        return {};
    }

    std::string m_refusal;
    std::filesystem::path m_folder;
    std::string m_device;

private:
    // Whether it is still mounted: a folder that is is never removed.
    bool IsMounted() const {
        return !m_mounted.empty() &&
               RunProgram({"/usr/bin/mountpoint", "--quiet", m_mounted.string()}).status == 0;
    }

    std::filesystem::path m_mounted;
};

} // namespace test_support
