#pragma once
// A btrfs volume on a loop device with a subvolume in it, as several Linux distributions install
// their users' folders: the machine's list of file locks (/proc/locks) names its files by the
// device of the whole file system, while stat gives each subvolume a device of its own. Mounted
// in a folder under /tmp that every user passes through, unmounted and removed when the scope
// ends, whatever the test did.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/run_program.h"

namespace test_support {

class BtrfsVolume {
public:
    BtrfsVolume() { m_refusal = Mount(); }
    ~BtrfsVolume() {
        if (m_mounted && RunProgram({"/usr/bin/umount", Point().string()}).status != 0) {
            RunProgram({"/usr/bin/umount", "--lazy", Point().string()});
        }
        if (!m_device.empty()) {
            RunProgram({"/usr/sbin/losetup", "--detach", m_device});
        }
        std::error_code ignored;
        if (!m_folder.empty() &&
            RunProgram({"/usr/bin/mountpoint", "--quiet", Point().string()}).status != 0) {
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    BtrfsVolume(const BtrfsVolume&) = delete;
    BtrfsVolume& operator=(const BtrfsVolume&) = delete;

    // Empty when the volume is mounted; else why this machine cannot mount it.
    const std::string& Refusal() const { return m_refusal; }
    // The subvolume, which every user may enter.
    std::filesystem::path Subvolume() const { return Point() / "subvolume"; }

private:
    // The smallest volume mkfs.btrfs makes with its default layout, and some room.
    static constexpr off_t ImageBytes = 160 << 20;

    std::filesystem::path Point() const { return m_folder / "mounted"; }

    std::string Mount() {
        if (geteuid() != 0) {
            return "mounting a file system needs the administrator";
        }
        if (access("/usr/sbin/mkfs.btrfs", X_OK) != 0 || access("/usr/bin/btrfs", X_OK) != 0) {
            return "no mkfs.btrfs (tools/install-deps installs btrfs-progs)";
        }
        std::string folder = "/tmp/corvex_btrfs_XXXXXX";
        if (mkdtemp(folder.data()) == nullptr || chmod(folder.c_str(), 0755) != 0) {
            return "no folder for the volume";
        }
        m_folder = folder;
        const std::filesystem::path image = m_folder / "volume.img";
        const int fd = open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ftruncate(fd, ImageBytes) == 0;
        if (fd >= 0) {
            close(fd);
        }
        if (!sized || RunProgram({"/usr/sbin/mkfs.btrfs", "-q", image.string()}).status != 0) {
            return "mkfs.btrfs made no volume";
        }
        const ProgramRun loop =
            RunProgram({"/usr/sbin/losetup", "--find", "--show", image.string()});
        if (loop.status != 0 || !loop.out.starts_with("/dev/")) {
            return "this machine gives no loop device";
        }
        m_device = loop.out.substr(0, loop.out.find('\n'));
        std::error_code error;
        std::filesystem::create_directory(Point(), error);
        if (error ||
            RunProgram({"/usr/bin/mount", "-t", "btrfs", m_device, Point().string()}).status != 0) {
            return "this kernel did not mount the btrfs volume";
        }
        m_mounted = true;
        if (RunProgram({"/usr/bin/btrfs", "subvolume", "create", Subvolume().string()}).status !=
                0 ||
            chmod(Subvolume().c_str(), 0755) != 0) {
            return "no subvolume could be made on the volume";
        }
        return {};
    }

    std::string m_refusal;
    std::filesystem::path m_folder;
    std::string m_device;
    bool m_mounted = false;
};

} // namespace test_support
