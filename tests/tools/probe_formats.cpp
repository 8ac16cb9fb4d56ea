#include "tests/tools/probe_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "cam/machine_reach.h"
#include "cam/nc_export.h"
#include "engine/commands/attribute_presets.h"
#include "engine/commands/attribute_settings.h"
#include "engine/files/auto_save_file.h"
#include "engine/files/document_open.h"
#include "engine/files/drawing_file.h"
#include "engine/files/icon_image.h"
#include "engine/files/open_plan.h"
#include "engine/files/preview_block.h"
#include "engine/files/stock_file.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_header.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/missing_glyphs.h"
#include "engine/model/stroke_font.h"
#include "engine/settings/shell_settings.h"
#include "engine/settings/shell_texts.h"
#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "exchange/gerber/gerber_import.h"
#include "platform/app_folders.h"
#include "platform/byte_order.h"
#include "platform/file_replacement.h"
#include "platform/freetype_fonts.h"
#include "print/output_dialog_model.h"
#include "print/print_command.h"
#include "shell/document_opening.h"
#include "shell/export_messages.h"
#include "shell/import_command.h"
#include "shell/shell_document.h"
#include "tests/tools/probe_session.h"
#include "tests/tools/probe_symbols.h"
#include "viewer/viewer_error.h"
#include "viewer/viewer_open.h"

namespace probe {
namespace {

// A path as the system names it (UTF-8), in double quotes with quotes and backslashes escaped.
std::string QuotedPath(std::string_view path) {
    std::string text = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    return text + "\"";
}

// The counts of the icon values over the whole picture, "value:count" for each value present.
std::string IconValueCounts(const std::vector<uint8_t>& dib, const files::IconFormat& format) {
    std::array<int, 16> counts{};
    for (size_t line = 0; line < format.height; ++line) {
        for (size_t x = 0; x < format.width; ++x) {
            uint8_t byte = dib[line * format.dibRowBytes + x / 2];
            ++counts[x % 2 == 0 ? byte >> 4 : byte & 0x0F];
        }
    }
    std::string text;
    for (size_t value = 0; value < counts.size(); ++value) {
        if (counts[value] != 0) {
            text += (text.empty() ? "" : ",") + std::to_string(value) + ":" +
                    std::to_string(counts[value]);
        }
    }
    return text;
}

// The two icons of a drawing file's preview block, when it holds them; writers without a
// display leave the block blank, and then nothing is noted.
void NoteIcons(ProbeSession& session, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> block(files::PreviewBlockBytes, 0);
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    const std::pair<const char*, files::IconFormat> icons[] = {{"small", files::SmallIcon},
                                                               {"large", files::LargeIcon}};
    size_t offset = 0;
    for (const auto& [name, format] : icons) {
        std::span<const uint8_t> stored = std::span(block).subspan(offset);
        offset = files::IconImageBytes;
        if (platform::LoadLe16(stored.data()) != format.width ||
            platform::LoadLe16(stored.data() + 2) != format.height) {
            continue;
        }
        session.AddFileLine(
            std::string("icon size=") + name + " width=" + std::to_string(format.width) +
            " height=" + std::to_string(format.height) +
            " values=" + IconValueCounts(files::DecodeIcon(stored, format), format));
    }
}

// As the document loader opens a drawing.
int LoadDrawingDocument(ProbeSession& session, const std::filesystem::path& path) {
    files::SilentReadProgress progress;
    files::NativeLoadContext context{session.Cam(), progress, session.Fonts()};
    return files::LoadNativeDocument(&session.Document(), path, context) ? 0
                                                                         : session.FailureCode();
}

// The icons are looked at once the loader has taken the file, which refuses pipes and devices.
int ReadNativeDrawing(ProbeSession& session, const std::filesystem::path& path) {
    const int result = LoadDrawingDocument(session, path);
    if (result == 0) {
        NoteIcons(session, path);
    }
    return result;
}

// An auto-save file: the document's path and kind from the block, then the drawing.
int ReadAutoSavedDrawing(ProbeSession& session, const std::filesystem::path& path) {
    std::optional<files::AutoSaveOrigin> origin = files::ReadAutoSaveOrigin(path);
    if (!origin) {
        return files::ReadFailedError;
    }
    session.AddFileLine("autosave path=" + QuotedPath(origin->documentPath) +
                        " kind=" + std::to_string(origin->kind));
    return LoadDrawingDocument(session, path);
}

// A stock file placed at the origin of a new drawing, as the import places it at a point.
int ReadStockDrawing(ProbeSession& session, const std::filesystem::path& path) {
    std::array<char, files::StockFileTag.size()> tag{};
    std::ifstream(path, std::ios::binary).read(tag.data(), tag.size());
    const bool tagged = std::string_view(tag.data(), tag.size()) == files::StockFileTag;
    session.AddFileLine(std::string("stock tagged=") + (tagged ? "1" : "0"));
    files::ImportStockFile(path, 0, 0);
    model::SaveStateToDocument(&session.Document());
    const int code = session.FailureCode();
    return code == -1 ? 0 : code;
}

// As the Save command writes a drawing: both icons rendered in the preview block, every layer
// and pen, the creation date of the file read kept.
int WriteNativeDrawing(ProbeSession& session, const std::filesystem::path& out,
                       const std::filesystem::path& in, const ProbeOptions&) {
    int16_t result = files::WriteDrawingWithPreview(out, in, false, session.Cam());
    return result == files::DrawingWritten ? 0 : result;
}

// As the auto-save writes a modified document: IN is the document's path, every layer and pen is
// written and both dates are the time of the write.
int WriteAutoSavedDrawing(ProbeSession& session, const std::filesystem::path& out,
                          const std::filesystem::path& in, const ProbeOptions&) {
    std::error_code error;
    std::filesystem::path document = std::filesystem::absolute(in, error);
    return files::WriteAutoSaveFile(out, document.string(), false, session.Cam())
               ? 0
               : session.FailureCode();
}

// The kinds a read left out, as the prompt note names them, on a line of their own.
void AddLeftOutLine(ProbeSession& session, const exchange::DxfSkippedKinds& kinds) {
    if (!kinds.empty()) {
        session.AddFileLine("leftout kinds=\"" + shell::KindsLeftOutList(kinds) + "\"");
    }
}

// As the import read a DXF file before the exchange bridge: the header gives the origin and
// line-type scale, then the DXF R12 reader reads the file with the settings at their defaults and
// the placement unchanged.
int ReadDxfR12Drawing(ProbeSession& session, const std::filesystem::path& path) {
    exchange::DxfExtentsResult extents;
    exchange::DxfImportSheet sheet;
    if (exchange::ReadDxfExtents(path.string(), false, extents, sheet) !=
        exchange::DxfExtentsDone) {
        return exchange::DxfReadFailed;
    }
    exchange::DxfSkippedKinds skipped;
    int16_t result = exchange::ReadDxfR12(nullptr, path.string(), {}, sheet, &skipped);
    if (result != exchange::DxfReadDone) {
        return result;
    }
    AddLeftOutLine(session, skipped);
    model::SaveStateToDocument(&session.Document());
    return 0;
}

// As the open road reads a DWG or DXF file into its new drawing, without the full-scale switch
// and with the settings at their defaults. A DWG that left damaged records out notes how many,
// and a read whose block references were cut short says so; the open's prompt-bar note and
// message are kept as the session's notes.
int ReadExchangeFile(ProbeSession& session, const std::filesystem::path& path) {
    exchange::ImportReport report;
    const int16_t result = shell::ReadExchangeDrawing(files::PlanOpen(path), shell::OpenOptions{},
                                                      &session.Document(), report);
    if (result != exchange::ExchangeDone) {
        return result;
    }
    shell::OpenNotes notes = shell::OpenNotesOf(report);
    session.AddNote(std::move(notes.promptNote));
    session.AddNote(std::move(notes.openedMessage));
    if (report.damagedRecords > 0) {
        session.AddFileLine("dwg damaged=" + std::to_string(report.damagedRecords));
    }
    if (report.blocksCut) {
        session.AddFileLine("blocks cut");
    }
    AddLeftOutLine(session, report.skippedKinds);
    model::SaveStateToDocument(&session.Document());
    return 0;
}

int ReadDxfDrawing(ProbeSession& session, const std::filesystem::path& path) {
    return session.DxfR12Reader() ? ReadDxfR12Drawing(session, path)
                                  : ReadExchangeFile(session, path);
}

// The export ids of the DXF versions that the drawing database writes; 0 for R12 (or none given)
// and -1 for a version no writer has.
int DxfExportId(const ProbeOptions& options) {
    const auto version = options.find("--dxf-version");
    if (version == options.end() || version->second == "R12") {
        return 0;
    }
    constexpr std::array<std::pair<std::string_view, int>, 3> Ids = {{
        {"R13", exchange::FileTypeDxfR13Export},
        {"R14", exchange::FileTypeDxfR14Export},
        {"R2000", exchange::FileTypeDxf2000Export},
    }};
    for (const auto& [name, id] : Ids) {
        if (version->second == name) {
            return id;
        }
    }
    return -1;
}

// The export ids of the DWG versions (R2000 when none is given); -1 for any other version.
int DwgExportId(const ProbeOptions& options) {
    const auto version = options.find("--dwg-version");
    if (version == options.end()) {
        return exchange::FileTypeDwg2000Export;
    }
    constexpr std::array<std::pair<std::string_view, int>, 3> Ids = {{
        {"R13", exchange::FileTypeDwgR13Export},
        {"R14", exchange::FileTypeDwgR14Export},
        {"R2000", exchange::FileTypeDwg2000Export},
    }};
    for (const auto& [name, id] : Ids) {
        if (version->second == name) {
            return id;
        }
    }
    return -1;
}

// The export of all data through the drawing database, with the save options at their defaults
// and the dash table of the attribute settings; the file must read back whole. Each warning of the
// export, or why it failed, is named on stderr.
int ExportThroughDatabase(const std::filesystem::path& out, int exportId,
                          const exchange::DxfWriteSettings& settings) {
    exchange::ExportRequest request;
    request.path = out.string();
    request.typeId = exportId;
    request.layerMask = model::LayerThirdFlag;
    request.r12Settings = settings;
    request.options = exchange::ExchangeOptionsFrom(
        settings::SaveOptions{}, commands::ProgramAttributePresets().vectorDivision);
    exchange::ExportReport report;
    request.report = &report;
    const int result = exchange::ExportDrawingFile(request);
    if (const std::string message = shell::ExportReportMessage(report, out); !message.empty()) {
        std::cerr << "warning: " << message << "\n";
    }
    return result == exchange::ExchangeDone ? 0 : files::WriteFailedError;
}

exchange::DxfWriteSettings DefaultWriteSettings() {
    return exchange::DxfWriteSettingsFrom(settings::SaveOptions{},
                                          commands::GlobalAttributeSettings().dashPatterns);
}

// As the export saves all data as DXF R12: every layer and pen, texts as drawn, the save options
// at their defaults and the dash table of the attribute settings; R13, R14 and R2000 through the
// drawing database with the same settings, each warning of the export named on stderr. A failed
// write reports the save error.
int WriteDxfDrawing(ProbeSession&, const std::filesystem::path& out, const std::filesystem::path&,
                    const ProbeOptions& options) {
    const int exportId = DxfExportId(options);
    if (exportId < 0) {
        return -1;
    }
    const exchange::DxfWriteSettings settings = DefaultWriteSettings();
    if (exportId > 0) {
        return ExportThroughDatabase(out, exportId, settings);
    }
    int16_t result = exchange::WriteDxfR12(out.string(), model::LayerThirdFlag, false,
                                           exchange::DxfTextOption::AsDrawn, settings);
    return result == exchange::DxfWriteDone ? 0 : files::WriteFailedError;
}

// DWG R2000, R14 or R13 through the drawing database, as the DXF versions from R13 on.
int WriteDwgDrawing(ProbeSession&, const std::filesystem::path& out, const std::filesystem::path&,
                    const ProbeOptions& options) {
    const int exportId = DwgExportId(options);
    return exportId < 0 ? -1 : ExportThroughDatabase(out, exportId, DefaultWriteSettings());
}

// As the export saves all data as an NC program, with the stroke-text layout at its default and
// the program's stroke font for the texts. A failed write reports the save error; the elements
// left out are named on stderr as the save's warning names them.
int WriteNcProgram(ProbeSession&, const std::filesystem::path& out, const std::filesystem::path&,
                   const ProbeOptions&) {
    if (!LoadBuildStrokeFont()) {
        return files::ReadFailedError;
    }
    cam::LeftOutElements leftOut;
    model::MissingGlyphs missingGlyphs;
    const uint16_t result = cam::ExportNcFile(out.string(), {}, &leftOut, &missingGlyphs);
    model::GlobalStrokeFont().Free();
    if (!leftOut.Empty()) {
        std::cerr << "warning: " << leftOut.Warning() << "\n";
    }
    if (!missingGlyphs.Empty()) {
        std::cerr << "warning: " << settings::StrokeGlyphsMissingWarning(missingGlyphs.Characters())
                  << "\n";
    }
    return result == cam::NcExportDone ? 0 : files::WriteFailedError;
}

// The save-as-PDF command as a user runs it who confirms its dialog as it opens (the "Pdf"
// settings at their defaults) and chooses OUT; no printer, no progress dialog, and the job's
// error code kept instead of shown.
class ProbePdfHost final : public print::PrintCommandHost {
public:
    ProbePdfHost(std::string path, std::string dataFolder)
        : m_path(std::move(path)), m_dataFolder(std::move(dataFolder)) {}

    std::unique_ptr<print::PrinterDevice> CreatePrinter() override { return nullptr; }
    void StartPreview() override {}
    bool OpenProgress(std::string_view) override { return true; }
    void ShowProgress(int) override {}
    bool PumpMessages() override { return false; }
    void CloseProgress() override {}
    void ShowJobError(int code, std::string_view) override { m_error = code; }
    void ShowJobWarning(std::string_view text) override {
        std::cerr << "warning: " << text << "\n";
    }
    std::string PrinterText() override { return {}; }
    int PrintCopies() override { return 1; }
    void SetPrintCopies(int) override {}
    bool RunPrintDialog(print::PrintOptionsDialogModel&) override { return false; }
    bool RunPdfDialog(print::PdfSaveDialogModel& dialog) override {
        dialog.OnInitDialog();
        if (!dialog.AcceptValues()) {
            return false;
        }
        std::string folder;
        dialog.TakeOutputPath(m_path, folder);
        return true;
    }
    std::string DocumentPath() override { return {}; }
    print::PrintConditions Conditions() override { return {}; }
    std::string DataFolder() override { return m_dataFolder; }
    void ShowMessage(std::string_view) override { m_error = files::WriteFailedError; }

    std::optional<int> Error() const { return m_error; }

private:
    std::string m_path;
    std::string m_dataFolder;
    std::optional<int> m_error;
};

// The save-as-PDF road with the installed TrueType faces and the program's stroke font; work
// files go beside OUT. A job that fails or writes nothing reports the save error.
int WritePdfDrawing(ProbeSession&, const std::filesystem::path& out, const std::filesystem::path&,
                    const ProbeOptions&) {
    const platform::FreeTypeFontEngine engine;
    platform::InstallFontEngine(&engine);
    const bool strokeFont = LoadBuildStrokeFont();
    std::filesystem::path absolute = std::filesystem::absolute(out);
    ProbePdfHost host(absolute.string(), absolute.parent_path().string());
    print::SaveAsPdfCommand(host);
    if (strokeFont) {
        model::GlobalStrokeFont().Free();
    }
    platform::InstallFontEngine(nullptr);
    return host.Error().has_value() ? files::WriteFailedError : 0;
}

// As the import reads a Gerber or drill file when the user confirms the settings dialog as it
// opens: the file's own format from the pre-scan, the default aperture a circle of 1, placement
// unchanged. A file that is missing or cannot be read gives -13 (with the reader's words for what
// failed), as does a read that gave no element (with the import's words for it); a full drawing
// gives -15.
int ReadGerberImport(ProbeSession& session, const std::filesystem::path& path, bool readAll) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return files::ReadFailedError;
    }
    exchange::GerberImportSettings settings = exchange::PreScanGerber(path.string());
    settings.readAll = readAll ? 1 : 0;
    std::string errorText;
    int16_t result = exchange::ReadGerberFolder(path.string(), settings, &errorText);
    if (result == exchange::GerberFolderReadError) {
        session.SetFailureText(errorText);
        return files::ReadFailedError;
    }
    if (result == exchange::GerberFolderNothingRead) {
        session.SetFailureText(path.filename().string() + ": " +
                               std::string(shell::ImportNothingReadText));
        return files::ReadFailedError;
    }
    model::SaveStateToDocument(&session.Document());
    return result;
}

// As File > "PDFファイルを開く" reads a PDF file: its first page through the exchange bridge.
int ReadPdfDrawing(ProbeSession& session, const std::filesystem::path& path) {
    const int16_t result = shell::ReadPdfPage(path.string(), 1, {}, &session.Document());
    if (result != 0) {
        return result;
    }
    model::SaveStateToDocument(&session.Document());
    return 0;
}

int ReadGerberDrawing(ProbeSession& session, const std::filesystem::path& path) {
    return ReadGerberImport(session, path, false);
}

constexpr FileFormat Formats[] = {
    {".vkt", ReadNativeDrawing, WriteNativeDrawing},
    {".vk~", ReadNativeDrawing, nullptr},                  // backup and temporary write names
    {".bps", ReadAutoSavedDrawing, WriteAutoSavedDrawing}, // auto-save files
    {".dxf", ReadDxfDrawing, WriteDxfDrawing},
    {".dwg", ReadExchangeFile, WriteDwgDrawing},
    {".gbr", ReadGerberDrawing, nullptr},
    {".ger", ReadGerberDrawing, nullptr},
    {".drl", ReadGerberDrawing, nullptr}, // drill files, told from Gerber data by their content
    {".xln", ReadGerberDrawing, nullptr},
    {".nc", nullptr, WriteNcProgram},      // read as the viewer reads any NC program
    {".sbl", nullptr, WriteSymbolLibrary}, // dumped by slot (probe_symbols.h)
    {".sbs", ReadStockDrawing, nullptr},
    {".pdf", ReadPdfDrawing, WritePdfDrawing},
};

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool LoadBuildStrokeFont() {
    constexpr size_t MaxFontBytes = 64 * 1024 * 1024;
    const platform::AppFolders folders =
        platform::ResolveAppFolders(platform::CorvexProgram, platform::RunningProgramPath());
    platform::FileReadResult font =
        platform::ReadSmallFile(folders.buildShareFolder / model::StrokeFontFileName, MaxFontBytes);
    if (font.status != platform::FileReadStatus::Ok) {
        return false;
    }
    model::GlobalStrokeFont().Adopt({font.bytes.begin(), font.bytes.end()});
    return true;
}

int ReadGerberFolderDrawing(ProbeSession& session, const std::filesystem::path& path) {
    return ReadGerberImport(session, path, true);
}

std::span<const FileFormat> FileFormats() {
    return Formats;
}

const FileFormat* FindFileFormat(const std::filesystem::path& path) {
    std::string extension = LowerCase(path.extension().string());
    for (const FileFormat& format : Formats) {
        if (format.extension == extension) {
            return &format;
        }
    }
    return nullptr;
}

namespace {

// Keeps the code that the viewer would show in its error box.
class ViewerErrorCode final : public viewer::ViewerErrorSink {
public:
    void ShowErrorMessage(int code, int, std::string_view) override { m_code = code; }
    int m_code = 0;
};

} // namespace

ViewerOpened OpenForViewer(ProbeSession& session, const std::filesystem::path& path) {
    ViewerErrorCode errors;
    shell::OpenOptions engine;
    engine.dxf.viewerTextDecoding = true;
    viewer::ViewerOpenResult result =
        viewer::OpenViewerDocument(path, viewer::NoFileTypeCode, {session.Fonts(), errors, engine});
    session.AddNote(std::move(result.promptNote));
    session.AddNote(std::move(result.openedMessage));
    return {std::move(result.document), errors.m_code, std::move(result.message)};
}

} // namespace probe
