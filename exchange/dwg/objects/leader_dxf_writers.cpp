// The DXF writers of LEADER and TOLERANCE, the two annotations that name a dimension style.

#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/leaders.h"

namespace dwg {

int CDwgLeader::WriteDxf(CDxfStream& stream) {
    // The lists may be shorter than the count a file stated: only whole vertices are written,
    // and 76 counts what follows.
    const int vertices = GetUsableVertexCount();
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "LEADER").Text(100, "AcDbLeader");
    WriteDxfStyleName(w, false);
    w.Int(71, arrowheadOn)
        .Int(72, pathType)
        .Int(73, annotationType)
        .Int(74, hookLineDirection)
        .Real(40, boxHeight)
        .Real(41, boxWidth)
        .Int(76, vertices);
    for (size_t i = 0; i < static_cast<size_t>(vertices); ++i) {
        w.Point(10, vertexX[i], vertexY[i], vertexZ[i]);
    }
    if (annotationHandle.GetByteCount() > 0) {
        w.Handle(340, annotationHandle);
    }
    return w.Extrusion(extrusion)
        .Point(211, xDirection)
        .Point(212, blockInsertionOffset)
        .XData(*this)
        .Result();
}

int CDwgTolerance::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "TOLERANCE").Text(100, "AcDbFcf");
    WriteDxfStyleName(w, true);
    w.Point(10, insertionPoint).Extrusion(extrusion).Point(11, xDirection);
    if (!frameText.empty()) {
        w.Text(1, CDxfStream::EscapeLineBreaks(frameText));
    }
    return w.XData(*this).Result();
}

} // namespace dwg
