#pragma once
// The steps that the control objects and the table records share: the DXF group loop of the
// TABLES section, the start of their DWG records, and the frames in which a table record's field
// description and group table run.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/object_frame.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_controls.h"

#include <string_view>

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

// The groups every table record reads alike: 2 the name, 5 (the handle, read before) entering the
// record into its control's list, 330 the control. Whether the group was one of them.
template <typename Record>
bool TakeRecordGroup(Record& record, const CDxfGroup& group, CDwgObject* control,
                     CDwgHandle& controlRef) {
    switch (group.code) {
    case 2:
        record.head.name = group.text;
        return true;
    case 5:
        LinkToControl(record, control, controlRef);
        return true;
    case 330:
        controlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        return false;
    }
}

// A table record's DWG record: the common object data and the head, the record's fields, then
// after the control, the reactors and the extension dictionary the record's handles.
template <typename Record, typename Fields, typename Handles>
int ReadTableRecordFields(Record& record, CDwgBitReader& reader, CDwgHandle& control, Fields fields,
                          Handles handles) {
    if (record.ReadCommonObjectData(reader) != 0 || ReadTableHead(reader, record.head) != 0) {
        return -1;
    }
    DwgFieldReader v(reader);
    if (!fields(v, record) || ReadTableObjectHandles(record, reader, control) != 0) {
        return -1;
    }
    return handles(v, record) ? 0 : -1;
}

// The encoder of the same record; a head it cannot write (a name too long for the file) fails it.
template <typename Record, typename Fields, typename Handles>
int WriteTableRecordFields(CDwgBitWriter& writer, Record& record, const CDwgHandle& control,
                           Fields fields, Handles handles) {
    DwgFieldWriter v(writer);
    return WriteObjectRecord(
        writer, record, control,
        [&] { return WriteTableHead(writer, record.head) == 0 && fields(v, record) ? 0 : -1; },
        [&] { return handles(v, record) ? 0 : -1; });
}

// A table record's DXF groups: hook sees every group first (the head, the rules that only the
// reader knows) and answers whether it took it; else the table takes it.
template <typename R, typename Hook>
int ReadTableRecordGroupTable(R& record, CDxfStream& stream, DxfGroupTable<R> table, Hook hook) {
    return ReadTableGroups(record, stream, TableBlocks::XDictionaryAndReactors,
                           [&](const CDxfGroup& group) {
                               if (!hook(group)) {
                                   TakeGroupOfTable(record, group, table);
                               }
                           });
}

// The record's head up to its marker, the table's groups, the extended data.
template <typename R>
int WriteTableRecordGroupTable(CDxfStream& stream, R& record, std::string_view typeName,
                               const CDwgHandle& control, std::string_view marker,
                               DxfGroupTable<R> table) {
    DxfRecordWriter w(stream);
    w.TableRecordHead(record, typeName, control, marker);
    return WriteDxfGroups(w, record, table).XData(record).Result();
}

// Rows of the head: 2 the name by the table-name rule or as held, 70 the 64-flag alone.
template <typename R> void WriteTableName(DxfRecordWriter& w, R& record) {
    w.Text(2, w.Stream().MakeTableName(record.head.name));
}

template <typename R> void WriteHeldName(DxfRecordWriter& w, R& record) {
    w.Text(2, record.head.name);
}

template <typename R> void WriteHeadFlags(DxfRecordWriter& w, R& record) {
    w.Int(70, record.head.flag64);
}

} // namespace dwg
