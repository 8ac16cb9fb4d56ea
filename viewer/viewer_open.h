#pragma once
// The viewer's open road: the file's extension group first and the file-type code second decide
// whether the engine's readers (native drawings, DXF after its pre-read), the NC reader or
// nobody reads a file. A refused open names the file in one message and opens nothing.

#include <filesystem>
#include <memory>
#include <string>

#include "shell/document_opening.h"
#include "viewer/viewer_file_types.h"

namespace model {
class FontCatalog;
}

namespace viewer {

class ViewerErrorSink;

// What reads a file of the group with the file-type code.
enum class ViewerReader {
    Engine,   // the engine's native or DXF reader
    Nc,       // the NC reader
    NoReader, // a format the viewer knows but cannot read: only an empty file opens
    Refused,  // DWG and V3, and foreign files whose code has no reader
};

// The extension check and the reader choice together (the refusals of the check come first).
ViewerReader ChooseViewerReader(ExtensionGroup group, int fileTypeCode);

struct ViewerOpenResult {
    std::unique_ptr<shell::Document> document; // null when nothing opened
    // Read by the engine's readers: the only documents the save command may write.
    bool engineDrawing = false;
    std::string message;    // when nothing opened: what to tell the user
    std::string promptNote; // after a DXF read: the entity kinds passed over
    // Shown in one message once the drawing is open: the image files that could not be loaded.
    std::string openedMessage;
};

struct ViewerOpenContext {
    const model::FontCatalog& fonts;
    ViewerErrorSink& errors; // the NC reader's messages
    shell::OpenOptions engine;
};

// The document origin mark: 1 after a foreign file was read or after an empty drawing opened, 2
// after an empty symbol library opened. The save command only runs for mark 1.
constexpr int16_t SavableOriginMark = 1;
constexpr int16_t SymbolLibraryOriginMark = 2;

// Opens the file as a new document by the viewer's rules.
ViewerOpenResult OpenViewerDocument(const std::filesystem::path& path, int fileTypeCode,
                                    const ViewerOpenContext& context);

} // namespace viewer
