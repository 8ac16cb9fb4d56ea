// The DXF writers of SPLINE and the modeler entities.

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
