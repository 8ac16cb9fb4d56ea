#pragma once
// The DXF R12 writer puts out every group through one stream: a line with the group code and a
// line with the value, each ended by carriage return and line feed whatever the platform. Reals
// are written with a fixed number of decimals (the "Figure" setting) and their trailing zeros cut,
// always with a point, whatever the user's locale.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fixed_real.h"

namespace exchange {

// Where the stream's bytes go: the new file, or a buffer in tests.
class DxfR12Sink {
public:
    virtual ~DxfR12Sink() = default;
    // False when the bytes could not be written (or, for a sink that writes later, when bytes
    // handed over before could not). A sink may go on using the bytes until its next Write or its
    // Finish returns: the stream hands over its two buffers in turn and calls Finish before it
    // frees them.
    virtual bool Write(std::string_view bytes) = 0;
    // Returns once every piece handed over is written; false when one failed.
    virtual bool Finish() { return true; }
};

// Collects output in a buffer and hands it to the sink in large pieces, filling a second buffer
// while the sink may still be busy with the first. Like the error indicator of a C stream, a
// failed write sets an error flag that stays set.
class DxfR12Stream {
public:
    // figure: the number of decimals of every real (taken as 0 below 0 and as MaxFigure above it).
    DxfR12Stream(DxfR12Sink& sink, int figure);
    ~DxfR12Stream();
    DxfR12Stream(const DxfR12Stream&) = delete;
    DxfR12Stream& operator=(const DxfR12Stream&) = delete;

    static constexpr int MaxFigure = platform::MaxFixedDecimals;

    void Append(std::string_view bytes) {
        if (bytes.size() > Room()) {
            AppendPastRoom(bytes);
            return;
        }
        std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
    }
    void AppendLineEnd() { Append("\r\n"); }
    // Room for up to maxBytes (at most BufferSize) written in place; CommitTo takes the end of
    // what was written there.
    char* Reserve(size_t maxBytes) {
        if (maxBytes > Room()) {
            Flush();
        }
        return m_buffer.get() + m_used;
    }
    void CommitTo(const char* end) { m_used = static_cast<size_t>(end - m_buffer.get()); }
    // Hands everything collected to the sink; false when the error flag is set.
    bool Flush();
    bool Error() const { return m_error; }
    int Figure() const { return m_figure; }

private:
    static constexpr size_t BufferSize = 256 * 1024;

    size_t Room() const { return BufferSize - m_used; }
    void AppendPastRoom(std::string_view bytes);

    DxfR12Sink& m_sink;
    int m_figure;
    std::unique_ptr<char[]> m_buffer;      // being filled
    std::unique_ptr<char[]> m_otherBuffer; // handed to the sink last
    size_t m_used = 0;
    bool m_error = false;
};

// The value of one group; which field is written depends on the group code. An integer value
// also serves a real code.
struct DxfR12Value {
    DxfR12Value(std::string_view value) : text(value) {}
    DxfR12Value(const char* value) : text(value) {}
    DxfR12Value(const std::string& value) : text(value) {}
    DxfR12Value(double value) : real(value) {}
    DxfR12Value(int value) : real(value), integer(static_cast<int16_t>(value)) {}

    std::string_view text;
    double real = 0.0;
    int16_t integer = 0;
};

struct DxfR12Group {
    int code;
    DxfR12Value value;
};

// Writes the code right-aligned in three characters and, by the code, the value line: codes 0 to
// 9 and 100 to 109 the text, 10 to 59 and 110 to 255 the real, 60 to 99 the integer right-aligned
// in six characters; other codes have no value line. A line break inside a text would end the
// value early and shift every following group, so carriage returns and line feeds in texts are
// written as "_". 0 written, 1 when the stream's error flag is set after the code line or after
// the value line.
int WriteDxfR12Group(DxfR12Stream& stream, int code, const DxfR12Value& value);

using DxfR12RealBuffer = platform::FixedRealBuffer;

// The real with figure decimals ("%.*f" in the C locale), then trailing zeros removed as long as
// they are among the last figure - 1 characters, so one decimal stays ("0.0", "0.333333333").
// With figure 0 there is no point and nothing is removed. Returns a view into buffer.
std::string_view FormatDxfR12Real(DxfR12RealBuffer& buffer, double value, int figure);

} // namespace exchange
