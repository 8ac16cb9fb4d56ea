// The DXF writers of the entities whose record is a fixed list of geometry groups: LINE, CIRCLE,
// ARC, POINT, ELLIPSE, SOLID, TRACE, SHAPE, RAY, XLINE, SPLINE and the modeler entities.

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/splines.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace dwg {
namespace {

// A modeler line goes into groups of this many bytes.
constexpr size_t ModelerPieceBytes = 255;

int CountWithin(int count, int size) {
    return std::clamp(count, 0, size);
}

// One line of modeler text: pieces of 255 bytes in group 3 while more than 255 bytes remain,
// the rest in group 1.
void WriteModelerLine(DxfRecordWriter& w, std::string_view line) {
    while (line.size() > ModelerPieceBytes) {
        w.Text(3, line.substr(0, ModelerPieceBytes));
        line.remove_prefix(ModelerPieceBytes);
    }
    w.Text(1, line);
}

// The text cut at every carriage return and line feed; empty lines write nothing, and a last line
// without a break is written all the same.
void WriteModelerText(DxfRecordWriter& w, const std::vector<uint8_t>& data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start) {
            WriteModelerLine(w, text.substr(start, end - start));
        }
        start = end + 1;
    }
}

std::string_view InfiniteLineName(int type) {
    return type == DwgTypeRay ? "RAY" : "XLINE";
}

std::string_view ModelerName(int type) {
    switch (type) {
    case DwgTypeRegion:
        return "REGION";
    case DwgType3dSolid:
        return "3DSOLID";
    default:
        return "BODY";
    }
}

} // namespace

int CDwgLine::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "LINE")
        .Text(100, "AcDbLine")
        .Thickness(thickness)
        .Point(10, start)
        .Point(11, end)
        .Extrusion(extrusion)
        .XData(*this)
        .Result();
}

int CDwgCircle::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "CIRCLE")
        .Text(100, "AcDbCircle")
        .Thickness(thickness)
        .Point(10, centre)
        .Real(40, radius)
        .Extrusion(extrusion)
        .XData(*this)
        .Result();
}

int CDwgArc::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "ARC")
        .Text(100, "AcDbCircle")
        .Thickness(thickness)
        .Point(10, centre)
        .Real(40, radius)
        .Text(100, "AcDbArc")
        .Angle(50, startAngle)
        .Angle(51, endAngle)
        .Extrusion(extrusion)
        .XData(*this)
        .Result();
}

int CDwgPoint::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "POINT").Text(100, "AcDbPoint").Point(10, position).Thickness(thickness);
    if (xAxisAngle != 0.0) {
        w.Angle(50, xAxisAngle);
    }
    return w.Extrusion(extrusion).XData(*this).Result();
}

// The edge flags are written also when all edges are visible (0).
int CDwg3dFace::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "3DFACE")
        .Text(100, "AcDbFace")
        .Point(10, corners[0])
        .Point(11, corners[1])
        .Point(12, corners[2])
        .Point(13, corners[3])
        .Int(70, invisibleEdges)
        .XData(*this)
        .Result();
}

int CDwgEllipse::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "ELLIPSE")
        .Text(100, "AcDbEllipse")
        .Point(10, centre)
        .Point(11, majorAxis)
        .Real(40, axisRatio)
        .Real(41, startParameter)
        .Real(42, endParameter)
        .Extrusion(extrusion)
        .XData(*this)
        .Result();
}

int CDwgQuadrilateral::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, typeNumber == DwgTypeTrace ? "TRACE" : "SOLID").Text(100, "AcDbTrace");
    for (int i = 0; i < 4; ++i) {
        w.Point(10 + i, corners[i].x, corners[i].y, elevation);
    }
    return w.Thickness(thickness).Extrusion(extrusion).XData(*this).Result();
}

int CDwgShape::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "SHAPE")
        .Text(100, "AcDbShape")
        .Thickness(thickness)
        .Point(10, insertion)
        .Real(40, scale)
        .Text(2, std::to_string(shapeNumber));
    if (rotation != 0.0) {
        w.Angle(50, rotation);
    }
    if (widthFactor != 1.0) {
        w.Real(41, widthFactor);
    }
    if (obliqueAngle != 0.0) {
        w.Angle(51, obliqueAngle);
    }
    return w.Extrusion(extrusion).XData(*this).Result();
}

int CDwgInfiniteLine::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    const std::string_view name = InfiniteLineName(typeNumber);
    return w.EntityHead(*this, name)
        .Text(100, name == "RAY" ? "AcDbRay" : "AcDbXline")
        .Point(10, basePoint)
        .Point(11, direction)
        .XData(*this)
        .Result();
}

int CDwgModelerEntity::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, ModelerName(typeNumber)).Text(100, "AcDbModelerGeometry").Int(70, 1);
    WriteModelerText(w, modelerData);
    return w.XData(*this).Result();
}

int CDwgSpline::WriteDxf(CDxfStream& stream) {
    const bool byFitPoints = scenario == SplineByFitPoints;
    const int flags = byFitPoints ? 8
                                  : 8 + (closed == 1 ? 1 : 0) + (periodic == 1 ? 2 : 0) +
                                        (rational == 1 ? 4 : 0) + (weighted == 1 ? 16 : 0);
    const int knotsWritten = CountWithin(knotCount, static_cast<int>(knots.size()));
    const int controlWritten = CountWithin(controlPointCount, controlPoints.GetCount());
    const int fitWritten = CountWithin(fitPointCount, GetFitPointCount());
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "SPLINE")
        .Text(100, "AcDbSpline")
        .Point(210, 0.0, 0.0, 1.0)
        .Int(70, flags)
        .Int(71, degree == 0 ? 3 : degree)
        .Int(72, knotsWritten)
        .Int(73, controlWritten)
        .Int(74, fitWritten);
    if (byFitPoints) {
        w.Real(44, fitTolerance).Point(12, beginTangent).Point(13, endTangent);
    } else {
        w.Real(42, knotTolerance).Real(43, controlTolerance);
    }
    for (int i = 0; i < knotsWritten; ++i) {
        w.Real(40, GetKnot(i));
    }
    for (int i = 0; i < controlWritten; ++i) {
        if (weighted == 1) {
            w.Real(41, GetWeight(i));
        }
        w.Point(10, GetControlPointX(i), GetControlPointY(i), GetControlPointZ(i));
    }
    for (int i = 0; i < fitWritten; ++i) {
        w.Point(11, GetFitPointX(i), GetFitPointY(i), GetFitPointZ(i));
    }
    return w.XData(*this).Result();
}

} // namespace dwg
