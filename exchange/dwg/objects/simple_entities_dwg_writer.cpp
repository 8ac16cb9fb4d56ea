// The DWG encoders of the simple entities: each writes its fields between the common entity
// data and the common handles, as the object holds them, in the order its decoder reads them.

#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <algorithm>

namespace dwg {
namespace {

constexpr size_t ModelerChunkBytes = 4096;
constexpr int16_t ModelerFormat = 1;

// One chunk of modeler text, each blank written as a tab.
int WriteModelerChunk(CDwgBitWriter& writer, const uint8_t* bytes, size_t count) {
    writer.WriteBitLong(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        writer.WriteRawChar(bytes[i] == ' ' ? uint8_t{'\t'} : bytes[i]);
    }
    return 0;
}

} // namespace

// R2000 stores the end as differences to the start and leaves z out while the stored flag says
// both are zero; the flag is written as held, never computed.
int CDwgLine::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        if (!WritesR2000(writer)) {
            WriteBd3(writer, start);
            WriteBd3(writer, end);
        } else {
            writer.WriteBit(zAreZero);
            writer.WriteRawDouble(start.x);
            writer.WriteBitDoubleDefault(end.x, start.x);
            writer.WriteRawDouble(start.y);
            writer.WriteBitDoubleDefault(end.y, start.y);
            if (zAreZero == 0) {
                writer.WriteRawDouble(start.z);
                writer.WriteBitDoubleDefault(end.z, start.z);
            }
        }
        writer.WriteBitThickness(thickness);
        return WriteExtrusion(writer, extrusion);
    });
}

int CDwgPoint::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        WriteBd3(writer, position);
        writer.WriteBitThickness(thickness);
        WriteExtrusion(writer, extrusion);
        return writer.WriteBitDouble(xAxisAngle);
    });
}

int CDwgCircle::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        WriteBd3(writer, centre);
        writer.WriteBitDouble(radius);
        writer.WriteBitThickness(thickness);
        return WriteExtrusion(writer, extrusion);
    });
}

int CDwgArc::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        WriteBd3(writer, centre);
        writer.WriteBitDouble(radius);
        writer.WriteBitThickness(thickness);
        WriteExtrusion(writer, extrusion);
        writer.WriteBitDouble(startAngle);
        return writer.WriteBitDouble(endAngle);
    });
}

// The extrusion of an ellipse is three full BD in every version.
int CDwgEllipse::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        WriteBd3(writer, centre);
        WriteBd3(writer, majorAxis);
        WriteBd3(writer, extrusion);
        writer.WriteBitDouble(axisRatio);
        writer.WriteBitDouble(startParameter);
        return writer.WriteBitDouble(endParameter);
    });
}

// R2000: corners 2 to 4 against the corner before, their z always written; corner 1's z and the
// edge flags only while their stored flags say they are there. Corner 2's z goes against the z
// the decoder holds for corner 1, which is 0 when it was left out.
int CDwg3dFace::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        if (!WritesR2000(writer)) {
            for (const DwgPoint3& corner : corners) {
                WriteBd3(writer, corner);
            }
            return writer.WriteBitShort(invisibleEdges);
        }
        writer.WriteBit(hasNoFlags);
        writer.WriteBit(zIsZero);
        WriteRd2(writer, corners[0].x, corners[0].y);
        DwgPoint3 first = corners[0];
        if (zIsZero == 0) {
            writer.WriteRawDouble(first.z);
        } else {
            first.z = 0.0;
        }
        WriteDd3(writer, corners[1], first);
        for (int i = 2; i < 4; ++i) {
            WriteDd3(writer, corners[i], corners[i - 1]);
        }
        return hasNoFlags != 0 ? 0 : writer.WriteBitShort(invisibleEdges);
    });
}

// The modeler text in the form the decoders read: a flag for none, the format, chunks of at
// most 4096 bytes each led by its size, a size 0, the flag of a wire frame (none) and the flag
// of a second block of modeler data (none), without which readers take the record as damaged.
int CDwgModelerEntity::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        if (modelerVersion != StoredModelerVersion) {
            return writer.WriteBit(1);
        }
        writer.WriteBit(0);
        writer.WriteBitShort(ModelerFormat);
        for (size_t at = 0; at < modelerData.size(); at += ModelerChunkBytes) {
            const size_t count = std::min(ModelerChunkBytes, modelerData.size() - at);
            WriteModelerChunk(writer, modelerData.data() + at, count);
        }
        writer.WriteBitLong(0);
        writer.WriteBit(0);
        return writer.WriteBit(1);
    });
}

// RAY and XLINE share the record; only the type code tells them apart.
int CDwgInfiniteLine::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        WriteBd3(writer, basePoint);
        return WriteBd3(writer, direction);
    });
}

// SOLID and TRACE: only x and y of each corner, the elevation standing for every z.
int CDwgQuadrilateral::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        writer.WriteBitThickness(thickness);
        writer.WriteBitDouble(elevation);
        for (const DwgPoint3& corner : corners) {
            WriteRd2(writer, corner.x, corner.y);
        }
        return WriteExtrusion(writer, extrusion);
    });
}

// The thickness and the extrusion are plain bit doubles in every version.
int CDwgShape::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] {
            WriteBd3(writer, insertion);
            for (double value : {scale, rotation, widthFactor, obliqueAngle, thickness}) {
                writer.WriteBitDouble(value);
            }
            writer.WriteBitShort(shapeNumber);
            return WriteBd3(writer, extrusion);
        },
        [&] { return writer.WriteHandle(styleRef); });
}

} // namespace dwg
