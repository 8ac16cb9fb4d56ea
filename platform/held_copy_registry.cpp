/*
 * Keeps one small file per listed copy in a private folder: its name starts with the device and
 * inode of the rewritten file, and its contents hold the copy's own device and inode and both
 * absolute names. RegisterHeldCopy writes such an entry and returns its path, which ForgetHeldCopy
 * takes to delete it. HeldCopiesOf builds the same name start from a device and inode and returns
 * the matching entries that parse. Writer and reader have to agree on that start and on the byte
 * layout, since an entry that fits neither is passed over silently.
 */
#include "platform/held_copy_registry.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app_folders.h"
#include "platform/byte_order.h"
#include "platform/file_replacement.h"
#include "platform/folder_entries.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// An entry: a mark, the copy's device and inode, then the copy's name and the file's, each led by
// its length.
constexpr std::array<uint8_t, 8> EntryMark = {'C', 'V', 'X', 'L', 'I', 'S', 'T', 1};
constexpr size_t LargestEntry = 64 * 1024;

// The entries of one file share this start, so that its copies are found without reading the
// others'.
std::string EntryPrefix(uint64_t device, uint64_t inode) {
    // Device 5 and inode 12 give "5-12-"; the closing dash keeps the entries of inode 123 from
    // matching.
    return std::to_string(device) + "-" + std::to_string(inode) + "-";
}

void PutName(ByteWriter& out, const std::string& name) {
    out.U64(name.size());
    out.Text(name);
}

// A name led by its length; nullopt when it is empty or runs past the end.
std::optional<fs::path> TakeName(ByteReader& in) {
    const uint64_t length = in.U64();
    // The length is held against the bytes left before the string is made, so a damaged length
    // cannot ask for a huge allocation.
    if (!in.Ok() || length == 0 || length > in.Remaining()) {
        return std::nullopt;
    }
    std::string name(length, '\0');
    in.Bytes(std::span(reinterpret_cast<uint8_t*>(name.data()), name.size()));
    return fs::path(std::move(name));
}

std::optional<HeldCopyEntry> ParseEntry(const fs::path& entry, std::string_view bytes) {
    ByteReader in(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::array<uint8_t, EntryMark.size()> mark{};
    if (!in.Bytes(mark) || mark != EntryMark) {
        return std::nullopt;
    }
    const uint64_t device = in.U64();
    const uint64_t inode = in.U64();
    std::optional<fs::path> copy = TakeName(in);
    std::optional<fs::path> target = copy ? TakeName(in) : std::nullopt;
    // Bytes left over after the second name refuse the entry too.
    if (!target || in.Remaining() != 0) {
        return std::nullopt;
    }
    // This device and inode are the copy's; those of the rewritten file stand only in the entry's
    // name.
    return HeldCopyEntry{entry, std::move(*copy), std::move(*target), device, inode};
}

// The list's folder, made when missing; empty when it is not the user's private folder.
fs::path ListFolder(bool make) {
    const fs::path folder = HeldCopyRegistryFolder();
    if (make) {
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        return EnsurePrivateFolder(folder) ? folder : fs::path();
    }
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. Any right
    // for group or others refuses it as well: 0700 passes, 0750 does not.
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
                   (info.st_mode & 077) == 0
               ? folder
               : fs::path();
}

} // namespace

fs::path RegisterHeldCopy(const fs::path& copy, int held, const fs::path& targetPath, int target) {
    struct stat kept {};
    struct stat rewritten {};
    std::error_code error;
    // Absolute names keep the entry meaningful to a program started in another working directory.
    // A failure of either call leaves folder empty, which the check below catches.
    const fs::path copyName = fs::absolute(copy, error);
    const fs::path targetName = error ? fs::path() : fs::absolute(targetPath, error);
    const fs::path folder = error ? fs::path() : ListFolder(true);
    // fstat asks the open descriptors, so the identities are those of the files in use even if
    // their names have since moved to others.
    if (folder.empty() || fstat(held, &kept) != 0 || fstat(target, &rewritten) != 0) {
        return {};
    }
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    // ParseEntry reads these fields back in the same order.
    out.Bytes(EntryMark);
    out.U64(static_cast<uint64_t>(kept.st_dev));
    out.U64(static_cast<uint64_t>(kept.st_ino));
    PutName(out, copyName.string());
    PutName(out, targetName.string());
    const CreatedFile created =
        CreateUniqueFile(folder.string(),
                         EntryPrefix(static_cast<uint64_t>(rewritten.st_dev),
                                     static_cast<uint64_t>(rewritten.st_ino)),
                         "", 0600);
    FileDescriptor entry(created.fd);
    if (entry.Get() < 0) {
        return {};
    }
    if (!WriteAll(entry.Get(),
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ||
        fsync(entry.Get()) != 0) {
        // A half-written entry is removed, so a failure leaves nothing listed.
        unlink(created.path.c_str());
        return {};
    }
    // fsync covers the entry's contents; its name belongs to the folder, which needs a sync of its
    // own.
    SyncFolder(folder);
    return created.path;
}

void ForgetHeldCopy(const fs::path& entry) {
    // An empty path is what a failed RegisterHeldCopy returns, and nothing is done for it.
    if (!entry.empty()) {
        unlink(entry.c_str());
    }
}

std::vector<HeldCopyEntry> HeldCopiesOf(uint64_t device, uint64_t inode) {
    std::vector<HeldCopyEntry> copies;
    const fs::path folder = ListFolder(false);
    if (folder.empty()) {
        return copies;
    }
    const std::string prefix = EntryPrefix(device, inode);
    ForEachEntryName(folder, [&](std::string_view name) {
        if (!IsUniqueName(name, prefix)) {
            return;
        }
        const fs::path entry = folder / name;
        const FileReadResult read = ReadSmallFile(entry, LargestEntry);
        std::optional<HeldCopyEntry> parsed =
            read.status == FileReadStatus::Ok ? ParseEntry(entry, read.bytes) : std::nullopt;
        if (parsed) {
            copies.push_back(std::move(*parsed));
        }
    });
    return copies;
}

} // namespace platform
