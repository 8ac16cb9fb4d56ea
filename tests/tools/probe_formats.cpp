#include "tests/tools/probe_formats.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/commands/attribute_settings.h"
#include "engine/files/drawing_file.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/layer_display_table.h"
#include "engine/shell/shell_settings.h"
#include "exchange/simple/dxf_header_extents.h"
#include "exchange/simple/dxf_r12_reader.h"
#include "exchange/simple/dxf_r12_writer.h"
#include "exchange/simple/dxf_read_options.h"
#include "exchange/simple/gerber_interpreter.h"
#include "exchange/simple/gerber_reader.h"
#include "tests/tools/probe_session.h"
#include "viewer/nc_reader.h"
#include "viewer/path_element_sink.h"
#include "viewer/viewer_error.h"

namespace probe {
namespace {

int ReadNativeDrawing(ProbeSession& session, const std::filesystem::path& path) {
    files::SilentReadProgress progress;
    int16_t result =
        files::OpenDrawingFile(&session.Document(), path, session.Cam(), progress, session.Fonts());
    if (result != files::DrawingReadComplete) {
        return session.FailureCode();
    }
    model::SaveStateToDocument(&session.Document());
    return 0;
}

// Without a display there are no icons: the preview block stays blank. Every layer and pen is
// written, and the creation date of the file read is kept.
int WriteNativeDrawing(ProbeSession& session, const std::filesystem::path& out,
                       const std::filesystem::path& in, const ProbeOptions&) {
    static const std::array<uint8_t, files::PreviewBlockBytes> blankPreview{};
    int16_t result = files::WriteDrawingFile(out, in, blankPreview, files::SaveFilterFor(false),
                                             false, session.Cam());
    return result == files::DrawingWritten ? 0 : session.FailureCode();
}

// As the import reads a DXF file: the header gives the origin and line-type scale, then the DXF
// R12 reader reads the file with the settings at their defaults and the placement unchanged.
int ReadDxfDrawing(ProbeSession& session, const std::filesystem::path& path) {
    exchange::DxfExtentsResult extents;
    exchange::DxfImportSheet sheet;
    if (exchange::ReadDxfExtents(path.string(), false, extents, sheet) !=
        exchange::DxfExtentsDone) {
        return exchange::DxfReadFailed;
    }
    int16_t result = exchange::ReadDxfR12(nullptr, path.string(), {}, sheet);
    if (result != exchange::DxfReadDone) {
        return result;
    }
    model::SaveStateToDocument(&session.Document());
    return 0;
}

// As the export saves all data as DXF R12: every layer and pen, texts as drawn, the save options
// at their defaults and the dash table of the attribute settings. Only release 12 has a writer so
// far. A failed write reports the save error.
int WriteDxfDrawing(ProbeSession&, const std::filesystem::path& out, const std::filesystem::path&,
                    const ProbeOptions& options) {
    auto version = options.find("--dxf-version");
    if (version != options.end() && version->second != "R12") {
        return -1;
    }
    exchange::DxfWriteSettings settings = exchange::DxfWriteSettingsFrom(
        shell::SaveOptions{}, commands::GlobalAttributeSettings().dashPatterns);
    int16_t result = exchange::WriteDxfR12(out.string(), model::LayerThirdFlag, false,
                                           exchange::DxfTextOption::AsDrawn, settings);
    return result == exchange::DxfWriteDone ? 0 : files::WriteFailedError;
}

// As the import reads one Gerber file: the open step is ended, then the file is interpreted with
// the format its own parameters give, pen 1 on layer 0, the placement unchanged. A failed read
// reports the error box the import shows.
int ReadGerberDrawing(ProbeSession& session, const std::filesystem::path& path) {
    model::CommitStep(*model::GlobalDrawingState().currentElementList);
    exchange::CGerberReader reader;
    if (reader.OpenFile(path.string()) != exchange::GerberFileOpened) {
        return files::ReadFailedError;
    }
    exchange::GerberImportState state;
    exchange::InterpretGerber(reader, state);
    if (!state.errorText.empty()) {
        return files::ReadFailedError;
    }
    model::SaveStateToDocument(&session.Document());
    return 0;
}

// Keeps the code that the viewer would show in its error box.
class ViewerErrorCode final : public viewer::ViewerErrorSink {
public:
    void ShowErrorMessage(int code, int, std::string_view) override { m_code = code; }
    int m_code = -1;
};

int ReadViewerNcProgram(ProbeSession& session, const std::filesystem::path& path) {
    viewer::CurrentListPathSink elements;
    ViewerErrorCode errors;
    if (viewer::ReadNcFile(path.string(), elements, errors) != viewer::NcReadDone) {
        return errors.m_code;
    }
    model::SaveStateToDocument(&session.Document());
    return 0;
}

constexpr FileFormat Formats[] = {
    {".vkt", ReadNativeDrawing, WriteNativeDrawing},
    {".vk~", ReadNativeDrawing, nullptr}, // backup and temporary write names
    {".bps", ReadNativeDrawing, nullptr}, // auto-save files
    {".dxf", ReadDxfDrawing, WriteDxfDrawing},
    {".gbr", ReadGerberDrawing, nullptr},
    {".ger", ReadGerberDrawing, nullptr},
};

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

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

ReadFunction FindViewerReader(const std::filesystem::path& path) {
    const FileFormat* format = FindFileFormat(path);
    return format != nullptr && format->read != nullptr ? format->read : ReadViewerNcProgram;
}

} // namespace probe
