#pragma once
// A btrfs volume on a loop device with a subvolume in it, as several Linux distributions install
// their users' folders: the machine's list of file locks (/proc/locks) names its files by the
// device of the whole file system, while stat gives each subvolume a device of its own.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/mounted_volume.h"
#include "tests/support/run_program.h"

namespace test_support {

class BtrfsVolume : public MountedVolume {
public:
    BtrfsVolume() { m_refusal = Mount(); }

    // The subvolume, which every user may enter.
    std::filesystem::path Subvolume() const { return Path() / "subvolume"; }

private:
    // The smallest volume mkfs.btrfs makes with its default layout, and some room.
    static constexpr off_t ImageBytes = 160 << 20;

    std::string Mount() {
        if (std::string refusal = MakeFolder("/tmp/corvex_btrfs_XXXXXX", Driver::Kernel);
            !refusal.empty()) {
            return refusal;
        }
        if (access("/usr/sbin/mkfs.btrfs", X_OK) != 0 || access("/usr/bin/btrfs", X_OK) != 0) {
            return "no mkfs.btrfs (tools/install-deps installs btrfs-progs)";
        }
        const std::filesystem::path image = MakeImage(ImageBytes);
        if (image.empty() ||
            RunProgram({"/usr/sbin/mkfs.btrfs", "-q", image.string()}).status != 0) {
            return "mkfs.btrfs made no volume";
        }
        if (std::string refusal = AttachLoopDevice(image); !refusal.empty()) {
            return refusal;
        }
        if (std::string refusal = MountWith({"/usr/bin/mount", "-t", "btrfs", m_device},
                                            "this kernel did not mount the btrfs volume");
            !refusal.empty()) {
            return refusal;
        }
        if (RunProgram({"/usr/bin/btrfs", "subvolume", "create", Subvolume().string()}).status !=
                0 ||
            chmod(Subvolume().c_str(), 0755) != 0) {
            return "no subvolume could be made on the volume";
        }
        return {};
    }
};

} // namespace test_support
