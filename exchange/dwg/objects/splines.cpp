#include "exchange/dwg/objects/splines.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>

namespace dwg {
namespace {

// The fewest bits a BD takes, and a point of three.
constexpr int SplineRealBits = 2;
constexpr int SplinePointBits = 3 * SplineRealBits;

// Bits of a DXF spline's group 70.
constexpr int32_t SplineClosedBit = 1;
constexpr int32_t SplinePeriodicBit = 2;
constexpr int32_t SplineRationalBit = 4;
constexpr int32_t SplineWeightedBit = 16;

bool IsSubclassMarker(const CDxfGroup& group, std::string_view upperName) {
    return group.code == 100 && CDxfStream::ToUpper(group.text) == upperName;
}

int16_t BitOf(int32_t value, int32_t bit) {
    return (value & bit) != 0 ? 1 : 0;
}

double EntryOrZero(const std::vector<double>& values, int index) {
    return index >= 0 && static_cast<size_t>(index) < values.size()
               ? values[static_cast<size_t>(index)]
               : 0.0;
}

// Groups yCode and yCode + 10 are the y and z of the last point of the list; before its first
// point they are passed over.
bool TakeLastPointGroup(const CDxfGroup& group, int yCode, CDwgPointList& list) {
    if (group.code == yCode) {
        list.SetY(list.GetCount() - 1, group.real);
    } else if (group.code == yCode + 10) {
        list.SetZ(list.GetCount() - 1, group.real);
    } else {
        return false;
    }
    return true;
}

bool ReadDwgPoint(CDwgBitReader& reader, CDwgPointList& list) {
    DwgPoint3 point;
    if (!TakeBd3(reader, point)) {
        return false;
    }
    list.AddPoint(point.x, point.y, point.z);
    return true;
}

} // namespace

void CDwgPointList::AddPoint(double x, double y, double z) {
    Add(std::make_unique<DwgPoint3>(DwgPoint3{x, y, z}));
}

double CDwgPointList::GetX(int index) const {
    const DwgPoint3* point = GetAt(index);
    return point != nullptr ? point->x : 0.0;
}

double CDwgPointList::GetY(int index) const {
    const DwgPoint3* point = GetAt(index);
    return point != nullptr ? point->y : 0.0;
}

double CDwgPointList::GetZ(int index) const {
    const DwgPoint3* point = GetAt(index);
    return point != nullptr ? point->z : 0.0;
}

void CDwgPointList::SetY(int index, double y) {
    if (DwgPoint3* point = GetAt(index)) {
        point->y = y;
    }
}

void CDwgPointList::SetZ(int index, double z) {
    if (DwgPoint3* point = GetAt(index)) {
        point->z = z;
    }
}

void CDwgPointList::Clear() {
    *this = CDwgPointList();
}

CDwgSpline::CDwgSpline() {
    SetEntityType(*this, DwgTypeSpline);
}

double CDwgSpline::GetKnot(int index) const {
    return EntryOrZero(knots, index);
}

double CDwgSpline::GetWeight(int index) const {
    return EntryOrZero(weights, index);
}

int CDwgSpline::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityRecord(*this, reader, [&] {
        return Take(reader, scenario, reader.ReadBitShort()) &&
               Take(reader, degree, reader.ReadBitShort()) && ReadDwgScenarioFields(reader) &&
               ReadDwgLists(reader);
    });
}

// The fields of the two scenarios; any other scenario has none.
bool CDwgSpline::ReadDwgScenarioFields(CDwgBitReader& reader) {
    if (scenario == SplineByFitPoints) {
        return Take(reader, fitTolerance, reader.ReadBitDouble()) &&
               TakeBd3(reader, beginTangent) && TakeBd3(reader, endTangent) &&
               Take(reader, fitPointCount, reader.ReadBitShort());
    }
    if (scenario == SplineByControlPoints) {
        return Take(reader, rational, reader.ReadBit()) && Take(reader, closed, reader.ReadBit()) &&
               Take(reader, periodic, reader.ReadBit()) &&
               Take(reader, knotTolerance, reader.ReadBitDouble()) &&
               Take(reader, controlTolerance, reader.ReadBitDouble()) &&
               Take(reader, knotCount, reader.ReadBitLong()) &&
               Take(reader, controlPointCount, reader.ReadBitLong()) &&
               Take(reader, weighted, reader.ReadBit());
    }
    return true;
}

// Knots, control points with their weights, fit points; each count is checked against the bits
// left before anything is read for it, and a negative one reads nothing.
bool CDwgSpline::ReadDwgLists(CDwgBitReader& reader) {
    const int controlPointBits = SplinePointBits + (weighted == 1 ? SplineRealBits : 0);
    if (!reader.CheckCount(std::max(knotCount, 0), SplineRealBits) ||
        !reader.CheckCount(std::max(controlPointCount, 0), controlPointBits) ||
        !reader.CheckCount(std::max<int>(fitPointCount, 0), SplinePointBits)) {
        return false;
    }
    for (int32_t i = 0; i < knotCount; ++i) {
        if (!AppendBitDouble(reader, knots)) {
            return false;
        }
    }
    for (int32_t i = 0; i < controlPointCount; ++i) {
        if (!ReadDwgPoint(reader, controlPoints) ||
            (weighted == 1 && !AppendBitDouble(reader, weights))) {
            return false;
        }
    }
    for (int i = 0; i < fitPointCount; ++i) {
        if (!ReadDwgPoint(reader, fitPoints)) {
            return false;
        }
    }
    return true;
}

int CDwgSpline::ReadDxf(CDxfStream& stream) {
    return ReadDxfSplineGroups(stream, stream.ReadGroup());
}

int CDwgSpline::ReadDxfSplineGroups(CDxfStream& stream, int firstRead) {
    bool atHelix = false;
    const int result = ReadDxfGroupLoop(*this, stream, firstRead, [&](const CDxfGroup& group) {
        if (IsSubclassMarker(group, "ACDBHELIX")) {
            atHelix = true;
            return false;
        }
        return TakeSplineGroup(group) || ReadDxfCommonEntityGroup(stream) != -1;
    });
    DecideDxfScenario();
    return atHelix ? 0 : result;
}

bool CDwgSpline::TakeSplineGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 10:
        controlPoints.AddPoint(group.real, 0.0, 0.0);
        controlPointCount = controlPoints.GetCount();
        return true;
    case 11:
        fitPoints.AddPoint(group.real, 0.0, 0.0);
        fitPointCount = static_cast<int16_t>(fitPoints.GetCount());
        return true;
    case 40:
        knots.push_back(group.real);
        knotCount = static_cast<int32_t>(knots.size());
        return true;
    case 41:
        weights.push_back(group.real);
        weighted = 1;
        return true;
    case 70:
        TakeFlagGroup(group.integer);
        return true;
    case 72:
        knotCount = group.integer;
        return true;
    case 73:
        controlPointCount = group.integer;
        return true;
    case 74:
        fitPointCount = static_cast<int16_t>(group.integer);
        return true;
    case 210:
    case 220:
    case 230:
        return true;
    default:
        return TakeLastPointGroup(group, 20, controlPoints) ||
               TakeLastPointGroup(group, 21, fitPoints) ||
               TakePointGroup(group, 12, beginTangent) || TakePointGroup(group, 13, endTangent) ||
               TakeReal(group, 42, knotTolerance) || TakeReal(group, 43, controlTolerance) ||
               TakeReal(group, 44, fitTolerance) || TakeShort(group, 71, degree);
    }
}

// Every group 70 gives the flags; a group 41 before it still counts for weighted.
void CDwgSpline::TakeFlagGroup(int32_t value) {
    closed = BitOf(value, SplineClosedBit);
    periodic = BitOf(value, SplinePeriodicBit);
    rational = BitOf(value, SplineRationalBit);
    weighted = static_cast<int16_t>(BitOf(value, SplineWeightedBit) | (weights.empty() ? 0 : 1));
}

// Decided once the groups end, not by group 70: a planar spline carries 8 there whether it is
// given by control points or by fit points.
void CDwgSpline::DecideDxfScenario() {
    const bool byFitPoints = fitPoints.GetCount() > 0 && controlPoints.GetCount() == 0;
    scenario = byFitPoints ? SplineByFitPoints : SplineByControlPoints;
}

CDwgHelix::CDwgHelix() {
    SetEntityType(*this, DwgTypeHelix);
}

int CDwgHelix::ReadDwg(CDwgBitReader& reader) {
    return CDwgObject::ReadDwg(reader);
}

// The helix part, the spline part after its marker, and the helix part again after the helix
// marker, which the spline part leaves current.
int CDwgHelix::ReadDxf(CDxfStream& stream) {
    for (int read = stream.ReadGroup();;) {
        bool atSpline = false;
        const int result = ReadDxfGroupLoop(*this, stream, read, [&](const CDxfGroup& group) {
            if (IsSubclassMarker(group, "ACDBSPLINE")) {
                atSpline = true;
                return false;
            }
            return TakeHelixGroup(group) || ReadDxfCommonEntityGroup(stream) != -1;
        });
        if (!atSpline) {
            return result;
        }
        read = ReadDxfSplineGroups(stream, stream.ReadGroup());
        if (read != 0 || stream.Group().code == 0) {
            return read;
        }
    }
}

bool CDwgHelix::TakeHelixGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 90:
        majorVersion = group.integer;
        return true;
    case 91:
        maintenanceVersion = group.integer;
        return true;
    case 290:
        handedness = group.integer;
        return true;
    case 92:
    case 310:
        return true;
    default:
        return TakePointGroup(group, 10, axisBasePoint) || TakePointGroup(group, 11, startPoint) ||
               TakePointGroup(group, 12, axisVector) || TakeReal(group, 40, radius) ||
               TakeReal(group, 41, turns) || TakeReal(group, 42, turnHeight) ||
               TakeShort(group, 280, constraintType);
    }
}

} // namespace dwg
