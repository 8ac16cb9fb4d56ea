// The DWG encoders of BLOCK, ENDBLK and SEQEND. ENDBLK and SEQEND are the entity frame alone.

#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

int CDwgBlock::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] { return writer.WriteText(name); });
}

int CDwgEndBlk::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [] { return 0; });
}

int CDwgSeqEnd::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [] { return 0; });
}

} // namespace dwg
