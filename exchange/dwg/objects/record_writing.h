#pragma once
// The frame that every DWG encoder runs around its class's own fields: the type code, the common
// data of an entity or of a non-graphical object, the data-part size measured after the last
// data field, the handles, then the size prefix and the CRC. A record is built whole in the
// writer's buffer and reaches the file in one write at the end, so a failure anywhere leaves the
// file as it was.
//
// Counts stored beside their lists (reactors, entries, members) are checked before anything is
// written: a count above its list ends the encoder with -1, since a record whose count and
// handles disagree is unreadable.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

struct DwgTableRecordHead;

inline bool WritesR2000(const CDwgBitWriter& writer) {
    return writer.GetVersion() == DwgVersion::R2000;
}

// The type code of the object's record: its type number, except that the types R2000 alone
// numbers as fixed (OLE2FRAME 74, LWPOLYLINE 77, HATCH 78, XRECORD 79) go into an R13 or R14
// file under their class's number, which that file's class section lists and its readers know.
int16_t RecordTypeCode(const CDwgBitWriter& writer, const CDwgObject& object);
// Writes that code.
int WriteTypeCode(CDwgBitWriter& writer, const CDwgObject& object);

// The bits written from the type code up to the writer's position.
int32_t WrittenBits(const CDwgBitWriter& writer);

// Whether count items can be taken from a list of listCount: 0 <= count <= listCount.
inline bool CountFits(int64_t count, int64_t listCount) {
    return count >= 0 && count <= listCount;
}

// The first count handles of the list; -1 (nothing written) when the list holds fewer.
int WriteHandleRun(CDwgBitWriter& writer, const CDwgHandleList& list, int64_t count);
// The whole list.
int WriteHandleList(CDwgBitWriter& writer, const CDwgHandleList& list);
// The first count texts; -1 (nothing written) when there are fewer.
int WriteTextRun(CDwgBitWriter& writer, const std::vector<std::string>& texts, int64_t count);

int WriteBd3(CDwgBitWriter& writer, const DwgPoint3& point);
int WriteRd2(CDwgBitWriter& writer, double x, double y);
int WriteDd3(CDwgBitWriter& writer, const DwgPoint3& point, const DwgPoint3& defaults);
int WriteExtrusion(CDwgBitWriter& writer, const DwgPoint3& extrusion);

// BS 0 without extended data, else the object's extended-data block.
int WriteExtendedData(CDwgBitWriter& writer, const CDwgObject& object);

// The fields every table record begins with: name, the 64 flag (bit 0x40 of the flags alone),
// the xref index plus one, xref-dependent.
int WriteTableHead(CDwgBitWriter& writer, const DwgTableRecordHead& head);

// Steps of the non-entity frame: the R2000 size slot, own handle, extended data, the R13/R14
// size slot and the reactor count written (which the handles must then match).
int WriteObjectHead(CDwgBitWriter& writer, CDwgObject& object, int32_t reactorCount);
// The owner, reactorCount reactor handles and the extension dictionary.
int WriteObjectHandles(CDwgBitWriter& writer, const CDwgObject& object, const CDwgHandle& owner,
                       int32_t reactorCount);

// The size patched into the version's slot, the alignment, the size prefix, the CRC, and the
// record appended to the file.
int FinishRecord(CDwgBitWriter& writer, CDwgObject& object, int32_t dataBits);

// An entity record under the type code given: fields() writes the class's data, handles() its
// own handles, each 0 or -1. A writer that gives an object the record of another type (an
// LWPOLYLINE the POLYLINE of an R13 file) writes its common data all the same.
template <typename Fields, typename Handles>
int WriteEntityRecordOfType(CDwgBitWriter& writer, CDwgObject& object, int16_t typeCode,
                            Fields fields, Handles handles) {
    if (!CountFits(object.reactorCount, object.reactors.GetCount())) {
        return -1;
    }
    writer.Reset();
    if (writer.WriteBitShort(typeCode) != 0 || object.WriteCommonEntityData(writer) != 0 ||
        fields() != 0) {
        return -1;
    }
    const int32_t bits = WrittenBits(writer);
    if (object.WriteCommonEntityHandles(writer) != 0 || handles() != 0) {
        return -1;
    }
    return FinishRecord(writer, object, bits);
}

// The entity record of the object's own type (RecordTypeCode).
template <typename Fields, typename Handles>
int WriteEntityRecord(CDwgBitWriter& writer, CDwgObject& object, Fields fields, Handles handles) {
    return WriteEntityRecordOfType(writer, object, RecordTypeCode(writer, object), fields, handles);
}

template <typename Fields>
int WriteEntityRecord(CDwgBitWriter& writer, CDwgObject& object, Fields fields) {
    return WriteEntityRecord(writer, object, fields, [] { return 0; });
}

// A non-graphical record with its owner. Control objects pass a reactor count of 0: they write
// no reactor handles, so they state none.
template <typename Fields, typename Handles>
int WriteObjectRecord(CDwgBitWriter& writer, CDwgObject& object, const CDwgHandle& owner,
                      Fields fields, Handles handles, int32_t reactorCount) {
    if (!CountFits(reactorCount, object.reactors.GetCount())) {
        return -1;
    }
    writer.Reset();
    if (WriteTypeCode(writer, object) != 0 || WriteObjectHead(writer, object, reactorCount) != 0 ||
        fields() != 0) {
        return -1;
    }
    const int32_t bits = WrittenBits(writer);
    if (WriteObjectHandles(writer, object, owner, reactorCount) != 0 || handles() != 0) {
        return -1;
    }
    return FinishRecord(writer, object, bits);
}

template <typename Fields, typename Handles>
int WriteObjectRecord(CDwgBitWriter& writer, CDwgObject& object, const CDwgHandle& owner,
                      Fields fields, Handles handles) {
    return WriteObjectRecord(writer, object, owner, fields, handles, object.reactorCount);
}

} // namespace dwg
