/*
 * Builds small PDF files in memory for reader tests and loads stored ones. OnePageBodies lays out
 * five objects, StreamBody and Deflated prepare stream data for such bodies, and BuildPdf joins
 * them and works out the byte offsets of the cross-reference table. Object numbers come from the
 * position in the list alone, so references written inside a body must match that order.
 */
#include "tests/print/pdf_reader_test_support.h"

#include "print/pdf_font.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace print_test {

std::string BuildPdf(const std::vector<std::string>& bodies, const std::string& trailerExtra) {
    std::string file = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number; the first
        // object lands at 9, the length of the header line.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    size_t xref = file.size();
    file += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // Zero padding to ten digits keeps each entry at exactly 20 bytes, which lets a reader
        // seek by entry: 9 becomes 0000000009.
        file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    file += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R " +
            trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return file;
}

std::string StreamBody(const std::string& data, const std::string& extraEntries) {
    return "<< /Length " + std::to_string(data.size()) + " " + extraEntries + " >>\nstream\n" +
           data + "\nendstream";
}

std::string Deflated(const std::string& data) {
    // compressBound gives the worst case; compress2 overwrites size with the real length, to which
    // the string is then cut.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(data.data()), data.size(), 9),
              Z_OK);
    out.resize(size);
    return out;
}

std::vector<std::string> OnePageBodies(const std::string& content, const std::string& fontDict) {
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        StreamBody(content),
        fontDict,
    };
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

print::PdfTextConverter& PageTextConverter() {
    static print::PdfTextConverter converter(256);
    return converter;
}

std::string FixturePath(const std::string& name) {
    return test_support::TestDataFolder() + "/print/pdf_reader/" + name;
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::string bytes = ReadWholeFile(FixturePath(name));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace print_test
