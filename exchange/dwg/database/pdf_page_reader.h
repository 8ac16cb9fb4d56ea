#pragma once
// The PDF page reader lives above the database; an import lends it to the database it fills.

#include <string>

namespace model {
class DrawingDocument;
}

namespace dwg {

class CDwgDatabase;

class PdfPageReader {
public:
    virtual ~PdfPageReader() = default;
    // Interprets one PDF page into objects of the database; 0, -1 or -2 (cancelled).
    virtual int ImportPdfPage(model::DrawingDocument* document, CDwgDatabase& database,
                              const std::string& path) = 0;
};

} // namespace dwg
