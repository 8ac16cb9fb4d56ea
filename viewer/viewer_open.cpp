#include "viewer/viewer_open.h"

#include <system_error>

#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "shell/shell_document.h"
#include "viewer/nc_reader.h"
#include "viewer/path_element_sink.h"

namespace viewer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view CannotOpenFormatText = "このファイル形式はビューアでは開けません。";
constexpr std::string_view NoReaderForCodeText =
    "選択中のファイルの種類ではこのファイルを開けません。";

ViewerOpenResult Refusal(std::string_view text, const fs::path& path) {
    ViewerOpenResult result;
    result.message = std::string(text) + "\n" + path.string();
    return result;
}

// A new empty drawing under the file's name, with the origin mark of the file's group.
ViewerOpenResult OpenEmptyViewerFile(const fs::path& path, ExtensionGroup group,
                                     const ViewerOpenContext& context) {
    ViewerOpenResult result;
    result.document = shell::NewDrawingDocument();
    if (!result.document) {
        return result;
    }
    {
        model::DocumentStateScope scope(result.document.get());
        model::GlobalDrawingState().document.documentKind =
            group == ExtensionGroup::Sbl ? SymbolLibraryOriginMark : SavableOriginMark;
    }
    result.document->SetPathName(path, true, context.engine.fullPathTitle);
    return result;
}

// The NC reader into a new drawing; the reader's own failures leave what it read.
ViewerOpenResult ReadViewerForeignFile(const fs::path& path, const ViewerOpenContext& context) {
    ViewerOpenResult result;
    result.document = shell::NewDrawingDocument();
    if (!result.document) {
        return result;
    }
    {
        model::DocumentStateScope scope(result.document.get());
        model::GlobalDrawingState().document.documentKind = SavableOriginMark;
        CurrentListPathSink sink;
        ReadNcFile(path.string(), sink, context.errors);
    }
    result.document->SetPathName(path, true, context.engine.fullPathTitle);
    result.document->ClearModified();
    return result;
}

ViewerOpenResult OpenWithEngine(const fs::path& path, const ViewerOpenContext& context) {
    shell::OpenResult opened = shell::OpenDocument(path, context.fonts, context.engine);
    ViewerOpenResult result;
    result.engineDrawing = opened.document != nullptr;
    result.document = std::move(opened.document);
    result.promptNote = std::move(opened.promptNote);
    result.openedMessage = std::move(opened.openedMessage);
    if (!result.document) {
        result.message = shell::OpenResultMessage(opened);
    }
    return result;
}

bool IsEmptyFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) == 0 && !error;
}

// Puts the placement the engine's readers apply to what they add back to the file's own
// position, scale 1 and no turn: a foreign file and a DXF file (whose reader takes the origin of
// its own pre-read) are read as they stand, whatever an earlier import left.
void ResetImportPlacement() {
    model::ImportPlacement& placement = model::GlobalDrawingState().importPlacement;
    placement.offsetX = 0;
    placement.offsetY = 0;
    placement.scale = 1;
    placement.rotation = 0;
}

// Symbol libraries and untitled drawings have no scale to ask about when they are saved; every
// other drawing keeps the flag its reader left.
void MarkScaleConfirmed(const fs::path& path, ViewerOpenResult& result) {
    const std::string extension = UpperExtension(path.string());
    if (result.document && (path.empty() || extension == "BMN" || extension == "SBL")) {
        result.document->Context().block.state.scaleConfirmed = 1;
    }
}

ViewerOpenResult OpenByReader(const fs::path& path, ExtensionGroup group, ViewerReader reader,
                              const ViewerOpenContext& context) {
    switch (reader) {
    case ViewerReader::Engine:
        return OpenWithEngine(path, context);
    case ViewerReader::Refused:
        return Refusal(
            group == ExtensionGroup::Foreign ? NoReaderForCodeText : CannotOpenFormatText, path);
    case ViewerReader::Nc:
        // Only regular files: a pipe or a device would hold the reader or feed it for ever.
        if (std::error_code error; !fs::is_regular_file(path, error)) {
            return Refusal(settings::ShellText(settings::OpenFailedText), path);
        }
        return IsEmptyFile(path) ? OpenEmptyViewerFile(path, group, context)
                                 : ReadViewerForeignFile(path, context);
    case ViewerReader::NoReader:
        break;
    }
    if (IsEmptyFile(path)) {
        return OpenEmptyViewerFile(path, group, context);
    }
    return Refusal(group == ExtensionGroup::Foreign ? NoReaderForCodeText : CannotOpenFormatText,
                   path);
}

} // namespace

ViewerReader ChooseViewerReader(ExtensionGroup group, int fileTypeCode) {
    switch (group) {
    case ExtensionGroup::Native:
    case ExtensionGroup::Dxf:
        return ViewerReader::Engine;
    case ExtensionGroup::Dwg:
    case ExtensionGroup::V3:
        return ViewerReader::Refused;
    case ExtensionGroup::Foreign:
        if (fileTypeCode == NoFileTypeCode || fileTypeCode == NcFileTypeCode) {
            return ViewerReader::Nc;
        }
        // The SXF codes are refused by the extension check, every other code finds no reader;
        // only an empty file passes, since it is never read.
        return fileTypeCode == 7 || fileTypeCode == 8 ? ViewerReader::Refused
                                                      : ViewerReader::NoReader;
    default:
        return ViewerReader::NoReader;
    }
}

ViewerOpenResult OpenViewerDocument(const fs::path& path, int fileTypeCode,
                                    const ViewerOpenContext& context) {
    const ExtensionGroup group = GroupOfPath(path.string());
    const ViewerReader reader = ChooseViewerReader(group, fileTypeCode);
    if (reader != ViewerReader::Refused &&
        (group == ExtensionGroup::Foreign || group == ExtensionGroup::Dxf)) {
        ResetImportPlacement();
    }
    ViewerOpenResult result = OpenByReader(path, group, reader, context);
    MarkScaleConfirmed(path, result);
    return result;
}

} // namespace viewer
