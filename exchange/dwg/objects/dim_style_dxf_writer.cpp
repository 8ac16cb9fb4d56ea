// The DXF writer of the DIMSTYLE record: its head with the handle in group 105, then the
// variables of the shared group table that the output version carries.

#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/dim_style_groups.h"
#include "exchange/dwg/objects/dxf_record_writer.h"

namespace dwg {

int CDwgDimStyleTableRecord::WriteDxf(CDxfStream& stream) {
    ResolveArrowBlocks();
    DxfRecordWriter w(stream);
    w.TableRecordHead(*this, "DIMSTYLE", dimStyleControlRef, "AcDbDimStyleTableRecord", 105)
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, head.flag64);
    const uint8_t version = static_cast<uint8_t>(1U << stream.GetVersion());
    for (const DimStyleGroup& group : DimStyleGroups) {
        if ((group.versions & version) == 0) {
            continue;
        }
        if (group.integer != nullptr) {
            w.Int(group.code, this->*group.integer);
        } else if (group.real != nullptr) {
            w.Real(group.code, this->*group.real);
        } else if (group.text != nullptr) {
            w.Text(group.code, this->*group.text);
        } else {
            w.Handle(group.code, (this->*group.handle).Resolve(ownHandle));
        }
    }
    return w.XData(*this).Result();
}

} // namespace dwg
