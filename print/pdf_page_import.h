#pragma once
// One page of a PDF file as drawing geometry: the page opens through the PDF reader, its content
// is interpreted into a fresh DWG database as if a drawing were being exported, and the exchange
// bridge then places the database's entities as it does for a DWG file.

#include "exchange/bridge/exchange_bridge.h"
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

// The dash percentage table of the program's attribute settings and the pen colour table.
PdfImportSettings ProgramPdfImportSettings();

// The number of pages of the file, or a PdfOpen result (-1, PdfOpenEncrypted,
// PdfOpenUnsupportedStructure) when it has no readable page.
int CountPdfPages(const std::string& path);

// Interprets page pageNumber (from 1) into the database: 0, -1 when the database could not be
// prepared, the page did not open, an operator lacked operands or the build could not be
// finished, PdfImportCancelled when the database's progress callback answered a cancel,
// PdfImportTooManyElements when the page costs more than PdfPageCostAllowance,
// PdfOpenNoMemory when its cost is more than PdfPageMemoryAllowance (the database then holds
// nothing of the page) or the memory ran out (it holds what was made before), or
// PdfOpenEncrypted / PdfOpenUnsupportedStructure from the reader.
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
