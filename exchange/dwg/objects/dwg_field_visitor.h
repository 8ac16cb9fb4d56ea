#pragma once
// A record's own DWG fields described once, as a function of a field visitor and the record:
//
//     constexpr auto CircleFields = [](auto& v, CDwgCircle& e) {
//         return v.BD3(e.centre) && v.BD(e.radius) && v.BT(e.thickness) && v.BE(e.extrusion);
//     };
//
// The decoder runs the description with the reading visitor, the encoder with the writing one,
// so both take the same fields in the same order with the same types. Every primitive gives false
// at its first failure. The reader stores a value only when its read succeeded, so a failed
// decode leaves the fields after it at their defaults. Lines that only one direction knows go
// into OnRead or OnWrite beside the fields, and a value that the writer prepares from a field
// (a text converted for the file, a value brought into range) into WriteAs.

#include "exchange/dwg/database/dwg_ptr_list.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/object_frame.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dwg {

namespace field_visitor {

// A hook gives nothing (it cannot fail) or whether it succeeded.
template <typename Hook> bool RunHook(Hook hook) {
    if constexpr (std::is_void_v<decltype(hook())>) {
        hook();
        return true;
    } else {
        return hook();
    }
}

} // namespace field_visitor

class DwgFieldReader {
public:
    explicit DwgFieldReader(CDwgBitReader& reader) : m_reader(reader) {}

    bool IsR2000() const { return m_reader.IsR2000(); }

    bool B(int16_t& field) { return Take(m_reader, field, m_reader.ReadBit()); }
    // A raw char, sign-extended.
    bool RC(int16_t& field) {
        return Take(m_reader, field, SignExtendedChar(m_reader.ReadRawChar()));
    }
    bool BS(int16_t& field) { return Take(m_reader, field, m_reader.ReadBitShort()); }
    bool BB(int16_t& field) { return Take(m_reader, field, m_reader.ReadBitPair()); }
    bool BD(double& field) { return Take(m_reader, field, m_reader.ReadBitDouble()); }
    bool RD(double& field) { return Take(m_reader, field, m_reader.ReadRawDouble()); }
    bool DD(double& field, double defaultValue) {
        return Take(m_reader, field, m_reader.ReadBitDoubleDefault(defaultValue));
    }
    bool BT(double& field) { return TakeThickness(m_reader, field); }
    bool BE(DwgPoint3& field) { return TakeExtrusion(m_reader, field); }
    bool TV(std::string& field) { return Take(m_reader, field, m_reader.ReadText()); }
    bool BD3(DwgPoint3& point) { return TakeBd3(m_reader, point); }
    // x and y as raw doubles.
    bool RD2(DwgPoint3& point) { return RD(point.x) && RD(point.y); }
    bool DD3(DwgPoint3& point, const DwgPoint3& defaults) {
        return TakeDd3(m_reader, point, defaults);
    }
    bool H(CDwgHandle& handle) { return handle.ReadDwg(m_reader) == 0; }
    bool BL(int32_t& field) { return Take(m_reader, field, m_reader.ReadBitLong()); }
    // A BL count of items of at least bitsPerItem bits each; a count the bits left cannot hold
    // is refused.
    bool BLCount(int32_t& count, int bitsPerItem) {
        return BL(count) && FitsCount(m_reader, count, bitsPerItem);
    }
    // count raw bytes.
    bool Bytes(std::vector<uint8_t>& data, int32_t count) {
        return m_reader.ReadByteArray(data, count) >= 0;
    }
    // count (x, y) pairs of raw doubles, appended to the two lists.
    bool RD2List(std::vector<double>& xs, std::vector<double>& ys, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            double x = 0.0;
            double y = 0.0;
            if (!RD(x) || !RD(y)) {
                return false;
            }
            xs.push_back(x);
            ys.push_back(y);
        }
        return true;
    }
    // Handles up to the one that closes an owned-entity list (ReadOwnedHandles).
    bool OwnedHandles(CDwgHandleList& list, bool closingNeedsBytes) {
        return ReadOwnedHandles(m_reader, list, closingNeedsBytes) == 0;
    }

    // The field, which the writer gives the file as value instead.
    template <typename T> T& WriteAs(T& field, const T&) { return field; }
    template <typename Hook> bool OnRead(Hook hook) { return field_visitor::RunHook(hook); }
    template <typename Hook> bool OnWrite(Hook) { return true; }

    // Whether count items of at least bitsPerItem bits each can still follow (a negative count
    // cannot); the writer's lists hold theirs.
    bool Fits(int64_t count, int bitsPerItem) { return m_reader.CheckCount(count, bitsPerItem); }
    // The item at index of a list: the reader appends it (the index is the list's size), the
    // writer writes the list's item.
    bool BDAt(std::vector<double>& values, size_t) { return AppendBitDouble(m_reader, values); }
    bool RDAt(std::vector<double>& values, size_t) {
        return Append(values, m_reader.ReadRawDouble());
    }
    bool DDAt(std::vector<double>& values, size_t, double defaultValue) {
        return Append(values, m_reader.ReadBitDoubleDefault(defaultValue));
    }
    // A list of points with AddPoint(x, y, z) and GetAt(index).
    template <typename Points> bool BD3At(Points& points, int) {
        DwgPoint3 point;
        if (!TakeBd3(m_reader, point)) {
            return false;
        }
        points.AddPoint(point.x, point.y, point.z);
        return true;
    }
    // A raw char as its value 0 to 255.
    bool RCU(int16_t& field) {
        return Take(m_reader, field, static_cast<int16_t>(m_reader.ReadRawChar()));
    }
    // Raw bytes filling the field.
    bool Bytes(std::span<uint8_t> field) {
        return m_reader.ReadBytes(field, static_cast<int>(field.size())) >= 0;
    }
    // count handles appended to the list; a count below 0 or above what the record can still
    // hold fails before anything is read.
    bool HRun(CDwgHandleList& list, int64_t count) {
        return count >= 0 && ReadHandleRun(m_reader, count, list) == 0;
    }
    bool IsR13() const { return m_reader.GetVersion() == DwgVersion::R13; }
    bool IsR14() const { return m_reader.GetVersion() == DwgVersion::R14; }
    // count texts appended to the list; a count below 0 or above what the bits left can hold is
    // refused.
    bool TVList(std::vector<std::string>& texts, int32_t count) {
        constexpr int MinTextBits = 2;
        if (!m_reader.CheckCount(count, MinTextBits)) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            std::string text;
            if (!TV(text)) {
                return false;
            }
            texts.push_back(std::move(text));
        }
        return true;
    }
    // Passes over whatever of the object's data stands before its handles.
    bool ToHandles(CDwgObject& object) { return object.MoveToHandles(m_reader) == 0; }
    bool BSAt(std::vector<int16_t>& values, size_t) {
        return Append(values, m_reader.ReadBitShort());
    }
    // The item at index of an owning list, its fields a description: the reader reads a new
    // item and adds it to the list only once it is read whole; the writer writes the list's
    // item, and a list without one fails.
    template <typename Item, typename Fields>
    bool ItemAt(CDwgPtrList<Item>& list, int, Fields fields) {
        auto item = std::make_unique<Item>();
        if (!fields(*this, *item)) {
            return false;
        }
        list.Add(std::move(item));
        return true;
    }

    // count, or in the reader as many items of at least bitsPerItem bits as the bits left can
    // hold when they hold fewer: a count from a damaged record reads what the record has.
    int64_t FittingCount(int64_t count, int bitsPerItem) const {
        return std::min<int64_t>(count, m_reader.GetBitsLeft() / std::max(1, bitsPerItem));
    }
    // A BS count of items of at least bitsPerItem bits each; a count the bits left cannot hold
    // is refused, one of 0 or below passes and reads nothing.
    bool BSCount(int16_t& count, int bitsPerItem) {
        return BS(count) && FitsCount(m_reader, count, bitsPerItem);
    }
    bool BLAt(std::vector<int32_t>& values, size_t) {
        return Append(values, m_reader.ReadBitLong());
    }
    bool TVAt(std::vector<std::string>& texts, size_t) {
        return Append(texts, m_reader.ReadText());
    }

private:
    // The value read, appended unless its read failed.
    template <typename T> bool Append(std::vector<T>& values, std::type_identity_t<T> value) {
        if (m_reader.HasError()) {
            return false;
        }
        values.push_back(std::move(value));
        return true;
    }

    CDwgBitReader& m_reader;
};

class DwgFieldWriter {
public:
    explicit DwgFieldWriter(CDwgBitWriter& writer) : m_writer(writer) {}

    bool IsR2000() const { return WritesR2000(m_writer); }

    bool B(int16_t field) { return m_writer.WriteBit(field) == 0; }
    bool RC(int16_t field) { return m_writer.WriteRawChar(static_cast<uint8_t>(field)) == 0; }
    bool BS(int16_t field) { return m_writer.WriteBitShort(field) == 0; }
    bool BB(int16_t field) { return m_writer.WriteBitPair(field) == 0; }
    bool BD(double field) { return m_writer.WriteBitDouble(field) == 0; }
    bool RD(double field) { return m_writer.WriteRawDouble(field) == 0; }
    bool DD(double field, double defaultValue) {
        return m_writer.WriteBitDoubleDefault(field, defaultValue) == 0;
    }
    bool BT(double field) { return m_writer.WriteBitThickness(field) == 0; }
    bool BE(const DwgPoint3& field) { return WriteExtrusion(m_writer, field) == 0; }
    bool TV(const std::string& field) { return m_writer.WriteText(field) == 0; }
    bool BD3(const DwgPoint3& point) { return WriteBd3(m_writer, point) == 0; }
    bool RD2(const DwgPoint3& point) { return WriteRd2(m_writer, point.x, point.y) == 0; }
    bool DD3(const DwgPoint3& point, const DwgPoint3& defaults) {
        return WriteDd3(m_writer, point, defaults) == 0;
    }
    bool H(const CDwgHandle& handle) { return m_writer.WriteHandle(handle) == 0; }
    bool BL(int32_t field) { return m_writer.WriteBitLong(field) == 0; }
    bool BLCount(int32_t count, int) { return BL(count); }
    // The first count bytes; fewer held are refused.
    bool Bytes(const std::vector<uint8_t>& data, int32_t count) {
        return m_writer.WriteByteArray(data, count) == 0;
    }
    // The first count pairs; lists that hold fewer are refused before anything is written.
    bool RD2List(const std::vector<double>& xs, const std::vector<double>& ys, int32_t count) {
        if (!CountFits(count, static_cast<int64_t>(std::min(xs.size(), ys.size())))) {
            return false;
        }
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            if (WriteRd2(m_writer, xs[i], ys[i]) != 0) {
                return false;
            }
        }
        return true;
    }
    bool OwnedHandles(const CDwgHandleList& list, bool) {
        return WriteHandleList(m_writer, list) == 0;
    }

    template <typename T> T WriteAs(const T&, T value) { return value; }
    template <typename Hook> bool OnRead(Hook) { return true; }
    template <typename Hook> bool OnWrite(Hook hook) { return field_visitor::RunHook(hook); }

    bool Fits(int64_t, int) { return true; }
    bool BDAt(const std::vector<double>& values, size_t index) { return BD(values[index]); }
    bool RDAt(const std::vector<double>& values, size_t index) { return RD(values[index]); }
    bool DDAt(const std::vector<double>& values, size_t index, double defaultValue) {
        return DD(values[index], defaultValue);
    }
    template <typename Points> bool BD3At(const Points& points, int index) {
        return BD3(*points.GetAt(index));
    }
    bool RCU(int16_t field) { return m_writer.WriteRawChar(static_cast<uint8_t>(field)) == 0; }
    bool Bytes(std::span<const uint8_t> field) { return m_writer.WriteBytes(field) == 0; }
    // The first count handles of the list; a list of fewer fails before anything is written.
    bool HRun(const CDwgHandleList& list, int64_t count) {
        return WriteHandleRun(m_writer, list, count) == 0;
    }
    bool IsR13() const { return m_writer.GetVersion() == DwgVersion::R13; }
    bool IsR14() const { return m_writer.GetVersion() == DwgVersion::R14; }
    // The first count texts; fewer held are refused before anything is written.
    bool TVList(const std::vector<std::string>& texts, int32_t count) {
        return WriteTextRun(m_writer, texts, count) == 0;
    }
    bool ToHandles(const CDwgObject&) { return true; }
    bool BSAt(const std::vector<int16_t>& values, size_t index) { return BS(values[index]); }
    template <typename Item, typename Fields>
    bool ItemAt(const CDwgPtrList<Item>& list, int index, Fields fields) {
        Item* item = list.GetAt(index);
        return item != nullptr && fields(*this, *item);
    }

    int64_t FittingCount(int64_t count, int) const { return count; }
    bool BSCount(int16_t count, int) { return BS(count); }
    bool BLAt(const std::vector<int32_t>& values, size_t index) { return BL(values[index]); }
    bool TVAt(const std::vector<std::string>& texts, size_t index) { return TV(texts[index]); }

private:
    CDwgBitWriter& m_writer;
};

// An entity record whose own fields (and own handles, after the common ones) are descriptions.
template <typename Record, typename Fields, typename Handles>
int ReadEntityFields(Record& record, CDwgBitReader& reader, Fields fields, Handles handles) {
    DwgFieldReader v(reader);
    if (ReadEntityRecord(record, reader, [&] { return fields(v, record); }) != 0) {
        return -1;
    }
    return handles(v, record) ? 0 : -1;
}

template <typename Record, typename Fields>
int ReadEntityFields(Record& record, CDwgBitReader& reader, Fields fields) {
    return ReadEntityFields(record, reader, fields, [](auto&, Record&) { return true; });
}

template <typename Record, typename Fields, typename Handles>
int WriteEntityFields(CDwgBitWriter& writer, Record& record, Fields fields, Handles handles) {
    DwgFieldWriter v(writer);
    return WriteEntityRecord(
        writer, record, [&] { return fields(v, record) ? 0 : -1; },
        [&] { return handles(v, record) ? 0 : -1; });
}

template <typename Record, typename Fields>
int WriteEntityFields(CDwgBitWriter& writer, Record& record, Fields fields) {
    return WriteEntityFields(writer, record, fields, [](auto&, Record&) { return true; });
}

// A non-graphical object whose own fields are a description, between its common data and its
// parent, reactors and extension dictionary.
template <typename Record, typename Fields>
int ReadObjectFields(Record& record, CDwgBitReader& reader, CDwgHandle& parent, Fields fields) {
    DwgFieldReader v(reader);
    return ReadObjectFrame(record, reader, parent, [&] { return fields(v, record) ? 0 : -1; });
}

template <typename Record, typename Fields>
int WriteObjectFields(CDwgBitWriter& writer, Record& record, const CDwgHandle& parent,
                      Fields fields) {
    DwgFieldWriter v(writer);
    return WriteObjectRecord(
        writer, record, parent, [&] { return fields(v, record) ? 0 : -1; }, [] { return 0; });
}

// One value the encoder gives the file: an integer (a bit, a char as its byte, a short, a long,
// a count, a handle's reference code), a real, a text, or bytes (a handle's value, raw data).
using DwgFieldValue = std::variant<int64_t, double, std::string, std::vector<uint8_t>>;

// The described fields of a record as the encoder of a version gives them to the file, in order:
// prepared values where the writer prepares them, points as their coordinates, handles as their
// reference code and value. Two records whose lists are equal write the same fields.
class DwgFieldLister {
public:
    explicit DwgFieldLister(DwgVersion version) : m_version(version) {}

    DwgVersion GetVersion() const { return m_version; }
    bool IsR2000() const { return m_version == DwgVersion::R2000; }
    const std::vector<DwgFieldValue>& GetValues() const { return m_values; }

    bool B(int16_t field) { return Add(int64_t{field != 0 ? 1 : 0}); }
    bool RC(int16_t field) { return Add(int64_t{static_cast<uint8_t>(field)}); }
    bool BS(int16_t field) { return Add(int64_t{field}); }
    bool BD(double field) { return Add(field); }
    bool RD(double field) { return Add(field); }
    bool DD(double field, double) { return Add(field); }
    bool BT(double field) { return Add(field); }
    bool BE(const DwgPoint3& field) { return BD3(field); }
    bool TV(const std::string& field) { return Add(field); }
    bool BD3(const DwgPoint3& point) { return Add(point.x) && Add(point.y) && Add(point.z); }
    bool RD2(const DwgPoint3& point) { return Add(point.x) && Add(point.y); }
    bool DD3(const DwgPoint3& point, const DwgPoint3&) { return BD3(point); }
    bool H(const CDwgHandle& handle) {
        const std::span<const uint8_t> bytes = handle.GetBytes();
        return Add(int64_t{handle.GetCode()}) &&
               Add(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    bool BL(int32_t field) { return Add(int64_t{field}); }
    bool BLCount(int32_t count, int) { return BL(count); }
    bool Bytes(const std::vector<uint8_t>& data, int32_t count) {
        if (!CountFits(count, static_cast<int64_t>(data.size()))) {
            return false;
        }
        return Add(std::vector<uint8_t>(data.begin(), data.begin() + count));
    }
    bool RD2List(const std::vector<double>& xs, const std::vector<double>& ys, int32_t count) {
        if (!CountFits(count, static_cast<int64_t>(std::min(xs.size(), ys.size())))) {
            return false;
        }
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            Add(xs[i]);
            Add(ys[i]);
        }
        return true;
    }

    template <typename T> T WriteAs(const T&, T value) { return value; }
    template <typename Hook> bool OnRead(Hook) { return true; }
    template <typename Hook> bool OnWrite(Hook hook) { return field_visitor::RunHook(hook); }

    // The primitives of the writing visitor, listed as it gives them to the file. An item or a
    // run that its list does not hold fails, as the writer refuses it.
    int64_t FittingCount(int64_t count, int) const { return count; }
    bool BB(int16_t field) { return Add(int64_t{field}); }
    bool Fits(int64_t, int) { return true; }
    bool BDAt(const std::vector<double>& values, size_t index) {
        return index < values.size() && BD(values[index]);
    }
    bool RDAt(const std::vector<double>& values, size_t index) {
        return index < values.size() && RD(values[index]);
    }
    bool DDAt(const std::vector<double>& values, size_t index, double defaultValue) {
        return index < values.size() && DD(values[index], defaultValue);
    }
    template <typename Points> bool BD3At(const Points& points, int index) {
        const auto* point = points.GetAt(index);
        return point != nullptr && BD3(*point);
    }
    bool RCU(int16_t field) { return RC(field); }
    bool Bytes(std::span<const uint8_t> field) {
        return Add(std::vector<uint8_t>(field.begin(), field.end()));
    }
    // The first count handles of the list; a list of fewer fails before anything is listed.
    bool HRun(const CDwgHandleList& list, int64_t count) {
        if (!CountFits(count, list.GetCount())) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            H(*list.GetAt(i));
        }
        return true;
    }
    bool OwnedHandles(const CDwgHandleList& list, bool) { return HRun(list, list.GetCount()); }
    bool ToHandles(const CDwgObject&) { return true; }
    bool IsR13() const { return m_version == DwgVersion::R13; }
    bool IsR14() const { return m_version == DwgVersion::R14; }
    bool TVList(const std::vector<std::string>& texts, int32_t count) {
        if (!CountFits(count, static_cast<int64_t>(texts.size()))) {
            return false;
        }
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            TV(texts[i]);
        }
        return true;
    }
    bool BSCount(int16_t count, int) { return BS(count); }
    bool BLAt(const std::vector<int32_t>& values, size_t index) {
        return index < values.size() && BL(values[index]);
    }
    bool TVAt(const std::vector<std::string>& texts, size_t index) {
        return index < texts.size() && TV(texts[index]);
    }
    bool BSAt(const std::vector<int16_t>& values, size_t index) {
        return index < values.size() && BS(values[index]);
    }
    template <typename Item, typename Fields>
    bool ItemAt(const CDwgPtrList<Item>& list, int index, Fields fields) {
        Item* item = list.GetAt(index);
        return item != nullptr && fields(*this, *item);
    }
    // The head every table record begins with, written beside its description: the name, the
    // 64-flag as a bit, the xref index plus one and the xref-dependent bit.
    template <typename Head> bool TableHead(const Head& head) {
        return TV(head.name) && B(static_cast<int16_t>(head.flag64 & 64)) && BS(head.xrefIndex) &&
               B(head.xrefDependent);
    }

private:
    // Made in place: a value moved through a temporary variant draws a false warning from GCC.
    template <typename T> bool Add(T&& value) {
        m_values.emplace_back(std::forward<T>(value));
        return true;
    }

    DwgVersion m_version;
    std::vector<DwgFieldValue> m_values;
};

// A record's descriptions (its fields, then its handles) run by the lister.
template <typename Record, typename... Descriptions>
bool ListFields(DwgFieldLister& lister, Record& record, Descriptions... descriptions) {
    return (descriptions(lister, record) && ...);
}

// A non-graphical object whose own fields and own handles (after its extension dictionary) are
// descriptions.
template <typename Record, typename Fields, typename Handles>
int ReadObjectFields(Record& record, CDwgBitReader& reader, CDwgHandle& parent, Fields fields,
                     Handles handles) {
    DwgFieldReader v(reader);
    if (ReadObjectFrame(record, reader, parent, [&] { return fields(v, record) ? 0 : -1; }) != 0) {
        return -1;
    }
    return handles(v, record) ? 0 : -1;
}

template <typename Record, typename Fields, typename Handles>
int WriteObjectFields(CDwgBitWriter& writer, Record& record, const CDwgHandle& parent,
                      Fields fields, Handles handles) {
    DwgFieldWriter v(writer);
    return WriteObjectRecord(
        writer, record, parent, [&] { return fields(v, record) ? 0 : -1; },
        [&] { return handles(v, record) ? 0 : -1; });
}

} // namespace dwg
