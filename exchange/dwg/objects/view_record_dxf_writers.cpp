// The DXF writers of the table records UCS, VIEW and VPORT.

#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/view_records.h"

namespace dwg {
namespace {

// The coordinate system of a view or viewport in the groups 110 to 132.
void WriteViewUcsAxes(DxfRecordWriter& w, const DwgViewUcs& ucs) {
    // The three points carry no version test of their own, so both callers make this call inside
    // their R2000 branch.
    w.Point(110, ucs.origin).Point(111, ucs.xAxis).Point(112, ucs.yAxis);
}

} // namespace

// The head goes first, then the record's own groups, then the extended data; the return value is
// the status that the writer reports after all of them.
int CDwgUcsTableRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.TableRecordHead(*this, "UCS", ucsControlRef, "AcDbUCSTableRecord")
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, head.flag64)
        .Point(10, origin)
        .Point(11, xDirection)
        .Point(12, yDirection);
    if (w.IsR2000()) {
        // Group 79 goes out as the constant 0, so the held orthographicType does not reach DXF
        // from here.
        w.Int(79, 0).Real(146, elevation);
    }
    return w.XData(*this).Result();
}

int CDwgViewTableRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    // Group 70 joins two fields: a flag64 of 64 and a paperSpace of 1 give 65. Adding equals
    // joining bits as long as flag64 has bit 1 clear.
    w.TableRecordHead(*this, "VIEW", viewControlRef, "AcDbViewTableRecord")
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, head.flag64 + (paperSpace == 1 ? 1 : 0))
        .Real(40, viewHeight)
        .Point(10, viewCentre.x, viewCentre.y)
        .Real(41, viewWidth)
        .Point(11, viewDirection)
        .Point(12, target)
        .Real(42, lensLength)
        .Real(43, frontClip)
        .Real(44, backClip)
        .Angle(50, twistAngle)
        .Int(71, viewMode);
    if (w.IsR2000()) {
        w.Int(281, renderMode).Int(72, associatedUcs);
        // A view without an associated system ends after group 72. The two handles are resolved
        // against ownHandle because a DWG reference can be stored as an offset from the handle of
        // the object that holds it, while DXF needs the absolute one.
        if (associatedUcs == 1) {
            WriteViewUcsAxes(w, ucs);
            w.Int(79, ucs.orthographicType)
                .Real(146, ucs.elevation)
                .Handle(345, namedUcsRef.Resolve(ownHandle))
                .Handle(346, baseUcsRef.Resolve(ownHandle));
        }
    }
    return w.XData(*this).Result();
}

int CDwgVPortTableRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    // DXF has no group for the width: group 41 carries width over height, so 20 over 10 goes out
    // as 2, and a height of zero gives 1 instead of a division by zero. Group 71 adds the follow
    // bit to the view mode, so mode 1 with ucsFollow 1 goes out as 9.
    w.TableRecordHead(*this, "VPORT", vportControlRef, "AcDbViewportTableRecord")
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, head.flag64)
        .Point(10, lowerLeft.x, lowerLeft.y)
        .Point(11, upperRight.x, upperRight.y)
        .Point(12, viewCentre.x, viewCentre.y)
        .Point(13, snapBase.x, snapBase.y)
        .Point(14, snapSpacing.x, snapSpacing.y)
        .Point(15, gridSpacing.x, gridSpacing.y)
        .Point(16, viewDirection)
        .Point(17, viewTarget)
        .Real(40, viewHeight)
        .Real(41, viewHeight == 0.0 ? 1.0 : viewWidth / viewHeight)
        .Real(42, lensLength)
        .Real(43, frontClip)
        .Real(44, backClip)
        .Angle(50, snapRotation)
        .Angle(51, viewTwist)
        .Int(71, viewMode + (ucsFollow == 1 ? UcsFollowBit : 0))
        .Int(72, circleZoom)
        .Int(73, fastZoom)
        .Int(74, ucsIcon)
        .Int(75, snapOn)
        .Int(76, gridOn)
        .Int(77, snapStyle)
        .Int(78, snapIsoPair);
    if (w.IsR2000()) {
        w.Int(281, renderMode).Int(65, ucsPerViewport);
        // Unlike a view, a viewport has no flag that guards its coordinate system, so the axes,
        // type and elevation go out for each R2000 viewport.
        WriteViewUcsAxes(w, ucs);
        w.Int(79, ucs.orthographicType).Real(146, ucs.elevation);
        // The stored files carry the UCS handles only at this one zoom value.
        if (circleZoom == 100) {
            w.Handle(345, namedUcsRef.Resolve(ownHandle))
                .Handle(346, baseUcsRef.Resolve(ownHandle));
        }
    }
    return w.XData(*this).Result();
}

} // namespace dwg
