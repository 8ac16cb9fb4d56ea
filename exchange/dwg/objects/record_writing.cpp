/*
 * Writes the parts that DWG object records share into the writer's buffer and closes each record.
 * The templates in the header run these steps in record order: type code, head, data fields,
 * handles, FinishRecord. The object carries state between them: WriteObjectHead notes in it where
 * the size field lies, and FinishRecord has the measured bit count put there. A nonzero result
 * from a checked step ends the record.
 */
#include "exchange/dwg/objects/record_writing.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/objects/table_records.h"

namespace dwg {

int16_t RecordTypeCode(const CDwgBitWriter& writer, const CDwgObject& object) {
    const int16_t type = object.typeNumber;
    if (WritesR2000(writer)) {
        return type;
    }
    // Only versions other than R2000 get here. A type outside the four cases, such as an object
    // already numbered by its class, keeps its number.
    switch (type) {
    case DwgTypeOle2FrameFixed:
        return DwgTypeOle2Frame;
    case DwgTypeLwPolylineFixed:
        return DwgTypeLwPolyline;
    case DwgTypeHatchFixed:
        return DwgTypeHatch;
    case DwgTypeXRecordFixed:
        return DwgTypeXRecord;
    default:
        return type;
    }
}

int WriteTypeCode(CDwgBitWriter& writer, const CDwgObject& object) {
    return writer.WriteBitShort(RecordTypeCode(writer, object));
}

int32_t WrittenBits(const CDwgBitWriter& writer) {
    // The bit position counts down from 7, its value on a byte boundary. With length 12 and
    // position 4, three bits of the next byte are used: 12 * 8 + 3 = 99.
    return writer.GetLength() * 8 + (7 - writer.GetBitPosition());
}

int WriteHandleRun(CDwgBitWriter& writer, const CDwgHandleList& list, int64_t count) {
    if (!CountFits(count, list.GetCount())) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (writer.WriteHandle(*list.GetAt(i)) != 0) {
            return -1;
        }
    }
    return 0;
}

int WriteHandleList(CDwgBitWriter& writer, const CDwgHandleList& list) {
    return WriteHandleRun(writer, list, list.GetCount());
}

int WriteTextRun(CDwgBitWriter& writer, const std::vector<std::string>& texts, int64_t count) {
    if (!CountFits(count, static_cast<int64_t>(texts.size()))) {
        return -1;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (writer.WriteText(texts[static_cast<size_t>(i)]) != 0) {
            return -1;
        }
    }
    return 0;
}

int WriteBd3(CDwgBitWriter& writer, const DwgPoint3& point) {
    writer.WriteBitDouble(point.x);
    writer.WriteBitDouble(point.y);
    return writer.WriteBitDouble(point.z);
}

int WriteRd2(CDwgBitWriter& writer, double x, double y) {
    writer.WriteRawDouble(x);
    return writer.WriteRawDouble(y);
}

int WriteDd3(CDwgBitWriter& writer, const DwgPoint3& point, const DwgPoint3& defaults) {
    writer.WriteBitDoubleDefault(point.x, defaults.x);
    writer.WriteBitDoubleDefault(point.y, defaults.y);
    return writer.WriteBitDoubleDefault(point.z, defaults.z);
}

int WriteExtrusion(CDwgBitWriter& writer, const DwgPoint3& extrusion) {
    return writer.WriteBitExtrusion(extrusion.x, extrusion.y, extrusion.z);
}

int WriteExtendedData(CDwgBitWriter& writer, const CDwgObject& object) {
    // Both tests must hold: a size without a block, or a block with size 0, is written as no
    // extended data.
    return object.eedSize != 0 && object.xdata != nullptr
               ? object.xdata->WriteDwg(writer, object.GetDatabase())
               : writer.WriteBitShort(0);
}

int WriteTableHead(CDwgBitWriter& writer, const DwgTableRecordHead& head) {
    if (writer.WriteText(head.name) != 0) {
        return -1;
    }
    writer.WriteBit((head.flag64 & 64) != 0 ? 1 : 0);
    writer.WriteBitShort(head.xrefIndex);
    return writer.WriteBit(head.xrefDependent);
}

int WriteObjectHead(CDwgBitWriter& writer, CDwgObject& object, int32_t reactorCount) {
    const bool r2000 = writer.GetVersion() == DwgVersion::R2000;
    if (r2000) {
        // The size is known only once the fields are written, so a zero holds its place and the
        // object remembers where.
        object.sizeSlot2000 = writer.GetPosition();
        writer.WriteRawLong(0);
    }
    if (writer.WriteHandle(object.ownHandle) != 0 || WriteExtendedData(writer, object) != 0) {
        return -1;
    }
    if (!r2000) {
        object.sizeSlotR13 = writer.GetPosition();
        writer.WriteRawLong(0);
    }
    return writer.WriteBitLong(reactorCount);
}

int WriteObjectHandles(CDwgBitWriter& writer, const CDwgObject& object, const CDwgHandle& owner,
                       int32_t reactorCount) {
    if (writer.WriteHandle(owner) != 0 ||
        WriteHandleRun(writer, object.reactors, reactorCount) != 0) {
        return -1;
    }
    return writer.WriteHandle(object.xdictionaryRef);
}

int FinishRecord(CDwgBitWriter& writer, CDwgObject& object, int32_t dataBits) {
    // This must come before the insertion at 0 below, which moves the bytes along and would make
    // the saved slot position wrong.
    if (object.WriteBitSize(writer, dataBits) != 0) {
        return -1;
    }
    writer.AlignByte();
    // The length is taken after the alignment and before the insertion, so it counts the last,
    // partly filled byte but neither the prefix itself nor the CRC.
    if (writer.InsertModularShort(writer.GetLength(), 0) != 0) {
        return -1;
    }
    // The CRC covers the size prefix too, so the bytes before it may not change after this point.
    const uint16_t crc = DwgCrc16(DwgCrcSeedSection, writer.GetBytes());
    if (writer.WriteRawShort(static_cast<int16_t>(crc)) != 0) {
        return -1;
    }
    return writer.Flush();
}

} // namespace dwg
