#pragma once
// What the kernel's list of file locks (/proc/locks) tells of who holds a lock on a file, and how
// far that can be trusted. The list leaves out what it cannot see: a lock whose taker is in
// another PID namespace than the one of /proc, and every lock a file system keeps itself (network
// and cluster file systems, FUSE programs that keep their own); the ids /proc shows of a process
// are the machine's own only in its first user namespace. A pid in the list is the lock's taker,
// which need not be its holder any more: a lock inherited by a child outlives its taker, and the
// pid may since be another process's.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <vector>

#include "platform/file_access_lists.h"

namespace platform {

// Whether the list, where it can be read, names every lock the kernel keeps: this program's /proc
// is the first PID namespace's.
bool ListShowsEveryLock();

// Whether the ids /proc shows of a process are the ones the machine's files are judged by: this
// program runs in the first user namespace.
bool ProcessIdsAreTheMachines();

// The pids the list gives for the locks held on file (as stat describes it; device and inode
// both match), those waiting for one left out, read at the same moment as the list's line for
// own, a file this process holds locked beside file: only where the list shows that lock, matched
// as file is, does its silence on file mean something. Empty where none is shown on file; nullopt
// where the list cannot be read or does not show own's lock (a file system whose list names
// another device than stat gives, as btrfs does for its subvolumes; a list that leaves this
// process out). A pid of 0 stands for a taker /proc does not show.
std::optional<std::vector<pid_t>> LockTakersOf(const struct stat& file, const struct stat& own);

// The ids the process pid is judged by on files, as its status gives them; nullopt where they
// cannot be read (no such process, a /proc that hides it).
std::optional<FileUser> IdsOf(pid_t pid);

} // namespace platform
