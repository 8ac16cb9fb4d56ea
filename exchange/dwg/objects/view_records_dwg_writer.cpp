// The DWG encoders of the VIEW, UCS, VPORT, APPID and VP_ENT_HDR table records: the table-record
// head, the record's own fields as its decoder reads them, the control, reactors, extension
// dictionary and external-reference block, then the record's further handles.

#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/view_records.h"

namespace dwg {
namespace {

constexpr int16_t ViewModeNotFrontClipAtEye = 0x10;

int WritePlanePoint(CDwgBitWriter& writer, const DwgPlanePoint& point) {
    return WriteRd2(writer, point.x, point.y);
}

// Four bits of the view mode; the fourth stands for bit 0x10 clear.
int WriteViewMode(CDwgBitWriter& writer, int16_t mode) {
    writer.WriteBit((mode & 0x01) != 0 ? 1 : 0);
    writer.WriteBit((mode & 0x02) != 0 ? 1 : 0);
    writer.WriteBit((mode & 0x04) != 0 ? 1 : 0);
    return writer.WriteBit((mode & ViewModeNotFrontClipAtEye) == 0 ? 1 : 0);
}

int WriteUcs(CDwgBitWriter& writer, const DwgViewUcs& ucs) {
    WriteBd3(writer, ucs.origin);
    WriteBd3(writer, ucs.xAxis);
    WriteBd3(writer, ucs.yAxis);
    writer.WriteBitDouble(ucs.elevation);
    return writer.WriteBitShort(ucs.orthographicType);
}

// The fields of a view that VIEW and VPORT share, up to the view mode.
template <typename Record>
int WriteViewFields(CDwgBitWriter& writer, const Record& record, const DwgPoint3& target,
                    double twist) {
    writer.WriteBitDouble(record.viewHeight);
    writer.WriteBitDouble(record.viewWidth);
    WritePlanePoint(writer, record.viewCentre);
    WriteBd3(writer, target);
    WriteBd3(writer, record.viewDirection);
    writer.WriteBitDouble(twist);
    writer.WriteBitDouble(record.lensLength);
    writer.WriteBitDouble(record.frontClip);
    writer.WriteBitDouble(record.backClip);
    WriteViewMode(writer, record.viewMode);
    return WritesR2000(writer) ? writer.WriteRawChar(static_cast<uint8_t>(record.renderMode)) : 0;
}

// The two UCS handles that close a record when it has them.
int WriteUcsHandles(CDwgBitWriter& writer, bool present, const CDwgHandle& base,
                    const CDwgHandle& named) {
    if (!present) {
        return 0;
    }
    return writer.WriteHandle(base) == 0 ? writer.WriteHandle(named) : -1;
}

// A table record: the head, fields(), then after the common handles the external-reference
// block and further().
template <typename Fields, typename Further>
int WriteTableRecord(CDwgBitWriter& writer, CDwgObject& record, const DwgTableRecordHead& head,
                     const CDwgHandle& control, const CDwgHandle& xrefBlock, Fields fields,
                     Further further) {
    return WriteObjectRecord(
        writer, record, control, [&] { return WriteTableHead(writer, head) == 0 ? fields() : -1; },
        [&] { return writer.WriteHandle(xrefBlock) == 0 ? further() : -1; });
}

} // namespace

int CDwgViewTableRecord::WriteDwg(CDwgBitWriter& writer) {
    const bool ucsFollows = WritesR2000(writer) && associatedUcs != 0;
    return WriteTableRecord(
        writer, *this, head, viewControlRef, xrefBlockRef,
        [&] {
            WriteViewFields(writer, *this, target, twistAngle);
            writer.WriteBit(paperSpace);
            if (!WritesR2000(writer)) {
                return 0;
            }
            writer.WriteBit(associatedUcs);
            return ucsFollows ? WriteUcs(writer, ucs) : 0;
        },
        [&] { return WriteUcsHandles(writer, ucsFollows, baseUcsRef, namedUcsRef); });
}

int CDwgUcsTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecord(
        writer, *this, head, ucsControlRef, xrefBlockRef,
        [&] {
            WriteBd3(writer, origin);
            WriteBd3(writer, xDirection);
            WriteBd3(writer, yDirection);
            if (!WritesR2000(writer)) {
                return 0;
            }
            writer.WriteBitDouble(elevation);
            writer.WriteBitShort(orthographicViewType);
            return writer.WriteBitShort(orthographicType);
        },
        [&] { return WriteUcsHandles(writer, WritesR2000(writer), baseUcsRef, furtherRef); });
}

int CDwgVPortTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecord(
        writer, *this, head, vportControlRef, xrefBlockRef,
        [&] {
            WriteViewFields(writer, *this, viewTarget, viewTwist);
            WritePlanePoint(writer, lowerLeft);
            WritePlanePoint(writer, upperRight);
            return WriteDwgSettings(writer);
        },
        [&] { return WriteUcsHandles(writer, WritesR2000(writer), baseUcsRef, namedUcsRef); });
}

int CDwgVPortTableRecord::WriteDwgSettings(CDwgBitWriter& writer) const {
    writer.WriteBit(ucsFollow);
    writer.WriteBitShort(circleZoom);
    writer.WriteBit(fastZoom);
    writer.WriteBit((ucsIcon & 1) != 0 ? 1 : 0);
    writer.WriteBit((ucsIcon & 2) != 0 ? 1 : 0);
    writer.WriteBit(gridOn);
    WritePlanePoint(writer, gridSpacing);
    writer.WriteBit(snapOn);
    writer.WriteBit(snapStyle);
    writer.WriteBitShort(snapIsoPair);
    writer.WriteBitDouble(snapRotation);
    WritePlanePoint(writer, snapBase);
    WritePlanePoint(writer, snapSpacing);
    if (!WritesR2000(writer)) {
        return 0;
    }
    writer.WriteBit(unknownBit);
    writer.WriteBit(ucsPerViewport);
    return WriteUcs(writer, ucs);
}

// The 64 flag is bit 0x40 of the flags alone; the other flag bits have no place here.
int CDwgAppIdTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecord(
        writer, *this, head, appControlRef, xrefBlockRef,
        [&] { return writer.WriteRawChar(static_cast<uint8_t>(unknownByte)); }, [] { return 0; });
}

// The header writes no reactor handles and so states none; its handles after the dictionary
// are its VIEWPORT entity and its neighbours in the chain, as the decoder reads them.
int CDwgVpEntHdrTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, headerControlRef,
        [&] { return WriteTableHead(writer, head) == 0 ? writer.WriteBit(oneFlag) : -1; },
        [&] {
            return writer.WriteHandle(viewportRef) == 0 && writer.WriteHandle(prevEntityRef) == 0
                       ? writer.WriteHandle(nextEntityRef)
                       : -1;
        },
        0);
}

} // namespace dwg
