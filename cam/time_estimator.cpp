/*
 * Follows a job's command text line by line, moving an imagined tool from command to command and
 * summing the seconds each move takes. EstimateCamTime cuts the text into lines and hands each one
 * to the NC or the plotter reader, which chooses a handler by the line's first characters.
 * Position, feeds, heights and the total stay in the object between calls, so the time of a line
 * depends on the lines before it, and a fresh estimate starts with a call without text. Lengths
 * stay in machine units until AddTime turns them into millimetres.
 */
#include "cam/time_estimator.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/text_to_number.h"

namespace cam {
namespace {

// In degrees. Equal end points give an angle of 0, which NcArc takes as a whole turn.
constexpr double FullCircleThreshold = 1e-7;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsNumberStart(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// The number at the start of the text (blanks skipped), or nullopt when none stands there.
std::optional<double> LeadingNumber(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // Only the first character is tested. A letter or an empty field gives nullopt rather than 0,
    // so a move can keep its old coordinate.
    if (first == std::string_view::npos || !IsNumberStart(text[first])) {
        return std::nullopt;
    }
    return platform::TextToReal(text.substr(first));
}

// The first count comma-separated numbers of the text; a missing one is nullopt.
template <size_t Count>
std::array<std::optional<double>, Count> CommaNumbers(std::string_view text) {
    // Every entry begins as nullopt, so leaving the loop early marks the rest as missing. "5,,7"
    // read for three numbers gives 5, nullopt and 7.
    std::array<std::optional<double>, Count> numbers;
    for (std::optional<double>& number : numbers) {
        const size_t comma = text.find(',');
        number = LeadingNumber(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return numbers;
}

std::optional<double> LetterValue(std::string_view line, char letter) {
    const std::optional<std::string_view> rest = FindCommandLetter(line, letter);
    return rest ? LeadingNumber(*rest) : std::nullopt;
}

// The direction of a point seen from the centre, between -180 and 180 degrees. Two such angles
// differ by at most 360, so NcArc needs only one turn of correction.
double DegreesBetween(double fromX, double fromY, double centreX, double centreY) {
    return std::atan2(fromY - centreY, fromX - centreX) * 180.0 / std::numbers::pi;
}

} // namespace

std::optional<std::string_view> FindCommandLetter(std::string_view text, char letter) {
    const size_t at = text.find(letter);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(at + 1);
}

CamTimeEstimator::CamTimeEstimator(const MachineCommandSet& machine)
    : m_nc(machine.Dialect() != MachineDialect::Plotter),
      m_speedFactor(machine.penSpeedBai == 0 ? 1.0 : machine.penSpeedBai),
      m_feedInMillimetres(machine.penSpeed == "F%d\n") {
    // A window from 0 to 4000 units with 100 in window[4] gives 40 units per millimetre, or 0.025
    // mm per unit. A zero width or divisor leaves the scale 0, and moves then add no time.
    const double unitsPerMillimetre =
        machine.window[4] != 0 ? (machine.window[2] - machine.window[0]) / machine.window[4] : 0;
    m_millimetresPerUnit = unitsPerMillimetre != 0 ? 1.0 / unitsPerMillimetre : 0;
    // Set here and not in the initializer list: m_speedFactor is declared after m_rapidFeed and
    // would not have its value yet.
    m_rapidFeed = machine.penSpeedMax * m_speedFactor;
}

void CamTimeEstimator::EstimateCamTime(std::optional<std::string_view> text) {
    if (!text) {
        m_x = m_y = m_z = 0;
        m_feed = m_xyFeed = m_zFeed = 0;
        m_downZ = m_upZ = 0;
        m_total = 0;
        return;
    }
    // A long stream may come in several calls, but each must end at a line's end: no partial line
    // is kept for the next call.
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) {
            m_nc ? EstimateNcLine(line) : EstimatePlotterLine(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end);
        // When only line breaks are left the search gives npos; the minimum turns that into
        // removing all the rest.
        rest.remove_prefix(std::min(rest.find_first_not_of("\r\n"), rest.size()));
    }
}

void CamTimeEstimator::AddTime(double length, double feed) {
    // Before any feed is known a move costs no time, yet its caller still advances the position.
    if (feed != 0) {
        m_total += length * m_millimetresPerUnit / feed;
    }
}

// Gives mm/s. An NC feed in machine units is scaled first: 1200 at 0.025 mm per unit and a factor
// of 1 gives 30. Text without a number gives 0, which stops time being added.
double CamTimeEstimator::FeedValue(std::string_view number) const {
    const double value = LeadingNumber(number).value_or(0);
    if (m_nc && m_feedInMillimetres) {
        return value;
    }
    return (m_nc ? value * m_millimetresPerUnit : value) / m_speedFactor;
}

// A feed is taken only from a line that begins with F, and it holds for later G01 and arc lines;
// G00 uses the rapid feed instead.
void CamTimeEstimator::EstimateNcLine(std::string_view line) {
    if (StartsWith(line, "G17G03")) {
        NcArc(line.substr(6), false);
    } else if (StartsWith(line, "G17G02")) {
        NcArc(line.substr(6), true);
    } else if (StartsWith(line, "G00")) {
        NcMove(line.substr(3), m_rapidFeed);
    } else if (StartsWith(line, "G01")) {
        NcMove(line.substr(3), m_feed);
    } else if (StartsWith(line, "F")) {
        m_feed = FeedValue(line.substr(1));
    }
}

void CamTimeEstimator::NcMove(std::string_view line, double feed) {
    const double x = LetterValue(line, 'X').value_or(m_x);
    const double y = LetterValue(line, 'Y').value_or(m_y);
    const double z = LetterValue(line, 'Z').value_or(m_z);
    // From 0,0,0 to X30 Y40 is 50 units; at 0.025 mm per unit and 10 mm/s that adds 0.125 s.
    AddTime(std::sqrt((x - m_x) * (x - m_x) + (y - m_y) * (y - m_y) + (z - m_z) * (z - m_z)), feed);
    m_x = x;
    m_y = y;
    m_z = z;
}

void CamTimeEstimator::NcArc(std::string_view line, bool clockwise) {
    const double x = LetterValue(line, 'X').value_or(m_x);
    const double y = LetterValue(line, 'Y').value_or(m_y);
    const double centreX = m_x + LetterValue(line, 'I').value_or(0);
    const double centreY = m_y + LetterValue(line, 'J').value_or(0);
    const double start = DegreesBetween(m_x, m_y, centreX, centreY);
    double end = DegreesBetween(x, y, centreX, centreY);
    // The end angle is shifted to lie ahead of the start in the turning direction. From 0 to -90
    // degrees, a counterclockwise arc ends at 270 and sweeps 270, while a clockwise one sweeps 90.
    if (!clockwise && end < start) {
        end += 360;
    } else if (clockwise && end > start) {
        end -= 360;
    }
    double angle = std::fabs(end - start);
    if (angle < FullCircleThreshold) {
        angle = 360;
    }
    const double radius = std::hypot(m_x - centreX, m_y - centreY);
    AddTime(radius * angle * std::numbers::pi / 180.0, m_feed);
    m_x = x;
    m_y = y;
}

// Most commands have a long and a short spelling, told apart by the first character to find where
// the numbers begin. VS is kept out of the V test because it sets the XY feed, not the Z feed.
void CamTimeEstimator::EstimatePlotterLine(std::string_view line) {
    if (StartsWith(line, "!PZ") || StartsWith(line, "@")) {
        const auto [down, up] = CommaNumbers<2>(line.substr(line[0] == '@' ? 1 : 3));
        m_downZ = down.value_or(m_downZ);
        m_upZ = up.value_or(m_upZ);
    } else if (StartsWith(line, "!VZ") || (StartsWith(line, "V") && !StartsWith(line, "VS"))) {
        m_zFeed = FeedValue(line.substr(line[0] == 'V' ? 1 : 3));
    } else if (StartsWith(line, "!ZZ") || StartsWith(line, "Z")) {
        const auto [x, y, z] = CommaNumbers<3>(line.substr(line[0] == 'Z' ? 1 : 3));
        const double nx = x.value_or(m_x);
        const double ny = y.value_or(m_y);
        const double nz = z.value_or(m_z);
        AddTime(
            std::sqrt((nx - m_x) * (nx - m_x) + (ny - m_y) * (ny - m_y) + (nz - m_z) * (nz - m_z)),
            m_zFeed);
        m_x = nx;
        m_y = ny;
        m_z = nz;
    } else if (StartsWith(line, "VS") || StartsWith(line, "F")) {
        m_xyFeed = FeedValue(line.substr(line[0] == 'F' ? 1 : 2));
    } else if (StartsWith(line, "PU") || StartsWith(line, "M")) {
        PlotterMove(line.substr(line[0] == 'M' ? 1 : 2), m_upZ);
    } else if (StartsWith(line, "PD") || StartsWith(line, "D")) {
        PlotterMove(line.substr(line[0] == 'D' ? 1 : 2), m_downZ);
    } else if (StartsWith(line, "AA")) {
        PlotterArc(line.substr(2));
    }
}

// Travel in the plane and the change of height are timed one after the other, each at its own
// feed. Without numbers only the height changes.
void CamTimeEstimator::PlotterMove(std::string_view numbers, double z) {
    const auto [x, y] = CommaNumbers<2>(numbers);
    const double nx = x.value_or(m_x);
    const double ny = y.value_or(m_y);
    AddTime(std::hypot(nx - m_x, ny - m_y), m_xyFeed);
    AddTime(std::fabs(z - m_z), m_zFeed);
    m_x = nx;
    m_y = ny;
    m_z = z;
}

void CamTimeEstimator::PlotterArc(std::string_view numbers) {
    const auto [cx, cy, a] = CommaNumbers<3>(numbers);
    const double centreX = cx.value_or(m_x);
    const double centreY = cy.value_or(m_y);
    const double angle = a.value_or(0);
    const double radius = std::hypot(m_x - centreX, m_y - centreY);
    AddTime(radius * std::fabs(angle) * std::numbers::pi / 180.0, m_xyFeed);
    // The start point is turned about the centre, so (10, 0) about (0, 0) by 90 degrees ends at
    // (0, 10). The offsets are saved first because m_x is overwritten before m_y is computed.
    const double turn = angle * std::numbers::pi / 180.0;
    const double dx = m_x - centreX;
    const double dy = m_y - centreY;
    m_x = centreX + dx * std::cos(turn) - dy * std::sin(turn);
    m_y = centreY + dx * std::sin(turn) + dy * std::cos(turn);
    m_z = m_downZ;
}

} // namespace cam
