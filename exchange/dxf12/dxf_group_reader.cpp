#include "exchange/dxf12/dxf_group_reader.h"

#include "exchange/dxf12/dxf_group_codes.h"
#include "exchange/dxf12/dxf_unicode_text.h"
#include "exchange/text/code_page_text.h"
#include "exchange/text/euc_jp_text.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/ascii_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace exchange {
namespace {

// The blanks that C's number scanning skips in front of a number.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// A leading decimal integer, as C's "%d" scans it; anything after the digits is ignored.
// Codes outside 16 bits cannot be valid and are refused instead of wrapping onto a valid one.
int16_t ParseGroupCode(std::string_view line) {
    std::string_view text = SkipBlanks(line);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text.empty() || !platform::IsAsciiDigit(text.front())) {
        return DxfInvalidGroupCode;
    }
    long value = 0;
    for (size_t i = 0; i < text.size() && platform::IsAsciiDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT16_MAX + 1L) {
            return DxfInvalidGroupCode;
        }
    }
    value = negative ? -value : value;
    if (value < INT16_MIN + 1L || value > INT16_MAX) {
        return DxfInvalidGroupCode;
    }
    return static_cast<int16_t>(value);
}

// The low 16 bits of a leading decimal integer, however long; 0 when there is none.
int16_t ParseInteger16(std::string_view line) {
    std::string_view text = SkipBlanks(line);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    uint16_t value = 0;
    for (size_t i = 0; i < text.size() && platform::IsAsciiDigit(text[i]); ++i) {
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
    }
    if (negative) {
        value = static_cast<uint16_t>(0u - value);
    }
    return static_cast<int16_t>(value);
}

// Digits that an integer below 2^53 always holds, and the powers of ten a double holds exactly.
constexpr int ExactIntegerDigits = 15;
constexpr std::array<double, 23> ExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common real of a drawing, a plain decimal of at most 15 digits without an exponent, is an
// exact integer divided by an exact power of ten: one correctly rounded division gives the same
// double as the full conversion. False for anything else, which the full conversion reads.
bool ParsePlainDecimal(std::string_view text, double& value) {
    const bool negative = !text.empty() && text.front() == '-';
    size_t i = negative ? 1 : 0;
    uint64_t digits = 0;
    int count = 0;
    int fraction = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (platform::IsAsciiDigit(c)) {
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            fraction += fraction >= 0 ? 1 : 0;
            if (++count > ExactIntegerDigits) {
                return false;
            }
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (count == 0 || (i < text.size() && (text[i] == 'e' || text[i] == 'E'))) {
        return false;
    }
    const double whole = static_cast<double>(digits);
    const double magnitude = fraction > 0 ? whole / ExactPowersOfTen[fraction] : whole;
    value = negative ? -magnitude : magnitude;
    return true;
}

// A leading real in the C locale's form; anything after it is ignored. A line without a number,
// or with one that is not finite, gives 0, so no infinity or NaN reaches the geometry.
double ParseReal(std::string_view line) {
    std::string_view text = SkipBlanks(line);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    if (ParsePlainDecimal(text, value)) {
        return value;
    }
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    return value;
}

// Where the first CR, LF or NUL of the window lies (window when there is none), eight bytes at a
// time: DXF lines are mostly shorter than the set-up of a library search.
size_t LineStopOffset(const char* first, size_t window) {
    constexpr uint64_t Ones = 0x0101010101010101;
    constexpr uint64_t Highs = 0x8080808080808080;
    auto zeroBytes = [](uint64_t word) { return (word - Ones) & ~word & Highs; };
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= window; i += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, first + i, sizeof word);
        // The lowest flag marks the first match; flags above it may be false ones.
        const uint64_t found =
            zeroBytes(word ^ ('\r' * Ones)) | zeroBytes(word ^ ('\n' * Ones)) | zeroBytes(word);
        if (found != 0) {
            return i + static_cast<size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (i < window && first[i] != '\r' && first[i] != '\n' && first[i] != '\0') {
        ++i;
    }
    return i;
}

} // namespace

DxfGroupReader::DxfGroupReader(DxfByteSource& source)
    : m_source(source), m_buffer(BufferSize, '\0') {}

DxfGroupStatus DxfGroupReader::ReadDxfGroup(DxfGroup& group) {
    if (m_reporter != nullptr && !m_reporter->ReportProgress(Position(), FileSize())) {
        m_cancelled = true;
        return DxfGroupStatus::EndOrCancel;
    }
    LineStatus status = ReadLine(false);
    if (status != LineStatus::Ok) {
        return status == LineStatus::Error ? DxfGroupStatus::StreamError
                                           : DxfGroupStatus::EndOrCancel;
    }
    int16_t code = ParseGroupCode(Line());
    status = ReadLine(true);
    if (status != LineStatus::Ok) {
        return status == LineStatus::Error ? DxfGroupStatus::StreamError
                                           : DxfGroupStatus::EndOrCancel;
    }
    group.code = code;
    StoreValue(group);
    return DxfGroupStatus::Read;
}

bool DxfGroupReader::Seek(uint64_t offset) {
    if (!m_source.Seek(offset)) {
        return false;
    }
    m_bufferOffset = offset;
    m_pos = 0;
    m_end = 0;
    m_atEnd = false;
    m_failed = false;
    return true;
}

int DxfGroupReader::Refill() {
    if (m_failed) {
        return InputError;
    }
    if (m_atEnd) {
        return EndOfInput;
    }
    m_bufferOffset += m_end;
    m_pos = 0;
    m_end = 0;
    std::ptrdiff_t count = m_source.Read(std::span<char>(m_buffer.data(), m_buffer.size()));
    if (count < 0) {
        m_failed = true;
        return InputError;
    }
    if (count == 0) {
        m_atEnd = true;
        return EndOfInput;
    }
    m_end = static_cast<size_t>(count);
    m_pos = 1;
    return static_cast<unsigned char>(m_buffer[0]);
}

int DxfGroupReader::PeekRefilling(size_t ahead) {
    while (m_end - m_pos <= ahead) {
        if (m_failed) {
            return InputError;
        }
        if (m_atEnd) {
            return EndOfInput;
        }
        m_buffer.erase(0, m_pos).resize(BufferSize);
        m_bufferOffset += m_pos;
        m_end -= m_pos;
        m_pos = 0;
        std::ptrdiff_t count =
            m_source.Read(std::span<char>(m_buffer.data() + m_end, m_buffer.size() - m_end));
        if (count < 0) {
            m_failed = true;
        } else if (count == 0) {
            m_atEnd = true;
        } else {
            m_end += static_cast<size_t>(count);
        }
    }
    return static_cast<unsigned char>(m_buffer[m_pos + ahead]);
}

// Reads one line without its line end, and keeps it up to its first NUL byte: values are C
// texts.
DxfGroupReader::LineStatus DxfGroupReader::ReadLine(bool valueLine) {
    if (TakeBufferedLine()) {
        return LineStatus::Ok;
    }
    LineStatus status = ReadLineBytes(valueLine);
    if (status != LineStatus::Ok) {
        return status;
    }
    m_lineView = std::string_view(m_line, m_lineLength);
    if (const void* nul = std::memchr(m_lineView.data(), '\0', m_lineView.size())) {
        m_lineView = m_lineView.substr(
            0, static_cast<size_t>(static_cast<const char*>(nul) - m_lineView.data()));
    }
    return LineStatus::Ok;
}

// Nearly every line lies whole in the buffer, its line end and the two bytes after it too, and
// holds no NUL: then the line is a view of the buffer, nothing is copied, and the line end is
// consumed without a refill that would move the bytes under the view. Any other line takes the
// byte-wise road.
bool DxfGroupReader::TakeBufferedLine() {
    const char* first = m_buffer.data() + m_pos;
    const size_t window = std::min(m_end - m_pos, DxfMaxLineLength + 1);
    const size_t length = LineStopOffset(first, window);
    const char* end = first + length;
    if (length == window || *end == '\0' || m_pos + length + 2 >= m_end) {
        return false;
    }
    m_lineView = std::string_view(first, length);
    m_lineCut = false;
    m_pos += length + 1;
    ConsumeLineEnd(static_cast<unsigned char>(*end));
    return true;
}

// Reads the bytes of one line. The end of the input inside a code line, or
// before the first byte of a value line, is End; inside a value line it ends the line.
DxfGroupReader::LineStatus DxfGroupReader::ReadLineBytes(bool valueLine) {
    m_lineLength = 0;
    m_lineCut = false;
    for (;;) {
        CopyLineRun();
        int c = NextByte();
        if (c == InputError) {
            return LineStatus::Error;
        }
        if (c == EndOfInput) {
            return valueLine && m_lineLength > 0 ? LineStatus::Ok : LineStatus::End;
        }
        if (c == '\n' || c == '\r') {
            ConsumeLineEnd(c);
            return LineStatus::Ok;
        }
        if (m_lineLength == DxfMaxLineLength) {
            m_lineCut = true;
            return SkipRestOfLine(valueLine);
        }
        m_line[m_lineLength++] = static_cast<char>(c);
    }
}

// Copies the bytes in the buffer up to a line end, the end of the buffer or the line limit.
void DxfGroupReader::CopyLineRun() {
    size_t limit = std::min(m_end, m_pos + (DxfMaxLineLength - m_lineLength));
    size_t start = m_pos;
    while (m_pos < limit && m_buffer[m_pos] != '\n' && m_buffer[m_pos] != '\r') {
        ++m_pos;
    }
    std::memcpy(m_line + m_lineLength, m_buffer.data() + start, m_pos - start);
    m_lineLength += m_pos - start;
}

// Skips the rest of an over-long line, so that the next read starts at the next line and the
// code and value lines stay paired.
DxfGroupReader::LineStatus DxfGroupReader::SkipRestOfLine(bool valueLine) {
    for (;;) {
        int c = NextByte();
        if (c == InputError) {
            return LineStatus::Error;
        }
        if (c == EndOfInput) {
            return valueLine ? LineStatus::Ok : LineStatus::End;
        }
        if (c == '\n' || c == '\r') {
            ConsumeLineEnd(c);
            return LineStatus::Ok;
        }
    }
}

// CR LF, LF CR, LF, CR and CR CR LF each end one line. Two CRs not followed by LF are two line
// ends, so that an empty line of a file with CR line ends is kept.
void DxfGroupReader::ConsumeLineEnd(int terminator) {
    int next = PeekByte(0);
    if (terminator == '\n') {
        m_pos += next == '\r' ? 1 : 0;
    } else if (next == '\n') {
        ++m_pos;
    } else if (next == '\r' && PeekByte(1) == '\n') {
        m_pos += 2;
    }
}

// Plain texts are copied into the group's text, which keeps its memory from group to group.
void DxfGroupReader::DecodeText(int16_t code, std::string_view line, std::string& text) const {
    if (m_eucOnly) {
        text = EucToSjis(line);
    } else if (m_viewerDecoding && code <= 9 && m_utf8File) {
        text = DecodeDxfUtf8Text(line);
    } else if (m_viewerDecoding && code <= 9 && m_unicodeEscapes) {
        text = DecodeDxfUnicodeEscapes(line);
    } else if (!m_textCodePage.KeepsBytes()) {
        text = m_textCodePage.ToCp932(line);
    } else {
        text.assign(line);
    }
}

// The header names the encoding of the texts after it: release 2007 and later files are UTF-8,
// older ones are in the code page of $DWGCODEPAGE.
void DxfGroupReader::NoteTextEncoding(int16_t code, std::string_view line) {
    if (code == 9) {
        m_headerVariable.assign(line);
        return;
    }
    const bool acadVersion = code == 1 && m_headerVariable == "$ACADVER";
    if ((acadVersion && IsUtf8DxfVersion(line)) || (code == 1 && line == "AC1021")) {
        m_utf8File = true;
        m_textCodePage = CodePageText::Utf8();
    } else if (code == 3 && m_headerVariable == "$DWGCODEPAGE" && !m_utf8File) {
        m_textCodePage = CodePageText::FromDxfName(line);
    }
    m_headerVariable.clear();
}

void DxfGroupReader::StoreValue(DxfGroup& group) {
    int16_t code = group.code;
    bool shortText = code >= 0 && code <= 9;
    if (IsDxfTextCode(code)) {
        std::string_view line = Line();
        if (shortText && line.empty()) {
            group.text.assign(1, ' ');
        } else {
            DecodeText(code, line, group.text);
        }
        NoteTextEncoding(code, line);
        if (m_lineCut) {
            // The line may have been cut inside a double-byte character.
            group.text =
                ExchangeTextConverter::LeftBytes(group.text, static_cast<int>(group.text.size()));
        }
    } else if ((code >= 10 && code <= 59) || (code >= 110 && code <= 255)) {
        group.real = ParseReal(Line());
    } else if (code >= 60 && code <= 99) {
        group.integer = ParseInteger16(Line());
    }
}

} // namespace exchange
