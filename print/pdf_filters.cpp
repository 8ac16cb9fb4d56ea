/*
 * Decodes the data of PDF streams and undoes the predictors applied before compression.
 * DecodePdfStream picks a decoder by filter kind; each one reads the input span from the front,
 * puts bytes into the caller's PdfDecodeSink and returns the sink's count. A decoder stops at its
 * end marker, at the end of the input or when the sink is full, so damaged data mostly shows as a
 * short result. LZW keeps its tables in a PdfLzwState that the caller supplies. UndoPdfPredictor
 * is a separate step on decoded bytes and replaces them in the caller's vector.
 */
#include "print/pdf_filters.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "print/pdf_hex.h"

#include <zlib.h>

namespace print {
namespace {

// zlib takes its memory as the program's other memory is taken, so that a lack of it is the
// program's.
voidpf ZlibAllocate(voidpf, uInt items, uInt size) {
    // An exception must not pass through zlib's C code, so a shortage is returned as null. zlib
    // reports it as Z_MEM_ERROR, and DecodeFlate throws from there. The cast makes the
    // multiplication run in size_t.
    return ::operator new(static_cast<size_t>(items) * size, std::nothrow);
}

void ZlibFree(voidpf, voidpf memory) {
    ::operator delete(memory);
}

bool IsFilterSpace(uint8_t c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Codes 0 to 255 stand for their own byte, 256 clears the table, 257 ends the data, and 258 is the
// first free one. Entries from 258 on are marked Undefined so that DecodeLzwCode can recognise a
// code used before it is defined. With no previous code, the first code after a clear adds no
// entry.
void ClearLzwTable(PdfLzwState& state) {
    state.codeWidth = 9;
    state.nextCode = 258;
    for (size_t i = 0; i < PdfLzwState::TableSize; ++i) {
        state.suffix[i] = static_cast<uint8_t>(i);
        state.prefix[i] = i < 258 ? PdfLzwState::NoPrefix : PdfLzwState::Undefined;
    }
    state.previousCode = PdfLzwState::NoPrefix;
}

// Emits the string of a defined code; returns its first byte.
uint8_t EmitLzwString(PdfLzwState& state, uint16_t code, PdfDecodeSink& sink) {
    // A string is stored as a chain from its last byte to its first, so the stack turns it round.
    // If 258 has prefix 65 and suffix 66, the stack takes "B" then "A", and the sink gets "AB".
    // The depth limit keeps the walk inside the stack.
    size_t depth = 0;
    while (code != PdfLzwState::NoPrefix && depth < PdfLzwState::TableSize) {
        state.stack[depth++] = state.suffix[code];
        code = state.prefix[code];
    }
    uint8_t first = state.stack[depth - 1];
    while (depth > 0) {
        sink.Put(state.stack[--depth]);
    }
    return first;
}

// False when the code ends the data: code 257, or a code beyond the next one to be defined, which
// no encoder writes.
bool DecodeLzwCode(PdfLzwState& state, uint16_t code, PdfDecodeSink& sink) {
    if (code == 256) {
        ClearLzwTable(state);
        return true;
    }
    if (code == 257 || code > state.nextCode) {
        return false;
    }
    uint8_t first = 0;
    if (state.prefix[code] == PdfLzwState::Undefined) {
        if (state.previousCode == PdfLzwState::NoPrefix) {
            return true;
        }
        // The code is the very one about to be defined, so its string must be the previous string
        // followed by that string's own first byte. After a clear, the codes 65 and 258 give "A"
        // and then "AA", and 258 is entered below as 65 plus "A".
        first = EmitLzwString(state, state.previousCode, sink);
        sink.Put(first);
    } else {
        first = EmitLzwString(state, code, sink);
    }
    // The new entry is the previous string plus the first byte of the current one. Once the table
    // is full, codes are still decoded but no more are added.
    if (state.previousCode != PdfLzwState::NoPrefix && state.nextCode < PdfLzwState::TableSize) {
        state.prefix[state.nextCode] = state.previousCode;
        state.suffix[state.nextCode] = first;
        ++state.nextCode;
        // The width grows one entry early: once 510 is defined, nextCode is 511 and the following
        // code is read with 10 bits, although 511 would still fit in 9. Changing these limits
        // would put every later code out of step with the data.
        if (state.nextCode == 511 || state.nextCode == 1023 || state.nextCode == 2047) {
            ++state.codeWidth;
        }
    }
    state.previousCode = code;
    return true;
}

} // namespace

// The name is compared whole, with its slash. Any other name gives PdfFilterNone, for which
// DecodePdfStream returns 0 and leaves the sink alone.
PdfFilterKind PdfFilterFromName(std::string_view name) {
    if (name == "/ASCIIHexDecode") {
        return PdfFilterAsciiHex;
    }
    if (name == "/ASCII85Decode") {
        return PdfFilterAscii85;
    }
    if (name == "/LZWDecode") {
        return PdfFilterLzw;
    }
    if (name == "/FlateDecode") {
        return PdfFilterFlate;
    }
    if (name == "/RunLengthDecode") {
        return PdfFilterRunLength;
    }
    return PdfFilterNone;
}

size_t DecodeAsciiHex(std::span<const uint8_t> input, PdfDecodeSink& sink) {
    uint8_t value = 0;
    bool secondDigit = false;
    for (size_t i = 0; i < input.size() && !sink.Full(); ++i) {
        uint8_t c = input[i];
        if (IsFilterSpace(c)) {
            continue;
        }
        // An odd last digit counts as the high half of a byte whose low half is 0: "7>" gives
        // 0x70.
        if (c == '>') {
            if (secondDigit) {
                sink.Put(static_cast<uint8_t>(value & 0xF0));
            }
            break;
        }
        int digit = PdfHexDigit(c);
        if (!secondDigit) {
            value = digit >= 0 ? static_cast<uint8_t>(digit << 4) : value;
        } else {
            value = digit >= 0 ? static_cast<uint8_t>((value & 0xF0) | digit) : value;
            sink.Put(value);
        }
        secondDigit = !secondDigit;
    }
    return sink.Count();
}

size_t DecodeAscii85(std::span<const uint8_t> input, PdfDecodeSink& sink) {
    static constexpr uint32_t Powers[] = {52200625u, 614125u, 7225u, 85u, 1u};
    uint32_t value = 0;
    int digits = 0;
    for (size_t i = 0; i < input.size() && !sink.Full(); ++i) {
        uint8_t c = input[i];
        if (IsFilterSpace(c)) {
            continue;
        }
        // The letter "z" is the short form of a group of four zero bytes.
        if (c == 'z') {
            for (int k = 0; k < 4; ++k) {
                sink.Put(0);
            }
            value = 0;
            digits = 0;
            continue;
        }
        if (c == '~' && i + 1 < input.size() && input[i + 1] == '>') {
            // A last group of n digits holds n - 1 bytes, so a single digit yields nothing. Adding
            // the weight of the last digit present makes up for the missing ones: "5l" sums to
            // 1090071875, whose top byte is 64; with 614125 added it is 65, the "A" that was
            // encoded.
            if (digits >= 2) {
                value += Powers[digits - 1];
                for (int k = 0; k < digits - 1; ++k) {
                    sink.Put(static_cast<uint8_t>(value >> (24 - 8 * k)));
                }
            }
            break;
        }
        // Five digits in base 85, highest first and counted from "!", make one 32-bit value, which
        // is put out with its high byte first.
        value += static_cast<uint32_t>(c - 33) * Powers[digits];
        if (++digits == 5) {
            for (int k = 0; k < 4; ++k) {
                sink.Put(static_cast<uint8_t>(value >> (24 - 8 * k)));
            }
            value = 0;
            digits = 0;
        }
    }
    return sink.Count();
}

size_t DecodeLzw(PdfLzwState& state, std::span<const uint8_t> input, PdfDecodeSink& sink) {
    state.bitBuffer = 0;
    state.bitCount = 0;
    // The state may hold the table of an earlier stream, and the data need not begin with a clear
    // code.
    ClearLzwTable(state);
    for (uint8_t byte : input) {
        state.bitBuffer = (state.bitBuffer << 8) | byte;
        state.bitCount += 8;
        // A code has at least 9 bits and at most 7 are left over after one is taken, so a new byte
        // completes at most one code and no inner loop is needed.
        if (state.bitCount < state.codeWidth) {
            continue;
        }
        state.bitCount -= static_cast<uint8_t>(state.codeWidth);
        // The oldest bits come first. From the bytes 0x80 0x0B, the shift by 7 leaves 256, a clear
        // code, and the low 7 bits wait for the next byte. The mask removes bits of codes already
        // taken.
        auto code = static_cast<uint16_t>((state.bitBuffer >> state.bitCount) &
                                          ((1u << state.codeWidth) - 1));
        if (!DecodeLzwCode(state, code, sink) || sink.Full()) {
            break;
        }
    }
    return sink.Count();
}

size_t DecodeFlate(std::span<const uint8_t> input, PdfDecodeSink& sink) {
    z_stream stream{};
    stream.zalloc = ZlibAllocate;
    stream.zfree = ZlibFree;
    const int opened = inflateInit(&stream);
    if (opened == Z_MEM_ERROR) {
        throw std::bad_alloc();
    }
    if (opened != Z_OK) {
        return 0;
    }
    // The cast only satisfies the type of next_in; inflate does not write to its input.
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    uint8_t work[16384];
    for (;;) {
        stream.next_out = work;
        stream.avail_out = sizeof work;
        int result = inflate(&stream, Z_NO_FLUSH);
        // The stream has no destructor, so its memory must be given back before the throw.
        if (result == Z_MEM_ERROR) {
            inflateEnd(&stream);
            throw std::bad_alloc();
        }
        // Damaged data ends the loop here, and the bytes of earlier rounds stay in the sink.
        if (result != Z_OK && result != Z_STREAM_END) {
            break;
        }
        size_t produced = sizeof work - stream.avail_out;
        for (size_t i = 0; i < produced && sink.Put(work[i]); ++i) {
        }
        // The last condition ends a truncated stream, which uses up its input without reaching
        // Z_STREAM_END.
        if (result == Z_STREAM_END || sink.Full() || (produced == 0 && stream.avail_in == 0)) {
            break;
        }
    }
    inflateEnd(&stream);
    return sink.Count();
}

size_t DecodeRunLength(std::span<const uint8_t> input, PdfDecodeSink& sink) {
    size_t i = 0;
    while (i < input.size() && !sink.Full()) {
        uint8_t length = input[i++];
        if (length == 128) {
            break;
        }
        // A length below 128 is followed by length + 1 bytes to copy, so 2 copies three. Above 128
        // the next byte is repeated 257 - length times, so 254 repeats it three times. 128 itself
        // ends the data.
        if (length < 128) {
            for (size_t k = 0; k <= length && i < input.size(); ++k) {
                sink.Put(input[i++]);
            }
        } else if (i < input.size()) {
            uint8_t byte = input[i++];
            for (int k = 0; k < 257 - length; ++k) {
                sink.Put(byte);
            }
        }
    }
    return sink.Count();
}

size_t DecodePdfStream(PdfFilterKind kind, PdfLzwState& lzw, std::span<const uint8_t> input,
                       PdfDecodeSink& sink) {
    switch (kind) {
    case PdfFilterAsciiHex:
        return DecodeAsciiHex(input, sink);
    case PdfFilterAscii85:
        return DecodeAscii85(input, sink);
    case PdfFilterLzw:
        return DecodeLzw(lzw, input, sink);
    case PdfFilterFlate:
        return DecodeFlate(input, sink);
    case PdfFilterRunLength:
        return DecodeRunLength(input, sink);
    default:
        return 0;
    }
}

namespace {

// These limits hold a row to 2^20 * 64 * 16 = 2^30 bits, so the size calculations in
// UndoPdfPredictor cannot overflow.
constexpr int MaxPredictorColumns = 1 << 20;
constexpr int MaxPredictorColors = 64;

// Picks the neighbour closest to left + up - upLeft. For 10, 20 and 12 the estimate is 18, the
// distances are 8, 2 and 6, and up wins. Ties go to left, then up; the order must match the
// encoder's.
uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Each row starts with its own PNG filter type; the rows come out without it.
bool UndoPngPredictor(size_t rowBytes, size_t pixelBytes, std::vector<uint8_t>& data) {
    const size_t stride = rowBytes + 1;
    // Only whole rows are accepted. Every failure here leaves data as it was, because the result
    // is built in out.
    if (data.size() % stride != 0) {
        return false;
    }
    std::vector<uint8_t> out(data.size() / stride * rowBytes);
    // The row above the first one counts as zeros.
    std::vector<uint8_t> previous(rowBytes, 0);
    for (size_t row = 0; row < data.size() / stride; ++row) {
        const uint8_t type = data[row * stride];
        const uint8_t* in = data.data() + row * stride + 1;
        uint8_t* line = out.data() + row * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            // Left comes from the bytes already restored in this row, one whole pixel back; the
            // first pixel has no left neighbour and uses 0.
            const int left = i >= pixelBytes ? line[i - pixelBytes] : 0;
            const int upLeft = i >= pixelBytes ? previous[i - pixelBytes] : 0;
            const int up = previous[i];
            int predicted = 0;
            switch (type) {
            case 0:
                break;
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                predicted = (left + up) / 2;
                break;
            case 4:
                predicted = Paeth(left, up, upLeft);
                break;
            default:
                return false;
            }
            // The sum wraps at 256: 250 with a prediction of 10 gives 4.
            line[i] = static_cast<uint8_t>(in[i] + predicted);
        }
        std::copy(line, line + rowBytes, previous.begin());
    }
    data = std::move(out);
    return true;
}

// Eight-bit samples only: each is the difference to the same component of the pixel before.
bool UndoTiffPredictor(size_t rowBytes, size_t pixelBytes, std::vector<uint8_t>& data) {
    for (size_t start = 0; start < data.size(); start += rowBytes) {
        const size_t end = std::min(data.size(), start + rowBytes);
        // Works in place from left to right, so the byte one pixel back is already restored. With
        // one colour, 100, 5, 251 becomes 100, 105, 100. The first pixel of each row is stored as
        // it is.
        for (size_t i = start + pixelBytes; i < end; ++i) {
            data[i] = static_cast<uint8_t>(data[i] + data[i - pixelBytes]);
        }
    }
    return true;
}

} // namespace

bool UndoPdfPredictor(const PdfPredictor& predictor, std::vector<uint8_t>& data) {
    if (predictor.predictor == 1) {
        return true;
    }
    const int bits = predictor.bitsPerComponent;
    if (predictor.columns < 1 || predictor.columns > MaxPredictorColumns || predictor.colors < 1 ||
        predictor.colors > MaxPredictorColors ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) {
        return false;
    }
    const size_t rowBits = static_cast<size_t>(predictor.columns) *
                           static_cast<size_t>(predictor.colors) * static_cast<size_t>(bits);
    // Rows are padded to whole bytes: 10 columns of one 1-bit colour take 2.
    const size_t rowBytes = (rowBits + 7) / 8;
    // Pixels smaller than a byte are predicted from the byte before, hence the minimum of 1; three
    // 8-bit colours give 3.
    const size_t pixelBytes = std::max<size_t>(1, static_cast<size_t>(predictor.colors * bits) / 8);
    // All PNG values share one path, since the type byte of each row decides how it is restored.
    if (predictor.predictor >= 10 && predictor.predictor <= 15) {
        return UndoPngPredictor(rowBytes, pixelBytes, data);
    }
    // Any other predictor, or TIFF prediction at another depth, returns false with the data
    // unchanged.
    return predictor.predictor == 2 && bits == 8 && UndoTiffPredictor(rowBytes, pixelBytes, data);
}

} // namespace print
