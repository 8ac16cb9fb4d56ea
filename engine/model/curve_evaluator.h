#pragma once
// Turns the defining data of one curve (a spline or curve-fit polyline from an exchange file, a
// Bézier segment of a PDF path) into a list of points, which the importers then join by lines.

#include <vector>

namespace model {

// Curve kinds of CCurveEvaluator::Evaluate.
inline constexpr int CurveKindNurbs = 0;
inline constexpr int CurveKindOpenCubic = 1;
inline constexpr int CurveKindClosedCubic = 2;
inline constexpr int CurveKindBezier = 3;
inline constexpr int CurveKindCubicBezier = 4;

class CCurveEvaluator {
public:
    CCurveEvaluator();
    virtual ~CCurveEvaluator();

    void AddControlPoint(double x, double y);
    void AddFitPoint(double x, double y);
    void AddKnot(double value);
    void AddWeight(double value);
    // Optional end tangents of the fit-point splines; (0, 0) means none.
    void SetStartTangent(double x, double y);
    void SetEndTangent(double x, double y);
    // Samples per span; values <= 0 are ignored.
    void SetSegments(int n);
    // Empties every array and the tangents; the segment count stays.
    void Clear();

    // Number of output points, or -1 when the data does not fit the kind (kinds 0 to 2, and
    // unknown kinds). Kinds 3 and 4 answer 0 when they have too few fit points.
    int Evaluate(int kind);

    int GetPointCount() const { return static_cast<int>(m_outX.size()); }
    // 0 when i is outside 0 ... count - 1.
    double GetX(int i) const;
    double GetY(int i) const;

private:
    int EvaluateNurbs();
    int EvaluateCubicSpline(bool closed);
    int EvaluateBezier();
    int EvaluateCubicBezier();
    void StorePoint(double x, double y);
    void StoreFinitePoint(double x, double y);
    bool IsNearLastPoint(double x, double y) const;

    double m_startTangentX = 0.0;
    double m_startTangentY = 0.0;
    double m_endTangentX = 0.0;
    double m_endTangentY = 0.0;
    std::vector<double> m_outX;
    std::vector<double> m_outY;
    std::vector<double> m_controlX;
    std::vector<double> m_controlY;
    std::vector<double> m_fitX;
    std::vector<double> m_fitY;
    std::vector<double> m_knots;
    std::vector<double> m_weights;
    int m_segments = 40;
};

} // namespace model
