#include "platform/companion_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>

#include "platform/byte_order.h"
#include "platform/file_replacement.h"
#include "platform/folder_entries.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr std::string_view PictureExtension = ".BMP";

// The record of the companion files a save gives free names before its file is in place: the
// mark, the file that is to take the owner's place (device, inode, length, mark of its bytes),
// the number of files moved in and for each its stamp (device, inode, length, time of writing) and
// its name (length and bytes).
constexpr std::string_view MovedRecordSuffix = ".corvex-moved";
constexpr std::array<uint8_t, 8> MovedRecordMark = {'C', 'V', 'X', 'M', 'O', 'V', 'E', 1};
constexpr size_t LongestMovedRecord = 1 << 20;

struct WrittenFile {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    uint64_t mark = 0;
};

// Who a file moved in is: an inode that a file put at the name since may have again, but hardly
// with the same length and time of writing.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    uint64_t modified = 0; // nanoseconds since the epoch

    bool operator==(const FileStamp&) const = default;
};

struct MovedFile {
    FileStamp stamp;
    std::string name;
};

struct MovedRecord {
    WrittenFile written;
    std::vector<MovedFile> moved;
};

// Who the open file is, and a mark of all its bytes; nullopt when it cannot be read.
std::optional<WrittenFile> MeasureFile(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    WrittenFile file{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), 0,
                     EmptyMark};
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t count =
            ReadFully(fd, buffer.data(), buffer.size(), static_cast<off_t>(file.size));
        if (count < 0) {
            return std::nullopt;
        }
        file.mark =
            ContinueMark(file.mark, std::string_view(buffer.data(), static_cast<size_t>(count)));
        file.size += static_cast<uint64_t>(count);
        if (static_cast<size_t>(count) < buffer.size()) {
            return file;
        }
    }
}

std::vector<uint8_t> MovedRecordBytes(const MovedRecord& record) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.Bytes(MovedRecordMark);
    for (const uint64_t value :
         {record.written.device, record.written.inode, record.written.size, record.written.mark}) {
        out.U64(value);
    }
    out.U32(static_cast<uint32_t>(record.moved.size()));
    for (const MovedFile& file : record.moved) {
        for (const uint64_t value :
             {file.stamp.device, file.stamp.inode, file.stamp.size, file.stamp.modified}) {
            out.U64(value);
        }
        out.U32(static_cast<uint32_t>(file.name.size()));
        out.Text(file.name);
    }
    return bytes;
}

// The stamp of the file at path itself (a link is not followed); nullopt when there is none.
std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<uint64_t>(info.st_size),
                     static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                         static_cast<uint64_t>(info.st_mtim.tv_nsec)};
}

// A name of a file in the record's own folder, nothing else.
bool IsNameInFolder(std::string_view name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The whole record held by fd (of length bytes); nullopt for anything else, such as one its
// writer had not finished.
std::optional<MovedRecord> ReadMovedRecord(int fd, off_t bytes) {
    if (bytes <= 0 || static_cast<size_t>(bytes) > LongestMovedRecord) {
        return std::nullopt;
    }
    std::vector<uint8_t> held(static_cast<size_t>(bytes));
    if (ReadFully(fd, held.data(), held.size(), 0) != bytes) {
        return std::nullopt;
    }
    ByteReader in(held);
    std::array<uint8_t, MovedRecordMark.size()> mark{};
    MovedRecord record;
    if (!in.Bytes(mark) || mark != MovedRecordMark) {
        return std::nullopt;
    }
    record.written = {in.U64(), in.U64(), in.U64(), in.U64()};
    for (uint32_t count = in.U32(); in.Ok() && count > 0; --count) {
        MovedFile file{{in.U64(), in.U64(), in.U64(), in.U64()}, {}};
        const uint32_t length = in.U32();
        if (length > in.Remaining()) {
            return std::nullopt;
        }
        file.name.resize(length);
        if (!in.Bytes(std::span(reinterpret_cast<uint8_t*>(file.name.data()), length)) ||
            !IsNameInFolder(file.name)) {
            return std::nullopt;
        }
        record.moved.push_back(std::move(file));
    }
    if (!in.Ok() || in.Remaining() != 0) {
        return std::nullopt;
    }
    return record;
}

// The names of an owner's records: this prefix and UniqueNameLength random characters.
std::string MovedRecordPrefix(const std::filesystem::path& owner) {
    return HiddenSiblingPath(owner, MovedRecordSuffix).filename().string() + ".";
}

// The owner holds the file written: that very file, or (a file of several names is rewritten in
// place) one of the same bytes.
bool HoldsWritten(const std::filesystem::path& owner, const WrittenFile& written) {
    FileDescriptor fd(OpenRegularFile(owner));
    struct stat info {};
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0) {
        return false;
    }
    if (static_cast<uint64_t>(info.st_dev) == written.device &&
        static_cast<uint64_t>(info.st_ino) == written.inode) {
        return true;
    }
    if (static_cast<uint64_t>(info.st_size) != written.size) {
        return false;
    }
    const std::optional<WrittenFile> measured = MeasureFile(fd.Get());
    return measured && measured->size == written.size && measured->mark == written.mark;
}

// A record whose save is gone: the files it lists go unless the owner holds the file they were
// written for; then the record goes. A record that a save still holds is left to it.
void SettleRecord(const std::filesystem::path& name, const std::filesystem::path& owner) {
    {
        FileDescriptor fd(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat kept {};
        if (fd.Get() < 0 || fstat(fd.Get(), &kept) != 0 || !S_ISREG(kept.st_mode) ||
            kept.st_uid != geteuid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            return;
        }
        if (const std::optional<MovedRecord> record = ReadMovedRecord(fd.Get(), kept.st_size)) {
            if (!HoldsWritten(owner, record->written)) {
                for (const MovedFile& file : record->moved) {
                    const std::filesystem::path path = FolderOf(owner) / file.name;
                    if (StampOf(path) == file.stamp) {
                        unlink(path.c_str());
                    }
                }
            }
            RemoveIfSameFile(name, kept.st_dev, kept.st_ino);
            return;
        }
    }
    // Not a whole record: one that a killed save was still writing (or one just begun).
    RemoveAbandonedFile(name);
}

// True when nothing is at path, or a regular file that a rename may replace.
bool MayTakeName(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
}

bool NameIsFree(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The regular file at path holds exactly the pieces.
bool HoldsPieces(const std::string& path, std::initializer_list<std::string_view> pieces) {
    size_t size = 0;
    for (std::string_view piece : pieces) {
        size += piece.size();
    }
    const FileReadResult read = ReadSmallFile(path, size);
    if (read.status != FileReadStatus::Ok || read.bytes.size() != size) {
        return false;
    }
    size_t at = 0;
    for (std::string_view piece : pieces) {
        if (std::string_view(read.bytes).substr(at, piece.size()) != piece) {
            return false;
        }
        at += piece.size();
    }
    return true;
}

// Gives the temporary a name that nothing has: false, with the temporary left, when one has it
// by now. File systems without the exclusive rename get a link and its removal.
bool RenameToFreeName(const std::string& temporary, const std::string& path) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    return link(temporary.c_str(), path.c_str()) == 0 && unlink(temporary.c_str()) == 0;
}

// "name_NNNN.BMP": the names companion files are given.
bool IsPictureName(std::string_view name) {
    if (!name.ends_with(PictureExtension)) {
        return false;
    }
    name.remove_suffix(PictureExtension.size());
    const size_t mark = name.find_last_of('_');
    if (mark == std::string_view::npos || name.size() - mark - 1 < 4) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark) + 1, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

CompanionFiles::CompanionFiles(std::filesystem::path folder, Existing existing)
    : m_folder(std::move(folder)), m_existing(existing) {}

CompanionFiles::~CompanionFiles() {
    for (const Pending& pending : m_pending) {
        Remove(pending);
    }
    if (m_record >= 0) {
        close(m_record);
    }
}

void CompanionFiles::Fail(const std::string& path, int error) {
    if (m_failed.empty()) {
        m_error = error;
    }
    m_failed.push_back(path);
}

void CompanionFiles::Refuse(const std::string& path, int error) {
    Fail(path, error);
}

bool CompanionFiles::Add(const std::string& name, std::initializer_list<std::string_view> pieces) {
    const std::string path = (m_folder / name).string();
    const auto earlier = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&](const Pending& pending) { return pending.path == path; });
    if (earlier != m_pending.end()) {
        Remove(*earlier);
        m_pending.erase(earlier);
    }
    if (!MayTakeName(path)) {
        Fail(path, EEXIST);
        return false;
    }
    const bool nameWasFree = NameIsFree(path);
    if (m_existing == Existing::KeepOthers && !nameWasFree) {
        if (NameServes(path, pieces)) {
            return true;
        }
        Fail(path, EEXIST);
        return false;
    }
    const CreatedFile created = CreateReplacementSibling(path, FileAccess::Shared);
    FileDescriptor fd(created.fd);
    struct stat made {};
    if (fd.Get() < 0 || fstat(fd.Get(), &made) != 0) {
        Fail(path, errno);
        return false;
    }
    Pending pending{path, created.path, made.st_dev, made.st_ino, nameWasFree};
    const bool written =
        std::all_of(pieces.begin(), pieces.end(),
                    [&](std::string_view piece) { return WriteAll(fd.Get(), piece); }) &&
        fsync(fd.Get()) == 0;
    if (!written) {
        Fail(path, errno);
        Remove(pending);
        return false;
    }
    m_pending.push_back(std::move(pending));
    return true;
}

bool CompanionFiles::TakesName(const Pending& pending) const {
    if (!MayTakeName(pending.path) || !StillWritten(pending)) {
        return false;
    }
    if (m_existing == Existing::KeepOthers && pending.nameWasFree) {
        return RenameToFreeName(pending.temporary, pending.path);
    }
    return rename(pending.temporary.c_str(), pending.path.c_str()) == 0;
}

// A record that cannot be kept costs only the clean-up after a kill: the save goes on without.
void CompanionFiles::KeepRecord(const std::filesystem::path& owner, const std::string& written) {
    MovedRecord record;
    for (const Pending& pending : m_pending) {
        // The temporary's stamp is the file's at its name: a rename changes none of it.
        const std::optional<FileStamp> stamp = StampOf(pending.temporary);
        if (pending.nameWasFree && stamp) {
            record.moved.push_back(
                {*stamp, std::filesystem::path(pending.path).filename().string()});
        }
    }
    const FileDescriptor file(OpenRegularFile(written));
    const std::optional<WrittenFile> measured =
        file.Get() >= 0 ? MeasureFile(file.Get()) : std::nullopt;
    if (record.moved.empty() || !measured) {
        return;
    }
    record.written = *measured;
    const CreatedFile created =
        CreateUniqueFile(FolderOf(owner).string(), MovedRecordPrefix(owner), "", 0600);
    const std::vector<uint8_t> bytes = MovedRecordBytes(record);
    m_record = created.fd;
    m_recordPath = created.path;
    if (m_record >= 0 &&
        (!WriteAll(m_record,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ||
         fsync(m_record) != 0)) {
        DropRecord();
    }
}

void CompanionFiles::DropRecord() {
    if (m_record < 0) {
        return;
    }
    struct stat held {};
    if (fstat(m_record, &held) == 0) {
        RemoveIfSameFile(m_recordPath, held.st_dev, held.st_ino);
    }
    close(m_record);
    m_record = -1;
}

void CompanionFiles::Placed() {
    DropRecord();
}

std::vector<std::string> CompanionFiles::MoveIn(const std::filesystem::path& owner,
                                                const std::string& written) {
    if (!owner.empty()) {
        KeepRecord(owner, written);
    }
    std::vector<std::string> refused;
    for (const Pending& pending : m_pending) {
        if (TakesName(pending)) {
            m_moved.push_back(pending);
        } else {
            Remove(pending);
            refused.push_back(pending.path);
        }
    }
    if (!m_pending.empty()) {
        FileDescriptor folder(open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() >= 0) {
            fsync(folder.Get());
        }
    }
    m_pending.clear();
    return refused;
}

// Only a file still the one written, at a name that was free, goes: a name that held a file
// before keeps the new bytes, as the old are gone.
void CompanionFiles::TakeBack() {
    for (const Pending& moved : m_moved) {
        if (moved.nameWasFree) {
            RemoveIfSameFile(moved.path, moved.device, moved.inode);
        }
    }
    m_moved.clear();
    DropRecord();
}

size_t CompanionFiles::LongestName() {
    // The temporary is the fixed sibling name of the file's, or that name with a dot and a random
    // tail when another save holds the fixed one.
    const size_t sibling = ReplacementSiblingPath("x").filename().string().size() - 1;
    return NAME_MAX - sibling - 1 - UniqueNameLength;
}

bool CompanionFiles::NameServes(const std::filesystem::path& path,
                                std::initializer_list<std::string_view> pieces) {
    const std::string name = path.string();
    return NameIsFree(name) || (MayTakeName(name) && HoldsPieces(name, pieces));
}

namespace {

// The hidden name of a companion file's temporary: "." and the file's name (its middle perhaps
// given way to a mark, its end kept), the suffix, perhaps a random tail.
bool IsPictureTemporary(std::string_view name) {
    static const std::string ending =
        std::string(PictureExtension) + ReplacementSiblingPath("x").filename().string().substr(2);
    const size_t at = name.find(ending);
    return name.starts_with('.') && at != std::string::npos &&
           IsPictureName(name.substr(1, at + PictureExtension.size() - 1));
}

} // namespace

void RemoveLeftoversBeside(const std::filesystem::path& path) {
    const std::filesystem::path folder = FolderOf(path);
    const std::string sibling = ReplacementSiblingPath(path).filename().string();
    const std::string records = MovedRecordPrefix(path);
    const std::string siblingVariants = sibling + ".";
    ForEachEntryName(folder, [&](std::string_view name) {
        if (name == sibling || IsUniqueName(name, siblingVariants) || IsPictureTemporary(name)) {
            RemoveAbandonedFile(folder / name);
        } else if (IsUniqueName(name, records)) {
            SettleRecord(folder / name, path);
        }
    });
}

// The temporary's name still leads to the file written: one taken over by someone else in the
// meantime is neither renamed nor removed.
bool CompanionFiles::StillWritten(const Pending& pending) {
    struct stat named {};
    return lstat(pending.temporary.c_str(), &named) == 0 && named.st_dev == pending.device &&
           named.st_ino == pending.inode;
}

void CompanionFiles::Remove(const Pending& pending) {
    if (StillWritten(pending)) {
        unlink(pending.temporary.c_str());
    }
}

CompanionSave SaveWithCompanions(
    const std::filesystem::path& path, CompanionFiles::Existing existing,
    const std::function<bool(const std::string& written, CompanionFiles& companions)>& write,
    const std::function<bool(const std::string& written)>& check) {
    const std::filesystem::path target = ReplacementTarget(path);
    RemoveLeftoversBeside(target);
    FileReplacement file(path, FileAccess::Shared);
    if (!file.IsOpen()) {
        return {CompanionSaveStep::NotMade, file.Error(), {}};
    }
    CompanionFiles companions(FolderOf(target), existing);
    const std::string written = file.DescriptorPath();
    if (!write(written, companions)) {
        return {CompanionSaveStep::NotWritten, file.Error(), {}};
    }
    if (!companions.Failed().empty()) {
        return {CompanionSaveStep::CompanionsNotWritten, companions.Error(), companions.Failed()};
    }
    // The writers tell no error number of their own: only the making and placing of the file do.
    if (check && !check(written)) {
        return {CompanionSaveStep::NotCheckedBack, file.Error(), {}};
    }
    if (std::vector<std::string> refused = companions.MoveIn(target, written); !refused.empty()) {
        companions.TakeBack();
        return {CompanionSaveStep::CompanionsNotPlaced, EEXIST, std::move(refused)};
    }
    if (!file.Commit()) {
        companions.TakeBack();
        return {CompanionSaveStep::NotPlaced, file.Error(), {}};
    }
    companions.Placed();
    return {};
}

} // namespace platform
