// The DWG encoder of LEADER: the vertex path, the geometry that ties it to its annotation, and
// the values that only some versions carry. The path holds as many vertices as the shortest of
// the three coordinate lists, with that number as its count.

#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

int CDwgLeader::WriteDwg(CDwgBitWriter& writer) {
    const DwgVersion version = writer.GetVersion();
    const bool r13OrR14 = version == DwgVersion::R13 || version == DwgVersion::R14;
    const int vertices = GetUsableVertexCount();
    return WriteEntityRecord(
        writer, *this,
        [&] {
            writer.WriteBit(unnamedBit);
            writer.WriteBitShort(annotationType);
            writer.WriteBitShort(pathType);
            writer.WriteBitLong(vertices);
            for (size_t i = 0; i < static_cast<size_t>(vertices); ++i) {
                WriteBd3(writer, {vertexX[i], vertexY[i], vertexZ[i]});
            }
            for (const DwgPoint3* point :
                 {&origin, &extrusion, &xDirection, &blockInsertionOffset}) {
                WriteBd3(writer, *point);
            }
            if (version != DwgVersion::R13) {
                WriteBd3(writer, endPointProjection);
            }
            if (r13OrR14) {
                writer.WriteBitDouble(dimensionGap);
            }
            writer.WriteBitDouble(boxHeight);
            writer.WriteBitDouble(boxWidth);
            writer.WriteBit(hookLineDirection);
            writer.WriteBit(arrowheadOn);
            if (r13OrR14) {
                writer.WriteBitShort(arrowheadType);
                writer.WriteBitDouble(arrowSize);
                writer.WriteBit(unnamedBitA);
                writer.WriteBit(unnamedBitB);
                writer.WriteBitShort(unnamedShort);
                writer.WriteBitShort(byBlockColour);
            } else {
                writer.WriteBitShort(unnamedShort);
            }
            writer.WriteBit(hookLineFlag);
            return writer.WriteBit(unnamedBitC);
        },
        [&] {
            return writer.WriteHandle(annotationHandle) == 0 ? writer.WriteHandle(dimStyleHandle)
                                                             : -1;
        });
}

// R13 and R14 carry the kept short, the height and the gap before the insertion point; R2000
// has none of them.
int CDwgTolerance::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] {
            if (!WritesR2000(writer)) {
                writer.WriteBitShort(unnamedShort);
                writer.WriteBitDouble(height);
                writer.WriteBitDouble(dimensionGap);
            }
            WriteBd3(writer, insertionPoint);
            WriteBd3(writer, xDirection);
            WriteBd3(writer, extrusion);
            return writer.WriteText(frameText);
        },
        [&] { return writer.WriteHandle(dimStyleHandle); });
}

} // namespace dwg
