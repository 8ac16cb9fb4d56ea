#include "cam/nc_program_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/model/element_record.h"
#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

namespace cam {
namespace {

using platform::RadiansPerDegree;

constexpr double ThousandthsPerMm = 1000;
// A move is left out only when it would not move the machine.
constexpr double SamePositionSlack = 1e-7;
// Radii closer than this make a circular arc.
constexpr double CircularRadiusSlack = 0.001;
// Ends of a short circular arc closer than this in x and y make a cut instead of an arc.
constexpr double ArcEndsMeet = 0.001;
constexpr double HalfTurn = 180;
// Chords of elliptic arcs: at most this high, at most this many degrees, radius at least this.
constexpr double ChordHeight = 0.04;
constexpr double MaxChordDegrees = 30;
constexpr double MinChordRadius = 0.1;
// The buffer is handed to the output in pieces of about this size.
constexpr size_t NcFlushBytes = 65536;
// Whole numbers up to this are written through 64-bit integers.
constexpr double IntegerRange = 1e15;

bool IsFinitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

NcProgramWriter::NcProgramWriter(NcOutput& output) : m_output(output) {
    m_buffer.reserve(NcFlushBytes + 256);
}

void NcProgramWriter::AppendNumber(double thousandths) {
    const double whole = std::round(thousandths);
    char text[400];
    std::to_chars_result end{};
    if (std::fabs(whole) < IntegerRange) {
        end = std::to_chars(text, text + sizeof text, static_cast<int64_t>(whole));
    } else {
        end = std::to_chars(text, text + sizeof text, whole, std::chars_format::fixed, 0);
    }
    m_buffer.append(text, end.ptr);
}

int NcProgramWriter::EndLine() {
    m_buffer += "\r\n";
    if (m_buffer.size() >= NcFlushBytes) {
        Flush();
    }
    return m_failed ? NcWriteFailed : NcWriteDone;
}

bool NcProgramWriter::Flush() {
    if (!m_failed && !m_buffer.empty()) {
        m_failed = !m_output.Write(m_buffer);
    }
    m_buffer.clear();
    return !m_failed;
}

int NcProgramWriter::WriteProgramLine(std::string_view text) {
    if (m_failed) {
        return NcWriteFailed;
    }
    m_buffer += text;
    return EndLine();
}

int NcProgramWriter::WriteNcMove(double x, double y) {
    const double tx = x * ThousandthsPerMm;
    const double ty = y * ThousandthsPerMm;
    if (m_hasPosition && std::fabs(tx - m_lastX) <= SamePositionSlack &&
        std::fabs(ty - m_lastY) <= SamePositionSlack) {
        return m_failed ? NcWriteFailed : NcWriteDone;
    }
    return WriteMotion("G00X", tx, ty);
}

int NcProgramWriter::WriteNcLine(double x, double y) {
    return WriteMotion("G01X", x * ThousandthsPerMm, y * ThousandthsPerMm);
}

int NcProgramWriter::WriteMotion(std::string_view word, double tx, double ty) {
    if (m_failed) {
        return NcWriteFailed;
    }
    if (!IsFinitePoint(tx, ty)) {
        return NcWriteDone;
    }
    m_buffer += word;
    AppendNumber(tx);
    m_buffer += 'Y';
    AppendNumber(ty);
    m_lastX = std::round(tx);
    m_lastY = std::round(ty);
    m_hasPosition = true;
    return EndLine();
}

int NcProgramWriter::WriteNcArc(const model::ArcTail& arc) {
    if (!(std::fabs(arc.ra - arc.rb) < CircularRadiusSlack)) {
        const double radius = std::max((arc.ra + arc.rb) / 2, MinChordRadius);
        const double step = std::min(std::acos((radius - ChordHeight) / radius) / RadiansPerDegree,
                                     MaxChordDegrees);
        return WriteNcChords(arc.start, arc.sweep, step, [&arc](double angle) {
            NcPoint point;
            model::ArcPointAt(arc, angle, point.x, point.y);
            return point;
        });
    }
    const double radius = (arc.ra + arc.rb) / 2;
    const double a0 = (arc.start + arc.rotation) * RadiansPerDegree;
    const double a1 = a0 + arc.sweep * RadiansPerDegree;
    const NcPoint start{arc.cx + radius * std::cos(a0), arc.cy + radius * std::sin(a0)};
    const NcPoint end{arc.cx + radius * std::cos(a1), arc.cy + radius * std::sin(a1)};
    if (WriteNcMove(start.x, start.y) != NcWriteDone ||
        WriteNcLine(start.x, start.y) != NcWriteDone) {
        return NcWriteFailed;
    }
    if (std::fabs(arc.sweep) < HalfTurn && std::fabs(start.x - end.x) < ArcEndsMeet &&
        std::fabs(start.y - end.y) < ArcEndsMeet) {
        return WriteNcLine(end.x, end.y);
    }
    const double ex = end.x * ThousandthsPerMm;
    const double ey = end.y * ThousandthsPerMm;
    const double i = (arc.cx - start.x) * ThousandthsPerMm;
    const double j = (arc.cy - start.y) * ThousandthsPerMm;
    if (!IsFinitePoint(ex, ey) || !IsFinitePoint(i, j)) {
        return NcWriteDone;
    }
    m_buffer += arc.sweep > 0 ? "G17G03X" : "G17G02X";
    AppendNumber(ex);
    m_buffer += 'Y';
    AppendNumber(ey);
    m_buffer += 'I';
    AppendNumber(i);
    m_buffer += 'J';
    AppendNumber(j);
    m_lastX = std::round(ex);
    m_lastY = std::round(ey);
    return EndLine();
}

int NcProgramWriter::WriteNcChords(double start, double sweep, double step,
                                   const std::function<NcPoint(double angle)>& pointAt) {
    const double span = std::fabs(sweep);
    const double stride = std::max(std::fabs(step), span / MaxNcChords);
    const double signedStride = sweep < 0 ? -stride : stride;
    NcPoint from = pointAt(start);
    auto chord = [&](const NcPoint& to) {
        return WriteNcMove(from.x, from.y) == NcWriteDone && WriteNcLine(to.x, to.y) == NcWriteDone;
    };
    // Each angle is the start plus a whole number of steps, so that no error piles up and the
    // last step before the end is never a sliver.
    for (int k = 1; k < MaxNcChords && k * stride < span; ++k) {
        const NcPoint to = pointAt(start + k * signedStride);
        if (!chord(to)) {
            return NcWriteFailed;
        }
        from = to;
    }
    return chord(pointAt(start + sweep)) ? NcWriteDone : NcWriteFailed;
}

} // namespace cam
