#pragma once
// The lines of a plain NC program as the drawing's NC export writes them: rapid moves (G00),
// straight cuts (G01) and circular arcs in the X-Y plane (G17G02 clockwise, G17G03 counter-
// clockwise, with I and J from the start point to the centre). Coordinates are the drawing's
// millimetres times 1000, written as whole numbers (halves rounded away from zero, never "-0",
// whatever the locale); every line ends with CR LF.
//
// The writer remembers the last position as the whole numbers it wrote, so that a rapid move is
// left out only when the machine already stands where the new point is.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace model {
struct ArcTail;
}

namespace cam {

// Where the program's bytes go; false when they could not be written.
class NcOutput {
public:
    virtual ~NcOutput() = default;
    virtual bool Write(std::string_view bytes) = 0;
};

// Results of the writers.
constexpr int NcWriteDone = 0;
constexpr int NcWriteFailed = -1;

// The most chords an elliptic arc is ever written with; beyond it the chords grow higher than
// the 0.04 mm the export aims at, instead of the file growing without bound.
constexpr int MaxNcChords = 100000;

struct NcPoint {
    double x = 0;
    double y = 0;
};

class NcProgramWriter {
public:
    explicit NcProgramWriter(NcOutput& output);

    // One line of its own ("%", "G90").
    int WriteProgramLine(std::string_view text);
    // A rapid move to (x, y) in millimetres, left out when both whole numbers differ from the last
    // position by no more than 1e-7; the first move is always written.
    int WriteNcMove(double x, double y);
    // A straight cut to (x, y); it becomes the last position.
    int WriteNcLine(double x, double y);
    // An arc, circle or elliptic arc. A circular one (radii closer than 0.001) gets a rapid move
    // and a cut to its start, then one G17G02/G17G03 line, or a cut when it is shorter than half a
    // turn and its ends meet; an elliptic one is written as chords 0.04 mm high at most (at most 30
    // degrees each).
    int WriteNcArc(const model::ArcTail& arc);
    // Chords from pointAt(start) through pointAt(start + k step) to pointAt(start + sweep), each as
    // a move and a cut; step is taken in the direction of the sweep and made large enough that no
    // more than MaxNcChords chords are written.
    int WriteNcChords(double start, double sweep, double step,
                      const std::function<NcPoint(double angle)>& pointAt);

    // Hands what is buffered to the output; false when any write failed.
    bool Flush();
    bool Failed() const { return m_failed; }

private:
    // "G00X" or "G01X" with the two numbers; they become the last position.
    int WriteMotion(std::string_view word, double tx, double ty);
    int EndLine();
    void AppendNumber(double thousandths);

    NcOutput& m_output;
    std::string m_buffer;
    double m_lastX = 0;
    double m_lastY = 0;
    bool m_hasPosition = false;
    bool m_failed = false;
};

} // namespace cam
