#pragma once
// The file types the probe reads and writes, one row each, chosen by extension. An issue that
// adds a reader or a writer adds a row (or fills in the missing side of one).

#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shell/shell_document.h"

namespace probe {

class ProbeSession;

// Options of the command line ("--dxf-version" -> "R12").
using ProbeOptions = std::map<std::string, std::string, std::less<>>;

// 0 on success, otherwise the module's error code.
using ReadFunction = int (*)(ProbeSession& session, const std::filesystem::path& path);
using WriteFunction = int (*)(ProbeSession& session, const std::filesystem::path& out,
                              const std::filesystem::path& in, const ProbeOptions& options);

struct FileFormat {
    std::string_view extension; // lower case, with the dot
    ReadFunction read;          // as the main program opens or imports the type; null: none
    WriteFunction write;        // as its writer saves or exports it; null: none
};

std::span<const FileFormat> FileFormats();

// Loads the program's stroke font (the one the build generates) for the roads that draw or cut
// texts; false when it cannot be read.
bool LoadBuildStrokeFont();
// The row of the path's extension (compared without regard to case), or null.
const FileFormat* FindFileFormat(const std::filesystem::path& path);
struct ViewerOpened {
    std::unique_ptr<shell::Document> document; // null when the viewer refused the file
    int errorCode = 0;                         // the error box the NC reader showed (0: none)
    std::string message;                       // the refusal's message
};
// Opens the file by the viewer's open road with the file-type code of its command line (0); what
// the open tells the user becomes the session's notes.
ViewerOpened OpenForViewer(ProbeSession& session, const std::filesystem::path& path);

// Reads every Gerber and drill file of the file's folder, each on a layer of its own, as the
// import does with the read-all setting.
int ReadGerberFolderDrawing(ProbeSession& session, const std::filesystem::path& path);

} // namespace probe
