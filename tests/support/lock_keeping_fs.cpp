// A file system for the tests that passes a folder through and keeps the flock locks taken on its
// files in this program, as the clients of cluster file systems keep theirs: the kernel hands every
// flock to it, and no lock taken here shows in /proc/locks. POSIX (fcntl) locks stay the kernel's.
//
//   lock_keeping_fs [-f] [-o FUSE options] <folder> <mount point>
//
// Without -f it goes into the background once mounted; it ends when the mount is unmounted.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {

// A file of the folder, whatever its names.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileKey&) const = default;
};

struct Hold {
    FileKey file;
    bool exclusive = false;
};

// The flock holds of the mount. A hold belongs to an open file (its handle, one for each open as
// a lock belongs to the open file description), and ends when it is let go or the file closed.
class LockTable {
public:
    // Takes the hold, as flock does: a hold of the open file's own of another kind is let go
    // first, and a hold another open file has that conflicts makes it wait or fail EWOULDBLOCK.
    int Take(uint64_t holder, FileKey file, bool exclusive, bool wait) {
        std::unique_lock lock(m_mutex);
        if (const auto own = m_holds.find(holder); own != m_holds.end()) {
            if (own->second.exclusive == exclusive) {
                return 0;
            }
            m_holds.erase(own);
            m_changed.notify_all();
        }
        while (Conflicts(file, exclusive)) {
            if (!wait) {
                return -EWOULDBLOCK;
            }
            // A waiter whose process is signalled (or killed) stops waiting.
            if (fuse_interrupted()) {
                return -EINTR;
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(50));
        }
        m_holds[holder] = {file, exclusive};
        return 0;
    }

    void LetGo(uint64_t holder) {
        std::lock_guard lock(m_mutex);
        if (m_holds.erase(holder) != 0) {
            m_changed.notify_all();
        }
    }

private:
    bool Conflicts(FileKey file, bool exclusive) const {
        for (const auto& [holder, hold] : m_holds) {
            if (hold.file == file && (exclusive || hold.exclusive)) {
                return true;
            }
        }
        return false;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uint64_t, Hold> m_holds;
};

// What the mount serves: the folder passed through (open, as the program leaves its working
// folder when it goes into the background) and the locks.
struct Volume {
    int folder = -1;
    LockTable locks;
};

Volume& Mounted() {
    return *static_cast<Volume*>(fuse_get_context()->private_data);
}

int Folder() {
    return Mounted().folder;
}

// A path of the mount as a path under the folder.
const char* Inside(const char* path) {
    return path[1] != '\0' ? path + 1 : ".";
}

// 0, or the failed call's error as FUSE answers it.
int Result(int result) {
    return result < 0 ? -errno : 0;
}

// What a user makes is theirs, as on a local disk, though this program makes it as the
// administrator.
int GiveToCaller(const char* path) {
    const fuse_context* caller = fuse_get_context();
    return Result(fchownat(Folder(), Inside(path), caller->uid, caller->gid, AT_SYMLINK_NOFOLLOW));
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    connection->want |= FUSE_CAP_FLOCK_LOCKS;
    connection->want &= ~FUSE_CAP_POSIX_LOCKS;
    // The folder may change beside the mount: nothing the kernel learns is kept.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return fuse_get_context()->private_data;
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info* file) {
    if (file != nullptr) {
        return Result(fstat(static_cast<int>(file->fh), status));
    }
    return Result(fstatat(Folder(), Inside(path), status, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* target, size_t size) {
    const ssize_t length = readlinkat(Folder(), Inside(path), target, size - 1);
    if (length < 0) {
        return -errno;
    }
    target[length] = '\0';
    return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    const int fd = openat(Folder(), Inside(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
    if (folder == nullptr) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        return -error;
    }
    while (const dirent* entry = readdir(folder)) {
        struct stat status {};
        status.st_ino = entry->d_ino;
        status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &status, 0, fuse_fill_dir_flags{}) != 0) {
            break;
        }
    }
    closedir(folder);
    return 0;
}

int MakeFolder(const char* path, mode_t mode) {
    const int made = Result(mkdirat(Folder(), Inside(path), mode));
    return made != 0 ? made : GiveToCaller(path);
}

int Unlink(const char* path) {
    return Result(unlinkat(Folder(), Inside(path), 0));
}

int RemoveFolder(const char* path) {
    return Result(unlinkat(Folder(), Inside(path), AT_REMOVEDIR));
}

int SymbolicLink(const char* target, const char* path) {
    const int made = Result(symlinkat(target, Folder(), Inside(path)));
    return made != 0 ? made : GiveToCaller(path);
}

// A plain rename only: names are neither exchanged nor kept from replacing, as on many network
// file systems.
int Rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) {
        return -EINVAL;
    }
    return Result(renameat(Folder(), Inside(from), Folder(), Inside(to)));
}

int Link(const char* from, const char* to) {
    return Result(linkat(Folder(), Inside(from), Folder(), Inside(to), 0));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* file) {
    if (file != nullptr) {
        return Result(fchmod(static_cast<int>(file->fh), mode));
    }
    return Result(fchmodat(Folder(), Inside(path), mode, 0));
}

int ChangeOwner(const char* path, uid_t owner, gid_t group, fuse_file_info* file) {
    if (file != nullptr) {
        return Result(fchown(static_cast<int>(file->fh), owner, group));
    }
    return Result(fchownat(Folder(), Inside(path), owner, group, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* file) {
    if (file != nullptr) {
        return Result(ftruncate(static_cast<int>(file->fh), size));
    }
    const int fd = openat(Folder(), Inside(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    const int truncated = Result(ftruncate(fd, size));
    close(fd);
    return truncated;
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* file) {
    if (file != nullptr) {
        return Result(futimens(static_cast<int>(file->fh), times));
    }
    return Result(utimensat(Folder(), Inside(path), times, AT_SYMLINK_NOFOLLOW));
}

int Open(const char* path, fuse_file_info* file) {
    const int fd = openat(Folder(), Inside(path), file->flags | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
    // Only a file this call makes is given to the caller; one that another made meanwhile is
    // opened as it is.
    const int flags = file->flags | O_CLOEXEC;
    int fd = openat(Folder(), Inside(path), flags | O_CREAT | O_EXCL, mode);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST && (flags & O_EXCL) == 0) {
        fd = openat(Folder(), Inside(path), flags & ~O_CREAT);
    }
    if (fd < 0) {
        return -errno;
    }
    const fuse_context* caller = fuse_get_context();
    if (made && fchown(fd, caller->uid, caller->gid) != 0) {
        const int error = errno;
        close(fd);
        return -error;
    }
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    const ssize_t count = pread(static_cast<int>(file->fh), buffer, size, offset);
    return count < 0 ? -errno : static_cast<int>(count);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    const ssize_t count = pwrite(static_cast<int>(file->fh), buffer, size, offset);
    return count < 0 ? -errno : static_cast<int>(count);
}

int FileSystemFigures(const char*, struct statvfs* figures) {
    return Result(fstatvfs(Folder(), figures));
}

int Release(const char*, fuse_file_info* file) {
    Mounted().locks.LetGo(file->fh);
    close(static_cast<int>(file->fh));
    return 0;
}

int Sync(const char*, int dataOnly, fuse_file_info* file) {
    const int fd = static_cast<int>(file->fh);
    return Result(dataOnly != 0 ? fdatasync(fd) : fsync(fd));
}

int Access(const char* path, int mask) {
    return Result(faccessat(Folder(), Inside(path), mask, 0));
}

int Lock(const char*, fuse_file_info* file, int operation) {
    Volume& volume = Mounted();
    if ((operation & LOCK_UN) != 0) {
        volume.locks.LetGo(file->fh);
        return 0;
    }
    struct stat status {};
    if (fstat(static_cast<int>(file->fh), &status) != 0) {
        return -errno;
    }
    return volume.locks.Take(file->fh, {status.st_dev, status.st_ino}, (operation & LOCK_EX) != 0,
                             (operation & LOCK_NB) == 0);
}

fuse_operations Operations() {
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttributes;
    operations.readlink = ReadLink;
    operations.readdir = ReadFolder;
    operations.mkdir = MakeFolder;
    operations.unlink = Unlink;
    operations.rmdir = RemoveFolder;
    operations.symlink = SymbolicLink;
    operations.rename = Rename;
    operations.link = Link;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.truncate = Truncate;
    operations.utimens = SetTimes;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = FileSystemFigures;
    operations.release = Release;
    operations.fsync = Sync;
    operations.access = Access;
    operations.flock = Lock;
    return operations;
}

// Takes the first word that is not an option as the folder; the rest are FUSE's.
int TakeFolder(void* folder, const char* argument, int key, fuse_args*) {
    std::string& taken = *static_cast<std::string*>(folder);
    if (key == FUSE_OPT_KEY_NONOPT && taken.empty()) {
        taken = argument;
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    fuse_args arguments = FUSE_ARGS_INIT(argc, argv);
    std::string folder;
    if (fuse_opt_parse(&arguments, &folder, nullptr, TakeFolder) != 0 || folder.empty()) {
        std::fprintf(stderr, "usage: %s [-f] [-o options] <folder> <mount point>\n", argv[0]);
        return 2;
    }
    Volume volume;
    volume.folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (volume.folder < 0) {
        std::perror(folder.c_str());
        return 1;
    }
    // Modes are made as the callers asked (the kernel has applied their umask).
    umask(0);
    const fuse_operations operations = Operations();
    const int status = fuse_main(arguments.argc, arguments.argv, &operations, &volume);
    fuse_opt_free_args(&arguments);
    return status;
}
