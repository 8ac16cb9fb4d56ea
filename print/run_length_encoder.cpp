/*
 * Packs bytes into literal and repeat groups as Add receives them, holding up to 128 pending bytes
 * until a group closes or Finish flushes it, and remembers a sink failure until Start.
 */
#include "print/run_length_encoder.h"

namespace print {
namespace {

constexpr uint8_t EndOfData = 128;

} // namespace

void RunLengthEncoder::Start() {
    m_count = 0;
    m_run = false;
    m_written = 0;
    m_failed = false;
}

bool RunLengthEncoder::Emit(std::span<const uint8_t> bytes) {
    // After a failure the sink is not called again.
    m_failed = m_failed || !m_out.Put(bytes);
    m_written += static_cast<int64_t>(bytes.size());
    return !m_failed;
}

bool RunLengthEncoder::EmitRun() {
    // A pending run holds 2 to 128 bytes, so the length byte lies in 129 to 255 and never equals
    // EndOfData.
    const uint8_t group[2] = {static_cast<uint8_t>(257 - m_count), m_buffer[0]};
    return Emit(group);
}

bool RunLengthEncoder::EmitLiterals(int count) {
    const uint8_t length = static_cast<uint8_t>(count - 1);
    return Emit({&length, 1}) && Emit({m_buffer.data(), static_cast<size_t>(count)});
}

// A B B B C goes out as 0 A, 254 B, 0 C: the second B sends A and opens a run, and C closes it at
// three.
bool RunLengthEncoder::Add(uint8_t value) {
    if (m_count > 0 && m_run && value != m_buffer[0]) {
        if (!EmitRun()) {
            return false;
        }
        m_count = 0;
        m_run = false;
    } else if (m_count > 0 && !m_run && value == m_buffer[m_count - 1]) {
        // Two equal bytes already pay off as a run: the literals before them go out first.
        if (m_count >= 2 && !EmitLiterals(m_count - 1)) {
            return false;
        }
        m_buffer[0] = value;
        m_count = 1;
        m_run = true;
    }
    m_buffer[m_count++] = value;
    if (m_count == GroupSize) {
        bool ok = m_run ? EmitRun() : EmitLiterals(GroupSize);
        m_count = 0;
        m_run = false;
        return ok;
    }
    return !m_failed;
}

int64_t RunLengthEncoder::Finish() {
    if (m_count > 0 && m_run) {
        EmitRun();
    } else if (m_count > 0) {
        EmitLiterals(m_count);
    }
    const uint8_t end = EndOfData;
    Emit({&end, 1});
    int64_t written = m_failed ? -1 : m_written;
    Start();
    return written;
}

} // namespace print
