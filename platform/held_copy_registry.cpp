#include "platform/held_copy_registry.h"

#include <array>
#include <dirent.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app_folders.h"
#include "platform/byte_order.h"
#include "platform/file_replacement.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// An entry: a mark, the copy's device and inode, then the copy's name and the file's, each led by
// its length.
constexpr std::array<uint8_t, 8> EntryMark = {'C', 'V', 'X', 'L', 'I', 'S', 'T', 1};
constexpr size_t NumberBytes = 8;
constexpr size_t LargestEntry = 64 * 1024;

// The entries of one file share this start, so that its copies are found without reading the
// others'.
std::string EntryPrefix(uint64_t device, uint64_t inode) {
    return std::to_string(device) + "-" + std::to_string(inode) + "-";
}

void AppendNumber(std::string& bytes, uint64_t value) {
    std::array<uint8_t, NumberBytes> number{};
    StoreLe64(number.data(), value);
    bytes.append(number.begin(), number.end());
}

void AppendName(std::string& bytes, const std::string& name) {
    AppendNumber(bytes, name.size());
    bytes += name;
}

// Reads a number at at, moving at past it; nullopt past the end.
std::optional<uint64_t> TakeNumber(std::string_view bytes, size_t& at) {
    if (bytes.size() - at < NumberBytes) {
        return std::nullopt;
    }
    const uint64_t value = LoadLe64(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    at += NumberBytes;
    return value;
}

std::optional<fs::path> TakeName(std::string_view bytes, size_t& at) {
    const std::optional<uint64_t> length = TakeNumber(bytes, at);
    if (!length || *length == 0 || bytes.size() - at < *length) {
        return std::nullopt;
    }
    fs::path name(std::string(bytes.substr(at, *length)));
    at += *length;
    return name;
}

std::optional<HeldCopyEntry> ParseEntry(const fs::path& entry, std::string_view bytes) {
    if (bytes.size() < EntryMark.size() ||
        bytes.substr(0, EntryMark.size()) !=
            std::string_view(reinterpret_cast<const char*>(EntryMark.data()), EntryMark.size())) {
        return std::nullopt;
    }
    size_t at = EntryMark.size();
    const std::optional<uint64_t> device = TakeNumber(bytes, at);
    const std::optional<uint64_t> inode = TakeNumber(bytes, at);
    std::optional<fs::path> copy = device && inode ? TakeName(bytes, at) : std::nullopt;
    std::optional<fs::path> target = copy ? TakeName(bytes, at) : std::nullopt;
    if (!target || at != bytes.size()) {
        return std::nullopt;
    }
    return HeldCopyEntry{entry, std::move(*copy), std::move(*target), *device, *inode};
}

// The list's folder, made when missing; empty when it is not the user's private folder.
fs::path ListFolder(bool make) {
    const fs::path folder = HeldCopyRegistryFolder();
    if (make) {
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        return EnsurePrivateFolder(folder) ? folder : fs::path();
    }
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
    const fs::path copyName = fs::absolute(copy, error);
    const fs::path targetName = error ? fs::path() : fs::absolute(targetPath, error);
    const fs::path folder = error ? fs::path() : ListFolder(true);
    if (folder.empty() || fstat(held, &kept) != 0 || fstat(target, &rewritten) != 0) {
        return {};
    }
    std::string bytes(EntryMark.begin(), EntryMark.end());
    AppendNumber(bytes, static_cast<uint64_t>(kept.st_dev));
    AppendNumber(bytes, static_cast<uint64_t>(kept.st_ino));
    AppendName(bytes, copyName.string());
    AppendName(bytes, targetName.string());
    const CreatedFile created =
        CreateUniqueFile(folder.string(),
                         EntryPrefix(static_cast<uint64_t>(rewritten.st_dev),
                                     static_cast<uint64_t>(rewritten.st_ino)),
                         "", 0600);
    FileDescriptor entry(created.fd);
    if (entry.Get() < 0) {
        return {};
    }
    if (!WriteAll(entry.Get(), bytes) || fsync(entry.Get()) != 0) {
        unlink(created.path.c_str());
        return {};
    }
    SyncFolder(folder);
    return created.path;
}

void ForgetHeldCopy(const fs::path& entry) {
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
    // Read with the system's calls, which report a lack of memory by their result.
    const std::unique_ptr<DIR, int (*)(DIR*)> list(opendir(folder.c_str()), closedir);
    while (list != nullptr) {
        const dirent* found = readdir(list.get());
        if (found == nullptr) {
            break;
        }
        const std::string_view name = found->d_name;
        if (name.size() != prefix.size() + UniqueNameLength || !name.starts_with(prefix)) {
            continue;
        }
        const fs::path entry = folder / name;
        const FileReadResult read = ReadSmallFile(entry, LargestEntry);
        std::optional<HeldCopyEntry> parsed =
            read.status == FileReadStatus::Ok ? ParseEntry(entry, read.bytes) : std::nullopt;
        if (parsed) {
            copies.push_back(std::move(*parsed));
        }
    }
    return copies;
}

} // namespace platform
