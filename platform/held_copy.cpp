#include "platform/held_copy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/byte_order.h"
#include "platform/file_replacement.h"

namespace platform {
namespace {

constexpr std::string_view HeldCopySuffix = ".corvex-old";

// The record at the head of a copy: a mark, the device and inode of the rewritten file, the
// length of the old contents, which follow it, and the length of the new contents, whose page
// fingerprints follow the old contents.
constexpr std::array<uint8_t, 8> HeldCopyMark = {'C', 'V', 'X', 'H', 'E', 'L', 'D', 1};
constexpr off_t RecordBytes = 40;
constexpr off_t FingerprintBytes = 8;
// The unit a killed write leaves whole: the kernel copies a write into the file page by page
// and stops only between pages.
constexpr off_t PageBytes = 4096;

RewriteStageHook g_stageHook = nullptr;

struct HeldRecord {
    uint64_t device = 0;
    uint64_t inode = 0;
    off_t oldBytes = 0;
    off_t newBytes = 0;
};

off_t PageCount(off_t bytes) {
    return (bytes + PageBytes - 1) / PageBytes;
}

uint64_t Fingerprint(const uint8_t* bytes, size_t count) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

bool ReadAt(int fd, uint8_t* bytes, size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t read = pread(fd, bytes, count, offset);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return false;
        }
        bytes += read;
        count -= static_cast<size_t>(read);
        offset += read;
    }
    return true;
}

bool WriteAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t written = pwrite(fd, bytes, count, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

// Copies source from offset on (length bytes, or up to its end when length is negative) to target
// at to; the number of bytes copied, or -1 on any error.
off_t CopyRange(int source, off_t from, off_t length, int target, off_t to) {
    std::vector<uint8_t> buffer(65536);
    off_t copied = 0;
    while (length < 0 || copied < length) {
        const size_t want =
            length < 0 ? buffer.size()
                       : static_cast<size_t>(std::min<off_t>(length - copied, buffer.size()));
        const ssize_t count = pread(source, buffer.data(), want, from + copied);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 || (count == 0 && length >= 0)) {
            return -1;
        }
        if (count == 0) {
            break;
        }
        if (!WriteAt(target, buffer.data(), static_cast<size_t>(count), to + copied)) {
            return -1;
        }
        copied += count;
    }
    return copied;
}

// Appends the fingerprint of every page of the first bytes of replacement to held at offset.
bool WriteFingerprints(int replacement, off_t bytes, int held, off_t offset) {
    std::vector<uint8_t> page(PageBytes);
    std::vector<uint8_t> prints;
    for (off_t at = 0; at < bytes; at += PageBytes) {
        const size_t length = static_cast<size_t>(std::min(PageBytes, bytes - at));
        if (!ReadAt(replacement, page.data(), length, at)) {
            return false;
        }
        prints.resize(prints.size() + FingerprintBytes);
        StoreLe64(prints.data() + prints.size() - FingerprintBytes,
                  Fingerprint(page.data(), length));
        if (prints.size() >= 65536 || at + PageBytes >= bytes) {
            if (!WriteAt(held, prints.data(), prints.size(), offset)) {
                return false;
            }
            offset += static_cast<off_t>(prints.size());
            prints.clear();
        }
    }
    return true;
}

// The record of a copy whose length matches it; nullopt for anything else.
std::optional<HeldRecord> ReadRecord(int held, off_t heldBytes) {
    std::array<uint8_t, RecordBytes> bytes{};
    if (heldBytes < RecordBytes || !ReadAt(held, bytes.data(), bytes.size(), 0) ||
        !std::equal(HeldCopyMark.begin(), HeldCopyMark.end(), bytes.begin())) {
        return std::nullopt;
    }
    HeldRecord record{LoadLe64(&bytes[8]), LoadLe64(&bytes[16]),
                      static_cast<off_t>(LoadLe64(&bytes[24])),
                      static_cast<off_t>(LoadLe64(&bytes[32]))};
    if (record.oldBytes < 0 || record.newBytes < 0 || record.oldBytes > heldBytes ||
        record.newBytes / PageBytes > heldBytes ||
        RecordBytes + record.oldBytes + PageCount(record.newBytes) * FingerprintBytes !=
            heldBytes) {
        return std::nullopt;
    }
    return record;
}

enum class TargetState {
    HalfWritten, // only pages of the old and of the new contents, each in its place
    Written,     // the whole new contents
    Changed,     // anything else
};

// Whether page (the target's bytes at at) is the old contents' page there.
bool IsOldPage(int held, const HeldRecord& record, const std::vector<uint8_t>& page, off_t at,
               std::vector<uint8_t>& old) {
    const off_t oldLength = std::clamp<off_t>(record.oldBytes - at, 0, PageBytes);
    return static_cast<off_t>(page.size()) == oldLength && oldLength > 0 &&
           ReadAt(held, old.data(), page.size(), RecordBytes + at) &&
           std::equal(page.begin(), page.end(), old.begin());
}

// Whether page starts with the new contents' page there, followed by nothing or by the old
// contents (the end of shorter new contents before the file was cut to their length).
bool IsNewPage(int held, const HeldRecord& record, const std::vector<uint8_t>& page, off_t at,
               std::vector<uint8_t>& old) {
    const off_t newLength = std::clamp<off_t>(record.newBytes - at, 0, PageBytes);
    std::array<uint8_t, FingerprintBytes> print{};
    if (newLength == 0 || static_cast<off_t>(page.size()) < newLength ||
        !ReadAt(held, print.data(), print.size(),
                RecordBytes + record.oldBytes + at / PageBytes * FingerprintBytes) ||
        Fingerprint(page.data(), static_cast<size_t>(newLength)) != LoadLe64(print.data())) {
        return false;
    }
    const size_t rest = page.size() - static_cast<size_t>(newLength);
    return rest == 0 || (at + static_cast<off_t>(page.size()) <= record.oldBytes &&
                         ReadAt(held, old.data(), rest, RecordBytes + at + newLength) &&
                         std::equal(page.begin() + newLength, page.end(), old.begin()));
}

TargetState CompareTarget(int held, const HeldRecord& record, int target, off_t targetBytes) {
    // A rewrite writes from the start and cuts the file only once the new contents are whole:
    // until then the file is as long as the longer of the old contents and the part written.
    const off_t longest = std::max(record.oldBytes, record.newBytes);
    if (targetBytes != record.newBytes &&
        (targetBytes < record.oldBytes || targetBytes > longest)) {
        return TargetState::Changed;
    }
    std::vector<uint8_t> page;
    std::vector<uint8_t> old(PageBytes);
    bool allNew = targetBytes == record.newBytes;
    for (off_t at = 0; at < targetBytes; at += PageBytes) {
        page.resize(static_cast<size_t>(std::min(PageBytes, targetBytes - at)));
        if (!ReadAt(target, page.data(), page.size(), at)) {
            return TargetState::Changed;
        }
        const bool isNew = IsNewPage(held, record, page, at, old);
        if (!isNew && !IsOldPage(held, record, page, at, old)) {
            return TargetState::Changed;
        }
        allNew = allNew && isNew;
    }
    return allNew ? TargetState::Written : TargetState::HalfWritten;
}

// What becomes of the copy under name beside path (see RestoreInterruptedRewrite).
HeldCopyOutcome SettleCopy(const std::filesystem::path& name, const std::filesystem::path& path) {
    FileDescriptor held(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A name the file system refuses (a path too long) holds no copy either.
    if (held.Get() < 0 && (errno == ENOENT || errno == ENAMETOOLONG)) {
        return HeldCopyOutcome::None;
    }
    struct stat kept {};
    if (held.Get() < 0 || fstat(held.Get(), &kept) != 0 || !S_ISREG(kept.st_mode) ||
        kept.st_uid != geteuid()) {
        return HeldCopyOutcome::LeftAlone;
    }
    if (flock(held.Get(), LOCK_EX | LOCK_NB) != 0) {
        return HeldCopyOutcome::None; // a save under way keeps it, and removes it when done
    }
    const std::optional<HeldRecord> record = ReadRecord(held.Get(), kept.st_size);
    FileDescriptor target(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat current {};
    if (!record || target.Get() < 0 || fstat(target.Get(), &current) != 0 ||
        !S_ISREG(current.st_mode) || static_cast<uint64_t>(current.st_dev) != record->device ||
        static_cast<uint64_t>(current.st_ino) != record->inode) {
        return HeldCopyOutcome::LeftAlone;
    }
    switch (CompareTarget(held.Get(), *record, target.Get(), current.st_size)) {
    case TargetState::Written:
        RemoveIfSameFile(name, kept.st_dev, kept.st_ino);
        return HeldCopyOutcome::Finished;
    case TargetState::HalfWritten:
        if (!PutHeldCopyBack(held.Get(), target.Get())) {
            return HeldCopyOutcome::LeftAlone;
        }
        RemoveIfSameFile(name, kept.st_dev, kept.st_ino);
        return HeldCopyOutcome::Restored;
    case TargetState::Changed:
        break;
    }
    return HeldCopyOutcome::LeftAlone;
}

// The copy under the fixed name, then those a rewrite keeps while another copy has the fixed name:
// that name followed by "." and a random part. Of the latter only complete copies count: a rewrite
// touches the file only once its copy is complete, so an incomplete one has nothing to put back.
std::vector<std::filesystem::path> CopiesBeside(const std::filesystem::path& path) {
    const std::filesystem::path fixed = HeldCopyPath(path);
    std::vector<std::filesystem::path> names{fixed};
    const std::string prefix = fixed.filename().string() + ".";
    // Read with the system's calls, which report a lack of memory by their result: the library's
    // iterator may end the program then.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(FolderOf(path).c_str()), closedir);
    while (folder != nullptr) {
        const dirent* entry = readdir(folder.get());
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + UniqueNameLength || !name.starts_with(prefix)) {
            continue;
        }
        const std::filesystem::path copy = FolderOf(path) / name;
        FileDescriptor held(open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat kept {};
        if (held.Get() >= 0 && fstat(held.Get(), &kept) == 0 && S_ISREG(kept.st_mode) &&
            ReadRecord(held.Get(), kept.st_size)) {
            names.push_back(copy);
        }
    }
    return names;
}

} // namespace

std::filesystem::path HeldCopyPath(const std::filesystem::path& path) {
    return HiddenSiblingPath(path, HeldCopySuffix);
}

bool CopyContents(int source, int target) {
    const off_t copied = CopyRange(source, 0, -1, target, 0);
    return copied >= 0 && ftruncate(target, copied) == 0 && fsync(target) == 0;
}

bool WriteHeldCopy(int held, int target, int replacement) {
    struct stat rewritten {};
    struct stat replacing {};
    if (fstat(target, &rewritten) != 0 || fstat(replacement, &replacing) != 0) {
        return false;
    }
    const off_t oldBytes = CopyRange(target, 0, -1, held, RecordBytes);
    if (oldBytes < 0 ||
        !WriteFingerprints(replacement, replacing.st_size, held, RecordBytes + oldBytes)) {
        return false;
    }
    std::array<uint8_t, RecordBytes> record{};
    std::copy(HeldCopyMark.begin(), HeldCopyMark.end(), record.begin());
    StoreLe64(&record[8], static_cast<uint64_t>(rewritten.st_dev));
    StoreLe64(&record[16], static_cast<uint64_t>(rewritten.st_ino));
    StoreLe64(&record[24], static_cast<uint64_t>(oldBytes));
    StoreLe64(&record[32], static_cast<uint64_t>(replacing.st_size));
    return WriteAt(held, record.data(), record.size(), 0) && fsync(held) == 0;
}

bool PutHeldCopyBack(int held, int target) {
    struct stat kept {};
    if (fstat(held, &kept) != 0) {
        return false;
    }
    const std::optional<HeldRecord> record = ReadRecord(held, kept.st_size);
    return record && CopyRange(held, RecordBytes, record->oldBytes, target, 0) >= 0 &&
           ftruncate(target, record->oldBytes) == 0 && fsync(target) == 0;
}

HeldCopyOutcome RestoreInterruptedRewrite(const std::filesystem::path& path,
                                          std::vector<std::filesystem::path>* leftAlone) {
    HeldCopyOutcome outcome = HeldCopyOutcome::None;
    for (const std::filesystem::path& name : CopiesBeside(path)) {
        const HeldCopyOutcome settled = SettleCopy(name, path);
        if (settled == HeldCopyOutcome::LeftAlone && leftAlone != nullptr) {
            leftAlone->push_back(name);
        }
        outcome = std::max(outcome, settled);
    }
    return outcome;
}

void SetRewriteStageHook(RewriteStageHook hook) {
    g_stageHook = hook;
}

void ReachRewriteStage(RewriteStage stage, int target) {
    if (g_stageHook != nullptr) {
        g_stageHook(stage, target);
    }
}

} // namespace platform
