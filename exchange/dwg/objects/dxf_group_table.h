#pragma once
// A record's DXF groups described once, as a table of (code, member) rows in the order the writer
// puts them: the reader looks each group up in the table, the writer walks it. Both directions so
// agree on every code, on the unit of every value (angles held in radians, written in degrees) and
// on which versions carry a group. Rules that only one direction knows (a flag that a group's
// presence clears, text preparation on write) stay beside the table in the record's own code.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dxffile/dxf_group.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/object_frame.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace dwg {

// Output versions that carry a group: bit 0 R13, bit 1 R14, bit 2 R2000.
constexpr uint8_t DxfGroupR13R14 = 0x03;
constexpr uint8_t DxfGroupR2000 = 0x04;
constexpr uint8_t DxfGroupAll = 0x07;

enum class DxfGroupKind : uint8_t {
    // A subclass marker: written as group 100, never taken by the reader.
    Marker,
    Short,
    Real,
    // Held in radians, in degrees in the file.
    Angle,
    Text,
    // A hard pointer, written as the hexadecimal handle.
    Handle,
    // code, code + 10 and code + 20.
    Point,
    // x and y of a point, the z of every such point one shared real.
    PlanePoint,
    // The extrusion 210/220/230, left out when it is the default.
    Extrusion,
    // A short written as its decimal text; a text that does not begin with a number leaves it.
    ShortAsText,
    // A point held as separate reals: code, code + 10 and, when there is a z, code + 20.
    Reals,
    // Only written, by the row's write hook; the reader leaves the group to the record's hook.
    Written,
    // A 32-bit integer.
    Long,
    // One coordinate (index 0, 1 or 2) of a point.
    Coordinate,
    // A short of an array of four: the array and the index.
    ShortOf,
    // A point of a member of the record (a coordinate system's axis, a plane point), its reals
    // found by the row's function: code, code + 10 and, where the function gives a z, code + 20.
    PointAt,
    // A handle per group, code repeated: read ones are appended to the list and the count follows
    // the list; all the list holds is written.
    HandleList,
};

// One group of a record R. Exactly the members that the kind uses are set.
template <typename R> struct DxfGroupField {
    int code;
    DxfGroupKind kind;
    uint8_t versions = DxfGroupAll;
    int16_t R::*integer = nullptr;
    double R::*real = nullptr;
    std::string R::*text = nullptr;
    CDwgHandle R::*handle = nullptr;
    DwgPoint3 R::*point = nullptr;
    // A point of an array: the array and the index.
    DwgPoint3 (R::*points)[4] = nullptr;
    int index = 0;
    const char* marker = nullptr;
    // A real, angle or short equal to skipValue is left out of the file when skipDefault is set.
    bool skipDefault = false;
    double skipValue = 0.0;
    // The y and z of a point held as separate reals (x is real); z may be null.
    double R::*realY = nullptr;
    double R::*realZ = nullptr;
    // Writes the row instead of its kind: a prepared value, a group written only at times. The
    // reader still takes the group by the row's kind.
    void (*write)(DxfRecordWriter&, R&) = nullptr;
    int32_t R::*longInteger = nullptr;
    // The reference code a handle read from the file takes.
    int handleCode = HandleCodeHardPointer;
    // Whether the writer gives the file the row (always when null); the reader takes it always.
    bool (*when)(const R&) = nullptr;
    int16_t (R::*shorts)[4] = nullptr;
    // The real of axis 0, 1 or 2 of a PointAt row's point; null for an axis the point lacks.
    double* (*axisAt)(R&, int) = nullptr;
    CDwgHandleList R::*handles = nullptr;
};

// The row makers of the tables of record R.
template <typename R> struct DxfGroups {
    using Row = DxfGroupField<R>;

    static constexpr Row Marker(const char* name) {
        Row row{100, DxfGroupKind::Marker};
        row.marker = name;
        return row;
    }
    static constexpr Row Short(int code, int16_t R::*m, uint8_t versions = DxfGroupAll) {
        Row row{code, DxfGroupKind::Short, versions};
        row.integer = m;
        return row;
    }
    // Written only when the short is not skipValue.
    static constexpr Row ShortUnless(int code, int16_t R::*m, int16_t skipValue) {
        Row row = Short(code, m);
        row.skipDefault = true;
        row.skipValue = skipValue;
        return row;
    }
    static constexpr Row ShortUnlessZero(int code, int16_t R::*m) {
        return ShortUnless(code, m, 0);
    }
    static constexpr Row ShortAsText(int code, int16_t R::*m) {
        Row row{code, DxfGroupKind::ShortAsText};
        row.integer = m;
        return row;
    }
    static constexpr Row Real(int code, double R::*m, uint8_t versions = DxfGroupAll) {
        Row row{code, DxfGroupKind::Real, versions};
        row.real = m;
        return row;
    }
    // Written only when the value is not skipValue.
    static constexpr Row RealUnless(int code, double R::*m, double skipValue) {
        Row row = Real(code, m);
        row.skipDefault = true;
        row.skipValue = skipValue;
        return row;
    }
    // Group 39, written only when set.
    static constexpr Row Thickness(double R::*m) { return RealUnless(39, m, 0.0); }
    static constexpr Row Angle(int code, double R::*m) {
        Row row{code, DxfGroupKind::Angle};
        row.real = m;
        return row;
    }
    // Written only when the angle is not 0.
    static constexpr Row AngleUnlessZero(int code, double R::*m) {
        Row row = Angle(code, m);
        row.skipDefault = true;
        return row;
    }
    static constexpr Row Text(int code, std::string R::*m, uint8_t versions = DxfGroupAll) {
        Row row{code, DxfGroupKind::Text, versions};
        row.text = m;
        return row;
    }
    static constexpr Row Handle(int code, CDwgHandle R::*m, uint8_t versions = DxfGroupAll) {
        Row row{code, DxfGroupKind::Handle, versions};
        row.handle = m;
        return row;
    }
    static constexpr Row Long(int code, int32_t R::*m) {
        Row row{code, DxfGroupKind::Long};
        row.longInteger = m;
        return row;
    }
    // A handle read with the reference code handleCode.
    static constexpr Row HandleAs(int code, CDwgHandle R::*m, int handleCode) {
        Row row = Handle(code, m);
        row.handleCode = handleCode;
        return row;
    }
    static constexpr Row Point(int code, DwgPoint3 R::*m) {
        Row row{code, DxfGroupKind::Point};
        row.point = m;
        return row;
    }
    static constexpr Row PointOf(int code, DwgPoint3 (R::*array)[4], int index) {
        Row row{code, DxfGroupKind::Point};
        row.points = array;
        row.index = index;
        return row;
    }
    // x and y of the array's point, z the shared real.
    static constexpr Row PlanePointOf(int code, DwgPoint3 (R::*array)[4], int index, double R::*z) {
        Row row = PointOf(code, array, index);
        row.kind = DxfGroupKind::PlanePoint;
        row.real = z;
        return row;
    }
    static constexpr Row Extrusion(DwgPoint3 R::*m) {
        Row row{210, DxfGroupKind::Extrusion};
        row.point = m;
        return row;
    }
    // A point of three reals of the record; without z only x and y go and come.
    static constexpr Row Reals(int code, double R::*x, double R::*y, double R::*z = nullptr) {
        Row row{code, DxfGroupKind::Reals};
        row.real = x;
        row.realY = y;
        row.realZ = z;
        return row;
    }
    // A group that only write gives the file; the record's reader hook takes it.
    static constexpr Row Written(int code, void (*write)(DxfRecordWriter&, R&)) {
        Row row{code, DxfGroupKind::Written};
        row.write = write;
        return row;
    }
    // The coordinate axis (0 x, 1 y, 2 z) of the point, written only when not skipValue.
    static constexpr Row CoordinateUnless(int code, DwgPoint3 R::*m, int axis, double skipValue) {
        Row row{code, DxfGroupKind::Coordinate};
        row.point = m;
        row.index = axis;
        row.skipDefault = true;
        row.skipValue = skipValue;
        return row;
    }
    // The row read as it stands and written by write.
    static constexpr Row WrittenBy(Row row, void (*write)(DxfRecordWriter&, R&)) {
        row.write = write;
        return row;
    }
    // The short of the array at index, written only when it is not 0.
    static constexpr Row ShortOfUnlessZero(int code, int16_t (R::*array)[4], int index) {
        Row row{code, DxfGroupKind::ShortOf};
        row.shorts = array;
        row.index = index;
        row.skipDefault = true;
        return row;
    }
    static constexpr Row PointAt(int code, double* (*axisAt)(R&, int)) {
        Row row{code, DxfGroupKind::PointAt};
        row.axisAt = axisAt;
        return row;
    }
    // The row, carried only by the versions given.
    static constexpr Row OnlyIn(uint8_t versions, Row row) {
        row.versions = versions;
        return row;
    }
    // The row, written only when the record satisfies when.
    static constexpr Row When(bool (*when)(const R&), Row row) {
        row.when = when;
        return row;
    }
    // Handles of one code into the list, count following it; read with the reference code
    // handleCode.
    static constexpr Row HandleList(int code, CDwgHandleList R::*list, int32_t R::*count,
                                    int handleCode) {
        Row row{code, DxfGroupKind::HandleList};
        row.handles = list;
        row.longInteger = count;
        row.handleCode = handleCode;
        return row;
    }
};

namespace dxf_groups {

template <typename R> DwgPoint3& PointField(R& record, const DxfGroupField<R>& row) {
    return row.point != nullptr ? record.*row.point : (record.*row.points)[row.index];
}

// The real of a point held as separate reals that a group names; null for another code.
template <typename R> double* RealsCoordinate(R& record, const DxfGroupField<R>& row, int code) {
    if (code == row.code) {
        return &(record.*row.real);
    }
    if (code == row.code + 10) {
        return &(record.*row.realY);
    }
    if (code == row.code + 20 && row.realZ != nullptr) {
        return &(record.*row.realZ);
    }
    return nullptr;
}

// The coordinate of the point that a group of a point row names; null for another code.
template <typename R> double* Coordinate(R& record, const DxfGroupField<R>& row, int code) {
    if (row.kind == DxfGroupKind::Reals) {
        return RealsCoordinate(record, row, code);
    }
    if (row.kind == DxfGroupKind::PointAt) {
        const int axis = (code - row.code) / 10;
        return (code - row.code) % 10 == 0 && axis >= 0 && axis <= 2 ? row.axisAt(record, axis)
                                                                     : nullptr;
    }
    DwgPoint3& point = PointField(record, row);
    if (code == row.code) {
        return &point.x;
    }
    if (code == row.code + 10) {
        return &point.y;
    }
    if (code == row.code + 20) {
        return row.kind == DxfGroupKind::PlanePoint ? &(record.*row.real) : &point.z;
    }
    return nullptr;
}

// The coordinate a Coordinate row names, of a record or of a const record.
template <typename Record, typename R>
auto& CoordinateField(Record& record, const DxfGroupField<R>& row) {
    auto& point = record.*row.point;
    return row.index == 0 ? point.x : row.index == 1 ? point.y : point.z;
}

inline bool IsPointKind(DxfGroupKind kind) {
    return kind == DxfGroupKind::Point || kind == DxfGroupKind::PlanePoint ||
           kind == DxfGroupKind::Extrusion || kind == DxfGroupKind::Reals ||
           kind == DxfGroupKind::PointAt;
}

template <typename R> bool IsLeftOut(const R& record, const DxfGroupField<R>& row) {
    if (row.when != nullptr && !row.when(record)) {
        return true;
    }
    if (!row.skipDefault) {
        return false;
    }
    switch (row.kind) {
    case DxfGroupKind::Short:
        return record.*row.integer == row.skipValue;
    case DxfGroupKind::ShortOf:
        return (record.*row.shorts)[row.index] == row.skipValue;
    case DxfGroupKind::Coordinate:
        return CoordinateField(record, row) == row.skipValue;
    default:
        return record.*row.real == row.skipValue;
    }
}

template <typename R>
void WritePointAt(DxfRecordWriter& w, R& record, const DxfGroupField<R>& row) {
    const double* x = row.axisAt(record, 0);
    const double* y = row.axisAt(record, 1);
    if (const double* z = row.axisAt(record, 2)) {
        w.Point(row.code, *x, *y, *z);
    } else {
        w.Point(row.code, *x, *y);
    }
}

inline void TakeShortText(const std::string& text, int16_t& number) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    if (end != begin) {
        number = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(value)));
    }
}

} // namespace dxf_groups

template <typename R> using DxfGroupTable = std::type_identity_t<std::span<const DxfGroupField<R>>>;

// The group into the member of the first row that takes its code; false when no row does.
template <typename R>
bool TakeGroupOfTable(R& record, const CDxfGroup& group, DxfGroupTable<R> table) {
    for (const DxfGroupField<R>& row : table) {
        if (dxf_groups::IsPointKind(row.kind)) {
            if (double* coordinate = dxf_groups::Coordinate(record, row, group.code)) {
                *coordinate = group.real;
                return true;
            }
            continue;
        }
        if (row.code != group.code || row.kind == DxfGroupKind::Marker ||
            row.kind == DxfGroupKind::Written) {
            continue;
        }
        switch (row.kind) {
        case DxfGroupKind::Short:
            record.*row.integer = static_cast<int16_t>(group.integer);
            break;
        case DxfGroupKind::ShortAsText:
            dxf_groups::TakeShortText(group.text, record.*row.integer);
            break;
        case DxfGroupKind::Real:
            record.*row.real = group.real;
            break;
        case DxfGroupKind::Coordinate:
            dxf_groups::CoordinateField(record, row) = group.real;
            break;
        case DxfGroupKind::Angle:
            record.*row.real = DegreesToRadians(group.real);
            break;
        case DxfGroupKind::Text:
            record.*row.text = group.text;
            break;
        case DxfGroupKind::Long:
            record.*row.longInteger = group.integer;
            break;
        case DxfGroupKind::ShortOf:
            (record.*row.shorts)[row.index] = static_cast<int16_t>(group.integer);
            break;
        case DxfGroupKind::HandleList:
            record.*row.longInteger =
                (record.*row.handles).AppendCopy(HandleFromDxf(group.text, row.handleCode));
            break;
        default:
            record.*row.handle = HandleFromDxf(group.text, row.handleCode);
            break;
        }
        return true;
    }
    return false;
}

// The rows that the writer's output version carries, in table order.
template <typename R>
DxfRecordWriter& WriteDxfGroups(DxfRecordWriter& w, R& record, DxfGroupTable<R> table) {
    const uint8_t version = static_cast<uint8_t>(1U << w.Stream().GetVersion());
    for (const DxfGroupField<R>& row : table) {
        if ((row.versions & version) == 0 || dxf_groups::IsLeftOut(record, row)) {
            continue;
        }
        if (row.write != nullptr) {
            row.write(w, record);
            continue;
        }
        switch (row.kind) {
        case DxfGroupKind::Marker:
            w.Text(100, row.marker);
            break;
        case DxfGroupKind::Short:
            w.Int(row.code, record.*row.integer);
            break;
        case DxfGroupKind::Long:
            w.Int(row.code, record.*row.longInteger);
            break;
        case DxfGroupKind::ShortAsText:
            w.Text(row.code, std::to_string(record.*row.integer));
            break;
        case DxfGroupKind::Real:
            w.Real(row.code, record.*row.real);
            break;
        case DxfGroupKind::Angle:
            w.Angle(row.code, record.*row.real);
            break;
        case DxfGroupKind::Text:
            w.Text(row.code, record.*row.text);
            break;
        case DxfGroupKind::Handle:
            w.Handle(row.code, (record.*row.handle).Resolve(record.ownHandle));
            break;
        case DxfGroupKind::Point:
            w.Point(row.code, dxf_groups::PointField(record, row));
            break;
        case DxfGroupKind::PlanePoint: {
            const DwgPoint3& point = dxf_groups::PointField(record, row);
            w.Point(row.code, point.x, point.y, record.*row.real);
            break;
        }
        case DxfGroupKind::Extrusion:
            w.Extrusion(record.*row.point);
            break;
        case DxfGroupKind::Reals:
            if (row.realZ != nullptr) {
                w.Point(row.code, record.*row.real, record.*row.realY, record.*row.realZ);
            } else {
                w.Point(row.code, record.*row.real, record.*row.realY);
            }
            break;
        case DxfGroupKind::Coordinate:
            w.Real(row.code, dxf_groups::CoordinateField(record, row));
            break;
        case DxfGroupKind::Written:
            break;
        case DxfGroupKind::ShortOf:
            w.Int(row.code, (record.*row.shorts)[row.index]);
            break;
        case DxfGroupKind::PointAt:
            dxf_groups::WritePointAt(w, record, row);
            break;
        case DxfGroupKind::HandleList:
            for (int i = 0; i < (record.*row.handles).GetCount(); ++i) {
                w.Handle(row.code, *(record.*row.handles).GetAt(i));
            }
            break;
        }
    }
    return w;
}

// An entity's DXF parser over its table. hook sees every group first (the rules that only the
// reader knows); a hook that answers true has taken the group itself. Else the table takes the
// group, else the common entity groups do.
template <typename R, typename Hook>
int ReadEntityGroupTable(R& record, CDxfStream& stream, DxfGroupTable<R> table, Hook hook) {
    return ReadEntityGroups(record, stream, [&](const CDxfGroup& group) {
        if constexpr (std::is_void_v<decltype(hook(group))>) {
            hook(group);
        } else if (hook(group)) {
            return true;
        }
        return TakeGroupOfTable(record, group, table);
    });
}

template <typename R>
int ReadEntityGroupTable(R& record, CDxfStream& stream, DxfGroupTable<R> table) {
    return ReadEntityGroupTable(record, stream, table, [](const CDxfGroup&) {});
}

// The entity head, the table's groups, the extended data.
template <typename R>
int WriteEntityGroupTable(CDxfStream& stream, R& record, std::string_view typeName,
                          DxfGroupTable<R> table) {
    DxfRecordWriter w(stream);
    w.EntityHead(record, typeName);
    return WriteDxfGroups(w, record, table).XData(record).Result();
}

// A non-graphical object's DXF parser over its table; groups the table does not take go to the
// common object groups.
template <typename R>
int ReadObjectGroupTable(R& record, CDxfStream& stream, DxfGroupTable<R> table) {
    return ReadObjectGroups(record, stream, [&](const CDxfGroup& group) {
        return TakeGroupOfTable(record, group, table);
    });
}

// The object head, the table's groups, the extended data.
template <typename R>
int WriteObjectGroupTable(CDxfStream& stream, R& record, std::string_view typeName,
                          DxfGroupTable<R> table) {
    DxfRecordWriter w(stream);
    w.ObjectHead(record, typeName);
    return WriteDxfGroups(w, record, table).XData(record).Result();
}

// A non-graphical object's DXF parser over its table, hook seeing every group first as
// ReadEntityGroupTable's does.
template <typename R, typename Hook>
int ReadObjectGroupTable(R& record, CDxfStream& stream, DxfGroupTable<R> table, Hook hook) {
    return ReadObjectGroups(record, stream, [&](const CDxfGroup& group) {
        if constexpr (std::is_void_v<decltype(hook(group))>) {
            hook(group);
        } else if (hook(group)) {
            return true;
        }
        return TakeGroupOfTable(record, group, table);
    });
}

} // namespace dwg
