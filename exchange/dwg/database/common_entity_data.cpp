// The common data of an entity's DWG record (size, own handle, extended data, preview, mode,
// colour, linetype, lineweight) and the handles that close the record, for R13, R14 and R2000.

#include "exchange/dwg/database/dwg_object.h"

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"

#include <algorithm>

namespace dwg {
namespace {

// Reads and writes the common fields of a DWG record, with each writer keeping the field order of
// its reader. R2000 stores the bit size first and the older versions store it after the extended
// data and preview, so version tests run through the code. Reading goes in two steps: the data
// step fills the flags and counts, and the handle step moves to the place that the bit size gives
// and uses those flags to decide which handles are present. Writing reserves the size field and
// fills it in once the length is known.
bool IsR2000(DwgVersion version) {
    return version == DwgVersion::R2000;
}

// The reader's position and the mark as bits from the start of the stream.
int64_t BitOffset(int64_t bytePosition, int bitPosition) {
    // Bit positions run from 7, the highest bit, down to 0. Byte 10 at position 7 is bit 80, and
    // at position 5 it is bit 82.
    return bytePosition * 8 + (7 - bitPosition);
}

} // namespace

// The count comes from the record and the handles are read later, so the two can differ. The
// writers use this value both for the count and for the loop, which keeps them in step.
int CDwgObject::StoredReactorCount() const {
    return std::clamp(reactorCount, 0, reactors.GetCount());
}

// Reads the fields in record order; each one starts at the bit where the last ended, so none can
// be skipped or moved. The reader must be at the start of the common data. On -1 the fields read
// so far keep their new values.
int CDwgObject::ReadCommonEntityData(CDwgBitReader& reader) {
    const bool r2000 = IsR2000(reader.GetVersion());
    const auto failed = [&reader] { return reader.HasError(); };
    // The comma expression stores the size and then tests the reader's error state. For the older
    // versions nothing is read here.
    if (r2000 && (bitSize = reader.ReadRawLong(), failed())) {
        return -1;
    }
    if (ownHandle.ReadDwg(reader) != 0) {
        return -1;
    }
    if (ReadDwgExtendedData(reader) != 0) {
        return -1;
    }
    hasPreview = reader.ReadBit();
    if (failed()) {
        return -1;
    }
    if (hasPreview != 0 && reader.ReadByteArray(preview, reader.ReadRawLong()) < 0) {
        return -1;
    }
    if (!r2000 && (bitSize = reader.ReadRawLong(), failed())) {
        return -1;
    }
    entityMode = reader.ReadBitPair();
    reactorCount = reader.ReadBitLong();
    // A count that fails the check ends the read before a loop relies on it. MinHandleBits is the
    // least space that one reactor handle takes.
    if (failed() || !reader.CheckCount(reactorCount, MinHandleBits)) {
        return -1;
    }
    if (!r2000) {
        isByLayerLt = reader.ReadBit();
        // Keeps the R2000 flag in agreement, so an entity read from an older file and written as
        // R2000 still carries its linetype handle. The opposite step for R2000 input follows
        // below.
        linetypeFlags = isByLayerLt == 0 ? 3 : linetypeFlags;
    }
    noLinks = reader.ReadBit();
    colour = reader.ReadBitShort();
    linetypeScale = reader.ReadBitDouble();
    if (failed()) {
        return -1;
    }
    if (r2000) {
        linetypeFlags = reader.ReadBitPair();
        isByLayerLt = linetypeFlags == 3 ? 0 : isByLayerLt;
        plotStyleFlags = reader.ReadBitPair();
    }
    invisibility = reader.ReadBitShort();
    if (r2000) {
        lineweight = reader.ReadRawChar();
    }
    return failed() ? -1 : 0;
}

// Reads the size of the extended data and, unless it is 0, the data itself. Zero is the usual case
// and creates no list.
int CDwgObject::ReadDwgExtendedData(CDwgBitReader& reader) {
    eedSize = reader.ReadBitShort();
    if (reader.HasError()) {
        return -1;
    }
    if (eedSize != 0) {
        // The record's size, when the object loader has set it, bounds the extended data.
        const int64_t dataEnd =
            recordSize > 0 ? int64_t{reader.GetMarkedBytePosition()} + recordSize : -1;
        xdata = std::make_unique<CDwgXData>();
        if (xdata->ReadDwg(reader, eedSize, dataEnd) != 0) {
            return -1;
        }
    }
    return 0;
}

// The shorter form for objects that are not entities: it ends with the reactor count and has no
// preview, mode or display properties. The bit size changes place with the version here too.
int CDwgObject::ReadCommonObjectData(CDwgBitReader& reader) {
    const bool r2000 = IsR2000(reader.GetVersion());
    if (r2000 && (bitSize = reader.ReadRawLong(), reader.HasError())) {
        return -1;
    }
    if (ownHandle.ReadDwg(reader) != 0 || ReadDwgExtendedData(reader) != 0) {
        return -1;
    }
    if (!r2000 && (bitSize = reader.ReadRawLong(), reader.HasError())) {
        return -1;
    }
    reactorCount = reader.ReadBitLong();
    return reader.HasError() || !reader.CheckCount(reactorCount, MinHandleBits) ? -1 : 0;
}

// Brings the reader to the first handle, which lies bitSize bits after the mark. With the mark at
// byte 100, position 7, and a size of 205, the target is bit 800 + 205 = 1005: byte 125, bit
// position 7 - 5 = 2. A reader already at or past the target is not moved back.
int CDwgObject::MoveToHandles(CDwgBitReader& reader) {
    const int64_t target =
        BitOffset(reader.GetMarkedBytePosition(), reader.GetMarkedBitPosition()) + bitSize;
    const int64_t targetByte = target / 8;
    // A class that left some of its data unread is moved on to the handles; within the byte of
    // the handles only the bit position moves.
    if (BitOffset(reader.GetBytePosition(), reader.GetBitPosition()) < target) {
        // The distance is checked first, so a wrong size in the record does not start a long run
        // of reads.
        if (!reader.CheckCount(targetByte - reader.GetBytePosition(), 8)) {
            return -1;
        }
        // A raw char advances by eight bits and keeps the position within the byte. From byte 123,
        // position 4, two reads lead to byte 125, position 4; the assignment after the loop then
        // sets position 2.
        while (reader.GetBytePosition() < targetByte && !reader.HasError()) {
            reader.ReadRawChar();
        }
        reader.SetBitPosition(static_cast<int16_t>(7 - target % 8));
    }
    return reader.HasError() ? -1 : 0;
}

// Reads the closing handles, and depends on ReadCommonEntityData having set the mode, counts and
// flags. A handle that a flag rules out takes no bits in the record, so testing the wrong flag
// would shift all the handles that follow.
int CDwgObject::ReadCommonEntityHandles(CDwgBitReader& reader) {
    if (MoveToHandles(reader) != 0 || (entityMode == 0 && ownerRef.ReadDwg(reader) != 0) ||
        ReadDwgReactors(reader) != 0) {
        return -1;
    }
    if (xdictionaryRef.ReadDwg(reader) != 0) {
        return -1;
    }
    const bool r2000 = IsR2000(reader.GetVersion());
    // The older versions put layer and linetype before the links to the neighbouring entities;
    // R2000 puts them after.
    if (!r2000 &&
        (layerRef.ReadDwg(reader) != 0 || (isByLayerLt == 0 && linetypeRef.ReadDwg(reader) != 0))) {
        return -1;
    }
    // When noLinks is set, the neighbours are the next and previous handles and are not stored.
    if (noLinks == 0 &&
        (prevEntityRef.ReadDwg(reader) != 0 || nextEntityRef.ReadDwg(reader) != 0)) {
        return -1;
    }
    if (r2000 && (layerRef.ReadDwg(reader) != 0 ||
                  (linetypeFlags == 3 && linetypeRef.ReadDwg(reader) != 0) ||
                  (plotStyleFlags == 3 && plotStyleRef.ReadDwg(reader) != 0))) {
        return -1;
    }
    return 0;
}

int CDwgObject::ReadDwgReactors(CDwgBitReader& reader) {
    if (!reader.CheckCount(reactorCount, MinHandleBits)) {
        return -1;
    }
    for (int i = 0; i < reactorCount; ++i) {
        if (reactors.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    }
    return 0;
}

// Writes the fields in the order in which ReadCommonEntityData takes them. The size is written as
// 0 for now, and its position is kept for WriteBitSize.
int CDwgObject::WriteCommonEntityData(CDwgBitWriter& writer) {
    const bool r2000 = IsR2000(writer.GetVersion());
    if (r2000) {
        sizeSlot2000 = writer.GetPosition();
        if (writer.WriteRawLong(0) != 0) {
            return -1;
        }
    }
    if (writer.WriteHandle(ownHandle) != 0) {
        return -1;
    }
    // Without a list a size of 0 is written even if eedSize says otherwise, since a reader would
    // take the following bits for extended data.
    const int eed = eedSize != 0 && xdata != nullptr ? xdata->WriteDwg(writer, m_database)
                                                     : writer.WriteBitShort(0);
    if (eed != 0 || writer.WriteBit(hasPreview) != 0) {
        return -1;
    }
    if (hasPreview != 0 && (writer.WriteRawLong(static_cast<int32_t>(preview.size())) != 0 ||
                            writer.WriteBytes(preview) != 0)) {
        return -1;
    }
    if (!r2000) {
        sizeSlotR13 = writer.GetPosition();
        if (writer.WriteRawLong(0) != 0) {
            return -1;
        }
    }
    if (writer.WriteBitPair(entityMode) != 0 || writer.WriteBitLong(StoredReactorCount()) != 0 ||
        (!r2000 && writer.WriteBit(isByLayerLt) != 0) || writer.WriteBit(noLinks) != 0 ||
        writer.WriteBitShort(colour) != 0 || writer.WriteBitDouble(linetypeScale) != 0) {
        return -1;
    }
    if (r2000 &&
        (writer.WriteBitPair(linetypeFlags) != 0 || writer.WriteBitPair(plotStyleFlags) != 0)) {
        return -1;
    }
    if (writer.WriteBitShort(invisibility) != 0) {
        return -1;
    }
    return r2000 ? writer.WriteRawChar(static_cast<uint8_t>(lineweight)) : 0;
}

// Must test the same flags in the same order as ReadCommonEntityHandles. Handles go out as they
// are held, relative codes included, whereas the DXF writer resolves them.
int CDwgObject::WriteCommonEntityHandles(CDwgBitWriter& writer) {
    if (entityMode == 0 && writer.WriteHandle(ownerRef) != 0) {
        return -1;
    }
    for (int i = 0; i < StoredReactorCount(); ++i) {
        if (writer.WriteHandle(*reactors.GetAt(i)) != 0) {
            return -1;
        }
    }
    if (writer.WriteHandle(xdictionaryRef) != 0) {
        return -1;
    }
    const bool r2000 = IsR2000(writer.GetVersion());
    if (!r2000 && (writer.WriteHandle(layerRef) != 0 ||
                   (isByLayerLt == 0 && writer.WriteHandle(linetypeRef) != 0))) {
        return -1;
    }
    if (noLinks == 0 &&
        (writer.WriteHandle(prevEntityRef) != 0 || writer.WriteHandle(nextEntityRef) != 0)) {
        return -1;
    }
    if (r2000 && (writer.WriteHandle(layerRef) != 0 ||
                  (linetypeFlags == 3 && writer.WriteHandle(linetypeRef) != 0) ||
                  (plotStyleFlags == 3 && writer.WriteHandle(plotStyleRef) != 0))) {
        return -1;
    }
    return 0;
}

// Fills in the size reserved by the data writer and returns to the end of the record. It has to
// follow that writer for the same object, because the slot is a position in the stream.
int CDwgObject::WriteBitSize(CDwgBitWriter& writer, int32_t bits) {
    const DwgBitWriterPosition here = writer.GetPosition();
    const DwgBitWriterPosition& slot = IsR2000(writer.GetVersion()) ? sizeSlot2000 : sizeSlotR13;
    if (writer.SetPosition(slot) != 0) {
        return -1;
    }
    const int written = writer.WriteRawLong(bits);
    // The position is restored even when the size could not be written, and the failure is then
    // passed on.
    return writer.SetPosition(here) == 0 ? written : -1;
}

} // namespace dwg
