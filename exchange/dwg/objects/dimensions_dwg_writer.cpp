// The DWG encoders of the seven DIMENSION kinds: the fields every kind shares, then the kind's
// own points, in the order the decoders read them; the user text is written as stored.

#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

int CDwgDimension::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] { return WriteDwgCommonFields(writer) != 0 ? -1 : WriteDwgOwnFields(writer); },
        [&] {
            writer.WriteHandle(dimStyleHandle);
            return writer.WriteHandle(blockHandle);
        });
}

// The 12 point is two raw doubles whatever its value; the flags are one raw byte.
int CDwgDimension::WriteDwgCommonFields(CDwgBitWriter& writer) const {
    WriteBd3(writer, extrusion);
    WriteRd2(writer, textMidpointX, textMidpointY);
    writer.WriteBitDouble(elevation);
    writer.WriteRawChar(static_cast<uint8_t>(flags));
    if (writer.WriteText(userText) != 0) {
        return -1;
    }
    writer.WriteBitDouble(textRotation);
    writer.WriteBitDouble(horizontalDirection);
    WriteBd3(writer, insertionScale);
    writer.WriteBitDouble(insertionRotation);
    if (WritesR2000(writer)) {
        writer.WriteBitShort(attachmentPoint);
        writer.WriteBitShort(lineSpacingStyle);
        writer.WriteBitDouble(lineSpacingFactor);
        writer.WriteBitDouble(actualMeasurement);
    }
    return WriteRd2(writer, cloneInsertionX, cloneInsertionY);
}

int CDwgDimOrdinate::WriteDwgOwnFields(CDwgBitWriter& writer) const {
    WriteBd3(writer, definitionPoint);
    WriteBd3(writer, featureLocation);
    WriteBd3(writer, leaderEndPoint);
    return writer.WriteRawChar(static_cast<uint8_t>(ordinateFlags));
}

int CDwgDimExtensionLines::WriteDwgOwnFields(CDwgBitWriter& writer) const {
    WriteBd3(writer, firstExtensionOrigin);
    WriteBd3(writer, secondExtensionOrigin);
    WriteBd3(writer, dimensionLinePoint);
    return writer.WriteBitDouble(extensionLineRotation);
}

int CDwgDimLinear::WriteDwgOwnFields(CDwgBitWriter& writer) const {
    CDwgDimExtensionLines::WriteDwgOwnFields(writer);
    return writer.WriteBitDouble(dimensionRotation);
}

int CDwgDimAng3Pt::WriteDwgOwnFields(CDwgBitWriter& writer) const {
    WriteBd3(writer, arcPoint);
    WriteBd3(writer, firstExtensionPoint);
    WriteBd3(writer, secondExtensionPoint);
    return WriteBd3(writer, vertex);
}

int CDwgDimAng2Ln::WriteDwgOwnFields(CDwgBitWriter& writer) const {
    WriteRd2(writer, arcPointX, arcPointY);
    WriteBd3(writer, firstLineStart);
    WriteBd3(writer, firstLineEnd);
    WriteBd3(writer, secondLineStart);
    return WriteBd3(writer, secondLineEnd);
}

// RADIUS and DIAMETER alike: each keeps its points in its own record order.
int CDwgDimRadial::WriteDwgOwnFields(CDwgBitWriter& writer) const {
    WriteBd3(writer, firstPoint);
    WriteBd3(writer, secondPoint);
    return writer.WriteBitDouble(leaderLength);
}

} // namespace dwg
