/*
 * Turns a fuzzer's byte buffer into a file and runs the probe's readers over it. WriteInput puts
 * the bytes into one folder kept for the whole process, and the other entry points read that path
 * back through a ProbeSession made for the run; an empty path ends the run before any reading. The
 * file names are fixed, so each run writes over the files of the one before, and two runs must not
 * overlap within a process. The export road adds a second pass, in which each file reported as
 * written is read again in a session of its own.
 */
#include "tests/fuzz/fuzz_file_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/document_context.h"
#include "platform/file_replacement.h"
#include "tests/tools/probe_formats.h"
#include "tests/tools/probe_session.h"

namespace fuzz {
namespace {

// The static is set on the first call, so mkdtemp runs once per process and parallel fuzzer
// processes get separate folders. mkdtemp replaces the X's inside pattern itself, which is why
// pattern is the folder's name afterwards; if it fails, the current directory is used.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvex-fuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()) != nullptr ? pattern : ".");
    }();
    return folder;
}

// An extension without a format, or whose format has no reader, falls through to the viewer. The
// reader's result is dropped, because a rejected input is an ordinary outcome here.
void Read(probe::ProbeSession& session, const std::filesystem::path& path) {
    const probe::FileFormat* format = probe::FindFileFormat(path);
    if (format != nullptr && format->read != nullptr) {
        format->read(session, path);
        return;
    }
    probe::OpenForViewer(session, path);
    // The viewer's documents are gone: the session's drawing is the current one again, so that
    // the session frees it.
    model::LoadStateFromDocument(&session.Document());
}

// One export of the export road: the file it writes and the probe's option naming its release.
struct ReleaseExport {
    std::string_view file;
    std::string_view option;
    std::string_view release;
};

// The extension of each file selects the writer, so it must agree with the option beside it. The
// names differ because all the exports are written before the first is read back.
constexpr ReleaseExport ReleaseExports[] = {
    {"export_r13.dxf", "--dxf-version", "R13"},     {"export_r14.dxf", "--dxf-version", "R14"},
    {"export_r2000.dxf", "--dxf-version", "R2000"}, {"export_r13.dwg", "--dwg-version", "R13"},
    {"export_r14.dwg", "--dwg-version", "R14"},     {"export_r2000.dwg", "--dwg-version", "R2000"},
};

// The exports of the session's drawing that said they succeeded.
std::vector<std::filesystem::path> ExportDrawing(probe::ProbeSession& session,
                                                 const std::filesystem::path& in) {
    std::vector<std::filesystem::path> written;
    for (const ReleaseExport& release : ReleaseExports) {
        const std::filesystem::path out = Folder() / release.file;
        const probe::FileFormat* format = probe::FindFileFormat(out);
        const probe::ProbeOptions options = {
            {std::string(release.option), std::string(release.release)}};
        // Only a result of 0 counts as success; an export that reports failure is left out and
        // never reopened.
        if (format->write(session, out, in, options) == 0) {
            written.push_back(out);
        }
    }
    return written;
}

} // namespace

std::filesystem::path WriteInput(const uint8_t* data, size_t size, std::string_view extension) {
    const std::filesystem::path path = Folder() / ("input" + std::string(extension));
    const bool written = platform::ReplaceFileContents(
        path, {reinterpret_cast<const char*>(data), size}, platform::FileAccess::Private);
    return written ? path : std::filesystem::path();
}

void ReadAsFile(const uint8_t* data, size_t size, std::string_view extension) {
    const std::filesystem::path path = WriteInput(data, size, extension);
    if (!path.empty()) {
        probe::ProbeSession session;
        Read(session, path);
    }
}

void ReadAsDxfR12(const uint8_t* data, size_t size) {
    const std::filesystem::path path = WriteInput(data, size, ".dxf");
    if (!path.empty()) {
        probe::ProbeSession session;
        // The choice of reader is held by the session, so it has to be made before Read.
        session.UseDxfR12Reader();
        Read(session, path);
    }
}

void ExportEveryRelease(const uint8_t* data, size_t size) {
    // The size is tested first so that memcmp stays inside the input: three bytes "AC1" are taken
    // as DXF.
    const bool dwg = size >= 4 && std::memcmp(data, "AC10", 4) == 0;
    const std::filesystem::path path = WriteInput(data, size, dwg ? ".dwg" : ".dxf");
    if (path.empty()) {
        return;
    }
    std::vector<std::filesystem::path> written;
    {
        // This scope ends the exporting session before the exports are reopened, so they are read
        // without its drawing.
        probe::ProbeSession session;
        if (probe::FindFileFormat(path)->read(session, path) != 0) {
            return;
        }
        written = ExportDrawing(session, path);
    }
    for (const std::filesystem::path& out : written) {
        probe::ProbeSession session;
        const int result = probe::FindFileFormat(out)->read(session, out);
        if (result != 0) {
            std::fprintf(stderr, "%s was written but does not open: %d\n", out.filename().c_str(),
                         result);
            // abort() makes libFuzzer report a crash and keep the input that caused it.
            std::abort();
        }
    }
}

} // namespace fuzz
