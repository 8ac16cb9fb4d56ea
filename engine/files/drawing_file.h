#pragma once
// The program's own drawing file (".vkt"): one file holds a document's whole drawing behind a
// 10000-byte preview block. Little-endian throughout, no checksum and no record count; the
// element records run to the end of the file:
//
//   offset     size   content
//   0          10000  preview block (in an auto-save file the document path)
//   10000      20     creation date "%m/%d/%Y %H:%M:%S" and a NUL
//   10020      20     update date
//   10040      662    drawing header
//   10702      16     the element draw request
//   10718      16     current attributes, the layer word translated through the layer order
//   10734      10240  128 layer names of 80 bytes
//   20974      400    CAM output parameters: 100 signed 32-bit integers
//   21374      800    CAM output parameters: 100 doubles
//   22174      ...    element records (element_file_record.h), lengths in millimetres
//
// WriteDrawingFile writes the global drawing state; ReadDrawingFile reads a file into a fresh
// document. Both report failures through the drawing host's error box.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/file_replacement.h"

namespace model {
class DrawingDocument;
class FontCatalog;
} // namespace model

namespace files {

constexpr size_t PreviewBlockBytes = 10000;
constexpr size_t DateFieldBytes = 20;
constexpr size_t LayerNameBytes = 80;
constexpr size_t CamParameterCount = 100;

constexpr uint64_t CreationDateOffset = 10000;
constexpr uint64_t UpdateDateOffset = 10020;
constexpr uint64_t HeaderOffset = 10040;
constexpr uint64_t ElementDrawRequestOffset = 10702;
constexpr uint64_t CurrentAttributesOffset = 10718;
constexpr uint64_t LayerNamesOffset = 10734;
constexpr uint64_t CamIntegersOffset = 20974;
constexpr uint64_t CamRealsOffset = 21374;
constexpr uint64_t ElementRecordsOffset = 22174;

// Module error codes of the file subsystem, shown through the error box.
constexpr int NoMemoryError = -11;
constexpr int WriteFailedError = -12;
constexpr int ReadFailedError = -13;
constexpr int DiskFullError = -14;
// No more data fits the drawing (also a read past its work budget).
constexpr int DrawingFullError = -15;
// "読み込み中" (reading), the busy dialog's text while a drawing loads.
constexpr int ReadingBusyText = 20150;

// Results of WriteDrawingFile.
constexpr int16_t DrawingWritten = 0;
constexpr int16_t DrawingWriteFailed = WriteFailedError;
// The disk, or the file size the program may write, was full.
constexpr int16_t DrawingDiskFull = DiskFullError;
// Results of ReadDrawingFile.
constexpr int16_t DrawingReadComplete = 1;
constexpr int16_t DrawingReadCancelled = 0;
constexpr int16_t DrawingReadFailed = -1;

// The document's CAM output parameters as the file carries them.
struct CamParameterTables {
    std::array<int32_t, CamParameterCount> integers{};
    std::array<double, CamParameterCount> reals{};
};

// The busy dialog that a long read reports to and that can cancel it.
class ReadProgress {
public:
    virtual ~ReadProgress() = default;
    virtual void SetBusyText(int stringId) = 0;
    // Paints the bar at done of total.
    virtual void DrawProgressBar(uint64_t total, uint64_t done) = 0;
    // Dispatches pending messages, saving and reloading the document's context around each.
    virtual void YieldToMessagesKeepDocument(model::DrawingDocument* document) = 0;
    // False once the user pressed Cancel.
    virtual bool BusyNotCancelled() const = 0;
};

// Shows nothing and never cancels.
class SilentReadProgress final : public ReadProgress {
public:
    void SetBusyText(int) override {}
    void DrawProgressBar(uint64_t, uint64_t) override {}
    void YieldToMessagesKeepDocument(model::DrawingDocument*) override {}
    bool BusyNotCancelled() const override { return true; }
};

// Which elements a save writes.
struct DrawingSaveFilter {
    uint8_t layerMask; // a layer is written when its flags share a bit with the mask
    bool penFilter;    // elements of hidden pens are left out
};
// With "DataSaveLeya" set only displayed data is written: layers shown (mask 2) and pens shown;
// otherwise every layer (mask 4, a flag every layer carries) and every pen.
DrawingSaveFilter SaveFilterFor(bool displayedDataOnly);

// Writes the global drawing state and cam into path, through a temporary sibling that replaces
// the file only once it is complete. The creation date is copied from previousPath (which is
// only read, and may be path itself) unless freshCreationDate is set or it cannot be read; the
// update date is now. Refreshes the header's layer and pen bits, frees unused face slots and
// re-enters the current text faces as side effects. DrawingWritten, or the error code of the
// failure whatever its stage (DrawingDiskFull or DrawingWriteFailed), which the caller shows; the
// file at path keeps what it had then. A new file gets the
// mode of access (a document is shared, an auto-save backup private); a replaced one keeps its.
// failure, when given, gets the errno of a failure (0 when none is known).
int16_t WriteDrawingFile(const std::filesystem::path& path,
                         const std::filesystem::path& previousPath,
                         std::span<const uint8_t, PreviewBlockBytes> previewBlock,
                         DrawingSaveFilter filter, bool freshCreationDate,
                         const CamParameterTables& cam, platform::FileAccess access,
                         int* failure = nullptr);

// Reads path into the document, whose drawing must be fresh and empty: replaces its header,
// dates, tables, paper and view window and cam, and appends the elements as added in the current
// step. DrawingReadComplete; DrawingReadCancelled when the user cancelled (what was read stays);
// DrawingReadFailed after the error box (-13 unreadable, damaged or truncated file, -11 store
// failure; the elements appended so far stay). Faces that fonts does not know are dropped from
// the texts that use them.
int16_t ReadDrawingFile(model::DrawingDocument* document, const std::filesystem::path& path,
                        CamParameterTables& cam, ReadProgress& progress,
                        const model::FontCatalog& fonts);

// Saves the global state into the document and shows the error box of code.
void ReportReadError(model::DrawingDocument* document, int code);

// True when the path holds an asterisk: the Save command asks for a name instead of writing.
bool PathHasWildcard(std::string_view path);

} // namespace files
