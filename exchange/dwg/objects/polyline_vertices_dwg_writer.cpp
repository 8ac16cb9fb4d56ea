// The DWG encoders of the 3-D polyline, polygon mesh and polyface mesh headers and of the four
// vertex kinds. A header's own handles are its vertex list as held: first and last VERTEX and the
// SEQEND, or the SEQEND alone.

#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

int CDwgPolyline3d::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] {
            writer.WriteRawChar(static_cast<uint8_t>(splineFlags));
            return writer.WriteRawChar(static_cast<uint8_t>(closedFlags));
        },
        [&] { return WriteHandleList(writer, vertexHandles); });
}

int CDwgPolylineMesh::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] {
            for (int16_t value :
                 {flags, curveType, mVertexCount, nVertexCount, mDensity, nDensity}) {
                writer.WriteBitShort(value);
            }
            return 0;
        },
        [&] { return WriteHandleList(writer, vertexHandles); });
}

int CDwgPolylinePface::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] {
            writer.WriteBitShort(vertexCount);
            return writer.WriteBitShort(faceCount);
        },
        [&] { return WriteHandleList(writer, vertexHandles); });
}

// A negative start width stands for both widths, so no end width follows it.
int CDwgVertex2d::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        writer.WriteRawChar(static_cast<uint8_t>(flags));
        WriteBd3(writer, point);
        writer.WriteBitDouble(startWidth);
        if (startWidth >= 0.0) {
            writer.WriteBitDouble(endWidth);
        }
        writer.WriteBitDouble(bulge);
        return writer.WriteBitDouble(tangentDirection);
    });
}

int CDwgVertexPoint::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        writer.WriteRawChar(static_cast<uint8_t>(flags));
        return WriteBd3(writer, point);
    });
}

int CDwgVertexPfaceFace::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        for (int16_t index : vertexIndex) {
            writer.WriteBitShort(index);
        }
        return 0;
    });
}

} // namespace dwg
