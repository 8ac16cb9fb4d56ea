#pragma once
// The non-graphical containers of a drawing: the named-object dictionaries (with and without a
// default entry), dictionary variables, groups, extended records, place-holders and object-id
// buffers. The database walks the dictionary tree through the entry look-ups.

#include "exchange/dwg/database/dwg_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

class CDxfGroup;

// The entries of a dictionary: entry i's name and entry i's handle belong together. The DWG
// decoder reads count names and count handles; DXF appends names and handles as they come and
// the count follows the list appended to last.
struct DwgDictionaryEntries {
    int32_t count = 0;
    std::vector<std::string> names;
    CDwgHandleList handles;

    // The empty text or handle for an index outside the count or the list.
    std::string Name(int index) const;
    CDwgHandle Handle(int index) const;
    void AddName(const std::string& name);
    void AddHandle(const std::string& hex);
};

class CDwgDictionary : public CDwgObject {
public:
    CDwgDictionary();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    CDwgHandle GetEntryHandle(int index) const override { return entries.Handle(index); }
    std::string GetEntryName(int index) const override { return entries.Name(index); }
    int GetEntryCount() const override { return entries.count; }
    CDwgHandle* OwnerReference() override { return &parentRef; }

    DwgDictionaryEntries entries;
    int16_t r14Byte = 0;
    int16_t cloningFlag = 1;
    int16_t hardOwnerFlag = 0;
    CDwgHandle parentRef{HandleCodeSoftPointer};
};

class CDwgDictionaryWithDefault : public CDwgObject {
public:
    CDwgDictionaryWithDefault();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    CDwgHandle GetEntryHandle(int index) const override { return entries.Handle(index); }
    std::string GetEntryName(int index) const override { return entries.Name(index); }
    int GetEntryCount() const override { return entries.count; }
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int16_t hardOwnerFlag = 0;
    int16_t cloningFlag = 0;
    DwgDictionaryEntries entries;
    CDwgHandle parentRef{HandleCodeSoftPointer};
    CDwgHandle defaultEntryRef{HandleCodeHardPointer};
};

class CDwgGroup : public CDwgObject {
public:
    CDwgGroup();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    // The members the file holds.
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    std::string description;
    int16_t unnamed = 0;
    int16_t selectable = 0;
    int32_t entityCount = 0;
    CDwgHandle parentRef{HandleCodeSoftPointer};
    CDwgHandleList entityHandles;
};

class CDwgDictionaryVar : public CDwgObject {
public:
    CDwgDictionaryVar();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int16_t schema = 0;
    std::string value;
    CDwgHandle parentRef{HandleCodeSoftPointer};
};

// The data stays in the DWG byte form (a 16-bit group code and its value, record after record)
// and is never interpreted.
class CDwgXRecord : public CDwgObject {
public:
    // The code page byte of every text record.
    static constexpr uint8_t TextCodePage = 38;

    CDwgXRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int WriteDxf(CDxfStream& stream) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }
    // The data as DXF group text, at the real precision of the database's files. An item whose
    // value would reach past the end of the data ends the text there.
    std::string FormatDataGroups() const;

    int32_t dataByteCount = 0;
    std::vector<uint8_t> data;
    int16_t cloningFlag = 0;
    CDwgHandle parentRef{HandleCodeHardOwner};

private:
    // The groups of the data part, after the "AcDbXrecord" marker: a 280 first is the cloning
    // flag, a later one data.
    void TakeDataGroup(const CDxfGroup& group);
    // A y or z group (the point's code + 10 or + 20) that fills in the point item before it.
    bool TakePointCoordinate(const CDxfGroup& group);

    // The reading of the data part: whether a group came after the marker, and the point item
    // whose coordinates are still to come (its place in the data, its code and how many of its
    // three reals are read; 0 for none).
    bool m_dataBegun = false;
    size_t m_pointOffset = 0;
    int m_pointCode = 0;
    int m_pointReals = 0;
};

class CDwgPlaceHolder : public CDwgObject {
public:
    CDwgPlaceHolder();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    CDwgHandle parentRef{HandleCodeSoftPointer};
};

class CDwgIdBuffer : public CDwgObject {
public:
    CDwgIdBuffer();
    int ReadDwg(CDwgBitReader& reader) override;
    // The same record in every version.
    int WriteDwg(CDwgBitWriter& writer) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int16_t leadingByte = 0;
    int32_t idCount = 0;
    CDwgHandle parentRef{HandleCodeSoftPointer};
    CDwgHandleList objectIds;
};

// Appends one DXF group of an extended record's data in the DWG byte form; codes without a DWG
// form store nothing. A group 10 to 39 opens a point item of three reals, its x the group's
// value and y and z 0 until their groups fill them in.
void AppendXRecordGroup(std::vector<uint8_t>& data, const CDxfGroup& group);

} // namespace dwg
