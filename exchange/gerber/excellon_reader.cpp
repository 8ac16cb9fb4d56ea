#include "exchange/gerber/excellon_reader.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "exchange/gerber/gerber_interpreter.h"
#include "exchange/gerber/gerber_reader.h"
#include "platform/text_to_number.h"

namespace exchange {
namespace {

constexpr size_t InitialToolSlots = 100;
// The work budget of the holes inside slots: this many for a file, and this many more for every
// block it holds.
constexpr int64_t SlotHoleAllowance = 100000;
constexpr int64_t SlotHolesPerBlock = 100;
constexpr size_t InchIntegerDigits = 2;
constexpr size_t MetricIntegerDigits = 3;

// G codes whose block's coordinates are no hit: router moves and cuts (G00 to G03), a dwell
// (G04, whose X is a time) and the zero set (G93).
bool IsNonHitCode(int32_t code) {
    return (code >= 0 && code <= 4) || code == 93;
}

// Router words: M15 puts the tool down, M16 and M17 lift it, G01 to G03 cut, G00 moves to a new
// start and G05 goes back to drilling.
constexpr int32_t ToolDownCode = 15;
constexpr int32_t RouteMoveCode = 0;
constexpr int32_t DrillModeCode = 5;

bool IsToolUpCode(int32_t code) {
    return code == 16 || code == 17;
}

bool IsCutCode(int32_t code) {
    return code >= 1 && code <= 3;
}

struct HolePoint {
    double x = 0;
    double y = 0;
};

// The state of one drill file; all coordinates in millimetres.
class ExcellonReader {
public:
    ExcellonReader(CGerberReader& reader, GerberImportState& state)
        : m_reader(reader), m_state(state) {}

    int16_t Run() {
        for (;;) {
            int result = m_reader.ParseGerberParameters();
            if (result <= 0) {
                if (result < 0) {
                    m_state.errorText = GerberReadErrorText(m_reader, result);
                }
                return GerberDataEnded;
            }
            m_slotHolesLeft += SlotHolesPerBlock;
            const std::string& text = m_reader.BlockText();
            if (m_reader.GetWordCount() == 0 || text.starts_with("INCH")) {
                TakeHeader(text);
            } else if (!TakeWords()) {
                return GerberDrawingFull;
            }
        }
    }

private:
    // "INCH" or "METRIC", each with the zero form in the field after it.
    void TakeHeader(const std::string& text) {
        std::optional<std::string> field = m_fields.NextCommaField(text);
        while (field.has_value()) {
            bool inch = *field == "INCH";
            if (inch || *field == "METRIC") {
                SetUnit(inch);
                field = m_fields.NextCommaField();
                if (!field.has_value()) {
                    return;
                }
                m_trailingZeroForm = *field == "TZ";
            }
            field = m_fields.NextCommaField();
        }
    }

    void SetUnit(bool inch) {
        m_inch = inch;
        m_resolution = inch ? ExcellonInchResolution : ExcellonMetricResolution;
    }

    // Decimal numbers of an inch file are inches too.
    double UnitScale() const { return m_inch ? GerberMillimetresPerInch : 1.0; }

    double Coordinate(const CGerberWord& word) const {
        return ExcellonCoordinate(word.digits, m_trailingZeroForm, m_inch, m_resolution);
    }

    // False when the element list took no more holes. A hit is made at every Y word, and at the
    // end of a block whose X word no Y word followed: Y is modal, as drill programs write it.
    // The coordinates of a block that sets the zero, dwells or moves a router are no hit.
    bool TakeWords() {
        TakeRouteWords();
        const bool hits = !m_toolDown && !HoldsNonHitCode();
        bool xPending = false;
        for (int i = 0; i < m_reader.GetWordCount(); ++i) {
            const CGerberWord& word = *m_reader.GetWord(i);
            switch (word.letter) {
            case 'T':
                SelectTool(word.integerValue);
                break;
            case 'C':
                if (m_tool.has_value()) {
                    m_radii[*m_tool] = word.rawValue / 2 * UnitScale();
                }
                break;
            case 'X':
                if (hits) {
                    m_x = Coordinate(word);
                    xPending = true;
                }
                break;
            case 'Y':
                if (hits) {
                    m_y = Coordinate(word);
                    xPending = false;
                    if (!Hit()) {
                        return false;
                    }
                }
                break;
            case 'G':
                TakeGCode(word.integerValue);
                break;
            case 'M':
                // M71 and M72: the unit words of the header, as G71 and G72 in the body.
                if (word.integerValue == 71 || word.integerValue == 72) {
                    SetUnit(word.integerValue == 72);
                }
                break;
            default:
                break;
            }
        }
        return !xPending || Hit();
    }

    // Each run of router cuts, begun by M15 or by a cut with coordinates, is counted once as left
    // out; while the tool is down a coordinate alone is a cut too, no hit.
    void TakeRouteWords() {
        bool cut = false;
        bool coordinates = false;
        for (int i = 0; i < m_reader.GetWordCount(); ++i) {
            const CGerberWord& word = *m_reader.GetWord(i);
            if (word.letter == 'M' && word.integerValue == ToolDownCode) {
                m_toolDown = true;
                NoteRoute();
            } else if (word.letter == 'M' && IsToolUpCode(word.integerValue)) {
                EndRoute();
            } else if (word.letter == 'G' &&
                       (word.integerValue == RouteMoveCode || word.integerValue == DrillModeCode)) {
                EndRoute();
            } else if (word.letter == 'G' && IsCutCode(word.integerValue)) {
                cut = true;
            } else if (word.letter == 'X' || word.letter == 'Y') {
                coordinates = true;
            }
        }
        if (cut && coordinates) {
            NoteRoute();
        }
    }

    void NoteRoute() {
        if (!m_routeNoted) {
            m_routeNoted = true;
            NoteGerberLeftOut(m_state, ExcellonRouteKind);
        }
    }

    void EndRoute() {
        m_toolDown = false;
        m_routeNoted = false;
    }

    bool HoldsNonHitCode() const {
        for (int i = 0; i < m_reader.GetWordCount(); ++i) {
            const CGerberWord& word = *m_reader.GetWord(i);
            if (word.letter == 'G' && IsNonHitCode(word.integerValue)) {
                return true;
            }
        }
        return false;
    }

    // Numbers outside the tool range select no tool, whose holes have no radius.
    void SelectTool(int32_t number) {
        if (number < 0 || number > MaxExcellonTool) {
            m_tool.reset();
            return;
        }
        size_t slot = static_cast<size_t>(number);
        if (slot >= m_radii.size()) {
            m_radii.resize(slot + 1, 0.0);
        }
        m_tool = slot;
    }

    void TakeGCode(int32_t code) {
        switch (code) {
        case 90:
        case 91:
            m_absolute = code == 90;
            break;
        case 85:
            m_slot = true;
            break;
        case 71:
        case 72:
            SetUnit(code == 72);
            break;
        default:
            break;
        }
    }

    double Radius() const { return m_tool.has_value() ? m_radii[*m_tool] : 0.0; }

    bool Hit() {
        HolePoint end{m_x + m_offsetX, m_y + m_offsetY};
        if (m_slot) {
            m_slot = false;
            if (!AddSlotHoles(end)) {
                return false;
            }
        }
        if (!AddHole(end)) {
            return false;
        }
        m_lastHole = end;
        if (!m_absolute) {
            m_offsetX = end.x;
            m_offsetY = end.y;
        }
        return true;
    }

    // The holes between the last hole and the slot's end, a chord apart that leaves the web
    // between neighbours; they do not count as hits.
    bool AddSlotHoles(const HolePoint& end) {
        double r = Radius();
        double step = std::fabs(2 * r * std::cos(std::asin((r - ExcellonSlotWeb) / r)));
        double length = 0;
        double angle = 0;
        if (!m_lastHole.has_value() || !std::isfinite(step) ||
            model::VectorLengthAngle(m_lastHole->x, m_lastHole->y, end.x, end.y, length, angle) !=
                0 ||
            length / step > MaxExcellonSlotHoles) {
            return true;
        }
        // A few bytes of slots could ask for millions of holes: the read ends, as a full drawing
        // does, at a slot that needs more holes than the read's work budget has left.
        const double holes = std::floor(length / step);
        if (holes > static_cast<double>(m_slotHolesLeft)) {
            return false;
        }
        m_slotHolesLeft -= static_cast<int64_t>(holes);
        double radians = angle * std::numbers::pi / 180.0;
        HolePoint p = *m_lastHole;
        int32_t counted = m_state.elementCount;
        bool taken = true;
        while (taken && length - step > 0) {
            length -= step;
            p.x += step * std::cos(radians);
            p.y += step * std::sin(radians);
            taken = AddHole(p);
        }
        m_state.elementCount = counted;
        return taken;
    }

    bool AddHole(const HolePoint& centre) {
        model::ElementRecord r = NewGerberRecord(model::ElementType::Arc, m_state);
        r.arc.cx = centre.x;
        r.arc.cy = centre.y;
        r.arc.ra = Radius();
        r.arc.rb = r.arc.ra;
        r.arc.start = 0;
        r.arc.sweep = 360;
        return AddGerberElement(r, m_state) != GerberListFull;
    }

    CGerberReader& m_reader;
    GerberImportState& m_state;
    CommaFields m_fields;
    bool m_inch = false;
    double m_resolution = ExcellonMetricResolution;
    bool m_trailingZeroForm = true;
    bool m_absolute = true;
    bool m_slot = false;
    double m_offsetX = 0;
    double m_offsetY = 0;
    std::vector<double> m_radii = std::vector<double>(InitialToolSlots, 0.0);
    std::optional<size_t> m_tool = 0;
    // A hit before any X word takes X = 0; a slot before any hole adds only its end hole.
    double m_x = 0;
    double m_y = 0;
    std::optional<HolePoint> m_lastHole;
    // M15 until M16, M17, G00 or G05: the router cuts.
    bool m_toolDown = false;
    // The run of cuts under way is counted among the kinds left out.
    bool m_routeNoted = false;
    // The holes the slots of the read may still add: a fixed allowance and more for every block
    // read, so that a large file of many short slots reads whole.
    int64_t m_slotHolesLeft = SlotHoleAllowance;
};

} // namespace

int16_t ReadExcellon(CGerberReader& reader, GerberImportState& state) {
    return ExcellonReader(reader, state).Run();
}

double ExcellonCoordinate(std::string_view digits, bool trailingZeroForm, bool inch,
                          double resolution) {
    double unitScale = inch ? GerberMillimetresPerInch : 1.0;
    if (digits.find('.') != std::string_view::npos) {
        return platform::TextToReal(digits) * unitScale;
    }
    if (trailingZeroForm) {
        return platform::TextToInt(digits) * resolution;
    }
    // The leading-zero form keeps the integer digits and drops trailing zeros: the digits are
    // read from the left, padded to the integer digits when they are fewer.
    size_t sign = !digits.empty() && (digits.front() == '+' || digits.front() == '-') ? 1 : 0;
    size_t point = sign + (inch ? InchIntegerDigits : MetricIntegerDigits);
    std::string text(digits);
    if (text.size() < point) {
        text.append(point - text.size(), '0');
    }
    text.insert(point, ".");
    return platform::TextToReal(text) * unitScale;
}

std::optional<std::string> CommaFields::NextCommaField(std::optional<std::string_view> text) {
    if (text.has_value()) {
        m_text = *text;
        m_position = 0;
        m_done = false;
    }
    if (m_done || m_position >= m_text.size()) {
        m_done = true;
        return std::nullopt;
    }
    size_t comma = m_text.find(',', m_position);
    if (comma == std::string::npos) {
        m_done = true;
        return m_text.substr(m_position);
    }
    std::string field = m_text.substr(m_position, comma - m_position);
    m_position = comma + 1;
    return field;
}

} // namespace exchange
