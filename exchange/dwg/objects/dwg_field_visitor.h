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

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/record_writing.h"

#include <string>
#include <type_traits>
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

    // The field, which the writer gives the file as value instead.
    template <typename T> T& WriteAs(T& field, const T&) { return field; }
    template <typename Hook> bool OnRead(Hook hook) { return field_visitor::RunHook(hook); }
    template <typename Hook> bool OnWrite(Hook) { return true; }

    bool IsR13() const { return m_reader.GetVersion() == DwgVersion::R13; }
    bool BL(int32_t& field) { return Take(m_reader, field, m_reader.ReadBitLong()); }
    // Whether the bits left can hold count items of at least bitsPerItem bits each.
    bool FitsCount(int64_t count, int bitsPerItem) {
        return m_reader.CheckCount(count, bitsPerItem);
    }
    // Item index of a list of bit doubles, read in index order: the read value is appended.
    bool BDItem(std::vector<double>& list, size_t) { return AppendBitDouble(m_reader, list); }

private:
    CDwgBitReader& m_reader;
};

class DwgFieldWriter {
public:
    explicit DwgFieldWriter(CDwgBitWriter& writer) : m_writer(writer) {}

    bool IsR2000() const { return WritesR2000(m_writer); }

    bool B(int16_t field) { return m_writer.WriteBit(field) == 0; }
    bool RC(int16_t field) { return m_writer.WriteRawChar(static_cast<uint8_t>(field)) == 0; }
    bool BS(int16_t field) { return m_writer.WriteBitShort(field) == 0; }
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

    template <typename T> T WriteAs(const T&, T value) { return value; }
    template <typename Hook> bool OnRead(Hook) { return true; }
    template <typename Hook> bool OnWrite(Hook hook) { return field_visitor::RunHook(hook); }

    bool IsR13() const { return m_writer.GetVersion() == DwgVersion::R13; }
    bool BL(int32_t field) { return m_writer.WriteBitLong(field) == 0; }
    bool FitsCount(int64_t, int) { return true; }
    bool BDItem(const std::vector<double>& list, size_t index) { return BD(list[index]); }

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

} // namespace dwg
