#include "exchange/dxf12/dxf_r12_group_writer.h"

#include "exchange/dxf12/dxf_group_codes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace exchange {
namespace {

enum class ValueKind { None, Text, Real, Integer };

constexpr ValueKind ValueKindOf(int code) {
    if (IsDxfTextCode(code)) {
        return ValueKind::Text;
    }
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 255)) {
        return ValueKind::Real;
    }
    if (code >= 60 && code <= 99) {
        return ValueKind::Integer;
    }
    return ValueKind::None;
}

// The value kinds of the codes 0 to 255, looked up once for every group.
constexpr std::array<ValueKind, 256> MakeValueKinds() {
    std::array<ValueKind, 256> kinds{};
    for (int code = 0; code < 256; ++code) {
        kinds[static_cast<size_t>(code)] = ValueKindOf(code);
    }
    return kinds;
}
constexpr std::array<ValueKind, 256> ValueKinds = MakeValueKinds();

// The number right-aligned in a field of width characters (wider when it does not fit), written at
// out; returns the end.
constexpr size_t AlignedNumberBytes = 16;
char* WriteAligned(char* out, int number, size_t width) {
    char digits[AlignedNumberBytes];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    auto length = static_cast<size_t>(result.ptr - digits);
    if (length < width) {
        out = std::fill_n(out, width - length, ' ');
    }
    return std::copy(digits, result.ptr, out);
}

void AppendAligned(DxfR12Stream& stream, int number, size_t width) {
    char text[2 * AlignedNumberBytes];
    stream.Append(
        std::string_view(text, static_cast<size_t>(WriteAligned(text, number, width) - text)));
}

void AppendText(DxfR12Stream& stream, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            stream.Append(text.substr(start, i - start));
            stream.Append("_");
            start = i + 1;
        }
    }
    stream.Append(text.substr(start));
}

// The code lines of the codes 0 to 255, made once: "  0\r\n" ... "255\r\n".
using CodeLine = std::array<char, 5>;
constexpr std::array<CodeLine, 256> MakeCodeLines() {
    std::array<CodeLine, 256> lines{};
    for (int code = 0; code < 256; ++code) {
        CodeLine& line = lines[code];
        line[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
        line[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
        line[2] = static_cast<char>('0' + code % 10);
        line[3] = '\r';
        line[4] = '\n';
    }
    return lines;
}
constexpr std::array<CodeLine, 256> CodeLines = MakeCodeLines();

void AppendCodeLine(DxfR12Stream& stream, int code) {
    if (code >= 0 && code < static_cast<int>(CodeLines.size())) {
        stream.Append(std::string_view(CodeLines[code].data(), CodeLines[code].size()));
        return;
    }
    AppendAligned(stream, code, 3);
    stream.AppendLineEnd();
}

// The code line, the real and the line end written straight into the stream's buffer: most groups
// of a drawing are coordinates. Real codes all have a made code line.
void AppendRealGroup(DxfR12Stream& stream, int code, double real) {
    const CodeLine& codeLine = CodeLines[static_cast<size_t>(code)];
    char* end = stream.Reserve(codeLine.size() + platform::MaxFixedChars + 2);
    end = std::copy(codeLine.begin(), codeLine.end(), end);
    end = platform::WriteFixedTrimmed(end, real, stream.Figure());
    *end++ = '\r';
    *end++ = '\n';
    stream.CommitTo(end);
}

// A text group without line breaks (nearly every one) and an integer group are handed over in one
// piece too, when their code has a made code line.
constexpr size_t ShortTextBytes = 256;

bool AppendShortTextGroup(DxfR12Stream& stream, int code, std::string_view text) {
    if (code < 0 || code >= static_cast<int>(CodeLines.size()) || text.size() > ShortTextBytes ||
        std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; })) {
        return false;
    }
    const CodeLine& codeLine = CodeLines[static_cast<size_t>(code)];
    char* end = stream.Reserve(codeLine.size() + ShortTextBytes + 2);
    end = std::copy(codeLine.begin(), codeLine.end(), end);
    end = std::copy(text.begin(), text.end(), end);
    *end++ = '\r';
    *end++ = '\n';
    stream.CommitTo(end);
    return true;
}

void AppendIntegerGroup(DxfR12Stream& stream, int code, int16_t value) {
    constexpr size_t IntegerWidth = 6;
    const CodeLine& codeLine = CodeLines[static_cast<size_t>(code)];
    char* end = stream.Reserve(codeLine.size() + AlignedNumberBytes + 2);
    end = std::copy(codeLine.begin(), codeLine.end(), end);
    end = WriteAligned(end, value, IntegerWidth);
    *end++ = '\r';
    *end++ = '\n';
    stream.CommitTo(end);
}

// Every group that is not a real. Kept out of line so that a real group, most of a drawing's,
// runs through a short WriteDxfR12Group.
[[gnu::noinline]] int WriteOtherGroup(DxfR12Stream& stream, int code, ValueKind kind,
                                      const DxfR12Value& value) {
    if (kind == ValueKind::Integer) {
        AppendIntegerGroup(stream, code, value.integer);
        return stream.Error() ? 1 : 0;
    }
    if (kind == ValueKind::Text && AppendShortTextGroup(stream, code, value.text)) {
        return stream.Error() ? 1 : 0;
    }
    AppendCodeLine(stream, code);
    if (stream.Error()) {
        return 1;
    }
    if (kind != ValueKind::Text) {
        return 0;
    }
    AppendText(stream, value.text);
    stream.AppendLineEnd();
    return stream.Error() ? 1 : 0;
}

} // namespace

DxfR12Stream::DxfR12Stream(DxfR12Sink& sink, int figure)
    : m_sink(sink), m_figure(std::clamp(figure, 0, MaxFigure)),
      m_buffer(std::make_unique<char[]>(BufferSize)),
      m_otherBuffer(std::make_unique<char[]>(BufferSize)) {}

// The sink may still be writing from a buffer.
DxfR12Stream::~DxfR12Stream() {
    m_sink.Finish();
}

bool DxfR12Stream::Flush() {
    if (!m_error && m_used > 0) {
        m_error = !m_sink.Write(std::string_view(m_buffer.get(), m_used));
        std::swap(m_buffer, m_otherBuffer);
    }
    m_used = 0;
    return !m_error;
}

// What does not fit goes after the buffer's contents; a piece larger than the whole buffer goes
// through the buffers in full pieces, as the sink may still read the bytes after its Write.
void DxfR12Stream::AppendPastRoom(std::string_view bytes) {
    Flush();
    while (bytes.size() > BufferSize) {
        std::memcpy(m_buffer.get(), bytes.data(), BufferSize);
        m_used = BufferSize;
        Flush();
        bytes.remove_prefix(BufferSize);
    }
    Append(bytes);
}

int WriteDxfR12Group(DxfR12Stream& stream, int code, const DxfR12Value& value) {
    const ValueKind kind = code >= 0 && code < static_cast<int>(ValueKinds.size())
                               ? ValueKinds[static_cast<size_t>(code)]
                               : ValueKindOf(code);
    if (kind == ValueKind::Real) {
        AppendRealGroup(stream, code, value.real);
        return stream.Error() ? 1 : 0;
    }
    return WriteOtherGroup(stream, code, kind, value);
}

std::string_view FormatDxfR12Real(DxfR12RealBuffer& buffer, double value, int figure) {
    const char* end = platform::WriteFixedTrimmed(buffer.data(), value, figure);
    return std::string_view(buffer.data(), static_cast<size_t>(end - buffer.data()));
}

} // namespace exchange
