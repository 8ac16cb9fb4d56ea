// The DWG encoder of the BLOCK_HEADER record: its flags, base point and external-reference path,
// in R2000 the insert-count run, description and preview; then the block's whole entity-handle
// list and, in R2000, the inserts and the layout.

#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>

namespace dwg {
namespace {

// The run of insert counts as the decoder reads it: bytes up to the first 0, which closes it, and
// a closing 0 added to a run that lacks one. Their sum is the number of insert handles.
std::vector<uint8_t> InsertCountRun(const std::vector<uint8_t>& stored) {
    std::vector<uint8_t> run(stored.begin(), std::find(stored.begin(), stored.end(), 0));
    run.push_back(0);
    return run;
}

} // namespace

int CDwgBlockHeader::WriteDwg(CDwgBitWriter& writer) {
    const bool r2000 = WritesR2000(writer);
    const std::vector<uint8_t> run = InsertCountRun(insertCountBytes);
    if (r2000) {
        int sum = 0;
        for (uint8_t count : run) {
            sum += count;
        }
        insertCount = static_cast<int16_t>(std::min(sum, 0x7FFF));
        if (!CountFits(insertCount, insertHandles.GetCount()) ||
            !CountFits(previewSize, static_cast<int64_t>(previewBytes.size()))) {
            return -1;
        }
    }
    return WriteObjectRecord(
        writer, *this, blockControlRef,
        [&] {
            if (writer.WriteText(name) != 0) {
                return -1;
            }
            writer.WriteBit((flags & 64) != 0 ? 1 : 0);
            writer.WriteBitShort(xrefIndex);
            writer.WriteBit(xrefDependent);
            writer.WriteBit(anonymous);
            writer.WriteBit(hasAttributes);
            writer.WriteBit(isXref);
            writer.WriteBit(isOverlaid);
            if (r2000) {
                writer.WriteBit(loaded);
            }
            WriteBd3(writer, {baseX, baseY, baseZ});
            if (writer.WriteText(xrefPath) != 0) {
                return -1;
            }
            if (!r2000) {
                return 0;
            }
            writer.WriteBytes(run);
            if (writer.WriteText(description) != 0) {
                return -1;
            }
            writer.WriteBitLong(previewSize);
            return previewSize > 0 ? writer.WriteByteArray(previewBytes, previewSize) : 0;
        },
        [&] {
            if (writer.WriteHandle(nullRef) != 0 || WriteHandleList(writer, handles) != 0) {
                return -1;
            }
            if (!r2000) {
                return 0;
            }
            return WriteHandleRun(writer, insertHandles, insertCount) == 0
                       ? writer.WriteHandle(layoutRef)
                       : -1;
        });
}

} // namespace dwg
