// The DWG encoders of DICTIONARY, ACDBDICTIONARYWDFLT, DICTIONARYVAR, GROUP, ACDBPLACEHOLDER,
// IDBUFFER and XRECORD. A dictionary writes its entry names in the data and its entry handles, in
// the same order, after the extension dictionary; the counts bound both.

#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {
namespace {

bool EntriesFit(const DwgDictionaryEntries& entries) {
    return CountFits(entries.count, static_cast<int64_t>(entries.names.size())) &&
           CountFits(entries.count, entries.handles.GetCount());
}

void WriteFlags(CDwgBitWriter& writer, int16_t cloning, int16_t hardOwner) {
    writer.WriteBitShort(cloning);
    writer.WriteRawChar(static_cast<uint8_t>(hardOwner));
}

// The count, the flags of the kind, the names; the entry handles, then what follows them.
template <typename Flags, typename After>
int WriteDictionaryRecord(CDwgBitWriter& writer, CDwgObject& dictionary,
                          const DwgDictionaryEntries& entries, const CDwgHandle& parent,
                          Flags flags, After after) {
    if (!EntriesFit(entries)) {
        return -1;
    }
    return WriteObjectRecord(
        writer, dictionary, parent,
        [&] {
            writer.WriteBitLong(entries.count);
            flags();
            return WriteTextRun(writer, entries.names, entries.count);
        },
        [&] { return WriteHandleRun(writer, entries.handles, entries.count) == 0 ? after() : -1; });
}

} // namespace

int CDwgDictionary::WriteDwg(CDwgBitWriter& writer) {
    return WriteDictionaryRecord(
        writer, *this, entries, parentRef,
        [&] {
            if (writer.GetVersion() == DwgVersion::R14) {
                writer.WriteRawChar(static_cast<uint8_t>(r14Byte));
            } else if (WritesR2000(writer)) {
                WriteFlags(writer, cloningFlag, hardOwnerFlag);
            }
        },
        [] { return 0; });
}

// The flags stand in every version, the default entry after the entries.
int CDwgDictionaryWithDefault::WriteDwg(CDwgBitWriter& writer) {
    return WriteDictionaryRecord(
        writer, *this, entries, parentRef, [&] { WriteFlags(writer, cloningFlag, hardOwnerFlag); },
        [&] { return writer.WriteHandle(defaultEntryRef); });
}

// The same record in every version: R13 files list its class as R14 and R2000 files do.
int CDwgDictionaryVar::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteRawChar(static_cast<uint8_t>(schema));
            return writer.WriteText(value);
        },
        [] { return 0; });
}

int CDwgGroup::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(entityCount, entityHandles.GetCount())) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            if (writer.WriteText(description) != 0) {
                return -1;
            }
            writer.WriteBitShort(unnamed);
            writer.WriteBitShort(selectable);
            return writer.WriteBitLong(entityCount);
        },
        [&] { return WriteHandleRun(writer, entityHandles, entityCount); });
}

int CDwgPlaceHolder::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, parentRef, [] { return 0; }, [] { return 0; });
}

int CDwgIdBuffer::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(idCount, objectIds.GetCount())) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteRawChar(static_cast<uint8_t>(leadingByte));
            return writer.WriteBitLong(idCount);
        },
        [&] { return WriteHandleRun(writer, objectIds, idCount); });
}

// The data bytes stay in their DWG form; R2000 adds the cloning flag after them. No object-id
// handles are written.
int CDwgXRecord::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(dataByteCount, static_cast<int64_t>(data.size()))) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitLong(dataByteCount);
            if (writer.WriteByteArray(data, dataByteCount) != 0) {
                return -1;
            }
            return WritesR2000(writer) ? writer.WriteBitShort(cloningFlag) : 0;
        },
        [] { return 0; });
}

} // namespace dwg
