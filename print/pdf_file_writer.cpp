// The final parts of a PDF file: pages with their contents and resources, page tree, catalog,
// information dictionary, cross-reference table and trailer.

#include "print/output_file.h"
#include "print/pdf_document.h"
#include "print/pdf_number.h"
#include "print/work_files.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace print {
namespace {

constexpr double PointsPerMillimetre = 2.834645669;
// Offsets in the cross-reference table have ten digits.
constexpr int64_t LargestOffset = 9'999'999'999;

int64_t MillimetresToPoints(double millimetres) {
    double points = std::trunc(millimetres * PointsPerMillimetre);
    return std::isfinite(points) && std::fabs(points) < 1e15 ? static_cast<int64_t>(points) : 0;
}

PdfDate Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace

std::string CPdfDocument::MediaBoxLine() const {
    return " /MediaBox [ 0 0 " + PdfInteger(MillimetresToPoints(m_paperWidth)) + " " +
           PdfInteger(MillimetresToPoints(m_paperHeight)) + " ]";
}

// Copies the work file through the descriptor held since it was written, while its name still
// leads to it: a page file that has vanished, or been replaced, fails the copy.
int16_t CPdfDocument::CopyFileData(const WorkFile& source) {
    const int fd = source.held.Get();
    if (fd < 0 || !m_file || !StillNamed(source)) {
        return Fail();
    }
    uint8_t block[64 * 1024];
    for (off_t at = 0;;) {
        ssize_t count = ::pread(fd, block, sizeof block, at);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0 ? Ok : Fail();
        }
        if (!m_file->Put({block, static_cast<size_t>(count)})) {
            return Fail();
        }
        at += count;
    }
}

int16_t CPdfDocument::WritePdfPages() {
    // The tree and catalog get their numbers even for a document without pages, so that the
    // file stays well formed.
    m_pagesNumber = NextObjectNumber();
    m_catalogNumber = NextObjectNumber();
    for (PdfPageRecord& page : m_pages) {
        if (WritePage(page) != Ok) {
            return Failed;
        }
    }
    return Ok;
}

int16_t CPdfDocument::WritePage(PdfPageRecord& page) {
    RecordObjectOffset(page.pageNumber);
    m_kids.push_back(page.pageNumber);
    if (WriteLines({PdfObjectLine(page.pageNumber), "<<", " /Type /Page", MediaBoxLine(),
                    " /Parent " + PdfReference(m_pagesNumber)}) != Ok) {
        return Failed;
    }
    if (page.resourceLength > 0 &&
        WritePdfLine(" /Resources " + PdfReference(page.resourcesNumber)) != Ok) {
        return Failed;
    }
    if (WriteLines({" /Contents " + PdfReference(page.contentsNumber), ">>", "endobj", ""}) != Ok) {
        return Failed;
    }
    // The content's last byte is the line feed of its last operator; it ends the stream data
    // and so is not counted in the length.
    RecordObjectOffset(page.contentsNumber);
    if (WriteLines({PdfObjectLine(page.contentsNumber), "<<",
                    " /Length " + PdfInteger(page.contentLength - 1), ">>", "stream"}) != Ok ||
        CopyFileData(page.content) != Ok || WriteLines({"endstream", "endobj", ""}) != Ok) {
        return Failed;
    }
    if (page.resourceLength > 0) {
        RecordObjectOffset(page.resourcesNumber);
        if (WriteLines({PdfObjectLine(page.resourcesNumber), "<<"}) != Ok ||
            CopyFileData(page.resource) != Ok || WriteLines({">>", "endobj", ""}) != Ok) {
            return Failed;
        }
    }
    RemoveWorkFile(page.content);
    RemoveWorkFile(page.resource);
    return Ok;
}

int16_t CPdfDocument::WritePdfTrailer() {
    if (m_pagesNumber == 0) {
        return Fail(); // the page tree's number comes from WritePdfPages
    }
    PdfDate date = m_creationDate.value_or(Today());
    int64_t tableOffset = 0;
    if (WritePageTree() != Ok || WriteCatalog() != Ok || WriteInformation(date) != Ok ||
        WriteCrossReference(tableOffset) != Ok) {
        return Failed;
    }
    if (WriteLines({"trailer", "<<", " /Root " + PdfReference(m_catalogNumber),
                    " /Info " + PdfReference(m_infoNumber),
                    " /Size " + PdfInteger(m_lastObjectNumber + 1), ">>", "startxref",
                    PdfInteger(tableOffset), "%%EOF"}) != Ok) {
        return Failed;
    }
    m_trailerWritten = true;
    return Ok;
}

int16_t CPdfDocument::WritePageTree() {
    std::string kids = " /Kids [ ";
    for (int32_t kid : m_kids) {
        kids += PdfReference(kid) + " ";
    }
    RecordObjectOffset(m_pagesNumber);
    return WriteLines({PdfObjectLine(m_pagesNumber), "<<", " /Type /Pages", kids + "]",
                       " /Count " + PdfInteger(static_cast<int64_t>(m_kids.size())), MediaBoxLine(),
                       ">>", "endobj", ""});
}

int16_t CPdfDocument::WriteCatalog() {
    RecordObjectOffset(m_catalogNumber);
    return WriteLines({PdfObjectLine(m_catalogNumber), "<<", " /Type /Catalog",
                       " /Pages " + PdfReference(m_pagesNumber), ">>", "endobj", ""});
}

int16_t CPdfDocument::WriteInformation(const PdfDate& date) {
    m_infoNumber = NextObjectNumber();
    RecordObjectOffset(m_infoNumber);
    std::string created = " /CreationDate (D:" + PdfInteger(date.year) +
                          PdfIntegerPadded(date.month, 2) + PdfIntegerPadded(date.day, 2) + ")";
    return WriteLines({PdfObjectLine(m_infoNumber), "<<", created, ">>", "endobj"});
}

int16_t CPdfDocument::WriteCrossReference(int64_t& tableOffset) {
    tableOffset = RecordObjectOffset(0);
    int32_t size = m_lastObjectNumber + 1;
    std::vector<int64_t> offsets(static_cast<size_t>(size), 0);
    for (size_t i = m_objectNumbers.size(); i-- > 0;) {
        int32_t number = m_objectNumbers[i];
        if (number > 0 && number < size) {
            offsets[static_cast<size_t>(number)] = m_objectOffsets[i];
        }
    }
    if (WriteLines({"xref", "0 " + PdfInteger(size), "0000000000 65535 f "}) != Ok) {
        return Failed;
    }
    for (int32_t number = 1; number < size; ++number) {
        int64_t offset = offsets[static_cast<size_t>(number)];
        // An object that was handed a number but never written would make the table lie.
        if (offset <= 0 || offset > LargestOffset) {
            return Fail();
        }
        if (WritePdfLine(PdfIntegerPadded(offset, 10) + " 00000 n ") != Ok) {
            return Failed;
        }
    }
    return Ok;
}

} // namespace print
