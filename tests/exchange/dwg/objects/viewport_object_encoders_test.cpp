// The DWG encoders of VIEWPORT, RASTERVARIABLES, SORTENTSTABLE, SPATIAL_FILTER, SPATIAL_INDEX and
// XRECORD: records for R13, R14 and R2000 decoded again field by field, the MVIEW block of R13
// and R14 viewports, where the handles go, and the objects refused.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using dwg::CDwgViewport;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::HandleRef;
using dwg_test::RoundTrip;

namespace {

// These one-byte handles serve twice: as the handles of the layer records and as the expected last
// byte of the layer items in the MVIEW block. Their order matters, because MViewBlockItems expects
// block item 30 + i to hold FrozenLayers[i].
constexpr uint8_t FrozenLayers[] = {0x50, 0x51, 0x52};

// A database with the "ACAD" application under the given name (none for an empty one), three
// layers to freeze and a viewport with settings away from their defaults.
struct ViewportFixture {
    // The database takes ownership of the layers and the viewport; `viewport` only points into it
    // and must not outlive the fixture.
    dwg::CDwgDatabase database;
    CDwgViewport* viewport = nullptr;

    explicit ViewportFixture(const std::string& acadName = "ACAD") {
        // With an empty name no application record is added at all, which lets a test encode
        // without one. Handle 0x12 is the one later looked for in the application handles of the
        // extended data.
        if (!acadName.empty()) {
            database.AddAppId(acadName, 0x12);
        }
        for (uint8_t handle : FrozenLayers) {
            auto layer = std::make_unique<dwg::CDwgLayerTableRecord>();
            dwg_test::GiveHandle(*layer, handle);
            layer->head.name = "FROZEN" + std::to_string(handle);
            database.AddObject(std::move(layer));
        }
        auto made = std::make_unique<CDwgViewport>();
        dwg_test::PlaceEntity(*made, 0xA0);
        // After the move `made` is null, so the returned pointer is the only way to reach the
        // viewport and fill in its fields.
        viewport = static_cast<CDwgViewport*>(database.AddObject(std::move(made)));
        CDwgViewport& v = *viewport;
        v.centre = {100.0, 80.0, 0.0};
        v.width = 200.0;
        v.height = 150.0;
        v.viewTarget = {1.0, 2.0, 3.0};
        v.viewDirection = {0.0, 0.0, 1.0};
        v.twistAngle = 0.1;
        v.viewHeight = 50.0;
        v.lensLength = 35.0;
        v.frontClip = 2.0;
        v.backClip = -2.0;
        v.snapAngle = 0.2;
        v.viewCentreX = 10.0;
        v.viewCentreY = 20.0;
        v.snapBaseX = 0.5;
        v.snapBaseY = 0.25;
        v.snapSpacingX = 1.0;
        v.snapSpacingY = 2.0;
        v.gridSpacingX = 5.0;
        v.gridSpacingY = 6.0;
        v.circleZoom = 1000;
        // 0x1A3 is 0x100 + 0x80 + 0x20 + 3: the low two bits give view mode 3, and the other three
        // bits give the items that read 1 in the MVIEW block. The flags must come back unchanged
        // from R13 and R14 as well as from R2000, so a bit the block cannot carry would break
        // ExpectViewSettings.
        v.statusFlags = 0x1A3;
        for (uint8_t handle : FrozenLayers) {
            v.frozenLayers.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, handle));
        }
        // The count is a field of its own, not derived from the list. The two must agree for a
        // plain round trip; R2000FrozenLayerCount sets them apart on purpose.
        v.frozenLayerCount = 3;
        v.vpEntHdrRef = HandleRef(dwg::HandleCodeHardPointer, 0xA1);
    }

    // The viewport written in that version and decoded by a viewport of the database, as the
    // object loader decodes it.
    CDwgViewport* WrittenAndRead(DwgVersion version) {
        // Encoding for R13 or R14 also changes the source: the MVIEW block stays in
        // `viewport->xdata`, where the tests look for it afterwards.
        const std::vector<uint8_t> data =
            dwg_test::RecordData(dwg_test::Encode(*viewport, version));
        // Each call adds one more viewport to the database, which keeps it. The result is valid
        // only while the fixture lives.
        auto* decoded =
            static_cast<CDwgViewport*>(database.AddObject(std::make_unique<CDwgViewport>()));
        // EXPECT and not ASSERT, since an ASSERT can only return from a function without a result.
        EXPECT_EQ(dwg_test::Decode(*decoded, data, version), 0);
        return decoded;
    }

    // The indexes of the string items "MVIEW" in the viewport's extended data.
    std::vector<int> MViewStrings() const {
        std::vector<int> found;
        for (int i = 0; i < viewport->GetXDataCount(); ++i) {
            const dwg::CDwgXDataItem* item = viewport->GetXDataItem(i);
            // The comparison is exact, so "mview" does not count. The item code is tested first
            // because other kinds of items carry no such text.
            if (item->code == dwg::XDataString && item->text == "MVIEW") {
                found.push_back(i);
            }
        }
        return found;
    }
};

// Compares settings that both the R2000 record and the MVIEW block bring back, so the tests of all
// three versions share it. The numbers are compared without tolerance: a stored double must return
// bit for bit. Some fields, such as the snap spacing and the front clip, are not compared.
void ExpectViewSettings(const CDwgViewport& decoded, const CDwgViewport& source) {
    dwg_test::ExpectPoint(decoded.centre, source.centre, "centre");
    EXPECT_EQ(decoded.width, source.width);
    EXPECT_EQ(decoded.height, source.height);
    dwg_test::ExpectPoint(decoded.viewTarget, source.viewTarget, "target");
    EXPECT_EQ(decoded.twistAngle, source.twistAngle);
    EXPECT_EQ(decoded.viewHeight, source.viewHeight);
    EXPECT_EQ(decoded.lensLength, source.lensLength);
    EXPECT_EQ(decoded.backClip, source.backClip);
    EXPECT_EQ(decoded.viewCentreY, source.viewCentreY);
    EXPECT_EQ(decoded.snapBaseX, source.snapBaseX);
    EXPECT_EQ(decoded.gridSpacingY, source.gridSpacingY);
    EXPECT_EQ(decoded.circleZoom, source.circleZoom);
    EXPECT_EQ(decoded.statusFlags, source.statusFlags);
    EXPECT_EQ(decoded.vpEntHdrRef.Compare(source.vpEntHdrRef), 0);
    // The loop dereferences three list entries, so a shorter list has to stop here. ASSERT leaves
    // only this helper and the calling test goes on, so it stands last.
    ASSERT_EQ(decoded.frozenLayers.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded.frozenLayers.GetAt(i)->Compare(*source.frozenLayers.GetAt(i)), 0);
    }
}

TEST(DwgViewportEncoder, R2000ViewportComesBackWithItsFieldsAndHandles) {
    ViewportFixture fixture;
    CDwgViewport& v = *fixture.viewport;
    v.styleSheet = "acad.ctb";
    v.renderMode = 2;
    v.ucsPerViewport = 1;
    v.ucsOrigin = {1.0, 1.0, 0.0};
    v.ucsElevation = 3.0;
    v.ucsOrthographicType = 1;
    // Three different handles, so that a reader and writer disagreeing on their order would show
    // up as a mismatch.
    v.clipBoundaryRef = HandleRef(dwg::HandleCodeHardPointer, 0xB0);
    v.namedUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0xB1);
    v.baseUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0xB2);
    const CDwgViewport* decoded = fixture.WrittenAndRead(DwgVersion::R2000);
    ExpectViewSettings(*decoded, v);
    EXPECT_EQ(decoded->styleSheet, "acad.ctb");
    EXPECT_EQ(decoded->renderMode, 2);
    EXPECT_EQ(decoded->ucsPerViewport, 1);
    EXPECT_EQ(decoded->ucsElevation, 3.0);
    EXPECT_EQ(decoded->ucsOrthographicType, 1);
    EXPECT_EQ(decoded->clipBoundaryRef.Compare(v.clipBoundaryRef), 0);
    EXPECT_EQ(decoded->namedUcsRef.Compare(v.namedUcsRef), 0);
    EXPECT_EQ(decoded->baseUcsRef.Compare(v.baseUcsRef), 0);
    // Looks at the source and not at the decoded viewport, because the encoder puts the block into
    // the object it writes.
    EXPECT_EQ(v.xdata, nullptr) << "R2000 adds no MVIEW block";
}

// R13 and R14 keep the settings in the MVIEW block, which the decoder takes back into the fields.
TEST(DwgViewportEncoder, R13AndR14SettingsTravelInTheMViewBlock) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14}) {
        // Each version needs its own fixture: after R13 the viewport already holds a block, and
        // the R14 encoder would find it instead of building one.
        ViewportFixture fixture;
        const CDwgViewport* decoded = fixture.WrittenAndRead(version);
        ExpectViewSettings(*decoded, *fixture.viewport);
        EXPECT_EQ(decoded->xdata, nullptr) << "the decoder drops the block it took";
        ASSERT_NE(fixture.viewport->xdata, nullptr);
        // The fixture never sets this field, so the value shows that the encoder updated it along
        // with the block.
        EXPECT_EQ(fixture.viewport->eedSize, 1);
    }
}

// Status 0x1A3: view mode 3, fast zoom, UCS icon and snap on, the rest off; three layers between
// the inner braces.
TEST(DwgViewportEncoder, MViewBlockItems) {
    ViewportFixture fixture;
    dwg_test::Encode(*fixture.viewport, DwgVersion::R13);
    const dwg::CDwgXData& xdata = *fixture.viewport->xdata;
    // One application start, items 1 to 29 up to the inner opening brace, three layers and two
    // closing braces: 35 items, indexes 0 to 34. The fixed indexes below rely on this count, so a
    // mismatch ends the test.
    ASSERT_EQ(xdata.GetCount(), 1 + 29 + 3 + 2);
    EXPECT_EQ(xdata.GetAt(0)->code, dwg::XDataAppStart);
    EXPECT_EQ(xdata.GetAt(0)->shortValue, 0);
    EXPECT_EQ(xdata.GetAt(1)->codePage, 0x2600);
    EXPECT_EQ(xdata.GetAt(3)->shortValue, 16);
    EXPECT_EQ(xdata.GetAt(6)->point[0], 0.1) << "twist angle first of the reals";
    EXPECT_EQ(xdata.GetAt(8)->point[0], 10.0) << "then the view height, the view centre";
    std::vector<int16_t> statusItems;
    // Items 13 to 20 are the view mode, the circle zoom and six on/off values taken from the
    // status flags: 0x1A3 & 3 gives 3, the zoom is the 1000 of the fixture, then three ones and
    // three zeros.
    for (int i = 13; i <= 20; ++i) {
        statusItems.push_back(xdata.GetAt(i)->shortValue);
    }
    EXPECT_EQ(statusItems, (std::vector<int16_t>{3, 1000, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(xdata.GetAt(28)->shortValue, 0) << "hidden in plot";
    EXPECT_EQ(xdata.GetAt(29)->text, "{");
    for (int i = 0; i < 3; ++i) {
        // A layer item holds its handle as eight bytes with the highest first, so 0x51 becomes
        // seven zeros and 0x51.
        EXPECT_EQ(xdata.GetAt(30 + i)->code, dwg::XDataLayer);
        EXPECT_EQ(xdata.GetAt(30 + i)->bytes,
                  (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, FrozenLayers[i]}));
    }
    EXPECT_EQ(xdata.GetAt(33)->text, "}");
    EXPECT_EQ(xdata.GetAt(34)->text, "}");
}

TEST(DwgViewportEncoder, MViewBlockNeedsAnAcadRecordOfAnyCase) {
    ViewportFixture none("");
    // Without the application the record is still written, but the view settings are lost: the
    // height of 50.0 reads back as 0.0.
    const CDwgViewport* decoded = none.WrittenAndRead(DwgVersion::R13);
    EXPECT_EQ(none.viewport->xdata, nullptr);
    dwg_test::ExpectPoint(decoded->centre, none.viewport->centre, "centre");
    EXPECT_EQ(decoded->viewHeight, 0.0) << "nothing but centre and size";
    ViewportFixture other("OTHER");
    dwg_test::Encode(*other.viewport, DwgVersion::R14);
    EXPECT_EQ(other.viewport->xdata, nullptr);
    // The application name is matched without regard to case, unlike the "MVIEW" string.
    ViewportFixture lower("acad");
    dwg_test::Encode(*lower.viewport, DwgVersion::R14);
    ASSERT_NE(lower.viewport->xdata, nullptr);
    EXPECT_EQ(lower.viewport->xdata->appHandles.GetAt(0)->Compare(HandleRef(0, 0x12)), 0);
}

// The block is made once; only an upper-case "MVIEW" string counts as one already there.
TEST(DwgViewportEncoder, MViewBlockIsAddedOnce) {
    ViewportFixture fixture;
    dwg_test::Encode(*fixture.viewport, DwgVersion::R14);
    dwg_test::Encode(*fixture.viewport, DwgVersion::R14);
    dwg_test::Encode(*fixture.viewport, DwgVersion::R2000);
    // Item 0 is the application start, so the single block string stands at index 1. The R2000
    // pass neither removes the block nor adds a second.
    EXPECT_EQ(fixture.MViewStrings(), (std::vector<int>{1}));
    ViewportFixture lower;
    lower.viewport->xdata = std::make_unique<dwg::CDwgXData>();
    lower.viewport->xdata->appHandles.AppendCopy(HandleRef(dwg::HandleCodeHardPointer, 0x12));
    // Items 0 and 1 are put in by hand under the one application. The encoder has to append its
    // own start at index 2 and its "MVIEW" at index 3.
    lower.viewport->xdata->Add(dwg::CDwgXDataItem(dwg::XDataAppStart, int16_t{0}));
    lower.viewport->xdata->Add(dwg::CDwgXDataItem(dwg::XDataString, std::string("mview")));
    lower.viewport->eedSize = 1;
    dwg_test::Encode(*lower.viewport, DwgVersion::R13);
    EXPECT_EQ(lower.MViewStrings(), (std::vector<int>{3}));
    // The new start item names application 0 again, the entry that was already listed.
    EXPECT_EQ(lower.viewport->xdata->GetAt(2)->shortValue, 0) << "under the last application";
}

// R2000 writes as many frozen layers as its count says; a count above the list is refused.
TEST(DwgViewportEncoder, R2000FrozenLayerCount) {
    ViewportFixture fixture;
    fixture.viewport->frozenLayerCount = 2;
    EXPECT_EQ(fixture.WrittenAndRead(DwgVersion::R2000)->frozenLayers.GetCount(), 2);
    // The list still holds three layers, so a count of 4 would ask for an entry that does not
    // exist.
    fixture.viewport->frozenLayerCount = 4;
    dwg_test::ExpectRefused(*fixture.viewport, DwgVersion::R2000, "four frozen of three");
}

// A non-graphical object with its parent, two reactors and an extension dictionary.
void PlaceObject(dwg::CDwgObject& object, dwg::CDwgHandle& parent) {
    dwg_test::GiveHandle(object, 0xC0);
    // `parent` is a member of the same object, passed separately because each class here declares
    // its own `parentRef`. It names 0xC1, the same object as the first reactor.
    parent = HandleRef(dwg::HandleCodeSoftPointer, 0xC1);
    object.reactors.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0xC1));
    object.reactors.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0xC2));
    object.reactorCount = 2;
    object.xdictionaryRef = HandleRef(dwg::HandleCodeHardOwner, 0xC3);
}

// Checks the parts that PlaceObject fills in. The owner is read through GetOwnerHandle, so one
// helper serves every class of these tests.
void ExpectFrame(const dwg::CDwgObject& decoded, const dwg::CDwgObject& source) {
    EXPECT_EQ(decoded.ownHandle.Compare(source.ownHandle), 0);
    EXPECT_EQ(decoded.GetOwnerHandle().Compare(source.GetOwnerHandle()), 0);
    dwg_test::ExpectHandles(decoded.reactors, source.reactors, "reactors");
    EXPECT_EQ(decoded.xdictionaryRef.Compare(source.xdictionaryRef), 0);
}

// The raster variables come back from R14 and R2000; an R13 file, which holds no image, takes
// none.
TEST(DwgObjectEncoders, RasterVariablesAndSpatialIndexComeBackInEveryVersion) {
    dwg::CDwgRasterVariables variables;
    PlaceObject(variables, variables.parentRef);
    variables.classVersion = 0;
    variables.displayFrame = 1;
    variables.displayQuality = 1;
    variables.units = 3;
    dwg::CDwgSpatialIndex index;
    PlaceObject(index, index.parentRef);
    // 43200000 milliseconds are twelve hours. Neither number fits in 16 bits, so a field cut short
    // would be noticed.
    index.timeStamp = {2451545, 43200000};
    for (DwgVersion version : AllVersions) {
        if (version == DwgVersion::R13) {
            // Here the encoder yields an empty record, so there is nothing to decode and no round
            // trip is tried.
            EXPECT_TRUE(dwg_test::EncodeRecord(variables, version).bytes.empty());
        } else {
            auto v = RoundTrip<dwg::CDwgRasterVariables>(variables, version);
            ASSERT_NE(v, nullptr);
            ExpectFrame(*v, variables);
            EXPECT_EQ(v->displayFrame, 1);
            EXPECT_EQ(v->displayQuality, 1);
            EXPECT_EQ(v->units, 3);
        }
        auto i = RoundTrip<dwg::CDwgSpatialIndex>(index, version);
        ASSERT_NE(i, nullptr);
        ExpectFrame(*i, index);
        EXPECT_EQ(i->timeStamp.day, 2451545);
        EXPECT_EQ(i->timeStamp.milliseconds, 43200000);
    }
}

// Three sort handles in the data part: BL 3 instead of BL 0 and three two-byte handles before the
// recorded end of the data; the entity handles after the block owner.
TEST(DwgObjectEncoders, SortEntsTableHandlePlacement) {
    // The empty table has the same frame as the full one, so subtracting its data size leaves only
    // what the sort handles add.
    dwg::CDwgSortEntsTable empty;
    PlaceObject(empty, empty.parentRef);
    dwg::CDwgSortEntsTable table;
    PlaceObject(table, table.parentRef);
    table.blockOwnerRef = HandleRef(dwg::HandleCodeSoftPointer, 0x1F);
    for (uint8_t i = 0; i < 3; ++i) {
        table.sortHandles.AppendCopy(HandleRef(dwg::HandleCodePlain, 0xD0 + i));
        table.entityHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0xE0 + i));
    }
    table.entryCount = 3;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgSortEntsTable>(table, version);
        ASSERT_NE(decoded, nullptr);
        ExpectFrame(*decoded, table);
        EXPECT_EQ(decoded->entryCount, 3);
        dwg_test::ExpectHandles(decoded->sortHandles, table.sortHandles, "sort");
        dwg_test::ExpectHandles(decoded->entityHandles, table.entityHandles, "entities");
        EXPECT_EQ(decoded->blockOwnerRef.Compare(table.blockOwnerRef), 0);
        // A BL takes 10 bits for 3 and 2 bits for 0, and each handle takes a code byte and a value
        // byte: 8 + 48 = 56 bits. Entity handles written into the data part would make the
        // difference larger.
        EXPECT_EQ(dwg_test::DataBits(table, version) - dwg_test::DataBits(empty, version),
                  10 - 2 + 3 * 16);
    }
    table.entryCount = 4;
    dwg_test::ExpectRefused(table, DwgVersion::R14, "four entries of three");
    // The count is put right first, so that the missing entity handle is the only reason left for
    // the refusal.
    table.entryCount = 3;
    table.entityHandles.RemoveAt(2);
    dwg_test::ExpectRefused(table, DwgVersion::R14, "three entries of two entity handles");
}

TEST(DwgObjectEncoders, SpatialFilterDistancesByTheirFlags) {
    dwg::CDwgSpatialFilter filter;
    PlaceObject(filter, filter.parentRef);
    // The size without points has to be taken before the boundary is filled in. The four points
    // then add 8 + 512 = 520 bits.
    const int32_t none = dwg_test::DataBits(filter, DwgVersion::R13);
    filter.pointCount = 4;
    filter.boundaryX = {0.0, 10.0, 10.0, 0.0};
    filter.boundaryY = {0.0, 0.0, 5.0, 5.0};
    // BS 4 instead of BS 0, and eight raw doubles.
    EXPECT_EQ(dwg_test::DataBits(filter, DwgVersion::R13) - none, 10 - 2 + 8 * 64);
    filter.extrusion = {0.0, 1.0, 0.0};
    filter.clipOrigin = {1.0, 2.0, 3.0};
    filter.displayBoundary = 1;
    filter.frontClip = 1;
    filter.frontDistance = 4.5;
    // The front flag is 1 and the back flag 2, to show that a flag being nonzero is not enough:
    // -1.5 is set below but reads back as 0.0.
    filter.backClip = 2;
    filter.backDistance = -1.5;
    // Each matrix gets its value at a different index, so exchanging the two matrices would not go
    // unnoticed.
    filter.inverseBlockTransform[11] = 7.0;
    filter.clipBoundTransform[0] = 1.0;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgSpatialFilter>(filter, version);
        ASSERT_NE(decoded, nullptr);
        ExpectFrame(*decoded, filter);
        EXPECT_EQ(decoded->boundaryX, filter.boundaryX);
        EXPECT_EQ(decoded->boundaryY, filter.boundaryY);
        dwg_test::ExpectPoint(decoded->extrusion, filter.extrusion, "extrusion");
        dwg_test::ExpectPoint(decoded->clipOrigin, filter.clipOrigin, "origin");
        EXPECT_EQ(decoded->displayBoundary, 1);
        EXPECT_EQ(decoded->frontDistance, 4.5) << "front flag 1 writes the distance";
        EXPECT_EQ(decoded->backClip, 2);
        EXPECT_EQ(decoded->backDistance, 0.0) << "back flag 2 writes none";
        EXPECT_EQ(decoded->inverseBlockTransform, filter.inverseBlockTransform);
        EXPECT_EQ(decoded->clipBoundTransform, filter.clipBoundTransform);
    }
    // The count and the x values still say four, so the y list alone causes the refusal.
    filter.boundaryY.pop_back();
    dwg_test::ExpectRefused(filter, DwgVersion::R2000, "four points of three y values");
}

TEST(DwgObjectEncoders, XRecordBytesAndCloningFlag) {
    dwg::CDwgXRecord record;
    PlaceObject(record, record.parentRef);
    record.cloningFlag = 1;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgXRecord>(record, version);
        ASSERT_NE(decoded, nullptr);
        ExpectFrame(*decoded, record);
        EXPECT_TRUE(decoded->data.empty());
        // Only R2000 records carry the flag; from R13 and R14 it reads back as 0 although the
        // source holds 1.
        EXPECT_EQ(decoded->cloningFlag, version == DwgVersion::R2000 ? 1 : 0);
    }
    record.data = {0x01, 0x00, 0x03, 0x26, 'a', 'b', 'c'};
    // The byte count is stated apart from the data and must match its size; 8 against the same
    // seven bytes is refused below.
    record.dataByteCount = 7;
    auto decoded = RoundTrip<dwg::CDwgXRecord>(record, DwgVersion::R14);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->data, record.data);
    record.dataByteCount = 8;
    dwg_test::ExpectRefused(record, DwgVersion::R2000, "eight bytes stated, seven held");
}

} // namespace
