// The records of SPLINE and the DXF-only HELIX: one description of the spline's DWG fields that
// the decoder and the encoder both run, and one DXF group table that the reader and the writer both
// run; the lists' groups go by the reader's rules and the writer's hooks.

#include "exchange/dwg/objects/splines.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>
#include <array>
#include <limits>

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

// The fields of the two scenarios; any other scenario has none. The record states the counts of
// the lists its scenario describes (knots and control points for control-point data, fit points
// for fit data) and nothing else, so the writer gives each count from its list and writes only
// those lists: a stored count that disagrees with its list, or a list the scenario has no count
// for, cannot misplace what follows. The reader checks each count against the bits left before
// anything is read for it; a negative one reads nothing.
constexpr auto SplineFields = [](auto& v, CDwgSpline& e) {
    if (!v.BS(e.scenario) || !v.BS(e.degree)) {
        return false;
    }
    const bool byFit = e.scenario == SplineByFitPoints;
    const bool byControl = e.scenario == SplineByControlPoints;
    const auto fitsHeld = static_cast<int16_t>(byFit ? e.fitPoints.GetCount() : 0);
    const auto knotsHeld = static_cast<int32_t>(byControl ? e.knots.size() : 0);
    const int32_t controlsHeld = byControl ? e.controlPoints.GetCount() : 0;
    if (byFit && !(v.BD(e.fitTolerance) && v.BD3(e.beginTangent) && v.BD3(e.endTangent) &&
                   v.BS(v.WriteAs(e.fitPointCount, fitsHeld)))) {
        return false;
    }
    if (byControl &&
        !(v.B(e.rational) && v.B(e.closed) && v.B(e.periodic) && v.BD(e.knotTolerance) &&
          v.BD(e.controlTolerance) && v.BL(v.WriteAs(e.knotCount, knotsHeld)) &&
          v.BL(v.WriteAs(e.controlPointCount, controlsHeld)) && v.B(e.weighted))) {
        return false;
    }
    const int32_t knots = std::max<int32_t>(v.WriteAs(e.knotCount, knotsHeld), 0);
    const int32_t controls = std::max<int32_t>(v.WriteAs(e.controlPointCount, controlsHeld), 0);
    const int fits = std::max<int>(v.WriteAs(e.fitPointCount, fitsHeld), 0);
    const bool weightedPoints = e.weighted != 0;
    if (!v.Fits(knots, SplineRealBits) ||
        !v.Fits(controls, SplinePointBits + (weightedPoints ? SplineRealBits : 0)) ||
        !v.Fits(fits, SplinePointBits)) {
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(knots); ++i) {
        if (!v.BDAt(e.knots, i)) {
            return false;
        }
    }
    for (int i = 0; i < controls; ++i) {
        if (!v.BD3At(e.controlPoints, i) ||
            (weightedPoints && !v.BDAt(e.weights, static_cast<size_t>(i)))) {
            return false;
        }
    }
    for (int i = 0; i < fits; ++i) {
        if (!v.BD3At(e.fitPoints, i)) {
            return false;
        }
    }
    return true;
};

// Fit points beyond a short's range, or fewer weights than control points, would not read back.
bool CountsFit(const CDwgSpline& spline) {
    const int controls =
        spline.scenario == SplineByControlPoints ? spline.controlPoints.GetCount() : 0;
    const int fits = spline.scenario == SplineByFitPoints ? spline.fitPoints.GetCount() : 0;
    return fits <= std::numeric_limits<int16_t>::max() &&
           (spline.weighted == 0 ||
            CountFits(controls, static_cast<int64_t>(spline.weights.size())));
}

int CountWithin(int count, int size) {
    return std::clamp(count, 0, size);
}

int KnotsWritten(const CDwgSpline& e) {
    return CountWithin(e.knotCount, static_cast<int>(e.knots.size()));
}

int ControlPointsWritten(const CDwgSpline& e) {
    return CountWithin(e.controlPointCount, e.controlPoints.GetCount());
}

int FitPointsWritten(const CDwgSpline& e) {
    return CountWithin(e.fitPointCount, e.GetFitPointCount());
}

bool ByFitPoints(const CDwgSpline& e) {
    return e.scenario == SplineByFitPoints;
}

// A spline of fit points writes group 70 as planar (8) alone.
int DxfFlags(const CDwgSpline& e) {
    if (ByFitPoints(e)) {
        return 8;
    }
    return 8 + (e.closed == 1 ? 1 : 0) + (e.periodic == 1 ? 2 : 0) + (e.rational == 1 ? 4 : 0) +
           (e.weighted == 1 ? 16 : 0);
}

void WriteKnots(DxfRecordWriter& w, CDwgSpline& e) {
    for (int i = 0; i < KnotsWritten(e); ++i) {
        w.Real(40, e.GetKnot(i));
    }
}

// Each control point after its weight.
void WriteControlPoints(DxfRecordWriter& w, CDwgSpline& e) {
    for (int i = 0; i < ControlPointsWritten(e); ++i) {
        if (e.weighted == 1) {
            w.Real(41, e.GetWeight(i));
        }
        w.Point(10, e.GetControlPointX(i), e.GetControlPointY(i), e.GetControlPointZ(i));
    }
}

void WriteFitPoints(DxfRecordWriter& w, CDwgSpline& e) {
    for (int i = 0; i < FitPointsWritten(e); ++i) {
        w.Point(11, e.GetFitPointX(i), e.GetFitPointY(i), e.GetFitPointZ(i));
    }
}

// The row written only for a spline of fit points, or only for one of control points.
template <int Code, double CDwgSpline::*Field, bool ForFit>
void WriteRealOfScenario(DxfRecordWriter& w, CDwgSpline& e) {
    if (ByFitPoints(e) == ForFit) {
        w.Real(Code, e.*Field);
    }
}

template <int Code, DwgPoint3 CDwgSpline::*Field>
void WriteFitTangent(DxfRecordWriter& w, CDwgSpline& e) {
    if (ByFitPoints(e)) {
        w.Point(Code, e.*Field);
    }
}

// The extrusion is written as the default and read nowhere; the flags, the counts and the lists
// go by the reader's rules (TakeSplineGroup), a degree of 0 as 3.
using S = CDwgSpline;
using GS = DxfGroups<S>;
constexpr auto SplineGroups = std::to_array({
    GS::Marker("AcDbSpline"),
    GS::Written(210, [](DxfRecordWriter& w, S&) { w.Point(210, 0.0, 0.0, 1.0); }),
    GS::Written(70, [](DxfRecordWriter& w, S& e) { w.Int(70, DxfFlags(e)); }),
    GS::WrittenBy(GS::Short(71, &S::degree),
                  [](DxfRecordWriter& w, S& e) { w.Int(71, e.degree == 0 ? 3 : e.degree); }),
    GS::Written(72, [](DxfRecordWriter& w, S& e) { w.Int(72, KnotsWritten(e)); }),
    GS::Written(73, [](DxfRecordWriter& w, S& e) { w.Int(73, ControlPointsWritten(e)); }),
    GS::Written(74, [](DxfRecordWriter& w, S& e) { w.Int(74, FitPointsWritten(e)); }),
    GS::WrittenBy(GS::Real(44, &S::fitTolerance), WriteRealOfScenario<44, &S::fitTolerance, true>),
    GS::WrittenBy(GS::Point(12, &S::beginTangent), WriteFitTangent<12, &S::beginTangent>),
    GS::WrittenBy(GS::Point(13, &S::endTangent), WriteFitTangent<13, &S::endTangent>),
    GS::WrittenBy(GS::Real(42, &S::knotTolerance),
                  WriteRealOfScenario<42, &S::knotTolerance, false>),
    GS::WrittenBy(GS::Real(43, &S::controlTolerance),
                  WriteRealOfScenario<43, &S::controlTolerance, false>),
    GS::Written(40, WriteKnots),
    GS::Written(10, WriteControlPoints),
    GS::Written(11, WriteFitPoints),
});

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
    return ReadEntityFields(*this, reader, SplineFields);
}

int CDwgSpline::WriteDwg(CDwgBitWriter& writer) {
    if (!CountsFit(*this)) {
        return -1;
    }
    return WriteEntityFields(writer, *this, SplineFields);
}

bool CDwgSpline::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, SplineFields);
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
        return TakeSplineGroup(group) || TakeGroupOfTable(*this, group, SplineGroups) ||
               ReadDxfCommonEntityGroup(stream) != -1;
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
               TakeLastPointGroup(group, 21, fitPoints);
    }
}

int CDwgSpline::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "SPLINE", SplineGroups);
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

int CDwgHelix::WriteDwg(CDwgBitWriter& writer) {
    return CDwgObject::WriteDwg(writer);
}

bool CDwgHelix::ListDwgFields(DwgFieldLister& lister) {
    return CDwgObject::ListDwgFields(lister);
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
