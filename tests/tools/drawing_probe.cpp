// drawing_probe: drives the program's readers and writers on files, without a window, for
// golden-file tests and outside checks. Commands and file types are rows of tables, so that a
// new reader, writer or command is one more row.

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cam/path/tool_path.h"
#include "engine/files/drawing_file.h"
#include "engine/files/save_checks.h"
#include "engine/files/save_names.h"
#include "engine/model/document_context.h"
#include "exchange/gerber/nkl_import.h"
#include "platform/file_replacement.h"
#include "shell/import_command.h"
#include "shell/memory_image.h"
#include "tests/tools/probe_cam.h"
#include "tests/tools/probe_dump.h"
#include "tests/tools/probe_formats.h"
#include "tests/tools/probe_session.h"
#include "tests/tools/probe_symbols.h"

namespace probe {
namespace {

namespace fs = std::filesystem;

constexpr int ExitSuccess = 0;

struct CommandLine {
    std::vector<std::string> operands;
    ProbeOptions options;
    std::vector<std::string> settings; // the values of "--set", in order
};

struct Command {
    std::string_view name;
    std::string_view usage;
    size_t operands;
    std::span<const std::string_view> flags;        // options without a value
    std::span<const std::string_view> valueOptions; // options followed by a value
    int (*run)(const CommandLine& line);
    bool takesSettings = false; // "--set KEY=VALUE", any number of times
};

// The reader's own text when it gave one, else the error code's.
int Fail(int code, const std::string& text = {}) {
    std::cerr << "error: " << code << " " << (text.empty() ? ErrorText(code) : text) << "\n";
    return ExitFailure;
}

int Unsupported(const fs::path& path, std::string_view what) {
    std::cerr << "error: -1 no " << what << " for \"" << path.extension().string() << "\"\n";
    return ExitFailure;
}

// Loads the file into the session's document; 0 or the module's error code.
// The reader of the path's type, with the reader choice of the command line.
int Load(ProbeSession& session, const fs::path& path, const ProbeOptions& options) {
    if (const auto reader = options.find("--dxf-reader");
        reader != options.end() && reader->second == "r12") {
        session.UseDxfR12Reader();
    }
    const FileFormat* format = FindFileFormat(path);
    if (format == nullptr || format->read == nullptr) {
        return Unsupported(path, "reader");
    }
    int code = format->read(session, path);
    return code == 0 ? ExitSuccess : Fail(code, session.FailureText());
}

// What the open told the user of what it left out or could not load, each text as the program
// shows it.
void PrintNotes(const ProbeSession& session) {
    for (const std::string& note : session.Notes()) {
        std::cerr << "note: " << note << "\n";
    }
}

// Opens the file as the viewer's command line does and dumps the document the viewer made.
int DumpForViewer(ProbeSession& session, const fs::path& path, const DumpOptions& options) {
    int status = ExitSuccess;
    {
        ViewerOpened opened = OpenForViewer(session, path);
        if (!opened.document) {
            std::cerr << "error: -1 " << opened.message << "\n";
            status = ExitFailure;
        } else if (opened.errorCode != 0) {
            status = Fail(opened.errorCode);
        } else {
            PrintNotes(session);
            model::LoadStateFromDocument(opened.document.get());
            DumpDrawing(std::cout, opened.document->Cam(), options);
        }
    }
    // The viewer's documents are gone: the session's drawing is the current one again.
    model::LoadStateFromDocument(&session.Document());
    return status;
}

// Reads a memory image into the session's empty drawing at its own coordinates.
int LoadMemoryImage(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    if (!file.eof() && !file) {
        return Fail(files::ReadFailedError);
    }
    return shell::ReadMemoryImage(image, {}) == shell::ImageReadResult::Read
               ? ExitSuccess
               : Fail(files::ReadFailedError);
}

// Writes the memory image of the whole drawing that the session holds.
int WriteMemoryImage(const fs::path& out) {
    shell::COLEArea area;
    area.CaptureDrawing();
    const std::optional<shell::BuiltImage> image = shell::BuildMemoryImage(area);
    if (!image) {
        return Fail(files::NoMemoryError);
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image->bytes.data()),
               static_cast<std::streamsize>(image->bytes.size()));
    return file ? ExitSuccess : Fail(files::WriteFailedError);
}

// Plotter command files have no extension of their own: the import reads them into a tool path,
// which is printed as it comes, before the import command places it.
int DumpNklFile(const fs::path& path) {
    ProbeSession session;
    std::vector<model::ElementRecord> lines;
    // The import command's error box for the importer's failure.
    if (const int16_t read = exchange::ImportNklFile(path.string(), lines);
        read != exchange::NklImportDone) {
        return Fail(shell::PlotterReadErrorCode(read));
    }
    cam::CToolPath toolPath;
    for (const model::ElementRecord& line : lines) {
        toolPath.Add(line, 0, cam::ChainMadeTag, 1);
    }
    DumpToolPath(std::cout, toolPath);
    return ExitSuccess;
}

// A symbol library: its slots, or with "--slot N" the symbol's drawing.
int DumpSymbols(ProbeSession& session, const fs::path& path, const ProbeOptions& options) {
    std::optional<int> slot;
    if (const auto number = options.find("--slot"); number != options.end()) {
        const std::string& text = number->second;
        int value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ptr !=
            text.data() + text.size()) {
            return ExitUsage;
        }
        slot = value;
    }
    const int code = DumpSymbolLibrary(session, std::cout, path, slot);
    return code == 0 ? ExitSuccess : Fail(code);
}

int RunDump(const CommandLine& line) {
    fs::path path = line.operands[0];
    if (line.options.contains("--nkl")) {
        return DumpNklFile(path);
    }
    ProbeSession session;
    if (FindFileFormat(path) != nullptr && FindFileFormat(path)->extension == ".sbl") {
        return DumpSymbols(session, path, line.options);
    }
    const DumpOptions options{line.options.contains("--all")};
    if (line.options.contains("--viewer")) {
        return DumpForViewer(session, path, options);
    }
    int status = ExitSuccess;
    if (line.options.contains("--memory-image")) {
        status = LoadMemoryImage(path);
    } else if (line.options.contains("--read-all")) {
        int code = ReadGerberFolderDrawing(session, path);
        status = code == 0 ? ExitSuccess : Fail(code, session.FailureText());
    } else {
        status = Load(session, path, line.options);
    }
    if (status != ExitSuccess) {
        return status;
    }
    PrintNotes(session);
    for (const std::string& fileLine : session.FileLines()) {
        std::cout << fileLine << '\n';
    }
    DumpDrawing(std::cout, session.Cam(), options);
    return ExitSuccess;
}

// The program's save road: the target is checked as the save commands check it, what a killed
// save of it left beside it goes, and a failed write is told in the program's words.
int RunConvert(const CommandLine& line) {
    fs::path in = line.operands[0];
    fs::path out = line.operands[1];
    if (const std::optional<files::SaveRefusal> refusal = files::RefuseSaveTarget(out)) {
        return Fail(-1, refusal->message);
    }
    files::RemoveKilledSaveFiles(platform::ReplacementTarget(out));
    if (line.options.contains("--memory-image")) {
        ProbeSession session;
        const int status = Load(session, in, line.options);
        return status == ExitSuccess ? WriteMemoryImage(out) : status;
    }
    const FileFormat* target = FindFileFormat(out);
    if (target == nullptr || target->write == nullptr) {
        return Unsupported(out, "writer");
    }
    ProbeSession session;
    if (int status = Load(session, in, line.options); status != ExitSuccess) {
        return status;
    }
    const int code = target->write(session, out, in, line.options);
    if (code == files::WriteFailedError || code == files::DiskFullError) {
        return Fail(code, files::WriteFailureMessage(out, static_cast<int16_t>(code), 0));
    }
    return code == 0 ? ExitSuccess : Fail(code);
}

// Runs the CAM output road on IN and writes the command stream to the file of "-o".
int RunCam(const CommandLine& line) {
    const auto pct = line.options.find("--pct");
    const auto machine = line.options.find("--machine");
    const auto out = line.options.find("-o");
    if (pct == line.options.end() || machine == line.options.end() || out == line.options.end()) {
        return ExitUsage;
    }
    ProbeSession session;
    if (int status = Load(session, line.operands[0], line.options); status != ExitSuccess) {
        return status;
    }
    return RunCamOutput(session, {pct->second, machine->second, out->second, line.settings});
}

constexpr std::string_view DumpFlags[] = {"--all", "--viewer", "--read-all", "--memory-image",
                                          "--nkl"};
constexpr std::string_view ConvertFlags[] = {"--memory-image"};
constexpr std::string_view CamValueOptions[] = {"--pct", "--machine", "-o", "--dxf-reader"};
constexpr std::string_view DumpValueOptions[] = {"--slot", "--dxf-reader"};
constexpr std::string_view ConvertValueOptions[] = {"--dxf-version", "--dwg-version", "--symbol",
                                                    "--dxf-reader"};

constexpr Command Commands[] = {
    {"dump",
     "dump [--all] [--viewer | --read-all | --memory-image | --nkl] [--dxf-reader r12] FILE | "
     "dump LIB.sbl [--slot N]",
     1, DumpFlags, DumpValueOptions, RunDump},
    {"convert",
     "convert IN OUT [--dxf-version R12|R13|R14|R2000] [--dwg-version R13|R14|R2000] "
     "[--memory-image] [--symbol NAME (OUT.sbl)] [--dxf-reader r12]",
     2, ConvertFlags, ConvertValueOptions, RunConvert},
    {"cam",
     "cam IN --pct MACHINEFILE --machine NAME -o OUT [--set KEY=VALUE ...] [--dxf-reader r12]",
     1,
     {},
     CamValueOptions,
     RunCam,
     true},
};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool ParseCommandLine(const Command& command, std::span<char*> args, CommandLine& line) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (Contains(command.flags, arg)) {
            line.options[std::string(arg)] = "";
        } else if (Contains(command.valueOptions, arg) && i + 1 < args.size()) {
            line.options[std::string(arg)] = args[++i];
        } else if (command.takesSettings && arg == "--set" && i + 1 < args.size()) {
            line.settings.emplace_back(args[++i]);
        } else if (arg.starts_with("--")) {
            return false;
        } else {
            line.operands.emplace_back(arg);
        }
    }
    return line.operands.size() == command.operands;
}

int Usage() {
    std::cerr << "usage:\n";
    for (const Command& command : Commands) {
        std::cerr << "  drawing_probe " << command.usage << "\n";
    }
    return ExitUsage;
}

int Main(std::span<char*> args) {
    if (args.empty()) {
        return Usage();
    }
    for (const Command& command : Commands) {
        if (command.name == args[0]) {
            CommandLine line;
            if (!ParseCommandLine(command, args.subspan(1), line)) {
                return Usage();
            }
            const int status = command.run(line);
            return status == ExitUsage ? Usage() : status;
        }
    }
    return Usage();
}

} // namespace
} // namespace probe

int main(int argc, char** argv) {
    return probe::Main(std::span(argv + 1, static_cast<size_t>(argc - 1)));
}
