// The DXF writer of BLOCK_RECORD.

#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dxf_record_writer.h"

namespace dwg {
namespace {

// Writes a block's table record to DXF: head and name first, then for R2000 the layout handle, the
// preview and the insert handles, with the extended data last.
constexpr int BlockPreviewBytesPerGroup = 127;

} // namespace

int CDwgBlockHeader::WriteDxf(CDxfStream& stream) {
    const CDwgObject* block = GetBlockEntity();
    // Tested before the record head goes out, so a skipped block leaves no partial record; a
    // missing block entity only drops the name.
    if (block != nullptr && IsFurtherPaperSpace(block->GetRecordName(), stream)) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.TableRecordHead(*this, "BLOCK_RECORD", blockControlRef, "AcDbBlockTableRecord");
    if (block != nullptr) {
        w.Text(2, stream.MakeTableName(block->GetRecordName()));
    }
    if (w.IsR2000()) {
        w.Handle(340, layoutRef.Resolve(ownHandle));
        if (!previewBytes.empty()) {
            w.Then(
                [&] { return stream.WriteBinaryGroups(previewBytes, BlockPreviewBytesPerGroup); });
        }
        // Without inserts the braces are left out too; two inserts give groups 102, 331, 331, 102.
        if (insertHandles.GetCount() > 0) {
            w.Text(102, "{BLKREFS");
            for (int i = 0; i < insertHandles.GetCount(); ++i) {
                w.Handle(331, insertHandles.GetAt(i)->Resolve(ownHandle));
            }
            w.Text(102, "}");
        }
    }
    return w.XData(*this).Result();
}

} // namespace dwg
