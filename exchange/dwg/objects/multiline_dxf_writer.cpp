// The DXF writer of MLINE: the multiline's own groups, then every vertex's groups.

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/multilines.h"

namespace dwg {
namespace {

// A count group and one 41 per parameter.
void WriteMLineParameters(DxfRecordWriter& w, int countCode, const std::vector<double>& values) {
    w.Int(countCode, static_cast<int32_t>(values.size()));
    for (const double value : values) {
        w.Real(41, value);
    }
}

} // namespace

int CDwgMLineVertex::WriteDxfGroups(CDxfStream& stream) const {
    DxfRecordWriter w(stream);
    w.Point(11, point).Point(12, vertexDirection).Point(13, miterDirection);
    for (int i = 0; i < lines.GetCount(); ++i) {
        const CDwgMLineParams& line = *lines.GetAt(i);
        WriteMLineParameters(w, 74, line.segmentParameters);
        // The area-fill parameters in 41 too: the reader takes the 41 groups after a 75 as
        // area-fill parameters.
        WriteMLineParameters(w, 75, line.areaFillParameters);
    }
    return w.Result();
}

int CDwgMLine::WriteDxf(CDxfStream& stream) {
    const int32_t vertexCount = GetVertexCount();
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "MLINE").Text(100, "AcDbMline");
    if (const CDwgObject* style = FindReferencedRecord(*this, styleHandle, DwgTypeMLineStyle)) {
        w.Text(2, style->GetRecordName());
    }
    w.Handle(340, styleHandle)
        .Real(40, scale)
        .Int(70, justification)
        .Int(71, (vertexCount > 0 ? 1 : 0) + (openClosed == MLineClosed ? 2 : 0))
        .Int(72, vertexCount)
        .Int(73, linesInStyle)
        .Point(10, basePoint)
        .Point(210, extrusion);
    for (int32_t i = 0; i < vertexCount; ++i) {
        w.Then([&] { return GetVertex(i)->WriteDxfGroups(stream); });
    }
    return w.XData(*this).Result();
}

} // namespace dwg
