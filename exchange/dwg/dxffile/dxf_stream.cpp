#include "exchange/dwg/dxffile/dxf_stream.h"

#include "platform/byte_order_mark.h"
#include "platform/number_text.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <charconv>
#include <sys/stat.h>

namespace dwg {
namespace {

constexpr int CarriageReturn = '\r';
constexpr int LineFeed = '\n';
constexpr size_t ReadBlockSize = 1 << 16;
// A write gathers this much before it hands the bytes to the C library: a large drawing's file is
// hundreds of megabytes, and a call per line would cost more than the formatting.
constexpr size_t WriteBlockSize = 1 << 18;

// "%3d": the code right-aligned in three characters, then the line end.
std::string CodeLine(int code) {
    std::string text = std::to_string(code);
    if (text.size() < 3) {
        text.insert(0, 3 - text.size(), ' ');
    }
    text += '\n';
    return text;
}

std::string_view SkipBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The decimal number at the start of a line, leading blanks skipped and a trailing rest ignored,
// as the C library's integer scan takes it; false when no number starts there.
bool ParseLeadingInt(std::string_view text, int32_t& value) {
    text = SkipBlanks(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr != text.data();
}

bool ParseLeadingReal(std::string_view text, double& value) {
    text = SkipBlanks(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr != text.data();
}

bool IsAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string WithoutTextFlag(std::string_view mode) {
    std::string fopenMode;
    std::copy_if(mode.begin(), mode.end(), std::back_inserter(fopenMode),
                 [](char c) { return c != 't'; });
    return fopenMode;
}

} // namespace

std::string FormatRealTrimmed(double value, int decimals) {
    std::string text = platform::FormatRealFixed(value, std::max(0, decimals));
    const size_t point = text.find('.');
    if (point == std::string::npos || text.find_first_of("eE") != std::string::npos) {
        return text;
    }
    while (text.size() > point + 2 && text.back() == '0') {
        text.pop_back();
    }
    return text;
}

CDxfStream::~CDxfStream() {
    Close();
}

int CDxfStream::Open(const std::string& path, std::string_view mode) {
    Close();
    struct stat status {};
    const int64_t size = stat(path.c_str(), &status) == 0 ? status.st_size : 0;
    return Start(std::fopen(path.c_str(), WithoutTextFlag(mode).c_str()), path, mode, size);
}

int CDxfStream::Open(int fd, const std::string& path, std::string_view mode) {
    Close();
    struct stat status {};
    const int64_t size = fstat(fd, &status) == 0 ? status.st_size : 0;
    return Start(platform::StreamOnDescriptor(fd, WithoutTextFlag(mode).c_str()), path, mode, size);
}

int CDxfStream::Start(std::FILE* file, const std::string& path, std::string_view mode,
                      int64_t size) {
    m_fileSize = size;
    m_path = path;
    m_textMode = mode.find('b') == std::string_view::npos;
    m_reading = mode.starts_with('r') && mode.find('+') == std::string_view::npos;
    m_bufferAt = 0;
    m_bufferEnd = 0;
    m_bufferStart = 0;
    m_writeFailed = false;
    m_file = file;
    if (m_file != nullptr) {
        m_buffer.clear();
        if (m_reading) {
            m_buffer.resize(ReadBlockSize);
            SkipByteOrderMark();
        } else {
            // The stream gathers its own blocks: a second buffer in the C library would only
            // hold back bytes whose failure must show where the stream hands them over.
            std::setvbuf(m_file, nullptr, _IONBF, 0);
            m_buffer.reserve(WriteBlockSize);
        }
    }
    return m_file != nullptr ? 0 : -1;
}

bool CDxfStream::FlushWrites() {
    if (!m_reading && !m_buffer.empty()) {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            m_writeFailed = true;
        }
        m_buffer.clear();
    }
    return !m_writeFailed;
}

int CDxfStream::Close() {
    int result = 0;
    if (m_file != nullptr) {
        const bool failed = !FlushWrites() || std::ferror(m_file) != 0;
        const bool closeFailed = std::fclose(m_file) != 0;
        result = failed || closeFailed ? -1 : 0;
        m_file = nullptr;
    }
    m_putBackCount = 0;
    m_outOfStep = false;
    return result;
}

int64_t CDxfStream::Tell() const {
    if (m_file == nullptr) {
        return -1;
    }
    if (m_reading) {
        return m_bufferStart + static_cast<int64_t>(m_bufferAt) - m_putBackCount;
    }
    const int64_t position = ftello(m_file);
    return position < 0 ? -1 : position + static_cast<int64_t>(m_buffer.size()) - m_putBackCount;
}

// A read steps back within its block without asking the file.
int CDxfStream::Seek(int64_t offset) {
    if (m_file == nullptr || offset < 0) {
        return -1;
    }
    if (m_reading && offset >= m_bufferStart &&
        offset <= m_bufferStart + static_cast<int64_t>(m_bufferEnd)) {
        m_bufferAt = static_cast<size_t>(offset - m_bufferStart);
        m_putBackCount = 0;
        return 0;
    }
    if (!FlushWrites() || fseeko(m_file, offset, SEEK_SET) != 0) {
        return -1;
    }
    m_bufferStart = offset;
    m_bufferAt = 0;
    m_bufferEnd = 0;
    m_putBackCount = 0;
    return 0;
}

// Writes as the text mode of the original platform does: each line feed becomes CR LF.
int CDxfStream::Put(std::string_view text) {
    if (m_file == nullptr) {
        return -1;
    }
    while (!text.empty()) {
        const size_t lineFeed = m_textMode ? text.find('\n') : std::string_view::npos;
        const std::string_view run = text.substr(0, lineFeed);
        m_buffer.insert(m_buffer.end(), run.begin(), run.end());
        if (lineFeed == std::string_view::npos) {
            break;
        }
        m_buffer.push_back('\r');
        m_buffer.push_back('\n');
        text.remove_prefix(lineFeed + 1);
    }
    if (m_buffer.size() >= WriteBlockSize) {
        FlushWrites();
    }
    return ErrorState();
}

int CDxfStream::ErrorState() const {
    return m_file != nullptr && !m_writeFailed && std::ferror(m_file) == 0 ? 0 : -1;
}

int CDxfStream::WriteGroupInt(int code, int32_t value) {
    if (Put(CodeLine(code)) != 0) {
        return -1;
    }
    return Put(FormatInt(value) + '\n');
}

int CDxfStream::WriteGroupReal(int code, double value) {
    if (Put(CodeLine(code)) != 0) {
        return -1;
    }
    return Put(FormatReal(value) + '\n');
}

int CDxfStream::WriteGroupText(int code, std::string_view text) {
    if (Put(CodeLine(code)) != 0) {
        return -1;
    }
    std::string line(text);
    line += '\n';
    return Put(line);
}

int CDxfStream::WriteRaw(std::string_view text) {
    return Put(text);
}

int CDxfStream::WriteSectionEnd() {
    if (WriteGroupText(0, "ENDSEC") != 0 || !FlushWrites()) {
        return -1;
    }
    return ErrorState();
}

int CDxfStream::WriteBinaryGroups(std::span<const uint8_t> bytes, int bytesPerLine) {
    if (bytesPerLine <= 0) {
        return bytes.empty() ? 0 : -1;
    }
    const size_t perLine = static_cast<size_t>(bytesPerLine);
    for (size_t start = 0; start < bytes.size(); start += perLine) {
        const size_t count = std::min(perLine, bytes.size() - start);
        if (WriteRaw("310\n" + BytesToHex(bytes.subspan(start, count)) + '\n') != 0) {
            return -1;
        }
    }
    return 0;
}

int CDxfStream::WriteBinaryGroupsPadded(std::span<const uint8_t> bytes, int bytesPerLine) {
    if (bytesPerLine <= 0) {
        return bytes.empty() ? 0 : -1;
    }
    const size_t perLine = static_cast<size_t>(bytesPerLine);
    for (size_t start = 0; start < bytes.size(); start += perLine) {
        const size_t count = std::min(perLine, bytes.size() - start);
        std::string line = "310\n" + BytesToHex(bytes.subspan(start, count));
        line.append(2 * (perLine - count), '0');
        if (WriteRaw(line + '\n') != 0) {
            return -1;
        }
    }
    return 0;
}

std::string CDxfStream::FormatGroupInt(int code, int32_t value) {
    return CodeLine(code) + FormatInt(value) + '\n';
}

std::string CDxfStream::FormatGroupReal(int code, double value) const {
    return CodeLine(code) + FormatReal(value) + '\n';
}

std::string CDxfStream::FormatGroupText(int code, std::string_view text) {
    std::string group = CodeLine(code);
    group += text;
    group += '\n';
    return group;
}

std::string CDxfStream::FormatInt(int32_t value) {
    std::string text = std::to_string(value);
    if (text.size() < 6) {
        text.insert(0, 6 - text.size(), ' ');
    }
    return text;
}

std::string CDxfStream::FormatReal(double value) const {
    return FormatRealTrimmed(value, m_precision);
}

bool CDxfStream::FillBuffer() {
    m_bufferStart += static_cast<int64_t>(m_bufferEnd);
    m_bufferAt = 0;
    m_bufferEnd = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    return m_bufferEnd > 0;
}

// Some Windows editors begin a DXF file with a UTF-8 byte order mark: it is passed over at the
// very start, as a blank would be, and positions stay those of the file.
void CDxfStream::SkipByteOrderMark() {
    if (FillBuffer()) {
        const std::string_view buffered(m_buffer.data(), m_bufferEnd);
        m_bufferAt = buffered.size() - platform::WithoutByteOrderMark(buffered).size();
    }
}

int CDxfStream::NextByte() {
    if (m_putBackCount > 0) {
        return m_putBack[--m_putBackCount];
    }
    if (!m_reading) {
        FlushWrites();
        return getc_unlocked(m_file);
    }
    if (m_bufferAt == m_bufferEnd && !FillBuffer()) {
        return EOF;
    }
    return static_cast<unsigned char>(m_buffer[m_bufferAt++]);
}

void CDxfStream::TakeBufferedRun(std::string& line, size_t room) {
    if (!m_reading || m_putBackCount > 0) {
        return;
    }
    const char* begin = m_buffer.data() + m_bufferAt;
    const char* end = begin + std::min(m_bufferEnd - m_bufferAt, room);
    const char* stop = begin;
    while (stop != end && *stop != CarriageReturn && *stop != LineFeed) {
        ++stop;
    }
    line.append(begin, stop);
    m_bufferAt += static_cast<size_t>(stop - begin);
}

void CDxfStream::PutBack(int byte) {
    if (byte != EOF && m_putBackCount < 2) {
        m_putBack[m_putBackCount++] = byte;
    }
}

// One line into line, without its line end. End: the end of the file came before a line end
// (line holds the bytes read so far).
CDxfStream::LineStatus CDxfStream::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        TakeBufferedRun(line, static_cast<size_t>(MaxLineLength) - line.size());
        const int byte = NextByte();
        if (byte == EOF) {
            return std::ferror(m_file) != 0 ? LineStatus::Error : LineStatus::End;
        }
        if (byte == CarriageReturn || byte == LineFeed) {
            ConsumeLineEnd(byte);
            return LineStatus::Ok;
        }
        if (line.size() == static_cast<size_t>(MaxLineLength)) {
            return LineStatus::TooLong;
        }
        line += static_cast<char>(byte);
    }
}

// A line ends with LF, CR, CR LF, LF CR or CR CR LF. Two carriage returns not followed by a line
// feed are two line ends (an empty line in a file with CR line ends), so the second is given back.
void CDxfStream::ConsumeLineEnd(int terminator) {
    const int next = NextByte();
    if (terminator == CarriageReturn && next == CarriageReturn) {
        const int third = NextByte();
        if (third != LineFeed) {
            PutBack(third);
            PutBack(CarriageReturn);
        }
        return;
    }
    const bool pair = (terminator == CarriageReturn && next == LineFeed) ||
                      (terminator == LineFeed && next == CarriageReturn);
    if (!pair) {
        PutBack(next);
    }
}

int CDxfStream::ReadGroupInto(CDxfGroup& group) {
    group.code = DxfEndGroupCode;
    group.text.clear();
    if (m_file == nullptr || m_outOfStep) {
        return -1;
    }
    LineStatus status = ReadLine(m_codeLine);
    if (status != LineStatus::Ok) {
        m_outOfStep = status == LineStatus::TooLong;
        return status == LineStatus::End ? 0 : -1;
    }
    int32_t code = 0;
    const bool codeRead = ParseLeadingInt(m_codeLine, code);
    status = ReadLine(m_valueLine);
    if (status == LineStatus::Error || status == LineStatus::TooLong) {
        m_outOfStep = status == LineStatus::TooLong;
        return -1;
    }
    if (status == LineStatus::End && m_valueLine.empty()) {
        return 0;
    }
    if (!codeRead) {
        return -1;
    }
    group.code = code;
    StoreValue(group, m_valueLine);
    return 0;
}

void CDxfStream::StoreValue(CDxfGroup& group, std::string_view value) const {
    switch (CDxfGroup::ValueType(group.code)) {
    case DxfTypeBinary:
        HexToByteArray(value, group.bytes);
        break;
    case DxfTypeReal:
        ParseLeadingReal(value, group.real);
        break;
    case DxfTypeShort:
    case DxfTypeLong:
        ParseLeadingInt(value, group.integer);
        break;
    default:
        // ASCII reads the same in every code page: the group's own buffer takes it, so that no
        // text value costs an allocation of its own.
        if (IsAsciiText(value)) {
            break;
        }
        group.text =
            m_version >= Utf8Version ? Utf8ToCp932Escaped(value) : m_codePage.ToCp932(value);
        return;
    }
    group.text.assign(value);
}

} // namespace dwg
