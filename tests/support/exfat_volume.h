#pragma once
// An exFAT volume mounted through FUSE for every user, as a team's stick or a shared data
// partition is: every file on it shows one owner (the administrator) and mode 0777, whoever made
// it. It lives in an image file under /tmp on a loop device, and is unmounted, detached and
// removed when the scope ends, whatever the test did.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/run_program.h"

namespace test_support {

class ExfatVolume {
public:
    ExfatVolume() { m_refusal = Mount(); }
    ~ExfatVolume() {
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
    ExfatVolume(const ExfatVolume&) = delete;
    ExfatVolume& operator=(const ExfatVolume&) = delete;

    // Empty when the volume is mounted; else why this machine cannot mount it.
    const std::string& Refusal() const { return m_refusal; }
    // Where it is mounted.
    const std::filesystem::path& Path() const { return m_mounted; }

private:
    static constexpr off_t ImageBytes = 32 << 20;

    std::string Mount() {
        if (geteuid() != 0) {
            return "mounting a volume needs the administrator";
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            return "this machine has no /dev/fuse";
        }
        std::string folder = "/tmp/corvex_exfat_XXXXXX";
        // Every user passes through to the volume.
        if (mkdtemp(folder.data()) == nullptr || chmod(folder.c_str(), 0755) != 0) {
            return "no folder for the volume's image";
        }
        m_folder = folder;
        const std::filesystem::path image = m_folder / "volume.img";
        const int fd = open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ftruncate(fd, ImageBytes) == 0;
        if (fd >= 0) {
            close(fd);
        }
        if (!sized || RunProgram({"/usr/sbin/mkfs.exfat", image.string()}).status != 0) {
            return "mkfs.exfat made no volume (tools/install-deps installs exfatprogs)";
        }
        const ProgramRun loop =
            RunProgram({"/usr/sbin/losetup", "--find", "--show", image.string()});
        if (loop.status != 0 || !loop.out.starts_with("/dev/")) {
            return "this machine gives no loop device";
        }
        m_device = loop.out.substr(0, loop.out.find('\n'));
        const std::filesystem::path point = m_folder / "volume";
        std::error_code error;
        std::filesystem::create_directory(point, error);
        if (error || RunProgram({"/usr/sbin/mount.exfat-fuse", "-o", "allow_other,uid=0,gid=0",
                                 m_device, point.string()})
                             .status != 0) {
            return "mount.exfat-fuse did not mount the volume (tools/install-deps installs "
                   "exfat-fuse)";
        }
        m_mounted = point;
        return {};
    }

    // Whether the volume is still mounted: a folder that is is never removed.
    bool IsMounted() const {
        return !m_mounted.empty() &&
               RunProgram({"/usr/bin/mountpoint", "--quiet", m_mounted.string()}).status == 0;
    }

    std::string m_refusal;
    std::filesystem::path m_folder;
    std::string m_device;
    std::filesystem::path m_mounted;
};

} // namespace test_support
