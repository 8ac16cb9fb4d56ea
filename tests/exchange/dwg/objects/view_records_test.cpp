// The view, UCS, viewport-table, application and viewport-header records: their defaults, their
// DWG records in R14 and R2000 and their DXF groups.

#include "exchange/dwg/objects/view_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_controls.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgViewTableRecord;
using dwg::CDwgVPortTableRecord;
using dwg::DwgVersion;
using dwg_test::Decode;
using dwg_test::Handle;
using dwg_test::WriteRef;

namespace {

// These codes serve both directions: the writers below put them into test records, and the checks
// compare them with GetCode() of references that were read or created by default.
constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;
constexpr int Hard = dwg::HandleCodeHardPointer;

// The 1 after the name is the only flag set here and comes back as head.flag64 == 64. The short 0
// and the closing bit 0 must still be written: the fields are bit-packed, so whatever follows
// would shift without them.
void WriteHead(CDwgBitWriter& w, const char* name) {
    w.WriteText(name);
    w.WriteBit(1);
    w.WriteBitShort(0);
    w.WriteBit(0);
}

// The list is in stream order: its first element is the first bit the reader takes.
void WriteBits(CDwgBitWriter& w, std::initializer_list<int16_t> bits) {
    for (int16_t bit : bits) {
        w.WriteBit(bit);
    }
}

// DWG stores a bit double of 0.0 or 1.0 in two bits and other values in more, so the position of
// later fields depends on the values written here.
void WriteBd3(CDwgBitWriter& w, double x, double y, double z) {
    w.WriteBitDouble(x);
    w.WriteBitDouble(y);
    w.WriteBitDouble(z);
}

// Origin (1, 2, 3), axes x and y, elevation 7, orthographic type 2.
void WriteUcsBlock(CDwgBitWriter& w) {
    // Three different values, so that swapped coordinates would show in the checks of ucs.origin.y
    // and ucs.origin.z.
    WriteBd3(w, 1, 2, 3);
    WriteBd3(w, 1, 0, 0);
    WriteBd3(w, 0, 1, 0);
    w.WriteBitDouble(7.0);
    w.WriteBitShort(2);
}

// Control 0x06, no reactor, no dictionary, external-reference block 0.
void WriteRecordHandles(CDwgBitWriter& w) {
    // A handle in the stream has a code and a value but no field name, so the reader assigns it by
    // position. The UCS handles of R2000 therefore come after these three.
    WriteRef(w, Soft, 0x06);
    WriteRef(w, HardOwner, 0);
    WriteRef(w, Hard, 0);
}

// Builds a VIEW record with handle 0x40 from two writers, one for the data fields and one for the
// handles. associatedUcs counts only for R2000 and has to steer both writers alike, since the
// block in the data and the two handles come or go together.
std::vector<uint8_t> ViewData(DwgVersion version, int16_t associatedUcs) {
    const bool r2000 = version == DwgVersion::R2000;
    return dwg_test::ObjectData(
        dwg::DwgTypeView, 0x40, version,
        [&](CDwgBitWriter& w) {
            WriteHead(w, "PLAN");
            // Height comes before width: 10 must land in viewHeight and 20 in viewWidth.
            w.WriteBitDouble(10.0);
            w.WriteBitDouble(20.0);
            // The centre is a pair of raw doubles of 64 bits each, unlike the bit doubles around
            // it; the wrong encoding here would misplace the rest of the record.
            w.WriteRawDouble(1.5);
            w.WriteRawDouble(2.5);
            WriteBd3(w, 0, 0, 0);
            WriteBd3(w, 0, 0, 1);
            w.WriteBitDouble(0.5);
            w.WriteBitDouble(50.0);
            w.WriteBitDouble(0.0);
            w.WriteBitDouble(0.0);
            // The first three bits weigh 1, 2 and 4. The fourth is inverted and adds 16 when it is
            // clear, so 1, 0, 1, 1 gives 1 + 4 + 0 = 5.
            WriteBits(w, {1, 0, 1, 1}); // view mode 5
            // The render mode byte exists only in the R2000 layout; an R14 view keeps the default
            // 0.
            if (r2000) {
                w.WriteRawChar(2);
            }
            w.WriteBit(1);
            if (r2000) {
                // In R2000 this bit is written even when it is 0, because it tells the reader
                // whether the block follows.
                w.WriteBit(associatedUcs);
                if (associatedUcs != 0) {
                    WriteUcsBlock(w);
                }
            }
        },
        [&](CDwgBitWriter& w) {
            WriteRecordHandles(w);
            if (r2000 && associatedUcs != 0) {
                // By position, 0x30 becomes baseUcsRef and 0x31 becomes namedUcsRef.
                WriteRef(w, Hard, 0x30);
                WriteRef(w, Hard, 0x31);
            }
        });
}

// An R14 case must have associatedUcs 0: ViewData writes no block for R14, while the test decides
// from associatedUcs alone whether to expect one.
struct ViewDwgCase {
    const char* name;
    DwgVersion version;
    int16_t associatedUcs;
};

class ViewDwg : public ::testing::TestWithParam<ViewDwgCase> {};

// A record without the associated-UCS block ends at its external-reference block: reading one
// more handle would run out of the record.
TEST_P(ViewDwg, ReadsTheUcsBlockAndItsHandlesOnlyForAnAssociatedR2000View) {
    const ViewDwgCase& c = GetParam();
    CDwgViewTableRecord view;
    ASSERT_EQ(Decode(view, ViewData(c.version, c.associatedUcs), c.version), 0);
    EXPECT_EQ(view.head.name, "PLAN");
    EXPECT_EQ(view.head.flag64, 64);
    EXPECT_EQ(view.viewHeight, 10.0);
    EXPECT_EQ(view.viewWidth, 20.0);
    EXPECT_EQ(view.viewCentre.y, 2.5);
    EXPECT_EQ(view.viewDirection.z, 1.0);
    EXPECT_EQ(view.lensLength, 50.0);
    EXPECT_EQ(view.viewMode, 5);
    EXPECT_EQ(view.paperSpace, 1);
    EXPECT_EQ(view.renderMode, c.version == DwgVersion::R2000 ? 2 : 0);
    EXPECT_EQ(view.viewControlRef.ToUInt64(), 6u);
    const bool block = c.associatedUcs != 0;
    EXPECT_EQ(view.ucs.origin.z, block ? 3.0 : 0.0);
    EXPECT_EQ(view.ucs.elevation, block ? 7.0 : 0.0);
    EXPECT_EQ(view.ucs.orthographicType, block ? 2 : 0);
    EXPECT_EQ(view.baseUcsRef.ToUInt64(), block ? 0x30u : 0u);
    EXPECT_EQ(view.namedUcsRef.ToUInt64(), block ? 0x31u : 0u);
}

// The two R2000 cases differ only in the UCS bit, which isolates the effect of the block and its
// handles from that of the version.
INSTANTIATE_TEST_SUITE_P(Cases, ViewDwg,
                         ::testing::Values(ViewDwgCase{"R14", DwgVersion::R14, 0},
                                           ViewDwgCase{"R2000WithoutUcs", DwgVersion::R2000, 0},
                                           ViewDwgCase{"R2000WithUcs", DwgVersion::R2000, 1}),
                         [](const auto& info) { return info.param.name; });

// Builds a VPORT record with handle 0x41. The mode and icon settings come in as stream bits, so a
// test can set an encoding against the number decoded from it. Unlike in ViewData, the R2000 UCS
// block and its two handles are written without a condition.
std::vector<uint8_t> VPortData(DwgVersion version, std::initializer_list<int16_t> viewModeBits,
                               std::initializer_list<int16_t> iconBits) {
    const bool r2000 = version == DwgVersion::R2000;
    return dwg_test::ObjectData(
        dwg::DwgTypeVPort, 0x41, version,
        [&](CDwgBitWriter& w) {
            WriteHead(w, "*ACTIVE");
            w.WriteBitDouble(100.0);
            w.WriteBitDouble(150.0);
            w.WriteRawDouble(5.0);
            w.WriteRawDouble(6.0);
            WriteBd3(w, 0, 0, 0);
            WriteBd3(w, 0, 0, 1);
            for (int i = 0; i < 4; ++i) {
                w.WriteBitDouble(0.0); // twist, lens, front and back clip
            }
            WriteBits(w, viewModeBits);
            if (r2000) {
                w.WriteRawChar(0);
            }
            // Two corners as raw doubles, x before y; the second pair is upperRight.
            for (double corner : {0.0, 0.0, 1.0, 1.0}) {
                w.WriteRawDouble(corner);
            }
            w.WriteBit(1);        // UCS follow
            w.WriteBitShort(500); // circle zoom
            w.WriteBit(0);        // fast zoom
            WriteBits(w, iconBits);
            w.WriteBit(1); // grid on
            w.WriteRawDouble(10.0);
            w.WriteRawDouble(10.0);
            w.WriteBit(1); // snap on
            w.WriteBit(0);
            w.WriteBitShort(0);
            w.WriteBitDouble(0.0);
            // The last pair is the snap spacing. The pair before it is 0, so a reader that is off
            // by one pair would not find 2.5 in snapSpacing.y.
            for (double value : {0.0, 0.0, 2.5, 2.5}) {
                w.WriteRawDouble(value);
            }
            if (r2000) {
                // The neighbouring bits differ on purpose of the check: taking this one for the
                // per-viewport flag would give 0 where the test expects 1.
                w.WriteBit(0);
                w.WriteBit(1); // UCS per viewport
                WriteUcsBlock(w);
            }
        },
        [&](CDwgBitWriter& w) {
            WriteRecordHandles(w);
            if (r2000) {
                WriteRef(w, Hard, 0x30);
                WriteRef(w, Hard, 0x31);
            }
        });
}

TEST(VPortDwg, ViewModeAndUcsIconBits) {
    struct Case {
        std::initializer_list<int16_t> modeBits;
        std::initializer_list<int16_t> iconBits;
        int16_t mode;
        int16_t icon;
    };
    // As in the view record, a clear fourth mode bit adds 16: {1, 0, 0, 0} is 1 + 16 = 17 and {0,
    // 1, 1, 1} is 2 + 4 = 6. The icon bits weigh 1 and 2 in stream order, so {0, 1} is 2 and {1,
    // 0} is 1.
    for (const Case& c : {Case{{1, 0, 0, 0}, {1, 1}, 17, 3}, Case{{0, 1, 1, 1}, {0, 1}, 6, 2},
                          Case{{0, 0, 0, 1}, {0, 0}, 0, 0}, Case{{0, 0, 0, 0}, {1, 0}, 16, 1}}) {
        // The four expected modes are distinct, so the mode alone identifies a failing case.
        SCOPED_TRACE(c.mode);
        CDwgVPortTableRecord vport;
        ASSERT_EQ(
            Decode(vport, VPortData(DwgVersion::R14, c.modeBits, c.iconBits), DwgVersion::R14), 0);
        EXPECT_EQ(vport.viewMode, c.mode);
        EXPECT_EQ(vport.ucsIcon, c.icon);
        // 500 and 0 differ from the 1000 and 1 of a new record, so these two checks cannot pass on
        // untouched defaults.
        EXPECT_EQ(vport.circleZoom, 500);
        EXPECT_EQ(vport.fastZoom, 0);
        EXPECT_EQ(vport.snapSpacing.y, 2.5);
        EXPECT_EQ(vport.ucs.xAxis.x, 1.0) << "R14 keeps the default axes";
    }
}

// The UCS handles are the last in the handle part, so their values also show that the reader took
// the right number of handles before them.
TEST(VPortDwg, R2000ReadsTheViewportUcsAndItsHandles) {
    CDwgVPortTableRecord vport;
    ASSERT_EQ(Decode(vport, VPortData(DwgVersion::R2000, {1, 0, 0, 1}, {0, 1}), DwgVersion::R2000),
              0);
    EXPECT_EQ(vport.head.name, "*ACTIVE");
    EXPECT_EQ(vport.viewWidth, 150.0);
    EXPECT_EQ(vport.upperRight.x, 1.0);
    EXPECT_EQ(vport.ucsFollow, 1);
    EXPECT_EQ(vport.gridOn, 1);
    EXPECT_EQ(vport.snapOn, 1);
    EXPECT_EQ(vport.ucsPerViewport, 1);
    EXPECT_EQ(vport.ucs.origin.y, 2.0);
    EXPECT_EQ(vport.ucs.elevation, 7.0);
    EXPECT_EQ(vport.ucs.orthographicType, 2);
    EXPECT_EQ(vport.baseUcsRef.ToUInt64(), 0x30u);
    EXPECT_EQ(vport.namedUcsRef.ToUInt64(), 0x31u);
}

TEST(VPortDwg, ACutRecordFails) {
    auto data = VPortData(DwgVersion::R2000, {1, 0, 0, 1}, {0, 1});
    // The start of the record stays intact and the data runs out later, so the reader has to
    // report -1 instead of succeeding with the fields it already has.
    data.resize(data.size() / 2);
    CDwgVPortTableRecord vport;
    EXPECT_EQ(Decode(vport, data, DwgVersion::R2000), -1);
}

// Fields that the input does not carry keep these values. The R14 test above relies on this for
// ucs.xAxis, because an R14 record has no UCS block.
TEST(ViewRecordDefaults, NewVPortAndViewportHeader) {
    const CDwgVPortTableRecord vport;
    EXPECT_EQ(vport.typeNumber, dwg::DwgTypeVPort);
    EXPECT_EQ(vport.head.name, "");
    EXPECT_EQ(vport.circleZoom, 1000);
    EXPECT_EQ(vport.fastZoom, 1);
    EXPECT_EQ(vport.ucsIcon, 3);
    EXPECT_EQ(vport.viewWidth, 1.0);
    EXPECT_EQ(vport.ucs.xAxis.x, 1.0);
    EXPECT_EQ(vport.ucs.xAxis.y, 0.0);
    EXPECT_EQ(vport.ucs.yAxis.y, 1.0);
    // A reference has its code before it has a handle value: soft for the control, hard for the
    // named UCS.
    EXPECT_EQ(vport.vportControlRef.GetCode(), Soft);
    EXPECT_EQ(vport.namedUcsRef.GetCode(), Hard);
    const dwg::CDwgVpEntHdrTableRecord header;
    EXPECT_EQ(header.typeNumber, dwg::DwgTypeVpEntHdr);
    EXPECT_EQ(header.oneFlag, 1);
    // oneFlag is visible as bit 1 of the record flags; the DWG test below expects that bit to be
    // clear once oneFlag is read as 0.
    EXPECT_EQ(header.GetRecordFlags() & 1, 1);
    EXPECT_EQ(header.prevEntityRef.GetCode(), Soft);
    EXPECT_EQ(header.nextEntityRef.GetCode(), Hard);
}

TEST(VpEntHdrDwg, ReadsNoReactorsAndChainsThroughTheBaseNeighbours) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeVpEntHdr, 0x50, DwgVersion::R14,
        [](CDwgBitWriter& w) {
            WriteHead(w, "");
            // This becomes oneFlag. It is 0 because a new record starts with 1, so an unread bit
            // would be noticed.
            w.WriteBit(0);
        },
        [](CDwgBitWriter& w) {
            WriteRef(w, Soft, 0x0B);
            WriteRef(w, HardOwner, 0);
            // The third handle is the viewport here, in the position where WriteRecordHandles puts
            // the external-reference block. The previous and next links follow it.
            WriteRef(w, Hard, 0x60);
            // The links are the values on either side of the record's own handle 0x50, and both
            // must come back as whole handles, 0x4F and 0x51.
            WriteRef(w, Soft, 0x4F);
            WriteRef(w, Hard, 0x51);
        },
        1);
    dwg::CDwgVpEntHdrTableRecord header;
    ASSERT_EQ(Decode(header, data, DwgVersion::R14), 0);
    EXPECT_EQ(header.oneFlag, 0);
    EXPECT_EQ(header.GetRecordFlags() & 1, 0);
    EXPECT_EQ(header.headerControlRef.ToUInt64(), 0x0Bu);
    EXPECT_EQ(header.reactors.GetCount(), 0);
    EXPECT_EQ(header.viewportRef.ToUInt64(), 0x60u);
    EXPECT_EQ(header.prevEntityRef.ToUInt64(), 0x4Fu);
    EXPECT_EQ(header.nextEntityRef.ToUInt64(), 0x51u);
}

TEST(AppIdDwg, ReadsItsByteAndHandles) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeAppId, 0x12, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            WriteHead(w, "ACAD");
            // The byte is read as a signed value, so 0xFF comes back as -1.
            w.WriteRawChar(0xFF);
        },
        WriteRecordHandles);
    dwg::CDwgAppIdTableRecord app;
    ASSERT_EQ(Decode(app, data, DwgVersion::R2000), 0);
    EXPECT_EQ(app.GetRecordName(), "ACAD");
    EXPECT_EQ(app.unknownByte, -1);
    EXPECT_EQ(app.appControlRef.ToUInt64(), 6u);
}

// A database with the VIEW, UCS, VPORT and APPID controls.
struct ViewTables {
    // Has to stay the first member: members are initialised in order of declaration, and the
    // initialisers below call Add, which already uses the database.
    CDwgDatabase database;
    // The database owns the controls, so these pointers are good only as long as it lives. The
    // handles 6 to 9 differ so that a record placed under the wrong control can be told by its
    // owner.
    dwg::CDwgControlObject* views = Add<dwg::CDwgViewControl>(6);
    dwg::CDwgControlObject* ucs = Add<dwg::CDwgUcsControl>(7);
    dwg::CDwgControlObject* vports = Add<dwg::CDwgVPortControl>(8);
    dwg::CDwgControlObject* apps = Add<dwg::CDwgAppIdControl>(9);

    template <typename T> T* Add(uint64_t handle) {
        auto object = std::make_unique<T>();
        // The handle is set before the object is handed over, because the move below leaves this
        // pointer empty.
        object->ownHandle = Handle(handle);
        return static_cast<T*>(database.AddObject(std::move(object)));
    }
};

// The groups are parsed in list order, which matters for the aspect ratio cases. Each case brings
// its own check, as the fields of interest differ.
struct VPortDxfCase {
    const char* name;
    dwg_test::DxfGroups groups;
    std::function<void(const CDwgVPortTableRecord&)> check;
};

class VPortDxf : public ::testing::TestWithParam<VPortDxfCase> {};

TEST_P(VPortDxf, Groups) {
    ViewTables tables;
    // The parsed record is checked while tables is still alive, since the record lives in that
    // database.
    GetParam().check(
        *dwg_test::ParseInto<CDwgVPortTableRecord>(tables.database, GetParam().groups));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VPortDxf,
    ::testing::Values(VPortDxfCase{"AspectRatioAfterHeight",
                                   {{40, "10"}, {41, "1.5"}},
                                   [](const CDwgVPortTableRecord& v) {
                                       // Group 41 is the ratio of width to height and is turned
                                       // into a width as it is read: 10 * 1.5 = 15.
                                       EXPECT_EQ(v.viewWidth, 15.0);
                                   }},
                      VPortDxfCase{"AspectRatioBeforeHeight",
                                   {{41, "1.5"}, {40, "10"}},
                                   [](const CDwgVPortTableRecord& v) {
                                       // The height is still 0 when the ratio arrives, so the
                                       // width becomes 0 * 1.5 = 0, and the later group 40 does
                                       // not compute it again.
                                       EXPECT_EQ(v.viewWidth, 0.0);
                                       EXPECT_EQ(v.viewHeight, 10.0);
                                   }},
                      VPortDxfCase{"UcsFollowBitOf71",
                                   {{71, "9"}},
                                   [](const CDwgVPortTableRecord& v) {
                                       // 9 is 8 + 1: bit 8 goes to ucsFollow and is removed from
                                       // the mode, which leaves 1.
                                       EXPECT_EQ(v.ucsFollow, 1);
                                       EXPECT_EQ(v.viewMode, 1);
                                   }},
                      VPortDxfCase{"AnglesInDegrees",
                                   {{50, "90"}, {51, "180"}},
                                   [](const CDwgVPortTableRecord& v) {
                                       // DXF gives these angles in degrees and the record holds
                                       // radians, so 90 becomes pi / 2 and 180 becomes pi.
                                       EXPECT_DOUBLE_EQ(v.snapRotation, std::numbers::pi / 2);
                                       EXPECT_DOUBLE_EQ(v.viewTwist, std::numbers::pi);
                                   }},
                      VPortDxfCase{"PointsAndSettings",
                                   {{12, "3"},
                                    {22, "4"},
                                    {17, "1"},
                                    {37, "2"},
                                    {11, "1"},
                                    {21, "1"},
                                    {14, "0.5"},
                                    {24, "0.25"},
                                    {72, "100"},
                                    {74, "1"},
                                    {70, "65"}},
                                   [](const CDwgVPortTableRecord& v) {
                                       EXPECT_EQ(v.viewCentre.x, 3.0);
                                       EXPECT_EQ(v.viewCentre.y, 4.0);
                                       // In DXF the y of a point has the code of its x plus 10 and
                                       // the z that code plus 20, so 37 is the z of the point that
                                       // begins at 17.
                                       EXPECT_EQ(v.viewTarget.z, 2.0);
                                       EXPECT_EQ(v.upperRight.y, 1.0);
                                       EXPECT_EQ(v.snapSpacing.y, 0.25);
                                       EXPECT_EQ(v.circleZoom, 100);
                                       EXPECT_EQ(v.ucsIcon, 1);
                                       EXPECT_EQ(v.head.flag64, 65) << "the whole value";
                                   }},
                      VPortDxfCase{"UcsHandlesAreHardPointers",
                                   {{345, "2A"}, {346, "2B"}, {110, "5"}, {146, "3"}},
                                   [](const CDwgVPortTableRecord& v) {
                                       // Handle values in DXF are hexadecimal text. Group 345 is
                                       // the named UCS and 346 the base UCS.
                                       EXPECT_EQ(v.namedUcsRef.ToUInt64(), 0x2Au);
                                       EXPECT_EQ(v.namedUcsRef.GetCode(), Hard);
                                       EXPECT_EQ(v.baseUcsRef.GetCode(), Hard);
                                       EXPECT_EQ(v.ucs.origin.x, 5.0);
                                       EXPECT_EQ(v.ucs.elevation, 3.0);
                                   }}),
    [](const auto& info) { return info.param.name; });

// VIEW splits the value: 65 is 64 + 1, so bit 1 goes to paperSpace and only 64 stays in flag64.
// VPORT, as tested above, keeps 65 whole.
TEST(ViewDxf, Group70GivesThePaperSpaceFlagAndThe64Flag) {
    for (const auto& [value, paper, flag64] :
         {std::tuple{"1", 1, 0}, std::tuple{"65", 1, 64}, std::tuple{"64", 0, 64}}) {
        ViewTables tables;
        const auto* view = dwg_test::ParseInto<CDwgViewTableRecord>(
            tables.database, {{2, "SIDE"}, {70, value}, {50, "90"}, {345, "1F"}});
        EXPECT_EQ(view->paperSpace, paper) << value;
        EXPECT_EQ(view->head.flag64, flag64) << value;
        EXPECT_DOUBLE_EQ(view->twistAngle, std::numbers::pi / 2);
        // The same group 345 gives a hard pointer in VPORT but a soft one in VIEW.
        EXPECT_EQ(view->namedUcsRef.GetCode(), Soft);
    }
}

// Each record enters its own control's list at its group 5; the control becomes its owner.
TEST(ViewRecordsDxf, EachRecordEntersItsControlAtGroup5) {
    ViewTables tables;
    const auto* view = dwg_test::ParseInto<CDwgViewTableRecord>(tables.database, {{5, "40"}});
    const auto* ucs = dwg_test::ParseInto<dwg::CDwgUcsTableRecord>(
        tables.database, {{5, "41"}, {10, "1"}, {31, "2"}, {70, "3"}});
    const auto* vport = dwg_test::ParseInto<CDwgVPortTableRecord>(tables.database, {{5, "42"}});
    // The name comes before group 5 here, so entering the control must not depend on the handle
    // being the first group.
    const auto* app = dwg_test::ParseInto<dwg::CDwgAppIdTableRecord>(
        tables.database, {{2, "ACAD"}, {5, "43"}, {70, "64"}});
    EXPECT_EQ(view->viewControlRef.ToUInt64(), 6u);
    EXPECT_EQ(ucs->ucsControlRef.ToUInt64(), 7u);
    EXPECT_EQ(vport->vportControlRef.ToUInt64(), 8u);
    EXPECT_EQ(app->appControlRef.ToUInt64(), 9u);
    for (const dwg::CDwgControlObject* control :
         {tables.views, tables.ucs, tables.vports, tables.apps}) {
        // One entry in each of the four lists rules out a record that went to another control or
        // was entered twice.
        ASSERT_EQ(control->entryCount, 1);
        EXPECT_EQ(control->entries.GetAt(0)->GetCode(), dwg::HandleCodeSoftOwner);
    }
    EXPECT_EQ(tables.apps->entries.GetAt(0)->ToUInt64(), 0x43u);
    EXPECT_EQ(ucs->origin.x, 1.0);
    EXPECT_EQ(ucs->xDirection.z, 2.0);
    EXPECT_EQ(ucs->head.flag64, 3);
    EXPECT_EQ(app->head.flag64, 64);
}

TEST(ViewRecordsDxf, TheEndOfTheFileInsideARecordFails) {
    // The groups stop after 40 with no further group 0 to close the record, and that has to count
    // as a failure even though the values read so far are complete.
    dwg_test::GroupStream stream({{0, "VPORT"}, {2, "*ACTIVE"}, {40, "1"}});
    CDwgVPortTableRecord vport;
    EXPECT_EQ(vport.ReadDxf(stream.stream), -1);
}

} // namespace
