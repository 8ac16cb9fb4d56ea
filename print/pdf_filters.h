#pragma once
// The five standard stream filters of PDF, without decode parameters. Every decoder runs twice over
// the same input: first with no output to count the bytes, then into a buffer of exactly that
// size. A decoder stops once its output passes the limit, so that a small stream that inflates to
// gigabytes is noticed after the limit and not after the gigabytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace print {

enum PdfFilterKind : int {
    PdfFilterNone = 0,
    PdfFilterAsciiHex = 1,
    PdfFilterAscii85 = 2,
    PdfFilterLzw = 3,
    PdfFilterFlate = 4,
    PdfFilterRunLength = 5,
};

// The kind of a filter name written in full with its slash; abbreviations are not recognised.
PdfFilterKind PdfFilterFromName(std::string_view name);

// Decoded data of one stream may not exceed this; past it the stream counts as undecodable.
constexpr size_t PdfStreamDecodeLimit = 64u * 1024 * 1024;

// Where a decoder puts its bytes: nowhere while counting, else a buffer of the counted size.
class PdfDecodeSink {
public:
    PdfDecodeSink(uint8_t* output, size_t capacity) : m_output(output), m_capacity(capacity) {}

    // False once the capacity is passed; the byte is still counted so the caller sees the excess.
    bool Put(uint8_t byte) {
        if (m_count >= m_capacity) {
            m_count = m_capacity + 1;
            return false;
        }
        if (m_output != nullptr) {
            m_output[m_count] = byte;
        }
        ++m_count;
        return true;
    }
    bool Full() const { return m_count > m_capacity; }
    size_t Count() const { return m_count; }

private:
    uint8_t* m_output;
    size_t m_capacity;
    size_t m_count = 0;
};

// The LZW decoder's tables, kept by the document and reused by every LZW stream.
struct PdfLzwState {
    static constexpr uint16_t NoPrefix = 0xFFFF;
    static constexpr uint16_t Undefined = 0xFFFE;
    static constexpr size_t TableSize = 4096;

    uint32_t bitBuffer = 0;
    uint8_t bitCount = 0;
    uint16_t codeWidth = 9;
    uint16_t nextCode = 258;
    uint16_t previousCode = NoPrefix;
    std::array<uint8_t, TableSize> suffix{};
    std::array<uint16_t, TableSize> prefix{};
    std::array<uint8_t, TableSize> stack{};
};

size_t DecodeAsciiHex(std::span<const uint8_t> input, PdfDecodeSink& sink);
size_t DecodeAscii85(std::span<const uint8_t> input, PdfDecodeSink& sink);
size_t DecodeLzw(PdfLzwState& state, std::span<const uint8_t> input, PdfDecodeSink& sink);
// Throws std::bad_alloc when zlib finds no memory for its state, as an allocation would.
size_t DecodeFlate(std::span<const uint8_t> input, PdfDecodeSink& sink);
size_t DecodeRunLength(std::span<const uint8_t> input, PdfDecodeSink& sink);
// Dispatches on the kind; 0 for a kind outside the five.
size_t DecodePdfStream(PdfFilterKind kind, PdfLzwState& lzw, std::span<const uint8_t> input,
                       PdfDecodeSink& sink);

// The /DecodeParms of a Flate or LZW filter that says how rows of samples were predicted.
struct PdfPredictor {
    int predictor = 1; // 1: none, 2: TIFF, 10 to 15: PNG
    int colors = 1;
    int bitsPerComponent = 8;
    int columns = 1;
};

// Undoes the predictor over decoded data in place. False for a predictor or a sample size this
// reader lacks and for PNG data that does not consist of whole rows.
bool UndoPdfPredictor(const PdfPredictor& predictor, std::vector<uint8_t>& data);

} // namespace print
