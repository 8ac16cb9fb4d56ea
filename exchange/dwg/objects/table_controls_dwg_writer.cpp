// The DWG encoders of the ten control objects: one frame for all, with the block, linetype and
// dimension-style controls adding their fields where their decoders read them. A control writes
// no reactor handles, so it states a reactor count of 0.

#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_controls.h"

namespace dwg {

int CDwgControlObject::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(entryCount, entries.GetCount())) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, nullOwnerRef,
        [&] { return writer.WriteBitLong(entryCount) == 0 ? WriteDwgAfterCount(writer) : -1; },
        [&] {
            return WriteHandleRun(writer, entries, entryCount) == 0 ? WriteDwgAfterEntries(writer)
                                                                    : -1;
        },
        0);
}

int CDwgControlObject::WriteDwgAfterCount(CDwgBitWriter&) {
    return 0;
}

int CDwgControlObject::WriteDwgAfterEntries(CDwgBitWriter&) {
    return 0;
}

int CDwgBlockControl::WriteDwgAfterEntries(CDwgBitWriter& writer) {
    return writer.WriteHandle(modelSpaceRef) == 0 ? writer.WriteHandle(paperSpaceRef) : -1;
}

int CDwgLinetypeControl::WriteDwgAfterEntries(CDwgBitWriter& writer) {
    return writer.WriteHandle(byBlockRef) == 0 ? writer.WriteHandle(byLayerRef) : -1;
}

// R2000: the count of further handles after the entries, which this control has none of.
int CDwgDimStyleControl::WriteDwgAfterCount(CDwgBitWriter& writer) {
    return WritesR2000(writer) ? writer.WriteRawChar(0) : 0;
}

} // namespace dwg
