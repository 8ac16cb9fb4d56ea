// The DWG encoders of INSERT and MINSERT: the placement, the array of a MINSERT, the block
// record's handle and the attribute handles.

#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

// R2000 takes its scale flags from the scales themselves rather than from the stored flags, so
// flags that disagree with the scales cannot leave a scale out.
int CDwgBlockReference::WriteDwgScale(CDwgBitWriter& writer) const {
    if (!WritesR2000(writer)) {
        return WriteBd3(writer, scale);
    }
    const int16_t flags = ScaleFlagsOf(scale);
    writer.WriteBitPair(flags);
    switch (flags) {
    case ScaleFlagsAll:
        writer.WriteRawDouble(scale.x);
        writer.WriteBitDoubleDefault(scale.y, scale.x);
        return writer.WriteBitDoubleDefault(scale.z, scale.x);
    case ScaleFlagsUnitX:
        writer.WriteBitDoubleDefault(scale.y, 1.0);
        return writer.WriteBitDoubleDefault(scale.z, 1.0);
    case ScaleFlagsUniform:
        return writer.WriteRawDouble(scale.x);
    default:
        return 0;
    }
}

// The has-attributes bit and the attribute handles go together, so a flag other than 0 or 1
// still gives a record that reads back.
template <typename Fields>
int CDwgBlockReference::WriteDwgReference(CDwgBitWriter& writer, Fields fields) {
    const bool attributes = hasAttributes != 0;
    return WriteEntityRecord(
        writer, *this,
        [&] {
            WriteBd3(writer, insertionPoint);
            WriteDwgScale(writer);
            writer.WriteBitDouble(rotation);
            WriteBd3(writer, extrusion);
            writer.WriteBit(attributes ? 1 : 0);
            return fields();
        },
        [&] {
            if (writer.WriteHandle(blockHeaderHandle) != 0) {
                return -1;
            }
            return attributes ? WriteHandleList(writer, attributeHandles) : 0;
        });
}

int CDwgInsert::WriteDwg(CDwgBitWriter& writer) {
    return WriteDwgReference(writer, [] { return 0; });
}

int CDwgMInsert::WriteDwg(CDwgBitWriter& writer) {
    return WriteDwgReference(writer, [&] {
        writer.WriteBitShort(columnCount);
        writer.WriteBitShort(rowCount);
        writer.WriteBitDouble(columnSpacing);
        return writer.WriteBitDouble(rowSpacing);
    });
}

} // namespace dwg
