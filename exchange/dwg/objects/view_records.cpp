// The table records VIEW, UCS, VPORT, APPID and VP_ENT_HDR: one description of each DWG record's
// own fields that the decoder and the encoder both run, and one DXF group table of each that the
// reader and the writer both run (the viewport-entity headers have none in DXF), with the rules
// that only one direction knows beside them.

#include "exchange/dwg/objects/view_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace dwg {
namespace {

using View = CDwgViewTableRecord;
using Ucs = CDwgUcsTableRecord;
using VPort = CDwgVPortTableRecord;
using AppId = CDwgAppIdTableRecord;
using ViewRows = DxfGroups<View>;
using UcsRows = DxfGroups<Ucs>;
using VPortRows = DxfGroups<VPort>;
using AppIdRows = DxfGroups<AppId>;

// The one bit of the view mode that the DWG record stores inverted: set here, it is a 0 bit in the
// record.
constexpr int16_t ViewModeNotFrontClipAtEye = 0x10;

// Gives 0 or 1 and not the masked value, so that the result fits a one-bit field: ModeBit(4, 4) is
// 1, not 4.
int16_t ModeBit(int16_t value, int mask) {
    return (value & mask) != 0 ? 1 : 0;
}

// The view's width over its height as group 41 carries it: 1 for a view of no height (or of a
// size of no number), the largest number for a width further above its height than numbers go.
double ViewAspect(const VPort& r) {
    // The division runs before the height is tested: in IEEE arithmetic a zero divisor gives an
    // infinity or a NaN, and the return line replaces either by 1. A width of 1e300 over a height
    // of 1e-300 overflows to infinity and is clamped to the largest double, so that group 41 gets
    // a finite number.
    const double aspect = r.viewWidth / r.viewHeight;
    constexpr double Largest = std::numeric_limits<double>::max();
    return r.viewHeight == 0.0 || std::isnan(aspect) ? 1.0 : std::clamp(aspect, -Largest, Largest);
}

// V is the field visitor: DwgFieldReader fills the members and DwgFieldWriter sends them, so the
// order of the calls is the record layout for both directions. The && chain stops at the first
// field that fails, and later fields are then not visited.
template <typename V> bool VisitPlanePoint(V& v, DwgPlanePoint& point) {
    return v.RD(point.x) && v.RD(point.y);
}

// Four bits; the fourth one clear stands for bit 0x10.
template <typename V> bool VisitViewMode(V& v, int16_t& mode) {
    // When writing, these values go out; when reading, the visitor replaces them and the OnRead
    // step builds the mode anew. Mode 0x11 becomes the bits 1, 0, 0, 0 and mode 0 becomes 0, 0, 0,
    // 1, and each turns back into the same mode. Other mode bits have no place in the record, so
    // they are clear after a read.
    int16_t bits[4] = {ModeBit(mode, 1), ModeBit(mode, 2), ModeBit(mode, 4),
                       static_cast<int16_t>(ModeBit(mode, ViewModeNotFrontClipAtEye) ^ 1)};
    return v.B(bits[0]) && v.B(bits[1]) && v.B(bits[2]) && v.B(bits[3]) && v.OnRead([&] {
        mode = static_cast<int16_t>((bits[0] != 0 ? 1 : 0) | (bits[1] != 0 ? 2 : 0) |
                                    (bits[2] != 0 ? 4 : 0) |
                                    (bits[3] == 0 ? ViewModeNotFrontClipAtEye : 0));
    });
}

template <typename V> bool VisitUcs(V& v, DwgViewUcs& ucs) {
    // The elevation comes before the orthographic type in DWG, while the DXF tables put group 79
    // before group 146. Swapping the two here would misread both, since they have different
    // encodings.
    return v.BD3(ucs.origin) && v.BD3(ucs.xAxis) && v.BD3(ucs.yAxis) && v.BD(ucs.elevation) &&
           v.BS(ucs.orthographicType);
}

// The fields of a view that VIEW and VPORT share, up to the render mode of R2000.
template <typename V, typename R> bool VisitView(V& v, R& r, DwgPoint3& target, double& twist) {
    // The target and the twist come in as parameters because the two record classes name them
    // differently: target and twistAngle in a view, viewTarget and viewTwist in a viewport. Below
    // R2000 the render mode is skipped without counting as a failure, and the member keeps the
    // value it had.
    return v.BD(r.viewHeight) && v.BD(r.viewWidth) && VisitPlanePoint(v, r.viewCentre) &&
           v.BD3(target) && v.BD3(r.viewDirection) && v.BD(twist) && v.BD(r.lensLength) &&
           v.BD(r.frontClip) && v.BD(r.backClip) && VisitViewMode(v, r.viewMode) &&
           (!v.IsR2000() || v.RC(r.renderMode));
}

// The associatedUcs bit must be visited before it is tested, because a reader has only just filled
// it at that point. With the bit at 0 the fields end there, and ucs keeps what it held.
constexpr auto ViewFields = [](auto& v, View& r) {
    return VisitView(v, r, r.target, r.twistAngle) && v.B(r.paperSpace) &&
           (!v.IsR2000() || (v.B(r.associatedUcs) && (r.associatedUcs == 0 || VisitUcs(v, r.ucs))));
};

// Runs after ViewFields, since it relies on the associatedUcs that those fields have set: testing
// another value than the one stored would shift the handles that follow. The base handle comes
// before the named one, the reverse of the groups 345 and 346.
constexpr auto ViewHandles = [](auto& v, View& r) {
    return v.H(r.xrefBlockRef) &&
           (!v.IsR2000() || r.associatedUcs == 0 || (v.H(r.baseUcsRef) && v.H(r.namedUcsRef)));
};

// Below R2000 the record ends after the three points, and the elevation and both type members keep
// their values.
constexpr auto UcsFields = [](auto& v, Ucs& r) {
    return v.BD3(r.origin) && v.BD3(r.xDirection) && v.BD3(r.yDirection) &&
           (!v.IsR2000() ||
            (v.BD(r.elevation) && v.BS(r.orthographicViewType) && v.BS(r.orthographicType)));
};

// No flag guards the two UCS handles here, unlike in a view: each R2000 record has both. The
// second one is held as furtherRef, which has no row in UcsGroups, so the DXF table does not write
// it.
constexpr auto UcsHandles = [](auto& v, Ucs& r) {
    return v.H(r.xrefBlockRef) && (!v.IsR2000() || (v.H(r.baseUcsRef) && v.H(r.furtherRef)));
};

// The UCS icon as two bits.
template <typename V> bool VisitUcsIcon(V& v, int16_t& icon) {
    // The lower bit is stored first. An icon value of 3 gives 1 and 1, and 2 gives 0 and 1; bits
    // above these two are not stored.
    int16_t bits[2] = {ModeBit(icon, 1), ModeBit(icon, 2)};
    return v.B(bits[0]) && v.B(bits[1]) && v.OnRead([&] {
        icon = static_cast<int16_t>((bits[0] != 0 ? 1 : 0) + (bits[1] != 0 ? 2 : 0));
    });
}

// From the UCS-follow flag to the viewport's own coordinate system.
template <typename V> bool VisitVPortSettings(V& v, VPort& r) {
    // The grid flag and spacing come before the snap flag here, although DXF numbers the snap flag
    // 75 and the grid flag 76. Below R2000 the settings end with the snap spacing. The unknownBit
    // is kept as read, so that a rewritten record gives back the same bit and the fields behind it
    // stay in place.
    return v.B(r.ucsFollow) && v.BS(r.circleZoom) && v.B(r.fastZoom) &&
           VisitUcsIcon(v, r.ucsIcon) && v.B(r.gridOn) && VisitPlanePoint(v, r.gridSpacing) &&
           v.B(r.snapOn) && v.B(r.snapStyle) && v.BS(r.snapIsoPair) && v.BD(r.snapRotation) &&
           VisitPlanePoint(v, r.snapBase) && VisitPlanePoint(v, r.snapSpacing) &&
           (!v.IsR2000() || (v.B(r.unknownBit) && v.B(r.ucsPerViewport) && VisitUcs(v, r.ucs)));
}

// The shared view fields come first, with the render mode of R2000 as their last one, then the two
// corners, then the settings. The render mode therefore stands in the middle of a viewport record
// and not at its end.
constexpr auto VPortFields = [](auto& v, VPort& r) {
    return VisitView(v, r, r.viewTarget, r.viewTwist) && VisitPlanePoint(v, r.lowerLeft) &&
           VisitPlanePoint(v, r.upperRight) && VisitVPortSettings(v, r);
};

// Both UCS handles are in each R2000 record whatever the zoom value is; the zoom condition of
// CarriesUcsHandles belongs to DXF alone.
constexpr auto VPortHandles = [](auto& v, VPort& r) {
    return v.H(r.xrefBlockRef) && (!v.IsR2000() || (v.H(r.baseUcsRef) && v.H(r.namedUcsRef)));
};

// The 64 flag is bit 0x40 of the flags alone; the other flag bits have no place here.
constexpr auto AppIdFields = [](auto& v, AppId& r) { return v.RC(r.unknownByte); };

constexpr auto AppIdHandles = [](auto& v, AppId& r) { return v.H(r.xrefBlockRef); };

constexpr auto VpEntHdrFields = [](auto& v, CDwgVpEntHdrTableRecord& r) { return v.B(r.oneFlag); };

// The order is the entity, the previous and the next neighbour. No external-reference block leads
// the list, unlike in the other four records.
constexpr auto VpEntHdrHandles = [](auto& v, CDwgVpEntHdrTableRecord& r) {
    return v.H(r.viewportRef) && v.H(r.prevEntityRef) && v.H(r.nextEntityRef);
};

// The x and y of a plane point of the record.
template <typename R, DwgPlanePoint R::*Member> double* PlaneAxis(R& record, int axis) {
    // Gives null for an axis beyond y, since a plane point has no z to point at.
    DwgPlanePoint& point = record.*Member;
    return axis == 0 ? &point.x : axis == 1 ? &point.y : nullptr;
}

// The x, y and z of an axis of the record's coordinate system.
template <typename R, DwgPoint3 DwgViewUcs::*Member> double* UcsAxis(R& record, int axis) {
    // Points into the record itself, so a value stored through the pointer lands in the record's
    // own ucs. Any axis other than 0 and 1 gives z, so the result is not null.
    DwgPoint3& point = record.ucs.*Member;
    return axis == 0 ? &point.x : axis == 1 ? &point.y : &point.z;
}

// The value lies inside the nested ucs, which a plain pointer to a member of the record cannot
// reach, so groups 79 and 146 each have a writer function of their own. TakeUcsGroup is the
// reading side of both.
template <typename R> void WriteUcsOrthographicType(DxfRecordWriter& w, R& record) {
    w.Int(79, record.ucs.orthographicType);
}

template <typename R> void WriteUcsElevation(DxfRecordWriter& w, R& record) {
    w.Real(146, record.ucs.elevation);
}

// Groups 79 and 146 of a view's coordinate system, which the tables write.
bool TakeUcsGroup(const CDxfGroup& group, DwgViewUcs& ucs) {
    // Answers true just for a group it has stored, so that a caller can put it last in a chain of
    // handlers and report a group that nobody took. It tests neither the version nor the
    // associatedUcs flag.
    if (group.code == 146) {
        ucs.elevation = group.real;
        return true;
    }
    if (group.code == 79) {
        ucs.orthographicType = static_cast<int16_t>(group.integer);
        return true;
    }
    return false;
}

// The getter comes in as a member pointer, so that each reader names its own control table. A
// record that belongs to no database gets null, which its reader passes on to TakeRecordGroup.
CDwgObject* ControlOf(const CDwgObject& record, CDwgObject* (CDwgDatabase::*control)() const) {
    return record.GetDatabase() != nullptr ? (record.GetDatabase()->*control)() : nullptr;
}

// The DXF rows ask for exactly 1 while ViewFields asks for anything but 0. The two tests agree on
// 0 and 1, the values that a one-bit field can hold.
bool HasUcs(const View& r) {
    return r.associatedUcs == 1;
}

// The coordinate system of a view: its axes, type, elevation and the UCS records.
template <typename Row> constexpr Row ViewUcsRow(Row row) {
    // Puts two conditions on a row: the R2000 release and an associated coordinate system. Giving
    // each row of the block the same pair keeps the block whole, so that axes do not go out
    // without the type, elevation and handles.
    return ViewRows::When(HasUcs, ViewRows::OnlyIn(DxfGroupR2000, row));
}

// The rows made with Written hold a writer function; what they write is taken apart in ReadDxf,
// which splits group 70 itself and leaves 79 and 146 to TakeUcsGroup. A new Written row therefore
// needs a matching case there. Group 70 joins the two flags: 64 and a paperSpace of 1 go out as
// 65.
constexpr auto ViewGroups = std::to_array({
    ViewRows::Written(2, WriteTableName<View>),
    ViewRows::Written(70, [](DxfRecordWriter& w,
                             View& r) { w.Int(70, r.head.flag64 + (r.paperSpace == 1 ? 1 : 0)); }),
    ViewRows::Real(40, &View::viewHeight),
    ViewRows::PointAt(10, PlaneAxis<View, &View::viewCentre>),
    ViewRows::Real(41, &View::viewWidth),
    ViewRows::Point(11, &View::viewDirection),
    ViewRows::Point(12, &View::target),
    ViewRows::Real(42, &View::lensLength),
    ViewRows::Real(43, &View::frontClip),
    ViewRows::Real(44, &View::backClip),
    ViewRows::Angle(50, &View::twistAngle),
    ViewRows::Short(71, &View::viewMode),
    ViewRows::Short(281, &View::renderMode, DxfGroupR2000),
    ViewRows::Short(72, &View::associatedUcs, DxfGroupR2000),
    ViewUcsRow(ViewRows::PointAt(110, UcsAxis<View, &DwgViewUcs::origin>)),
    ViewUcsRow(ViewRows::PointAt(111, UcsAxis<View, &DwgViewUcs::xAxis>)),
    ViewUcsRow(ViewRows::PointAt(112, UcsAxis<View, &DwgViewUcs::yAxis>)),
    ViewUcsRow(ViewRows::Written(79, WriteUcsOrthographicType<View>)),
    ViewUcsRow(ViewRows::Written(146, WriteUcsElevation<View>)),
    ViewUcsRow(ViewRows::Handle(345, &View::namedUcsRef)),
    ViewUcsRow(ViewRows::Handle(346, &View::baseUcsRef)),
});

// The orthographic type goes out as 0.
constexpr auto UcsGroups = std::to_array({
    UcsRows::Written(2, WriteTableName<Ucs>),
    UcsRows::Written(70, WriteHeadFlags<Ucs>),
    UcsRows::Point(10, &Ucs::origin),
    UcsRows::Point(11, &Ucs::xDirection),
    UcsRows::Point(12, &Ucs::yDirection),
    UcsRows::OnlyIn(DxfGroupR2000,
                    UcsRows::Written(79, [](DxfRecordWriter& w, Ucs&) { w.Int(79, 0); })),
    UcsRows::Real(146, &Ucs::elevation, DxfGroupR2000),
});

// The stored files carry the UCS handles only at this one zoom value.
bool CarriesUcsHandles(const VPort& r) {
    // A viewport with the default zoom of 1000 thus writes neither group 345 nor 346.
    return r.circleZoom == 100;
}

// Group 41 is the aspect ratio; group 71 carries the UCS-follow flag beside the view mode.
constexpr auto VPortGroups = std::to_array({
    VPortRows::Written(2, WriteTableName<VPort>),
    VPortRows::Written(70, WriteHeadFlags<VPort>),
    VPortRows::PointAt(10, PlaneAxis<VPort, &VPort::lowerLeft>),
    VPortRows::PointAt(11, PlaneAxis<VPort, &VPort::upperRight>),
    VPortRows::PointAt(12, PlaneAxis<VPort, &VPort::viewCentre>),
    VPortRows::PointAt(13, PlaneAxis<VPort, &VPort::snapBase>),
    VPortRows::PointAt(14, PlaneAxis<VPort, &VPort::snapSpacing>),
    VPortRows::PointAt(15, PlaneAxis<VPort, &VPort::gridSpacing>),
    VPortRows::Point(16, &VPort::viewDirection),
    VPortRows::Point(17, &VPort::viewTarget),
    VPortRows::Real(40, &VPort::viewHeight),
    VPortRows::Written(41, [](DxfRecordWriter& w, VPort& r) { w.Real(41, ViewAspect(r)); }),
    VPortRows::Real(42, &VPort::lensLength),
    VPortRows::Real(43, &VPort::frontClip),
    VPortRows::Real(44, &VPort::backClip),
    VPortRows::Angle(50, &VPort::snapRotation),
    VPortRows::Angle(51, &VPort::viewTwist),
    VPortRows::Written(71,
                       [](DxfRecordWriter& w, VPort& r) {
                           // The sum works as a bit union because the view mode has bit 8 clear:
                           // VisitViewMode cannot set it and ReadDxf masks it out. Mode 1 with
                           // ucsFollow 1 gives 9.
                           w.Int(71, r.viewMode + (r.ucsFollow == 1 ? VPort::UcsFollowBit : 0));
                       }),
    VPortRows::Short(72, &VPort::circleZoom),
    VPortRows::Short(73, &VPort::fastZoom),
    VPortRows::Short(74, &VPort::ucsIcon),
    VPortRows::Short(75, &VPort::snapOn),
    VPortRows::Short(76, &VPort::gridOn),
    VPortRows::Short(77, &VPort::snapStyle),
    VPortRows::Short(78, &VPort::snapIsoPair),
    VPortRows::Short(281, &VPort::renderMode, DxfGroupR2000),
    VPortRows::Short(65, &VPort::ucsPerViewport, DxfGroupR2000),
    VPortRows::OnlyIn(DxfGroupR2000, VPortRows::PointAt(110, UcsAxis<VPort, &DwgViewUcs::origin>)),
    VPortRows::OnlyIn(DxfGroupR2000, VPortRows::PointAt(111, UcsAxis<VPort, &DwgViewUcs::xAxis>)),
    VPortRows::OnlyIn(DxfGroupR2000, VPortRows::PointAt(112, UcsAxis<VPort, &DwgViewUcs::yAxis>)),
    VPortRows::OnlyIn(DxfGroupR2000, VPortRows::Written(79, WriteUcsOrthographicType<VPort>)),
    VPortRows::OnlyIn(DxfGroupR2000, VPortRows::Written(146, WriteUcsElevation<VPort>)),
    VPortRows::When(CarriesUcsHandles, VPortRows::Handle(345, &VPort::namedUcsRef, DxfGroupR2000)),
    VPortRows::When(CarriesUcsHandles, VPortRows::Handle(346, &VPort::baseUcsRef, DxfGroupR2000)),
});

// The name as held.
constexpr auto AppIdGroups = std::to_array({
    AppIdRows::Written(2, WriteHeldName<AppId>),
    AppIdRows::Written(70, WriteHeadFlags<AppId>),
});

} // namespace

CDwgViewTableRecord::CDwgViewTableRecord() {
    typeNumber = DwgTypeView;
    classObjectFlag = ClassObjectOther;
}

// Hands over the same two descriptions that WriteDwg uses, so a field added to ViewFields or
// ViewHandles changes reading, writing and listing together.
int CDwgViewTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, viewControlRef, ViewFields, ViewHandles);
}

int CDwgViewTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecordFields(writer, *this, viewControlRef, ViewFields, ViewHandles);
}

// The head is listed on its own because neither ViewFields nor ViewHandles covers it; if that
// fails, the record's own fields are not listed.
bool CDwgViewTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, ViewFields, ViewHandles);
}

// The UCS records are soft pointers here.
int CDwgViewTableRecord::ReadDxf(CDxfStream& stream) {
    // Sets the hard-pointer code whatever the reference held before, because ViewHandles writes
    // this handle if the record later goes out as DWG.
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    CDwgObject* control = ControlOf(*this, &CDwgDatabase::GetViewControl);
    return ReadTableRecordGroupTable(*this, stream, ViewGroups, [&](const CDxfGroup& group) {
        switch (group.code) {
        case 70:
            // Takes apart the sum that ViewGroups writes: 65 gives a flag64 of 64 and a paperSpace
            // of 1. Any other bit is dropped, so 16 leaves both at 0.
            head.flag64 = static_cast<int16_t>(group.integer & 64);
            paperSpace = static_cast<int16_t>(group.integer & 1);
            return true;
        case 345:
            namedUcsRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            return true;
        case 346:
            baseUcsRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            return true;
        default:
            // The general handler has the first say, and TakeUcsGroup sees just the groups that it
            // declined. If both decline, the false tells the caller that the group was not taken.
            return TakeRecordGroup(*this, group, control, viewControlRef) ||
                   TakeUcsGroup(group, ucs);
        }
    });
}

// Runs the same ViewGroups table as ReadDxf, so changing a row affects both directions.
int CDwgViewTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "VIEW", viewControlRef, "AcDbViewTableRecord",
                                      ViewGroups);
}

CDwgUcsTableRecord::CDwgUcsTableRecord() {
    typeNumber = DwgTypeUcs;
    classObjectFlag = ClassObjectOther;
}

int CDwgUcsTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, ucsControlRef, UcsFields, UcsHandles);
}

int CDwgUcsTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecordFields(writer, *this, ucsControlRef, UcsFields, UcsHandles);
}

bool CDwgUcsTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, UcsFields, UcsHandles);
}

int CDwgUcsTableRecord::ReadDxf(CDxfStream& stream) {
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    CDwgObject* control = ControlOf(*this, &CDwgDatabase::GetUcsControl);
    return ReadTableRecordGroupTable(*this, stream, UcsGroups, [&](const CDxfGroup& group) {
        // The flags are the one group with a rule of its own here. The elevation is a direct
        // member of this class with its own row for 146, so TakeUcsGroup has no part in this
        // reader.
        if (group.code != 70) {
            return TakeRecordGroup(*this, group, control, ucsControlRef);
        }
        // The whole value is kept, unlike in a view, where bit 1 is split off into paperSpace.
        head.flag64 = static_cast<int16_t>(group.integer);
        return true;
    });
}

int CDwgUcsTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "UCS", ucsControlRef, "AcDbUCSTableRecord",
                                      UcsGroups);
}

CDwgVPortTableRecord::CDwgVPortTableRecord() {
    typeNumber = DwgTypeVPort;
    classObjectFlag = ClassObjectOther;
}

int CDwgVPortTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, vportControlRef, VPortFields, VPortHandles);
}

int CDwgVPortTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecordFields(writer, *this, vportControlRef, VPortFields, VPortHandles);
}

bool CDwgVPortTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, VPortFields, VPortHandles);
}

int CDwgVPortTableRecord::ReadDxf(CDxfStream& stream) {
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    CDwgObject* control = ControlOf(*this, &CDwgDatabase::GetVPortControl);
    return ReadTableRecordGroupTable(*this, stream, VPortGroups, [&](const CDxfGroup& group) {
        // Narrowed once for the flag groups 70 and 71; group 41 uses the real value of the group
        // instead.
        const auto value = static_cast<int16_t>(group.integer);
        switch (group.code) {
        case 41:
            // Undoes the ratio: a height of 10 and a ratio of 2 give a width of 20. Group 40 must
            // have set the height by then, which is why its row stands before the one for 41; with
            // the height of 0 that a fresh record has, the width becomes 0.
            viewWidth = viewHeight * group.real;
            return true;
        case 70:
            head.flag64 = value;
            return true;
        case 71:
            // Splits what the row for group 71 joined: 9 gives ucsFollow 1 and mode 1, and 24
            // gives ucsFollow 1 and mode 16. Clearing the bit from the mode matters because the
            // writer adds it again.
            ucsFollow = (value & UcsFollowBit) != 0 ? 1 : 0;
            viewMode = static_cast<int16_t>(value & ~UcsFollowBit);
            return true;
        default:
            // Groups 79 and 146 end up in the nested ucs through the second handler.
            return TakeRecordGroup(*this, group, control, vportControlRef) ||
                   TakeUcsGroup(group, ucs);
        }
    });
}

int CDwgVPortTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "VPORT", vportControlRef,
                                      "AcDbViewportTableRecord", VPortGroups);
}

CDwgAppIdTableRecord::CDwgAppIdTableRecord() {
    typeNumber = DwgTypeAppId;
    classObjectFlag = ClassObjectOther;
}

int CDwgAppIdTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, appControlRef, AppIdFields, AppIdHandles);
}

int CDwgAppIdTableRecord::WriteDwg(CDwgBitWriter& writer) {
    return WriteTableRecordFields(writer, *this, appControlRef, AppIdFields, AppIdHandles);
}

bool CDwgAppIdTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, AppIdFields, AppIdHandles);
}

int CDwgAppIdTableRecord::ReadDxf(CDxfStream& stream) {
    CDwgObject* control = ControlOf(*this, &CDwgDatabase::GetAppIdControl);
    return ReadTableRecordGroupTable(*this, stream, AppIdGroups, [&](const CDxfGroup& group) {
        // Everything but the flags goes to the general handler, with a null control if the record
        // has no database.
        if (group.code != 70) {
            return TakeRecordGroup(*this, group, control, appControlRef);
        }
        head.flag64 = static_cast<int16_t>(group.integer);
        return true;
    });
}

// The record name and the subclass marker do not match each other here: APPID goes with
// AcDbRegAppTableRecord. Readers of DXF look for these exact strings.
int CDwgAppIdTableRecord::WriteDxf(CDxfStream& stream) {
    return WriteTableRecordGroupTable(stream, *this, "APPID", appControlRef,
                                      "AcDbRegAppTableRecord", AppIdGroups);
}

CDwgVpEntHdrTableRecord::CDwgVpEntHdrTableRecord() {
    typeNumber = DwgTypeVpEntHdr;
    classObjectFlag = ClassObjectOther;
    // Both neighbour references are inherited, so their codes are set in the constructor body and
    // not by initialisers as for the class's own handles. The previous one is a soft pointer and
    // the next one a hard pointer.
    prevEntityRef.SetCode(HandleCodeSoftPointer);
    nextEntityRef.SetCode(HandleCodeHardPointer);
}

// No reactor handles: the header's handles are its control, its dictionary, its VIEWPORT
// entity and its neighbours in the chain.
int CDwgVpEntHdrTableRecord::ReadDwg(CDwgBitReader& reader) {
    // The common data and the head come first because they precede the record's own bit in the
    // stream; reading in another order would take the wrong bits.
    if (ReadCommonObjectData(reader) != 0 || ReadTableHead(reader, head) != 0) {
        return -1;
    }
    DwgFieldReader v(reader);
    // MoveToHandles has to stand between the field and the handles, as it moves the reader to
    // where they start. The control and the dictionary are read directly, then VpEntHdrHandles
    // takes the rest through the same visitor. A failure returns -1 and leaves in the record what
    // was read up to then.
    if (!VpEntHdrFields(v, *this) || MoveToHandles(reader) != 0 ||
        headerControlRef.ReadDwg(reader) != 0 || xdictionaryRef.ReadDwg(reader) != 0) {
        return -1;
    }
    return VpEntHdrHandles(v, *this) ? 0 : -1;
}

// The header writes no reactor handles and so states none.
int CDwgVpEntHdrTableRecord::WriteDwg(CDwgBitWriter& writer) {
    DwgFieldWriter v(writer);
    // The first lambda writes the data and the second the handles that follow the common ones. The
    // visitors answer with a bool, so each lambda turns it into the 0 or -1 that the write
    // functions use; the head and the field must both succeed for a 0.
    return WriteObjectRecord(
        writer, *this, headerControlRef,
        [&] { return WriteTableHead(writer, head) == 0 && VpEntHdrFields(v, *this) ? 0 : -1; },
        [&] { return VpEntHdrHandles(v, *this) ? 0 : -1; }, 0);
}

bool CDwgVpEntHdrTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, VpEntHdrFields, VpEntHdrHandles);
}

} // namespace dwg
