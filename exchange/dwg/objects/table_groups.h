#pragma once
// The reading steps that the control objects and the table records share: the DXF group loop of
// the TABLES section and the start of their DWG records.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/object_frame.h"
#include "exchange/dwg/objects/table_controls.h"

namespace dwg {

// Which 102 blocks a table object reads; the others it passes over.
enum class TableBlocks : uint8_t {
    XDictionary,            // "{ACAD_XDICTIONARY" only
    XDictionaryAndReactors, // both
};

// Reads groups up to the next group 0 (left current; 0). The own handle (group handleCode, 5 but
// for the dimension styles) and the 102 blocks are read here; take gets every group below 1000
// but the 102 blocks and ignores what it does not know. Extended data ends the loop with its
// reader's result; the end of the file fails.
template <typename Take>
int ReadTableGroups(CDwgObject& object, CDxfStream& stream, TableBlocks blocks, Take take,
                    int handleCode = 5) {
    return ReadDxfGroupLoop(object, stream, stream.ReadGroup(), [&](const CDxfGroup& group) {
        if (group.code == handleCode) {
            object.ownHandle = HandleFromDxf(group.text, HandleCodePlain);
        }
        if (group.code == 102) {
            const bool reactors =
                group.text == "{ACAD_REACTORS" && blocks == TableBlocks::XDictionaryAndReactors;
            return !(
                (group.text == "{ACAD_XDICTIONARY" && object.ReadDxfXDictionary(stream) != 0) ||
                (reactors && object.ReadDxfReactors(stream) != 0));
        }
        take(group);
        return true;
    });
}

// Reads the handles that every table record and control begins with after its own data: the
// owner (into owner), the reactors and the extension dictionary. 0 or -1.
inline int ReadTableObjectHandles(CDwgObject& object, CDwgBitReader& reader, CDwgHandle& owner) {
    if (object.MoveToHandles(reader) != 0 || owner.ReadDwg(reader) != 0 ||
        object.ReadDwgReactors(reader) != 0) {
        return -1;
    }
    return object.xdictionaryRef.ReadDwg(reader);
}

// The fields every table record begins with: name, 64-flag, xref index plus one,
// xref-dependent. 0 or -1.
template <typename Head> int ReadTableHead(CDwgBitReader& reader, Head& head) {
    head.name = reader.ReadText();
    head.flag64 = reader.ReadBit() != 0 ? 64 : 0;
    head.xrefIndex = reader.ReadBitShort();
    head.xrefDependent = reader.ReadBit();
    return reader.HasError() ? -1 : 0;
}

// A record parsed from DXF enters the entry list of its control, which becomes its owner.
inline void LinkToControl(CDwgObject& record, CDwgObject* control, CDwgHandle& controlRef) {
    auto* table = dynamic_cast<CDwgControlObject*>(control);
    if (table == nullptr) {
        return;
    }
    table->AddEntry(record.ownHandle);
    controlRef = table->ownHandle;
    controlRef.SetCode(HandleCodeSoftPointer);
}

} // namespace dwg
