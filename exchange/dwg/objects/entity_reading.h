#pragma once
// The reading steps that the entity classes share: taking DWG fields one by one so that a failed
// read leaves the fields after it at their defaults, the frame of an entity record, and the DXF
// group loop with its small group takers.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/object_frame.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <vector>

namespace dwg {

inline void SetEntityType(CDwgObject& object, int16_t type) {
    object.typeNumber = type;
    object.classObjectFlag = ClassObjectEntity;
}

// BLOCK, ENDBLK, SEQEND and the vertices: entities that the OBJECTS writer does not take.
inline void SetOwnedEntityType(CDwgObject& object, int16_t type) {
    object.typeNumber = type;
    object.classObjectFlag = ClassObjectOther;
}

// An RC flag byte as the 16-bit value it stands for.
inline int16_t SignExtendedChar(uint8_t value) {
    return static_cast<int16_t>(static_cast<int8_t>(value));
}

inline CDwgHandle WithCode(const CDwgHandle& handle, int code) {
    CDwgHandle copy(handle);
    copy.SetCode(code);
    return copy;
}

// A field takes the value just read only when the read succeeded, so a failed decode leaves
// the fields after it at their defaults.
template <typename T, typename V> inline bool Take(const CDwgBitReader& reader, T& field, V value) {
    if (reader.HasError()) {
        return false;
    }
    field = static_cast<T>(value);
    return true;
}

// One BD appended to the values; false, and nothing appended, when the read failed.
inline bool AppendBitDouble(CDwgBitReader& reader, std::vector<double>& values) {
    const double value = reader.ReadBitDouble();
    if (reader.HasError()) {
        return false;
    }
    values.push_back(value);
    return true;
}

inline bool TakeBd3(CDwgBitReader& reader, DwgPoint3& point) {
    return Take(reader, point.x, reader.ReadBitDouble()) &&
           Take(reader, point.y, reader.ReadBitDouble()) &&
           Take(reader, point.z, reader.ReadBitDouble());
}

inline bool TakeExtrusion(CDwgBitReader& reader, DwgPoint3& point) {
    DwgPoint3 read;
    reader.ReadBitExtrusion(read.x, read.y, read.z);
    return Take(reader, point, read);
}

inline bool TakeThickness(CDwgBitReader& reader, double& thickness) {
    return Take(reader, thickness, reader.ReadBitThickness());
}

inline bool TakeDd3(CDwgBitReader& reader, DwgPoint3& point, const DwgPoint3& defaults) {
    return Take(reader, point.x, reader.ReadBitDoubleDefault(defaults.x)) &&
           Take(reader, point.y, reader.ReadBitDoubleDefault(defaults.y)) &&
           Take(reader, point.z, reader.ReadBitDoubleDefault(defaults.z));
}

// Whether count items of at least bitsPerItem bits each can still follow; a count of 0 or below
// reads nothing and passes. Counts from a file are checked so before anything is allocated.
inline bool FitsCount(CDwgBitReader& reader, int64_t count, int bitsPerItem) {
    return count <= 0 || reader.CheckCount(count, bitsPerItem);
}

// count handles appended to the list, the count checked first. 0 or -1.
inline int ReadHandleRun(CDwgBitReader& reader, int64_t count, CDwgHandleList& handles) {
    if (!FitsCount(reader, count, MinHandleBits)) {
        return -1;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (handles.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    }
    return 0;
}

// The record's common data, the class's own fields, then the common handles.
template <typename Fields>
int ReadEntityRecord(CDwgObject& object, CDwgBitReader& reader, Fields fields) {
    if (object.ReadCommonEntityData(reader) != 0 || !fields()) {
        return -1;
    }
    return object.ReadCommonEntityHandles(reader);
}

// The DXF parser loop of every class: take says whether the group is one of the class's own;
// every other group goes to the common entity groups.
template <typename TakeGroup>
int ReadEntityGroups(CDwgObject& object, CDxfStream& stream, TakeGroup take) {
    return ReadDxfGroupLoop(object, stream, stream.ReadGroup(), [&](const CDxfGroup& group) {
        return take(group) || object.ReadDxfCommonEntityGroup(stream) != -1;
    });
}

// Groups xCode, xCode + 10 and xCode + 20 are the x, y and z of a point.
inline bool TakePointGroup(const CDxfGroup& group, int xCode, DwgPoint3& point) {
    if (group.code == xCode) {
        point.x = group.real;
    } else if (group.code == xCode + 10) {
        point.y = group.real;
    } else if (group.code == xCode + 20) {
        point.z = group.real;
    } else {
        return false;
    }
    return true;
}

inline bool TakeExtrusionGroup(const CDxfGroup& group, DwgPoint3& extrusion) {
    return TakePointGroup(group, 210, extrusion);
}

inline bool TakeReal(const CDxfGroup& group, int code, double& field) {
    if (group.code != code) {
        return false;
    }
    field = group.real;
    return true;
}

inline bool TakeShort(const CDxfGroup& group, int code, int16_t& field) {
    if (group.code != code) {
        return false;
    }
    field = static_cast<int16_t>(group.integer);
    return true;
}

inline bool TakeAngle(const CDxfGroup& group, int code, double& field) {
    if (group.code != code) {
        return false;
    }
    field = DegreesToRadians(group.real);
    return true;
}

// Handles one after another into the list until one of code 3 (with at least one byte when
// closingNeedsBytes): the owned entities' list that the SEQEND closes. The record's bounds end a
// list that never closes. 0 or -1.
inline int ReadOwnedHandles(CDwgBitReader& reader, CDwgHandleList& list, bool closingNeedsBytes) {
    for (;;) {
        if (list.ReadDwgHandle(reader) < 0) {
            return -1;
        }
        const CDwgHandle* last = list.GetAt(list.GetCount() - 1);
        if (last->GetCode() == HandleCodeHardOwner &&
            (!closingNeedsBytes || last->GetByteCount() > 0)) {
            return 0;
        }
    }
}

} // namespace dwg
