#pragma once
// File systems mounted through FUSE for every user, as teams and shared machines mount them, each
// in a folder under /tmp, unmounted and removed when the scope ends, whatever the test did:
// - ExfatVolume: an exFAT volume on a loop device, as a team's stick or a shared data partition
//   is: every file on it shows one owner (the administrator) and mode 0777, whoever made it.
// - Fat32Volume: a FAT32 volume in an image file through fusefat, the FUSE FAT driver used where
//   the kernel's is absent: every file shows the administrator as its owner and mode 0700, no
//   file keeps a mode, no name a second one, and every user may write every file, for the
//   driver decides alone.
// - SftpShare: a folder of this machine's shared over SFTP (sshfs, talking to the SFTP server
//   program directly, without a network), mounted without default_permissions: every file shows
//   the administrator as its owner and the mode it was made with, and every user may write
//   whatever the modes show, for the share's own program decides alone.
// - LockKeepingVolume: a folder of this machine's passed through by the tests' own file system
//   (tests/support/lock_keeping_fs.cpp), mounted with default_permissions so that the kernel
//   checks the modes as on a local disk, and every file shows the user who made it as its owner.
//   It keeps the flock locks taken on its files in its own program, as the clients of cluster
//   file systems keep theirs: they hold against each other, and none shows in /proc/locks.
// - TeamShare: a team's folder shown through bindfs as one member's: every file shows
//   TeamShareOwner and TeamShareGroup as its owner and group and the mode it has, the kernel judges
//   access by those (default_permissions), and only that owner may change a file's access, which
//   every other member is refused (EPERM), as on a CIFS share mounted with a forced owner and Unix
//   extensions. Files another member makes are his underneath.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/mounted_volume.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"

namespace test_support {

class ExfatVolume : public MountedVolume {
public:
    ExfatVolume() { m_refusal = Mount(); }

private:
    static constexpr off_t ImageBytes = 32 << 20;

    std::string Mount() {
        if (std::string refusal = MakeFolder("/tmp/corvex_exfat_XXXXXX"); !refusal.empty()) {
            return refusal;
        }
        const std::filesystem::path image = MakeImage(ImageBytes);
        if (image.empty() || RunProgram({"/usr/sbin/mkfs.exfat", image.string()}).status != 0) {
            return "mkfs.exfat made no volume (tools/install-deps installs exfatprogs)";
        }
        if (std::string refusal = AttachLoopDevice(image); !refusal.empty()) {
            return refusal;
        }
        return MountWith({"/usr/sbin/mount.exfat-fuse", "-o", "allow_other,uid=0,gid=0", m_device},
                         "mount.exfat-fuse did not mount the volume (tools/install-deps "
                         "installs exfat-fuse)");
    }
};

class Fat32Volume : public MountedVolume {
public:
    Fat32Volume() { m_refusal = Mount(); }

private:
    // The fewest clusters mkfs.vfat makes a FAT32 volume of, and some more.
    static constexpr off_t ImageBytes = 64 << 20;

    std::string Mount() {
        if (std::string refusal = MakeFolder("/tmp/corvex_fat_XXXXXX"); !refusal.empty()) {
            return refusal;
        }
        const std::filesystem::path image = MakeImage(ImageBytes);
        if (image.empty() ||
            RunProgram({"/usr/sbin/mkfs.vfat", "-F", "32", image.string()}).status != 0) {
            return "mkfs.vfat made no volume (tools/install-deps installs dosfstools)";
        }
        // rw+: the driver writes only when asked to.
        return MountWith({"/usr/bin/fusefat", "-o", "rw+,allow_other", image.string()},
                         "fusefat did not mount the volume (tools/install-deps installs fusefat)");
    }
};

class SftpShare : public MountedVolume {
public:
    SftpShare() { m_refusal = Mount(); }

private:
    static constexpr const char* SftpServer = "/usr/lib/openssh/sftp-server";

    std::string Mount() {
        if (std::string refusal = MakeFolder("/tmp/corvex_share_XXXXXX"); !refusal.empty()) {
            return refusal;
        }
        if (access(SftpServer, X_OK) != 0) {
            return "no SFTP server program (tools/install-deps installs openssh-sftp-server)";
        }
        // sshfs starts its "ssh" with the host and its own options: this one serves the
        // share's folder at once instead.
        const std::filesystem::path shared = m_folder / "shared";
        const std::filesystem::path server = m_folder / "serve";
        std::error_code error;
        std::filesystem::create_directory(shared, error);
        std::ofstream(server) << "#!/bin/sh\nexec " << SftpServer << "\n";
        if (error || chmod(server.c_str(), 0755) != 0 || chmod(shared.c_str(), 0777) != 0) {
            return "no folder for the share";
        }
        return MountWith({"/usr/bin/sshfs", "-o", "allow_other,ssh_command=" + server.string(),
                          "localhost:" + shared.string()},
                         "sshfs did not mount the share (tools/install-deps installs sshfs)");
    }
};

class LockKeepingVolume : public MountedVolume {
public:
    // program: the file system's program (LOCK_KEEPING_FS, which the build gives the test
    // programs that mount it), empty where it was not built.
    explicit LockKeepingVolume(const std::string& program) { m_refusal = Mount(program); }

private:
    std::string Mount(const std::string& program) {
        if (program.empty()) {
            return "the lock-keeping file system was not built (tools/install-deps installs "
                   "libfuse3-dev)";
        }
        if (std::string refusal = MakeFolder("/tmp/corvex_locks_XXXXXX"); !refusal.empty()) {
            return refusal;
        }
        // The folder passed through, which every user may write, as the share's.
        const std::filesystem::path passed = m_folder / "passed";
        std::error_code error;
        std::filesystem::create_directory(passed, error);
        if (error || chmod(passed.c_str(), 0777) != 0) {
            return "no folder for the volume";
        }
        // Each flock that waits for a hold keeps one of the program's threads: enough of them
        // that waiting saves never leave none for the calls that would let them go on.
        return MountWith(
            {program, "-o", "allow_other,default_permissions,max_threads=64", passed.string()},
            "the lock-keeping file system did not mount (tools/install-deps "
            "installs fuse3)");
    }
};

// The owner and group every file of a TeamShare shows.
inline constexpr uid_t TeamShareOwner = VolumeOwner;
inline constexpr gid_t TeamShareGroup = 54400;

class TeamShare : public MountedVolume {
public:
    // options: more options of bindfs ("--xattr-ro"); forced: every file shows the share's owner
    // and group, else the owner and group it has.
    explicit TeamShare(std::vector<std::string> options = {}, bool forced = true) {
        m_refusal = Mount(std::move(options), forced);
    }

    // The team's folder the share shows, as its own file system holds it.
    std::filesystem::path Underneath() const { return m_folder / "team"; }

private:
    static constexpr const char* Bindfs = "/usr/bin/bindfs";

    std::string Mount(std::vector<std::string> options, bool forced) {
        if (std::string refusal = MakeFolder("/tmp/corvex_team_XXXXXX"); !refusal.empty()) {
            return refusal;
        }
        if (access(Bindfs, X_OK) != 0) {
            return "no bindfs (tools/install-deps installs bindfs)";
        }
        std::error_code error;
        std::filesystem::create_directory(Underneath(), error);
        if (error || chmod(Underneath().c_str(), 0777) != 0) {
            return "no folder for the share";
        }
        std::vector<std::string> mount = {Bindfs, "-o", "allow_other"};
        if (forced) {
            mount.push_back("--force-user=" + std::to_string(TeamShareOwner));
            mount.push_back("--force-group=" + std::to_string(TeamShareGroup));
        }
        mount.insert(mount.end(), options.begin(), options.end());
        mount.push_back(Underneath().string());
        return MountWith(mount, "bindfs did not mount the share (tools/install-deps installs "
                                "bindfs; it needs FUSE)");
    }
};

} // namespace test_support
