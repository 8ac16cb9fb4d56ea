// The DWG encoder of SPLINE. The record states the counts of the lists its scenario describes
// (knots and control points for control-point data, fit points for fit data) and nothing else, so
// each count is taken from its list and only those lists are written: a stored count that
// disagrees with its list, or a list the scenario has no count for, cannot misplace what follows.

#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/splines.h"

#include <limits>

namespace dwg {
namespace {

int WritePoint(CDwgBitWriter& writer, const CDwgPointList& points, int index) {
    return WriteBd3(writer, *points.GetAt(index));
}

} // namespace

int CDwgSpline::WriteDwg(CDwgBitWriter& writer) {
    const bool byControl = scenario == SplineByControlPoints;
    const bool byFit = scenario == SplineByFitPoints;
    const int controls = byControl ? controlPoints.GetCount() : 0;
    const int fits = byFit ? fitPoints.GetCount() : 0;
    const bool weightedPoints = weighted != 0;
    if (fits > std::numeric_limits<int16_t>::max() ||
        (weightedPoints && !CountFits(controls, static_cast<int64_t>(weights.size())))) {
        return -1;
    }
    return WriteEntityRecord(writer, *this, [&] {
        writer.WriteBitShort(scenario);
        writer.WriteBitShort(degree);
        if (byFit) {
            writer.WriteBitDouble(fitTolerance);
            WriteBd3(writer, beginTangent);
            WriteBd3(writer, endTangent);
            writer.WriteBitShort(static_cast<int16_t>(fits));
        }
        if (byControl) {
            writer.WriteBit(rational);
            writer.WriteBit(closed);
            writer.WriteBit(periodic);
            writer.WriteBitDouble(knotTolerance);
            writer.WriteBitDouble(controlTolerance);
            writer.WriteBitLong(static_cast<int32_t>(knots.size()));
            writer.WriteBitLong(controls);
            writer.WriteBit(weighted);
            for (double knot : knots) {
                writer.WriteBitDouble(knot);
            }
        }
        for (int i = 0; i < controls; ++i) {
            WritePoint(writer, controlPoints, i);
            if (weightedPoints) {
                writer.WriteBitDouble(weights[static_cast<size_t>(i)]);
            }
        }
        for (int i = 0; i < fits; ++i) {
            WritePoint(writer, fitPoints, i);
        }
        return 0;
    });
}

int CDwgHelix::WriteDwg(CDwgBitWriter& writer) {
    return CDwgObject::WriteDwg(writer);
}

} // namespace dwg
