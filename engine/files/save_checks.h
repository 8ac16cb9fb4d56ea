#pragma once
// The checks of a save target and the messages of a save, shared by every road that saves a
// drawing to a file the user named (the program's save commands and the test probe), so that a
// target one road refuses is refused by all, in the same words.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace files {

// Why a target is not written: the message box's text and caption.
struct SaveRefusal {
    std::string message;
    std::string caption;
};

// The name and the permissions: a name with a line break (no name the program keeps in its lists
// and records can hold one), a file the running user may not write.
std::optional<SaveRefusal> RefuseTargetFile(const std::filesystem::path& target);

// The refusal of a target that another program, user, document or save holds.
SaveRefusal TargetHeldRefusal(const std::filesystem::path& target);

// A target that another program, user or document holds, or that cannot be opened for writing
// (a pipe, a device, a folder). The caller gives up its own lock of the target first.
std::optional<SaveRefusal> RefuseHeldTarget(const std::filesystem::path& target);

// Both, in that order, for a road that holds no lock of its own.
std::optional<SaveRefusal> RefuseSaveTarget(const std::filesystem::path& target);

// What the user is told of a save that failed: the file's name, and why where that is known (a
// folder the user may not write, another save of the file that came in between), else the
// message of the write error code. failure is the errno where the writer could tell, else 0.
// failure platform::AccessNotKeptError: the file's access cannot be kept where it is saved; a
// folder that is not there (ENOENT, ENOTDIR): the message of the bad name or full disk.
std::string WriteFailureMessage(const std::filesystem::path& target, int16_t code, int failure);

} // namespace files
