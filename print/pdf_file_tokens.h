#pragma once
// Lines and tokens read straight from a PDF file: what the cross-reference reader and the object
// parser are built on. Both cut what does not fit the caller's capacity; the rest stays for the
// next read.

#include <cstddef>
#include <string>

namespace print {

class PdfInputFile;

// Capacity of the line and token buffers of the cross-reference reader and the object parser.
constexpr size_t PdfFileBufferSize = 10000;

// Skips line ends, then reads up to the next carriage return or line feed (consumed) or up to
// capacity - 1 bytes. The length, or -1 when the file ends before the line does.
int ReadPdfLine(PdfInputFile& file, std::string& line, size_t capacity);

// One token: a literal string with its parentheses and escapes decoded, a name with its slash,
// "<<", ">>", a hexadecimal string with its brackets, "[", "]" or a word. The length; 0 at the end
// of the file, -1 on a read error.
int ReadPdfFileToken(PdfInputFile& file, std::string& token, size_t capacity);

} // namespace print
