/*
 * Holds drawing-table records in memory and moves them between DWG bits, DXF groups and a field
 * listing. Each record derives from CDwgObject, and its public members are the state that all its
 * conversions share: a read method fills them, a write method sends them out. Members that the
 * input does not carry, such as the R2000 fields of an older drawing, keep their defaults, so the
 * defaults count as data. Each class has a handle to its control object, and cross-references are
 * held as handles, not as pointers to other records.
 */
#pragma once
// The table records without geometry of their own: named views, named coordinate systems, the
// viewport-table records (the active one is *Active), registered applications, and the
// viewport-entity headers that DWG keeps for each paper-space VIEWPORT entity. Angles are held
// in radians.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_records.h"

#include <cstdint>
#include <string>

namespace dwg {

// A point without a z. DWG stores it as two raw doubles, x first, while a DwgPoint3 goes through
// the bit-double coding.
struct DwgPlanePoint {
    double x = 0.0;
    double y = 0.0;
};

// A coordinate system that a view or viewport carries with it.
struct DwgViewUcs {
    // The order of these members counts: CDwgVPortTableRecord initialises the struct by position,
    // with the origin, both axes, the elevation and the type.
    DwgPoint3 origin;
    DwgPoint3 xAxis;
    DwgPoint3 yAxis;
    double elevation = 0.0;
    int16_t orthographicType = 0;
};

class CDwgViewTableRecord : public CDwgObject {
public:
    CDwgViewTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    // The paper-space flag is held apart from the head but is bit 1 of the record's flags, so it
    // is joined here: 64 and 1 give 65.
    int GetRecordFlags() const override { return head.flag64 | paperSpace; }

    DwgTableRecordHead head;
    double viewHeight = 0.0;
    double viewWidth = 0.0;
    DwgPlanePoint viewCentre;
    DwgPoint3 target;
    DwgPoint3 viewDirection;
    double twistAngle = 0.0;
    double lensLength = 0.0;
    double frontClip = 0.0;
    double backClip = 0.0;
    int16_t viewMode = 0;
    int16_t renderMode = 0;
    int16_t paperSpace = 0;
    // While this is 0, the DWG record contains neither ucs nor the two UCS handles, and all three
    // are passed over in reading and writing.
    int16_t associatedUcs = 0;
    DwgViewUcs ucs;
    CDwgHandle viewControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
    // Reading from DXF replaces this and namedUcsRef by soft pointers.
    CDwgHandle baseUcsRef{HandleCodeHardPointer};
    CDwgHandle namedUcsRef{HandleCodeHardPointer};
};

class CDwgUcsTableRecord : public CDwgObject {
public:
    CDwgUcsTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    int GetRecordFlags() const override { return head.flag64; }

    DwgTableRecordHead head;
    DwgPoint3 origin;
    DwgPoint3 xDirection;
    DwgPoint3 yDirection;
    double elevation = 0.0;
    // Stored in DWG from R2000 on; the DXF group table has no row for it.
    int16_t orthographicViewType = 0;
    // Kept through DWG, whereas DXF gets a constant 0 in group 79.
    int16_t orthographicType = 0;
    CDwgHandle ucsControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
    CDwgHandle baseUcsRef{HandleCodeHardPointer};
    // The second UCS handle of an R2000 record, kept so that it can be written back in its place.
    CDwgHandle furtherRef{HandleCodeHardPointer};
};

class CDwgVPortTableRecord : public CDwgObject {
public:
    // DXF group 71 carries the UCS-follow flag in this bit beside the view mode.
    static constexpr int UcsFollowBit = 8;

    CDwgVPortTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    int GetRecordFlags() const override { return head.flag64; }

    DwgTableRecordHead head;
    double viewHeight = 0.0;
    // DXF does not carry the width itself: it is worked out from group 41 and the height.
    double viewWidth = 1.0;
    DwgPlanePoint viewCentre;
    DwgPoint3 viewTarget;
    DwgPoint3 viewDirection;
    double viewTwist = 0.0;
    double lensLength = 0.0;
    double frontClip = 0.0;
    double backClip = 0.0;
    // Must not contain UcsFollowBit, which belongs in ucsFollow. The DXF writer adds the bit, so a
    // mode of 8 with ucsFollow 1 would go out as 16, a different bit.
    int16_t viewMode = 0;
    int16_t renderMode = 0;
    DwgPlanePoint lowerLeft;
    DwgPlanePoint upperRight;
    int16_t ucsFollow = 0;
    // Also decides whether DXF output carries the UCS handles, which it does at 100 alone.
    int16_t circleZoom = 1000;
    int16_t fastZoom = 1;
    // Two independent bits, so the range is 0 to 3; the default has both set.
    int16_t ucsIcon = 3;
    int16_t gridOn = 0;
    DwgPlanePoint gridSpacing;
    int16_t snapOn = 0;
    int16_t snapStyle = 0;
    int16_t snapIsoPair = 0;
    double snapRotation = 0.0;
    DwgPlanePoint snapBase;
    DwgPlanePoint snapSpacing;
    int16_t unknownBit = 0;
    int16_t ucsPerViewport = 0;
    // Starts with unit axes along x and y, because an R2000 viewport is written with its system in
    // any case and zero vectors would span no plane.
    DwgViewUcs ucs{{}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 0.0, 0};
    CDwgHandle vportControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
    CDwgHandle baseUcsRef{HandleCodeHardPointer};
    CDwgHandle namedUcsRef{HandleCodeHardPointer};
};

class CDwgAppIdTableRecord : public CDwgObject {
public:
    CDwgAppIdTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    int GetRecordFlags() const override { return head.flag64; }

    DwgTableRecordHead head;
    // Carried through DWG unchanged; DXF has no group for it in AppIdGroups.
    int16_t unknownByte = 0;
    CDwgHandle appControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
};

// DWG only. The base's previous- and next-entity references chain the headers.
class CDwgVpEntHdrTableRecord : public CDwgObject {
public:
    CDwgVpEntHdrTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    std::string GetRecordName() const override { return head.name; }
    // Bit 1: the 1-flag, which the header chain reads.
    int GetRecordFlags() const override { return head.flag64 | (oneFlag != 0 ? 1 : 0); }

    DwgTableRecordHead head;
    // A single bit in DWG and set by default, so a new header reports bit 1 in its flags.
    int16_t oneFlag = 1;
    CDwgHandle headerControlRef{HandleCodeSoftPointer};
    // The VIEWPORT entity that this header belongs to; in the record it comes before the two
    // neighbour handles.
    CDwgHandle viewportRef{HandleCodeHardPointer};
};

} // namespace dwg
