#include "platform/held_copy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/byte_order.h"
#include "platform/file_replacement.h"
#include "platform/held_copy_registry.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view HeldCopySuffix = ".corvex-old";

// The record at the head of a copy: a mark, the device and inode of the rewritten file, the
// length of the old contents, which follow the record, the length of the new contents, whose page
// fingerprints follow the old contents, the start of the system the rewrite ran under, and the
// rewrite's progress.
constexpr std::array<uint8_t, 8> HeldCopyMark = {'C', 'V', 'X', 'H', 'E', 'L', 'D', 2};
constexpr off_t BootIdAt = 40;
constexpr size_t BootIdBytes = 40;
constexpr off_t ProgressAt = BootIdAt + BootIdBytes;
constexpr size_t ProgressBytes = 56;
constexpr off_t RecordBytes = ProgressAt + ProgressBytes;
constexpr off_t FingerprintBytes = 8;
// The unit a killed write leaves whole: the kernel copies a write into the file page by page
// and stops only between pages. The rewrite writes one page at a time, so that at most one page
// is ever written without the copy recording it.
constexpr off_t PageBytes = 4096;
// A write changes the file's change time as it begins; one that is later than this after the
// rewrite's step began is no change of the rewrite's.
constexpr time_t StepSeconds = 5;

using BootId = std::array<uint8_t, BootIdBytes>;

// The steps of a rewrite that the progress marks.
constexpr uint64_t UnderWay = 1;    // a change of the file began that the progress does not record
constexpr uint64_t Cut = 2;         // the file is cut, or being cut, to the new contents' length
constexpr uint64_t PuttingBack = 4; // the old contents are being put back

// How far the rewrite came: the new bytes written over the file, and the file's change time once
// they were; while a step is under way, how far it may reach and when it began.
struct Progress {
    timespec changed{};
    timespec started{};
    off_t done = 0;
    off_t reach = 0;
    uint64_t steps = 0;
};

struct HeldRecord {
    uint64_t device = 0;
    uint64_t inode = 0;
    off_t oldBytes = 0;
    off_t newBytes = 0;
    BootId boot{};
    Progress progress;
};

RewriteStageHook g_stageHook = nullptr;

// The identity of the running system's start: a copy made under another one may record less than
// the disk holds, as the pages of a file and its times reach the disk in no fixed order.
const BootId& RunningBoot() {
    static const BootId boot = [] {
        BootId id{};
        const FileReadResult read = ReadSmallFile("/proc/sys/kernel/random/boot_id", 64);
        std::copy_n(read.bytes.begin(), std::min(read.bytes.size(), id.size()), id.begin());
        return id;
    }();
    return boot;
}

off_t PageCount(off_t bytes) {
    return (bytes + PageBytes - 1) / PageBytes;
}

uint64_t Fingerprint(const uint8_t* bytes, size_t count) {
    return ContinueMark(EmptyMark, std::string_view(reinterpret_cast<const char*>(bytes), count));
}

bool ReadAt(int fd, uint8_t* bytes, size_t count, off_t offset) {
    return ReadFully(fd, bytes, count, offset) == static_cast<ssize_t>(count);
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
        const ssize_t count = ReadFully(source, buffer.data(), want, from + copied);
        const bool atEnd = count >= 0 && static_cast<size_t>(count) < want;
        if (count < 0 || (atEnd && length >= 0) ||
            !WriteAt(target, buffer.data(), static_cast<size_t>(count), to + copied)) {
            return -1;
        }
        copied += count;
        if (atEnd) {
            break;
        }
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

void StoreTime(uint8_t* bytes, const timespec& time) {
    StoreLe64(bytes, static_cast<uint64_t>(time.tv_sec));
    StoreLe64(bytes + 8, static_cast<uint64_t>(time.tv_nsec));
}

timespec LoadTime(const uint8_t* bytes) {
    timespec time{};
    time.tv_sec = static_cast<time_t>(LoadLe64(bytes));
    time.tv_nsec = static_cast<long>(LoadLe64(bytes + 8));
    return time;
}

// The progress is written in one piece of the copy's first page, which a kill leaves whole.
bool RecordProgress(int held, const Progress& progress) {
    std::array<uint8_t, ProgressBytes> bytes{};
    StoreTime(&bytes[0], progress.changed);
    StoreTime(&bytes[16], progress.started);
    StoreLe64(&bytes[32], static_cast<uint64_t>(progress.done));
    StoreLe64(&bytes[40], static_cast<uint64_t>(progress.reach));
    StoreLe64(&bytes[48], progress.steps);
    return WriteAt(held, bytes.data(), bytes.size(), ProgressAt);
}

// Records that a step which may bring the new bytes up to reach begins.
bool BeginStep(int held, Progress& progress, off_t reach, uint64_t step) {
    clock_gettime(CLOCK_REALTIME, &progress.started);
    progress.reach = reach;
    progress.steps |= UnderWay | step;
    return RecordProgress(held, progress);
}

// Records the step under way as done, with the change time it gave the file.
bool EndStep(int held, Progress& progress, int target) {
    struct stat changed {};
    if (fstat(target, &changed) != 0) {
        return false;
    }
    progress.changed = changed.st_ctim;
    progress.done = progress.reach;
    progress.steps &= ~UnderWay;
    return RecordProgress(held, progress);
}

// The record of a copy whose length matches it; nullopt for anything else.
std::optional<HeldRecord> ReadRecord(int held) {
    struct stat kept {};
    std::array<uint8_t, RecordBytes> bytes{};
    if (fstat(held, &kept) != 0 || kept.st_size < RecordBytes ||
        !ReadAt(held, bytes.data(), bytes.size(), 0) ||
        !std::equal(HeldCopyMark.begin(), HeldCopyMark.end(), bytes.begin())) {
        return std::nullopt;
    }
    HeldRecord record{LoadLe64(&bytes[8]),
                      LoadLe64(&bytes[16]),
                      static_cast<off_t>(LoadLe64(&bytes[24])),
                      static_cast<off_t>(LoadLe64(&bytes[32])),
                      {},
                      {}};
    std::copy_n(&bytes[BootIdAt], BootIdBytes, record.boot.begin());
    const uint8_t* progress = &bytes[ProgressAt];
    record.progress = {LoadTime(progress), LoadTime(progress + 16),
                       static_cast<off_t>(LoadLe64(progress + 32)),
                       static_cast<off_t>(LoadLe64(progress + 40)), LoadLe64(progress + 48)};
    const Progress& p = record.progress;
    if (record.oldBytes < 0 || record.newBytes < 0 || record.oldBytes > kept.st_size ||
        record.newBytes / PageBytes > kept.st_size ||
        RecordBytes + record.oldBytes + PageCount(record.newBytes) * FingerprintBytes !=
            kept.st_size ||
        p.done < 0 || p.done > p.reach || p.reach > record.newBytes) {
        return std::nullopt;
    }
    return record;
}

// Fills held (a new, empty file) with the copy of target's present contents, naming target, the
// pages of the contents that will replace them, read from replacement, and the running system;
// synced to the disk. False on any error.
bool FillCopy(int held, int target, int replacement) {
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
    std::array<uint8_t, ProgressAt> head{};
    std::copy(HeldCopyMark.begin(), HeldCopyMark.end(), head.begin());
    StoreLe64(&head[8], static_cast<uint64_t>(rewritten.st_dev));
    StoreLe64(&head[16], static_cast<uint64_t>(rewritten.st_ino));
    StoreLe64(&head[24], static_cast<uint64_t>(oldBytes));
    StoreLe64(&head[32], static_cast<uint64_t>(replacing.st_size));
    std::copy(RunningBoot().begin(), RunningBoot().end(), &head[BootIdAt]);
    Progress progress;
    progress.changed = rewritten.st_ctim;
    return WriteAt(held, head.data(), head.size(), 0) && RecordProgress(held, progress) &&
           fsync(held) == 0;
}

enum class TargetState {
    HalfWritten, // only pages of the old and of the new contents, where the rewrite left them
    Written,     // the whole new contents
    Untouched,   // the whole old contents, as the rewrite found them
    Changed,     // anything else
};

// What the file may hold by a copy's record: the pages before mustBeNew are new, those from
// mayBeNew on old, those between either; its length lies between shortest and longest.
struct ExpectedTarget {
    off_t mustBeNew = 0;
    off_t mayBeNew = 0;
    off_t shortest = 0;
    off_t longest = 0;
    bool tailAfterOld = false; // the old contents' last page may be followed by the new ones'
};

ExpectedTarget Expect(const HeldRecord& record, bool byProgress) {
    const off_t oldBytes = record.oldBytes;
    const off_t newBytes = record.newBytes;
    const Progress& p = record.progress;
    if (!byProgress) {
        // Old pages take the place of new ones, or the other way round, in any order.
        return {0, newBytes, std::min(oldBytes, newBytes), std::max(oldBytes, newBytes), true};
    }
    if ((p.steps & Cut) != 0) {
        const off_t uncut = (p.steps & UnderWay) != 0 ? std::max(oldBytes, newBytes) : newBytes;
        return {newBytes, newBytes, newBytes, uncut, false};
    }
    // The rewrite writes from the start and cuts the file only once the new contents are whole:
    // until then the file is as long as the longer of the old contents and the part written.
    return {p.done, p.reach, std::max(oldBytes, p.done), std::max(oldBytes, p.reach), false};
}

// Whether page (the target's bytes at at) is the old contents' page there, or, where allowed, the
// end of the old contents followed by anything.
bool IsOldPage(int held, const HeldRecord& record, const std::vector<uint8_t>& page, off_t at,
               bool tailAllowed, std::vector<uint8_t>& old) {
    const off_t oldLength = std::clamp<off_t>(record.oldBytes - at, 0, PageBytes);
    const size_t compared = static_cast<size_t>(oldLength);
    return oldLength > 0 && (page.size() == compared || (tailAllowed && page.size() > compared)) &&
           ReadAt(held, old.data(), compared, RecordBytes + at) &&
           std::equal(page.begin(), page.begin() + oldLength, old.begin());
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

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file's change time is the rewrite's: the last one it recorded, or one its step
// under way gave the file as it began.
bool ChangedByRewrite(const Progress& progress, const timespec& changed) {
    if (SameTime(changed, progress.changed)) {
        return true;
    }
    return (progress.steps & UnderWay) != 0 &&
           (changed.tv_sec < progress.started.tv_sec + StepSeconds ||
            (changed.tv_sec == progress.started.tv_sec + StepSeconds &&
             changed.tv_nsec <= progress.started.tv_nsec));
}

TargetState CompareTarget(int held, const HeldRecord& record, int target,
                          const struct stat& current) {
    // The progress tells where the rewrite stopped only while the system that ran it still runs,
    // and only of the rewrite itself: a put-back under way writes the old pages in any order.
    const bool byProgress =
        record.boot == RunningBoot() && (record.progress.steps & PuttingBack) == 0;
    if (byProgress && !ChangedByRewrite(record.progress, current.st_ctim)) {
        return TargetState::Changed; // written by someone else since
    }
    const ExpectedTarget expected = Expect(record, byProgress);
    const off_t targetBytes = current.st_size;
    if (targetBytes < expected.shortest || targetBytes > expected.longest) {
        return TargetState::Changed;
    }
    std::vector<uint8_t> page;
    std::vector<uint8_t> old(PageBytes);
    bool allNew = targetBytes == record.newBytes;
    // At the old contents' length no page has room for a tail after them.
    bool allOld = targetBytes == record.oldBytes;
    for (off_t at = 0; at < targetBytes; at += PageBytes) {
        page.resize(static_cast<size_t>(std::min(PageBytes, targetBytes - at)));
        if (!ReadAt(target, page.data(), page.size(), at)) {
            return TargetState::Changed;
        }
        const bool isNew = at < expected.mayBeNew && IsNewPage(held, record, page, at, old);
        const bool isOld = (!isNew || allOld) && at >= expected.mustBeNew &&
                           IsOldPage(held, record, page, at, expected.tailAfterOld, old);
        if (!isNew && !isOld) {
            return TargetState::Changed;
        }
        allNew = allNew && isNew;
        allOld = allOld && isOld;
    }
    return allNew ? TargetState::Written : allOld ? TargetState::Untouched : TargetState::HalfWritten;
}

// Writes the old contents kept in held back over target and cuts it to their length; the copy
// records first that they are being put back, so that a put-back that is killed is finished by
// the next one. False on any error.
bool PutBack(int held, HeldRecord& record, int target) {
    record.progress.steps |= PuttingBack;
    return RecordProgress(held, record.progress) &&
           CopyRange(held, RecordBytes, record.oldBytes, target, 0) >= 0 &&
           ftruncate(target, record.oldBytes) == 0 && fsync(target) == 0;
}

// Removes the copy under name (while the name still leads to it) and strikes it off the list.
void RemoveCopy(int held, const fs::path& name, const fs::path& entry) {
    struct stat kept {};
    if (fstat(held, &kept) == 0) {
        RemoveIfSameFile(name, kept.st_dev, kept.st_ino);
    }
    ForgetHeldCopy(entry);
}

// What becomes of the copy open as held, under name, of the file open and locked as target; an
// undo puts the old contents back over the new ones too.
HeldCopyOutcome SettleCopy(int held, const fs::path& name, const fs::path& entry, int target,
                           bool undo) {
    std::optional<HeldRecord> record = ReadRecord(held);
    struct stat current {};
    if (!record || fstat(target, &current) != 0 || !S_ISREG(current.st_mode) ||
        static_cast<uint64_t>(current.st_dev) != record->device ||
        static_cast<uint64_t>(current.st_ino) != record->inode) {
        return HeldCopyOutcome::LeftAlone;
    }
    const TargetState state = CompareTarget(held, *record, target, current);
    if (state == TargetState::Changed) {
        return HeldCopyOutcome::LeftAlone;
    }
    const bool puttingBack = (record->progress.steps & PuttingBack) != 0;
    // A file that is whole, with the new contents or with the old ones it never lost, stays as it
    // is without a word; only old contents that go back over new ones are told.
    if (state != TargetState::HalfWritten && !undo && !puttingBack) {
        RemoveCopy(held, name, entry);
        return HeldCopyOutcome::Finished;
    }
    if (!PutBack(held, *record, target)) {
        return HeldCopyOutcome::LeftAlone;
    }
    RemoveCopy(held, name, entry);
    return HeldCopyOutcome::Restored;
}

enum class Look { Found, Missing, Unreadable };

// Whether name leads to the listed copy, then open as held; a name that cannot be looked at is
// no copy left alone.
Look LookForCopy(const fs::path& name, const HeldCopyEntry& listed, int& held) {
    struct stat named {};
    if (lstat(name.c_str(), &named) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Look::Missing : Look::Unreadable;
    }
    if (static_cast<uint64_t>(named.st_dev) != listed.copyDevice ||
        static_cast<uint64_t>(named.st_ino) != listed.copyInode || !S_ISREG(named.st_mode)) {
        return Look::Missing;
    }
    FileDescriptor opened(open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat kept {};
    if (opened.Get() < 0 || fstat(opened.Get(), &kept) != 0) {
        return Look::Unreadable;
    }
    if (kept.st_dev != named.st_dev || kept.st_ino != named.st_ino) {
        return Look::Missing;
    }
    held = opened.Release();
    return Look::Found;
}

// Settles one listed copy of the file open and locked as target. It lies under the fixed name of
// the name its file was rewritten by, or under the name it was made under; a listed copy under
// neither name is gone, and struck off the list.
HeldCopyOutcome SettleListed(const HeldCopyEntry& listed, int target, SettledCopies& settled) {
    bool unreadable = false;
    for (const fs::path& name : {HeldCopyPath(listed.target), listed.copy}) {
        int found = -1;
        const Look look = LookForCopy(name, listed, found);
        FileDescriptor held(found);
        unreadable = unreadable || look == Look::Unreadable;
        if (look != Look::Found) {
            continue;
        }
        if (flock(held.Get(), LOCK_EX | LOCK_NB) != 0) {
            return HeldCopyOutcome::None; // a save under way keeps it, and removes it when done
        }
        const HeldCopyOutcome outcome = SettleCopy(held.Get(), name, listed.entry, target, false);
        if (outcome == HeldCopyOutcome::LeftAlone) {
            settled.leftAlone.push_back(name);
        }
        return outcome;
    }
    if (!unreadable) {
        ForgetHeldCopy(listed.entry);
    }
    return HeldCopyOutcome::None;
}

// A file of the user's under the fixed name beside path that is no listed copy of the file at
// path: one left by a rewrite that could not be listed, or by someone else. It is never read, only
// named, and not while a save holds it.
bool IsStrayCopy(const fs::path& fixed, const std::vector<HeldCopyEntry>& listed) {
    struct stat named {};
    if (lstat(fixed.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) {
        return false;
    }
    for (const HeldCopyEntry& entry : listed) {
        if (entry.copyDevice == static_cast<uint64_t>(named.st_dev) &&
            entry.copyInode == static_cast<uint64_t>(named.st_ino)) {
            return false;
        }
    }
    FileDescriptor stray(open(fixed.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return stray.Get() >= 0 && flock(stray.Get(), LOCK_SH | LOCK_NB) == 0;
}

std::vector<HeldCopyEntry> ListedCopiesOf(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? HeldCopiesOf(static_cast<uint64_t>(info.st_dev),
                                                         static_cast<uint64_t>(info.st_ino))
                                          : std::vector<HeldCopyEntry>{};
}

} // namespace

std::filesystem::path HeldCopyPath(const std::filesystem::path& path) {
    return HiddenSiblingPath(path, HeldCopySuffix);
}

SettledCopies SettleCopiesOf(int target) {
    SettledCopies settled;
    struct stat current {};
    if (fstat(target, &current) != 0 || !S_ISREG(current.st_mode)) {
        return settled;
    }
    const std::vector<HeldCopyEntry> listed =
        HeldCopiesOf(static_cast<uint64_t>(current.st_dev), static_cast<uint64_t>(current.st_ino));
    for (auto entry = listed.begin(); entry != listed.end(); ++entry) {
        // A copy's file whose inode a removed copy had is listed twice: it is settled once.
        if (std::any_of(listed.begin(), entry, [&](const HeldCopyEntry& earlier) {
                return earlier.copyDevice == entry->copyDevice &&
                       earlier.copyInode == entry->copyInode;
            })) {
            continue;
        }
        const HeldCopyOutcome outcome = SettleListed(*entry, target, settled);
        settled.restored = settled.restored || outcome == HeldCopyOutcome::Restored;
        settled.outcome = std::max(settled.outcome, outcome);
    }
    return settled;
}

SettledCopies RestoreInterruptedRewrite(const fs::path& path) {
    SettledCopies settled;
    // A file someone holds locked is being rewritten (or checked for a save) right now.
    FileDescriptor target(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (target.Get() >= 0 && flock(target.Get(), LOCK_EX | LOCK_NB) == 0) {
        settled = SettleCopiesOf(target.Get());
    }
    const fs::path fixed = HeldCopyPath(path);
    if (IsStrayCopy(fixed, ListedCopiesOf(path))) {
        settled.leftAlone.insert(settled.leftAlone.begin(), fixed);
        settled.outcome = HeldCopyOutcome::LeftAlone;
    }
    return settled;
}

void SetRewriteStageHook(RewriteStageHook hook) {
    g_stageHook = hook;
}

void ReachRewriteStage(RewriteStage stage, int target) {
    if (g_stageHook != nullptr) {
        g_stageHook(stage, target);
    }
}

HeldCopy::~HeldCopy() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool HeldCopy::Make(const fs::path& path, int target, int replacement) {
    // Made under a name of its own, the copy takes the fixed name only once it is complete, so
    // that a copy under the fixed name can always be put back.
    const CreatedFile created = CreateUniqueFile(
        FolderOf(path).string(), HeldCopyPath(path).filename().string() + ".", "", 0600);
    m_fd = created.fd;
    if (m_fd < 0) {
        return false;
    }
    // Listed before the file is touched: only a listed copy is ever put back.
    if (FillCopy(m_fd, target, replacement)) {
        m_entry = RegisterHeldCopy(created.path, m_fd, path, target);
    }
    if (m_entry.empty()) {
        unlink(created.path.c_str());
        return false;
    }
    // The fixed name is taken by a copy left alone, or another save's: this copy keeps its own.
    const fs::path fixed = HeldCopyPath(path);
    m_name =
        renameat2(AT_FDCWD, created.path.c_str(), AT_FDCWD, fixed.c_str(), RENAME_NOREPLACE) == 0
            ? fixed
            : fs::path(created.path);
    SyncFolder(FolderOf(path));
    return true;
}

bool HeldCopy::WriteOver(int replacement, int target) {
    std::optional<HeldRecord> record = ReadRecord(m_fd);
    if (!record) {
        return false;
    }
    Progress& progress = record->progress;
    const off_t newBytes = record->newBytes;
    std::vector<uint8_t> page(PageBytes);
    for (off_t at = 0; at < newBytes; at += PageBytes) {
        const size_t length = static_cast<size_t>(std::min(PageBytes, newBytes - at));
        if (!ReadAt(replacement, page.data(), length, at) ||
            !BeginStep(m_fd, progress, at + static_cast<off_t>(length), 0) ||
            !WriteAt(target, page.data(), length, at)) {
            return false;
        }
        ReachRewriteStage(RewriteStage::PieceWritten, target);
        if (!EndStep(m_fd, progress, target)) {
            return false;
        }
    }
    struct stat written {};
    if (fstat(target, &written) != 0) {
        return false;
    }
    if (written.st_size != newBytes &&
        (!BeginStep(m_fd, progress, newBytes, Cut) || ftruncate(target, newBytes) != 0 ||
         !EndStep(m_fd, progress, target))) {
        return false;
    }
    return fsync(target) == 0;
}

HeldCopyOutcome HeldCopy::Undo(int target) {
    return SettleCopy(m_fd, m_name, m_entry, target, true);
}

void HeldCopy::Remove() {
    RemoveCopy(m_fd, m_name, m_entry);
}

} // namespace platform
