#pragma once
// The RunLength filter of PDF image streams: a length byte 0-127 introduces that many plus one
// literal bytes, 129-255 repeats the next byte 257 minus the length times, and 128 ends the data.
// Bytes are encoded as they come, straight into the sink, so no image is held in memory.

#include "print/output_file.h"

#include <array>
#include <cstdint>

namespace print {

class RunLengthEncoder {
public:
    explicit RunLengthEncoder(ByteSink& out) : m_out(out) {}

    // Begins a new stream, forgetting anything pending.
    void Start();
    // Adds one byte; false when the sink failed.
    bool Add(uint8_t value);
    // Writes what is pending and the end-of-data byte; the number of bytes written since Start,
    // or -1 when the sink failed.
    int64_t Finish();

private:
    static constexpr int GroupSize = 128;

    bool Emit(std::span<const uint8_t> bytes);
    bool EmitRun();
    bool EmitLiterals(int count);

    ByteSink& m_out;
    std::array<uint8_t, GroupSize> m_buffer{};
    int m_count = 0;
    bool m_run = false;
    int64_t m_written = 0;
    bool m_failed = false;
};

} // namespace print
