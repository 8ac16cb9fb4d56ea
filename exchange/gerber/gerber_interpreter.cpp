#include "exchange/gerber/gerber_interpreter.h"

#include <algorithm>
#include <cmath>

#include "engine/model/arc_centre_from_radius.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/import_placement.h"
#include "exchange/gerber/gerber_reader.h"

namespace exchange {
namespace {

// Modes that the G codes select; NoMode before the first.
constexpr int NoMode = -1;
constexpr int ModeMove = 0;
constexpr int ModeClockwise = 2;
constexpr int ModeCounterClockwise = 3;
constexpr int ModeDwell = 4;
constexpr int SingleQuadrantCode = 74;
constexpr int MultiQuadrantCode = 75;
constexpr double QuarterTurn = 90;
// Ends rounded to the file's digits may put a quarter arc a little beyond its quarter.
constexpr double QuarterTurnTolerance = 1;
constexpr int NoDCode = -1;
constexpr int DStroke = 1;
constexpr int DFlash = 3;

bool IsModeCode(int code) {
    switch (code) {
    case 0:
    case 1:
    case 4:
    case 10:
    case 11:
    case 12:
    case 36:
    case 37:
    case 54:
        return true;
    default:
        return false;
    }
}

struct Point3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The state of one file's interpretation; all coordinates in millimetres.
class GerberInterpreter {
public:
    GerberInterpreter(CGerberReader& reader, GerberImportState& state)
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
            bool ended = false;
            if (!TakeWords(ended)) {
                return GerberDrawingFull;
            }
            if (ended) {
                return GerberDataEnded;
            }
        }
    }

private:
    // Applies the block's words, then its end; ended on M02 or M30, which stops at once. False
    // when the list took no more elements.
    bool TakeWords(bool& ended) {
        for (int i = 0; i < m_reader.GetWordCount(); ++i) {
            const CGerberWord& word = *m_reader.GetWord(i);
            if (word.letter == 'M' && (word.integerValue == 2 || word.integerValue == 30)) {
                ended = true;
                return true;
            }
            TakeWord(word);
        }
        return EndBlock();
    }

    void TakeWord(const CGerberWord& word) {
        switch (word.letter) {
        case 'G':
            TakeGCode(word.integerValue);
            break;
        case 'D':
            m_addressed = true;
            m_dRegister = word.integerValue;
            if (word.integerValue >= FirstSelectableDCode) {
                m_apertureDCode = word.integerValue;
            }
            break;
        case 'X':
            m_addressed = true;
            if (m_mode != ModeDwell) {
                m_new.x = Absolute() ? word.value : m_current.x + word.value;
            }
            break;
        case 'Y':
            m_addressed = true;
            m_new.y = Absolute() ? word.value : m_current.y + word.value;
            break;
        case 'Z':
            m_new.z = Absolute() ? word.value : m_current.z + word.value;
            break;
        case 'I':
            m_centre.x += word.value;
            break;
        case 'J':
            m_centre.y += word.value;
            break;
        case 'K':
            m_centre.z += word.value;
            break;
        case 'R':
            TakeRadius(word.value);
            break;
        default:
            break;
        }
    }

    void TakeGCode(int code) {
        if (IsModeCode(code)) {
            m_mode = code;
        } else if (code == ModeClockwise || code == ModeCounterClockwise) {
            m_centre = m_current;
            m_mode = code;
        } else if (code == SingleQuadrantCode || code == MultiQuadrantCode) {
            m_multiQuadrant = code == MultiQuadrantCode;
        } else if (code == 70 || code == 71) {
            m_reader.unit = code == 70 ? GerberInches : GerberMillimetres;
            m_reader.factor = code == 70 ? GerberInchFactor : GerberMetricFactor;
        } else if (code == 90 || code == 91) {
            m_reader.incremental = code == 91 ? 1 : 0;
        }
    }

    // An R word finds the centre from the ends known so far; without a real centre the block
    // draws no arc.
    void TakeRadius(double radius) {
        if (m_mode != ModeClockwise && m_mode != ModeCounterClockwise) {
            return;
        }
        if (model::ArcCentreFromRadius(m_current.x, m_current.y, m_new.x, m_new.y, radius, m_mode,
                                       m_centre.x, m_centre.y) == 0) {
            m_centreLost = true;
        }
        m_centreFromRadius = true;
    }

    bool EndBlock() {
        bool taken = true;
        if (m_mode == ModeMove) {
            m_current = m_new;
        } else if (m_mode == ModeClockwise || m_mode == ModeCounterClockwise) {
            if (m_dRegister == DStroke && !m_centreLost) {
                taken = AddArc();
            }
            m_current = m_new;
            m_centre = m_new;
        } else {
            if (m_dRegister == DStroke && Moved()) {
                taken = AddLine();
            } else if (m_dRegister == DFlash && m_addressed) {
                taken = AddFlash();
            }
            m_current = m_new;
        }
        m_centreLost = false;
        m_centreFromRadius = false;
        m_addressed = false;
        return taken;
    }

    bool Moved() const {
        return std::fabs(m_new.x - m_current.x) > GerberSamePointTolerance ||
               std::fabs(m_new.y - m_current.y) > GerberSamePointTolerance;
    }

    bool AddLine() {
        model::ElementRecord r = NewRecord(model::ElementType::Line);
        r.line.x1 = m_current.x;
        r.line.y1 = m_current.y;
        r.line.x2 = m_new.x;
        r.line.y2 = m_new.y;
        return Add(r);
    }

    // The arc from the current point to the new one around the centre registers, in the mode's
    // direction. Equal ends make a full circle around the signed offsets in every mode: as a
    // quarter arc it would have no length, so no file means that. Otherwise the offsets are
    // signed with G75 or a radius word; without G75 they are unsigned and the arc is no more
    // than a quarter turn.
    bool AddArc() {
        ArcSpan arc;
        if (!Moved() || m_multiQuadrant || m_centreFromRadius) {
            if (!SpanAround(m_centre, arc)) {
                return true;
            }
            if (!Moved()) {
                arc.sweep = m_mode == ModeClockwise ? -360 : 360;
            }
        } else if (!SingleQuadrantSpan(arc)) {
            return true;
        }
        if (!(arc.radius > GerberMinimumArcRadius)) {
            return true;
        }
        model::ElementRecord r = NewRecord(model::ElementType::Arc);
        r.arc.cx = arc.centre.x;
        r.arc.cy = arc.centre.y;
        r.arc.ra = arc.radius;
        r.arc.rb = arc.radius;
        r.arc.start = arc.start;
        r.arc.sweep = arc.sweep;
        return Add(r);
    }

    struct ArcSpan {
        Point3 centre;
        double start = 0;
        double sweep = 0;
        double radius = 0;      // at the new point
        double startRadius = 0; // at the current point
    };

    // The arc around the centre from the current point to the new one in the mode's direction;
    // false when the centre lies on either end.
    bool SpanAround(const Point3& centre, ArcSpan& arc) const {
        double end = 0;
        arc.centre = centre;
        if (model::VectorLengthAngle(centre.x, centre.y, m_current.x, m_current.y, arc.startRadius,
                                     arc.start) != 0 ||
            model::VectorLengthAngle(centre.x, centre.y, m_new.x, m_new.y, arc.radius, end) != 0 ||
            !std::isfinite(arc.start) || !std::isfinite(end)) {
            return false;
        }
        if (m_mode == ModeClockwise) {
            while (end > arc.start) {
                end -= 360;
            }
        } else {
            while (end < arc.start) {
                end += 360;
            }
        }
        arc.sweep = end - arc.start;
        return true;
    }

    // Of the four centres that the signs of the offsets give, the one whose arc turns no more
    // than a quarter and has the most equal radii at its ends; false when none turns so little.
    bool SingleQuadrantSpan(ArcSpan& arc) const {
        const double offsetX = std::fabs(m_centre.x - m_current.x);
        const double offsetY = std::fabs(m_centre.y - m_current.y);
        bool found = false;
        double bestMismatch = 0;
        for (double signX : {1.0, -1.0}) {
            for (double signY : {1.0, -1.0}) {
                Point3 centre = m_current;
                centre.x += signX * offsetX;
                centre.y += signY * offsetY;
                ArcSpan candidate;
                if (!SpanAround(centre, candidate) ||
                    std::fabs(candidate.sweep) > QuarterTurn + QuarterTurnTolerance) {
                    continue;
                }
                double mismatch = std::fabs(candidate.radius - candidate.startRadius);
                if (!found || mismatch < bestMismatch) {
                    arc = candidate;
                    bestMismatch = mismatch;
                    found = true;
                }
            }
        }
        return found;
    }

    bool AddFlash() {
        CGerberAperture& aperture = m_reader.SelectAperture(m_apertureDCode);
        const model::ElementRecord* element = aperture.NextFlashElement(m_new.x, m_new.y);
        while (element != nullptr) {
            model::ElementRecord r = *element;
            r.pen = m_state.pen;
            if (!Add(r)) {
                return false;
            }
            element = aperture.NextFlashElement(NextFlashPosition, NextFlashPosition);
        }
        return true;
    }

    model::ElementRecord NewRecord(model::ElementType type) const {
        return NewGerberRecord(type, m_state);
    }

    bool Add(const model::ElementRecord& record) {
        return AddGerberElement(record, m_state) != GerberListFull;
    }

    // The reader's mode, which an FS parameter of the file and the G90 and G91 words set: in the
    // incremental mode X and Y are increments from the last position.
    bool Absolute() const { return m_reader.incremental == 0; }

    CGerberReader& m_reader;
    GerberImportState& m_state;
    Point3 m_current;
    Point3 m_new;
    Point3 m_centre;
    bool m_centreLost = false;
    // The centre of this block came from a radius word: a signed centre, whatever the mode.
    bool m_centreFromRadius = false;
    // G75; until then (G74, or neither) arc offsets are unsigned and arcs single-quadrant, but
    // for a full circle.
    bool m_multiQuadrant = false;
    // The block held a coordinate or a D word. The flash command stays in the D register, but
    // only a block that names a point flashes again: a block of G codes alone would lay a second
    // outline over the last one.
    bool m_addressed = false;
    int m_mode = NoMode;
    int m_dRegister = NoDCode;
    int m_apertureDCode = 0;
};

} // namespace

std::string GerberReadErrorText(const CGerberBlock& block, int result) {
    if (result != GerberBlockTooLong) {
        return std::string(GerberIoErrorText);
    }
    return std::string(GerberBlockTooLongText) + block.RefusedBlock() + "… (" +
           std::to_string(block.RefusedBlockPosition()) + " バイト目)";
}

void NoteGerberLeftOut(GerberImportState& state, std::string_view name) {
    auto kind = std::find_if(state.leftOut.begin(), state.leftOut.end(),
                             [&](const GerberLeftOutKind& k) { return k.name == name; });
    if (kind == state.leftOut.end()) {
        state.leftOut.push_back({std::string(name), 1});
    } else {
        ++kind->count;
    }
}

int16_t InterpretGerber(CGerberReader& reader, GerberImportState& state) {
    return GerberInterpreter(reader, state).Run();
}

model::ElementRecord NewGerberRecord(model::ElementType type, const GerberImportState& state) {
    model::ElementRecord r;
    r.type = type;
    r.lineType = 0;
    r.pen = state.pen;
    r.layer = state.layer;
    r.line.depth = HUGE_VAL;
    r.arc.depth = HUGE_VAL;
    return r;
}

int16_t AddGerberElement(const model::ElementRecord& record, GerberImportState& state) {
    model::ElementRecord r = record;
    r.state = model::StateAdded;
    r.layer = state.layer;
    r.work = 0;
    model::DrawingState& drawing = model::GlobalDrawingState();
    if (!model::PlaceImportedElement(r, drawing.importPlacement)) {
        return GerberElementTaken;
    }
    model::ElementList& list = *drawing.currentElementList;
    int32_t before = list.recordCount;
    if (model::AddElement(r) != model::ListDone) {
        return GerberListFull;
    }
    if (list.recordCount > before) {
        ++state.elementCount;
    }
    return GerberElementTaken;
}

} // namespace exchange
