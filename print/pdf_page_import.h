#pragma once
// One page of a PDF file as drawing geometry: the page opens through the PDF reader, its content
// is interpreted into a fresh DWG database as if a drawing were being exported, and the exchange
// bridge then places the database's entities as it does for a DWG file.

#include "exchange/bridge/exchange_bridge.h"
#include "platform/process_memory.h"
#include "print/pdf_content_interpreter.h"
#include "print/pdf_reader.h"

#include <cstdint>
#include <string>

namespace dwg {
class CDwgDatabase;
}

namespace print {

// The page box in millimetres from 0, 0 and the origin taken off every point; width and height
// exchange for a page turned by 90 or 270 degrees (rotation in degrees, any multiple of 90).
PdfPageFrame PdfPageFrameOf(const PdfPageBox& box, double rotation);

// What a page takes while it is read and placed into the drawing, for every unit of its cost (see
// PdfTextCost) that its lines and its texts count: the resident memory, which the system and the
// control groups count, and the address space, which the process's own limits count. Measured on
// the whole open of real prints, the most a unit took, rounded up: gerbv's prints of ekf2
// (200,000 to 4 million lines) 680 to 695 bytes resident and 855 to 888 of address space a line;
// groff's page of 120,000 short lines of texts through ghostscript and the hostile corpus's page
// of short texts 416 to 426 and 496 to 514 a unit. A page is counted at these and
// PdfPageMemoryMarginPercent more.
struct PdfUnitBytes {
    int64_t resident = 0;
    int64_t addressSpace = 0;
};
inline constexpr PdfUnitBytes PdfLineUnitBytes{700, 890};
inline constexpr PdfUnitBytes PdfTextUnitBytes{430, 520};
inline constexpr int64_t PdfPageMemoryMarginPercent = 5;
// The memory a page leaves to the rest of the machine where it takes memory the machine shares
// (the system's, a control group's): room for the kernel to reclaim from without ending anything,
// two and a half times what it keeps free itself at its high watermarks on a machine of 24 GB
// (99 MB), and for the other programs to go on. Where less than twice the reserve is left, half
// of what is left is kept instead, so that a page small beside it opens however little that is.
inline constexpr uint64_t PdfSharedMemoryReserve = uint64_t{256} << 20;

// What a page of a cost takes, textCost of it counted by its texts, with the margin.
struct PdfPageMemoryNeed {
    uint64_t resident = 0;
    uint64_t addressSpace = 0;
};
PdfPageMemoryNeed PdfPageMemory(int64_t cost, int64_t textCost);
// Whether the page fits in the memory left: its address space under the process's own limits,
// which keep no reserve, and its resident memory in the shared memory with the lesser of
// PdfSharedMemoryReserve and half of it to spare.
bool PdfPageFitsMemory(const PdfPageMemoryNeed& need, const platform::MemoryLeft& left);

// The dash percentage table of the program's attribute settings and the pen colour table.
PdfImportSettings ProgramPdfImportSettings();

// The number of pages of the file, or a PdfOpen result (-1, PdfOpenEncrypted,
// PdfOpenUnsupportedStructure) when it has no readable page.
int CountPdfPages(const std::string& path);

// Interprets page pageNumber (from 1) into the database: 0, -1 when the database could not be
// prepared, the page did not open, an operator lacked operands or the build could not be
// finished, PdfImportCancelled when the database's progress callback answered a cancel,
// PdfImportTooManyElements when the page costs more than PdfPageCostAllowance,
// PdfOpenNoMemory when what it takes does not fit in the memory left (PdfPageFitsMemory; the
// database then holds nothing of the page) or the memory ran out (it holds what was made before),
// or PdfOpenEncrypted / PdfOpenUnsupportedStructure from the reader.
int ImportPdfPage(dwg::CDwgDatabase& database, const std::string& path, int pageNumber,
                  const PdfImportSettings& settings);

// The bridge's PDF module: it imports the page the caller chose beforehand.
class PdfImportModules : public exchange::ExchangeModules {
public:
    explicit PdfImportModules(int pageNumber) : m_pdfImportPageNumber(pageNumber) {}
    int ImportPdfPage(model::DrawingDocument* document, dwg::CDwgDatabase& database,
                      const std::string& path) override;

private:
    int m_pdfImportPageNumber;
};

} // namespace print
