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
    WriteDxfGroups(w, *this, DimStyleGroups);
    return w.XData(*this).Result();
}

} // namespace dwg
