// The DWG encoder of LAYER_INDEX: the time stamp and, per layer, the size of its IDBUFFER and its
// name; the IDBUFFER handles after the extension dictionary. Only R2000 has the object.

#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

int CDwgLayerIndex::WriteDwg(CDwgBitWriter& writer) {
    if (!WritesR2000(writer)) {
        return 0;
    }
    if (!CountFits(entryCount, static_cast<int64_t>(indexValues.size())) ||
        !CountFits(entryCount, static_cast<int64_t>(names.size())) ||
        !CountFits(entryCount, entryHandles.GetCount())) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitLong(timeStamp.day);
            writer.WriteBitLong(timeStamp.milliseconds);
            writer.WriteBitLong(entryCount);
            for (int32_t i = 0; i < entryCount; ++i) {
                writer.WriteBitLong(indexValues[static_cast<size_t>(i)]);
                if (writer.WriteText(names[static_cast<size_t>(i)]) != 0) {
                    return -1;
                }
            }
            return 0;
        },
        [&] { return WriteHandleRun(writer, entryHandles, entryCount); });
}

} // namespace dwg
