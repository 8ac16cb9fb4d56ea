#pragma once
// The open-time lock on a document's file. A document that opened a file holds a read-only
// descriptor on it with a shared flock, which stands for "reading, and denying other writers":
// readers are not hindered, while everyone who means to write (another document of this program,
// another running copy) first tries an exclusive flock and finds the file taken. flock locks
// belong to one open file description, so two documents of the same process that open the same
// file conflict just as two programs do. Lock descriptors are closed on exec, so a program
// started from here never keeps a document's file locked.
//
// The lock lives in the document's part of the drawing state: fileLockWord is the lock flag,
// fileWord the descriptor (NoLockHandle for none).

#include <cstdint>
#include <filesystem>

namespace model {
struct DocumentState;
}

namespace files {

constexpr int32_t NoLockHandle = -1;

// Whether another document or program holds the file open as fd: an exclusive lock on fd fails
// because someone holds one. A lock that fails for any other cause (a file system that keeps no
// locks, or whose lock service is down: ENOLCK) tells of no holder, so that such a file can still
// be saved.
bool HeldByAnother(int fd);

// The file exists as a regular file and can be opened for reading; nothing stays open.
bool CanOpenFile(const std::filesystem::path& path);

// Takes the lock. The lock flag becomes 1 when the file could be opened for writing and nobody
// else held it; the descriptor is kept in the state and returned. NoLockHandle with the flag 0
// when the file is read-only, missing, not a regular file, or held by another document or
// program.
int32_t LockDocumentFile(const std::filesystem::path& path, model::DocumentState& document);

// Closes the descriptor when the lock flag is set and one is held, and returns the close result;
// -1 and nothing else when the flag is clear or no descriptor is held. The state no longer names
// the descriptor afterwards, so it can never be closed twice.
int UnlockDocumentFile(model::DocumentState& document);

// A document without a lock of its own that still counts as able to write its file: untitled
// documents and those opened from auto-save, symbol-library, PDF and spreadsheet files.
void SetNoFileLock(model::DocumentState& document);

} // namespace files
