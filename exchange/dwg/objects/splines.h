#pragma once
// SPLINE and the DXF-only HELIX that extends it, with the list of 3-D points that holds a
// spline's control and fit points. The writers and the conversion into the drawing read a
// spline through the accessors below, which answer 0.0 outside the lists.

#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/dwg_ptr_list.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <vector>

namespace dwg {

class CDxfGroup;

// Points in the order of addition. Each record is allocated by itself, so a record keeps its
// place while the list grows.
class CDwgPointList : public CDwgPtrList<DwgPoint3> {
public:
    void AddPoint(double x, double y, double z);
    // 0.0 for an index outside the list.
    double GetX(int index) const;
    double GetY(int index) const;
    double GetZ(int index) const;
    // Nothing happens for an index outside the list.
    void SetY(int index, double y);
    void SetZ(int index, double z);
    void Clear();
};

// Values of scenario.
constexpr int16_t SplineByControlPoints = 1;
constexpr int16_t SplineByFitPoints = 2;

class CDwgSpline : public CDwgObject {
public:
    CDwgSpline();
    int ReadDwg(CDwgBitReader& reader) override;
    // Stops with 0 at a group 100 "AcDbHelix", which stays current: the HELIX parser reads the
    // rest. The scenario is decided once the groups end.
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    // convert/spline_conversions.cpp; a HELIX converts as the spline it is.
    int ConvertToDrawing(CDwgConvertContext& context) override;

    // The entries of fitPoints (not fitPointCount).
    int GetFitPointCount() const { return fitPoints.GetCount(); }
    // 0.0 for an index outside the array.
    double GetKnot(int index) const;
    double GetWeight(int index) const;
    double GetControlPointX(int index) const { return controlPoints.GetX(index); }
    double GetControlPointY(int index) const { return controlPoints.GetY(index); }
    double GetControlPointZ(int index) const { return controlPoints.GetZ(index); }
    double GetFitPointX(int index) const { return fitPoints.GetX(index); }
    double GetFitPointY(int index) const { return fitPoints.GetY(index); }
    double GetFitPointZ(int index) const { return fitPoints.GetZ(index); }

    std::vector<double> knots;
    std::vector<double> weights;
    CDwgPointList controlPoints;
    CDwgPointList fitPoints;
    int16_t scenario = 0;
    int16_t degree = 0;
    double fitTolerance = 1e-10;
    DwgPoint3 beginTangent;
    DwgPoint3 endTangent;
    int16_t fitPointCount = 0;
    int16_t rational = 0;
    int16_t closed = 0;
    int16_t periodic = 0;
    double knotTolerance = 1e-7;
    double controlTolerance = 1e-7;
    int32_t knotCount = 0;
    int32_t controlPointCount = 0;
    int16_t weighted = 0;
    // Used by the conversion into the drawing only.
    ElementChain conversionChain;

protected:
    // The spline's groups from the result of a first read, as ReadDxf reads them.
    int ReadDxfSplineGroups(CDxfStream& stream, int firstRead);

private:
    bool TakeSplineGroup(const CDxfGroup& group);
    void TakeFlagGroup(int32_t value);
    void DecideDxfScenario();
};

class CDwgHelix : public CDwgSpline {
public:
    CDwgHelix();
    // A HELIX is read from DXF only, and written to DXF only.
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    bool HasDwgRecord(DwgVersion) const override { return false; }
    // The helix groups, and the spline's groups after the group 100 "AcDbSpline".
    int ReadDxf(CDxfStream& stream) override;

    int32_t majorVersion = 0;
    int32_t maintenanceVersion = 0;
    DwgPoint3 axisBasePoint;
    DwgPoint3 startPoint;
    DwgPoint3 axisVector;
    double radius = 0.0;
    double turns = 0.0;
    double turnHeight = 0.0;
    int32_t handedness = 0;
    int16_t constraintType = 0;

private:
    bool TakeHelixGroup(const CDxfGroup& group);
};

} // namespace dwg
