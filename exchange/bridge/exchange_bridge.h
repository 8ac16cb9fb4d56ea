#pragma once
// The one road from the rest of the program into the DWG/DXF library: an import or export names
// its file type by the id of the file dialogs' type string, and the bridge picks the reader or
// writer. A DWG or DXF import loads the file into a temporary database and places its drawable
// entities into the current drawing as one editing step; the formats the library does not handle
// go to the modules that own them (DXF R12 here, PDF pages behind ExchangeModules).

#include "exchange/dwg/database/pdf_page_reader.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "platform/file_access.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dwg {
class CDwgDatabase;
}
namespace files {
struct ImageConverterSetup;
}
namespace input {
class BusyDialogs;
}
namespace model {
class DrawingDocument;
}
namespace settings {
struct SaveOptions;
}

namespace exchange {

// File-type ids.
constexpr int FileTypeDwg2000Export = 12005;
constexpr int FileTypeDwgR14Export = 12006;
constexpr int FileTypeDwgR13Export = 12007;
constexpr int FileTypeDxf2000Export = 12008;
constexpr int FileTypeDxfR14Export = 12009;
constexpr int FileTypeDxfR13Export = 12010;
constexpr int FileTypeJwwExport = 12011;
constexpr int FileTypeSfcExport = 12012;
constexpr int FileTypeP21Export = 12013;
constexpr int FileTypeAiExport = 12014;
constexpr int FileTypeDwgImport = 12015;
constexpr int FileTypeJwwImport = 12017;
constexpr int FileTypeSfcImport = 12019;
constexpr int FileTypeP21Import = 12021;
constexpr int FileTypeAiImport = 12023;
constexpr int FileTypeDxfR12Export = 20012;
constexpr int FileTypeDxfImport = 20035;
constexpr int FileTypePdfImport = 20104;

// Results.
constexpr int16_t ExchangeDone = 0;
constexpr int16_t ExchangeFailed = -1;
constexpr int16_t ExchangeCancelled = -2;
// The memory ran out while the elements were placed (the element list could take no more): the
// program's memory code, which the open shows as the memory message.
constexpr int16_t ExchangeNoMemory = -11;

// The options of a database that the bridge fills from the settings loaded at start-up.
struct ExchangeOptions {
    int16_t dxfsave5Mode = 0;
    int16_t dxfsave8Mode = 0;
    int16_t dxfsavemwMode = 0;
    int16_t dxfsave9Mode = 1;
    int16_t arcDivisions = 35; // [Vector] "Division" times 5
    int16_t realDigits = 9;
};

// [SaveOption] and [Vector] "Division" as the bridge hands them on.
ExchangeOptions ExchangeOptionsFrom(const settings::SaveOptions& saveOptions, int vectorDivision);
// The options a load takes (the real digits of a load stay the database's own).
void CopyImportOptions(const ExchangeOptions& options, dwg::CDwgDatabase& database);

// The formats that other parts of the program read or write. Each answers -1 until its module
// is installed.
class ExchangeModules : public dwg::PdfPageReader {
public:
    // Interprets one PDF page into objects of the database; 0, -1 or -2.
    int ImportPdfPage(model::DrawingDocument* document, dwg::CDwgDatabase& database,
                      const std::string& path) override;
};

// Where the progress of a load goes: the busy dialog of the file read and the document whose
// context the message pump keeps.
struct ExchangeProgressTarget {
    input::BusyDialogs* busy = nullptr;
    model::DrawingDocument* document = nullptr;
};

// The progress callback of a database (user data: an ExchangeProgressTarget). Lets messages
// through keeping the document, sets the cancel flag when the busy dialog was cancelled, else
// draws the bar at done of total. Always 1.
int ExchangeProgressCallback(void* userData, int done, int total, int* cancel);

// What a DWG or DXF import tells its caller besides its result.
struct ImportReport {
    // The records of a DWG file that were damaged and left out.
    int32_t damagedRecords = 0;
    // The entity kinds passed over: by the DXF R12 reader when the import fell back to it, else
    // the kinds of the drawing that have no conversion yet.
    DxfSkippedKinds skippedKinds;
    // Block references of the drawing were cut short (a block inside itself, nesting or copies
    // beyond their bounds): the drawing lacks part of what they place.
    bool blocksCut = false;
    // The external references whose files could not be loaded (missing, unreadable, a file that
    // references its referrer, a chain too long): they gave nothing. Each name as the file
    // system writes it (UTF-8), which the look-up tried first.
    std::vector<std::string> unloadedReferences;
    // The image files that could not be loaded (missing, no bitmap, a JPEG the converter did not
    // turn into one): their images gave nothing. Named as the references are.
    std::vector<std::string> unloadedImages;
    // A DWG file of a release the library does not read: that release ("R12", "2004"); empty
    // for every other failure and success.
    std::string refusedRelease;
};

struct ImportRequest {
    ExchangeProgressTarget progress;
    std::string path;
    int typeId = FileTypeDxfImport;
    // Only for the PDF page and the stub types.
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scale = 1.0;
    double angle = 0.0;
    int32_t currentLayer = 0;
    // DWG and DXF: the shift mode of PlaceDwgImport; the others: 0 also sets the sheet up.
    int16_t placementMode = 1;
    ExchangeOptions options;
    // The DXF R12 reader's options and the sheet ReadDxfExtents left (also the extents minimum
    // of shift mode 2).
    DxfReadOptions r12Options;
    DxfImportSheet sheet;
    // The fit-sheet request: once a DWG or DXF file is placed (or read by the R12 reader), the
    // sheet is fitted around the drawing (FitSheetToImportedDrawing).
    bool fitSheet = false;
    // The plain open: header extents that do not hold the drawing's own (stale ones) count as
    // none, and the sheet is fitted as the fit-sheet request fits it.
    bool fitSheetWhenOutside = false;
    // The open: a DWG or DXF file our own writer wrote (its APPID table names our application) is
    // placed by its sheet's corner, the lower corner of its limits, so that every coordinate comes
    // back as drawn; its extents hold all it holds and are never taken for stale.
    bool placeOwnBySheet = false;
    ExchangeModules* modules = nullptr;
    // DWG and DXF: the converter of the images' JPEG files and the data folder it writes to;
    // null: JPEG images give nothing.
    const files::ImageConverterSetup* imageConverter = nullptr;
    // Filled when given.
    ImportReport* report = nullptr;
};

// The entity kinds of a loaded database that a placement leaves out, by DXF name with their
// counts: those no conversion turns into elements yet (an entity of a kind the library does not
// know under the name it was read by) and, from a DWG file, the entity records the loader does
// not build (ACAD_TABLE, proxy entities).
DxfSkippedKinds KindsLeftOut(dwg::CDwgDatabase& database);

// 0, -1 (no reader for the id, an unreadable file, a placement that failed), -2 cancelled, or on
// the R12 fall-back the result of ReadDxfR12. A failed or cancelled import leaves the drawing as
// it was.
int16_t ImportExchangeFile(const ImportRequest& request);

// Where a DWG or DXF R13 to R2000 export that failed stopped.
enum class ExportStop {
    None,
    NotWritten,         // the writer could not write the file
    PicturesNotWritten, // a picture could not be written beside it or take its name
    NotReadBack,        // the written file did not read back whole
    NotPlaced,          // the written file could not take the target's place
};

// What an export tells its caller besides its result, for the caller to put into words.
struct ExportReport {
    // An export that succeeded: the elements it left out (a value of theirs, or a point they
    // reach, is no number the file holds, or a size of theirs is finer than its reals), and the
    // bitmaps it left out as a file of its kind holds none, with that kind ("DXF R12", "DXF R13",
    // "DWG R13").
    size_t elementsLeftOut = 0;
    size_t bitmapsLeftOut = 0;
    std::string bitmaplessKind;
    // A DWG or DXF R13 to R2000 export that failed: the step that stopped it and the picture
    // files that were not written.
    ExportStop stop = ExportStop::None;
    std::vector<std::string> unwrittenPictures;
};

struct ExportRequest {
    std::string path;
    int typeId = FileTypeDxfR12Export;
    uint16_t layerMask = 4;
    int16_t displayedOnly = 0;
    DxfTextOption textOption = DxfTextOption::AsDrawn;
    // The R12 writer's settings; the DWG and DXF R13 to R2000 exports take their dash table and
    // their text condition (style fonts, text alignments).
    DxfWriteSettings r12Settings;
    // The DWG and DXF R13 to R2000 exports: the options of their database, and the name the
    // written file will bear when path is a temporary one (empty: path's own), after which the
    // IMAGE bitmaps are named.
    ExchangeOptions options;
    std::string outputName;
    // Filled when given: by the DWG and DXF R13 to R2000 exports and by a DXF R12 export that
    // succeeded.
    ExportReport* report = nullptr;
    // When given, a DWG or DXF R13 to R2000 export whose file could not be made or put in place
    // leaves the errno of that failure here: EAGAIN when another save of the file took its place.
    int* failure = nullptr;
    // The access of the file at path (the DXF R12, DWG and DXF R13 to R2000 exports'): a save's
    // temporary name is given that of the file it is to take the place of
    // (platform::FileAccess::Of).
    platform::FileAccess access = platform::FileAccess::Shared;
};

// The DWG and DXF R13 to R2000 writers' result for 12005 to 12010 (drawing_export.h), the
// module's for the R12, NC and raster ids; -1 for every id no writer handles.
int16_t ExportDrawingFile(const ExportRequest& request);

} // namespace exchange
