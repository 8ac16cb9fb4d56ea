#pragma once
// Helpers of the PDF reader tests: small PDF files built in memory with a correct
// cross-reference table, and the fixtures checked in under tests/data/print/pdf_reader.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace print {
class PdfTextConverter;
}

namespace print_test {

// Object i (counted from 1) holds bodies[i - 1] between "i 0 obj" and "endobj"; the trailer names
// object 1 as /Root and adds trailerExtra to its dictionary.
std::string BuildPdf(const std::vector<std::string>& bodies, const std::string& trailerExtra = "");
// The body of a stream object whose dictionary holds /Length and the extra entries.
std::string StreamBody(const std::string& data, const std::string& extraEntries = "");
// The data compressed by zlib at its best, as /FlateDecode streams hold it.
std::string Deflated(const std::string& data);
// Page tree of one page drawing the content with font /F1 as given.
std::vector<std::string> OnePageBodies(const std::string& content, const std::string& fontDict);

// A string of the byte values, as character codes are.
std::string Bytes(std::initializer_list<int> values);

// One conversion of texts for a test program, keeping the 256 bytes a page's text keeps.
print::PdfTextConverter& PageTextConverter();

std::string FixturePath(const std::string& name);
std::vector<uint8_t> ReadFixture(const std::string& name);

} // namespace print_test
