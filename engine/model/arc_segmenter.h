#pragma once
// Turns arcs of ellipses into point lists whose chords stay within a fixed tolerance of the
// curve, for machines that cannot cut elliptic arcs: each pair of consecutive points becomes
// one straight cut.

#include <cstdint>
#include <vector>

namespace model {

class CArcSegmenter {
public:
    CArcSegmenter();
    virtual ~CArcSegmenter();

    // Angles in degrees; radius a lies along the arc's own x axis, which is turned by the
    // rotation; the sweep is signed (positive counter-clockwise).
    void AddArc(double cx, double cy, double ra, double rb, double start, double sweep,
                double rotation);
    // The drawing's scale, so that the tolerance holds on paper rather than in drawing units.
    // A numerator of 0 (the default) leaves radii as they are.
    void SetDrawingScale(double denominator, double numerator);
    // The largest distance of a chord from the curve; a value that is not positive and finite
    // keeps the one in use.
    void SetChordTolerance(double tolerance);

    // Rebuilds the output from every stored arc: count = 0 steps by the chord tolerance, a
    // positive count makes that many equal steps per arc. Returns 0.
    int Segment(int count);

    int GetCount() const { return static_cast<int>(m_outX.size()); }
    // 0 when i is outside 0 ... count - 1.
    double GetX(int i) const;
    double GetY(int i) const;

private:
    struct StoredArc {
        double cx;
        double cy;
        double ra;
        double rb;
        double start;
        double sweep;
        double rotation;
        int16_t kind;
    };

    static bool IsFiniteArc(const StoredArc& arc);
    double StepFor(const StoredArc& arc, int count) const;
    void SegmentArc(const StoredArc& arc, int count);
    void AppendPoint(double x, double y);

    double m_chordTolerance;
    double m_scaleDenominator = 1.0;
    double m_scaleNumerator = 0.0;
    std::vector<double> m_outX;
    std::vector<double> m_outY;
    std::vector<StoredArc> m_arcs;
};

} // namespace model
