// The DXF writer of VIEWPORT: its number among the database's viewports, its status from the
// chain of viewport-entity headers, the R13/R14 "MVIEW" extended data and the R2000 groups, and
// what our reader takes back from them.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using dwg::CDwgDatabase;
using dwg::CDwgViewport;
using dwg::CDwgVpEntHdrTableRecord;
using namespace dwg_test;

// A header record of the control 0x10 with its links (0 for none).
CDwgVpEntHdrTableRecord* AddHeader(CDwgDatabase& database, uint64_t handle, int16_t on,
                                   uint64_t previous, uint64_t next) {
    // The new record belongs to the database; callers get a plain pointer to it. The control is
    // named by handle only, so a test that wants a status also has to call AddControl on the same
    // database.
    auto* record = AddWithHandle<CDwgVpEntHdrTableRecord>(database, handle);
    record->oneFlag = on;
    record->headerControlRef = Handle(0x10, dwg::HandleCodeSoftPointer);
    // A link of 0 leaves the reference as the constructor made it, which marks an end of the
    // chain.
    if (previous != 0) {
        record->prevEntityRef = Handle(previous, dwg::HandleCodeSoftPointer);
    }
    if (next != 0) {
        record->nextEntityRef = Handle(next, dwg::HandleCodeHardPointer);
    }
    return record;
}

dwg::CDwgVpEntHdrControl* AddControl(CDwgDatabase& database) {
    // The handle must equal the one AddHeader stores in headerControlRef.
    return AddWithHandle<dwg::CDwgVpEntHdrControl>(database, 0x10);
}

TEST(ViewportStatus, NumbersOfTheChainFromItsEnd) {
    CDwgDatabase database;
    const auto* control = AddControl(database);
    // The chain a (0x11), b, c, d in links; the store holds them out of that order.
    const auto* d = AddHeader(database, 0x14, 1, 0x13, 0);
    const auto* b = AddHeader(database, 0x12, 1, 0x11, 0x13);
    const auto* a = AddHeader(database, 0x11, 1, 0, 0x12);
    const auto* c = AddHeader(database, 0x13, 1, 0x12, 0x14);
    const auto* off = AddHeader(database, 0x15, 0, 0x14, 0);
    // The numbers follow the links, not the store order d, b, a, c. The record with no previous
    // link gets 0, and the ones after it count 1, 2, 3.
    EXPECT_EQ(control->GetViewportStatus(*a), 0);
    EXPECT_EQ(control->GetViewportStatus(*b), 1);
    EXPECT_EQ(control->GetViewportStatus(*c), 2);
    EXPECT_EQ(control->GetViewportStatus(*d), 3);
    // An off record gets 0 even though its previous link names a record of the chain.
    EXPECT_EQ(control->GetViewportStatus(*off), 0);
    CDwgVpEntHdrTableRecord outside;
    // No record with this handle was added to the database, so the search finds nothing and the
    // answer is 0.
    outside.ownHandle = Handle(0x99);
    EXPECT_EQ(control->GetViewportStatus(outside), 0);
}

TEST(ViewportStatus, TwoRecordsAndAChainWithoutEnd) {
    CDwgDatabase database;
    const auto* control = AddControl(database);
    // Both records name 0x30 as previous, a handle absent from this database. The first of the
    // chain is counted here, unlike a above, so the numbers are 1 and 2.
    const auto* last = AddHeader(database, 0x12, 1, 0x30, 0);
    const auto* first = AddHeader(database, 0x13, 1, 0x30, 0x12);
    EXPECT_EQ(control->GetViewportStatus(*first), 1);
    EXPECT_EQ(control->GetViewportStatus(*last), 2);
    // Links that never end leave the records in store order.
    CDwgDatabase looped;
    const auto* loopControl = AddControl(looped);
    // The two point at each other and neither has an empty next link, so a search for the end must
    // give up by itself.
    const auto* x = AddHeader(looped, 0x12, 1, 0x13, 0x13);
    const auto* y = AddHeader(looped, 0x13, 1, 0x12, 0x12);
    EXPECT_EQ(loopControl->GetViewportStatus(*x), 1);
    EXPECT_EQ(loopControl->GetViewportStatus(*y), 2);
}

// Three viewports whose handles do not follow their store order; the second and third have
// header records, the third's being on and last in the chain.
struct ViewportFixture {
    CDwgDatabase database;
    CDwgViewport* third = nullptr;

    ViewportFixture() {
        AddControl(database);
        AddHeader(database, 0x11, 1, 0, 0x12);
        AddHeader(database, 0x12, 1, 0x11, 0);
        // This viewport has no header reference, yet it still takes the first place in the
        // numbering.
        AddWithHandle<CDwgViewport>(database, 0x90);
        AddWithHandle<CDwgViewport>(database, 0x70)->vpEntHdrRef =
            Handle(0x11, dwg::HandleCodeHardPointer);
        // The lowest handle is stored last, so numbering by handle would give 1 where the store
        // order gives 3.
        third = AddWithHandle<CDwgViewport>(database, 0x20);
        third->vpEntHdrRef = Handle(0x12, dwg::HandleCodeHardPointer);
    }
};

TEST(ViewportDxfWriter, NumberAndStatus) {
    ViewportFixture fixture;
    for (int version : {R13, R14, R2000}) {
        const DxfGroups groups = Written(*fixture.third, version);
        // The texts are compared with their left padding. The status is 1 because header 0x12
        // comes right after 0x11, which has no previous link.
        EXPECT_EQ(First(groups, 68), "     1");
        EXPECT_EQ(First(groups, 69), "     3");
    }
    // Stored fourth and without a header handle: group 68 is left out, and group 69 is 0 instead
    // of 4.
    auto* first = AddWithHandle<CDwgViewport>(fixture.database, 0x91);
    const DxfGroups unnumbered = Written(*first, R2000);
    EXPECT_FALSE(HasCode(unnumbered, 68));
    EXPECT_EQ(First(unnumbered, 69), "     0");
    // A header record whose control is missing gives the status 0.
    fixture.third->vpEntHdrRef = Handle(0x99, dwg::HandleCodeHardPointer);
    EXPECT_EQ(First(Written(*fixture.third, R2000), 68), "     0");
    CDwgViewport alone;
    Written(alone, R2000, -1);
}

TEST(ViewportDxfWriter, MViewExtendedDataOfR13AndR14) {
    ViewportFixture fixture;
    auto* layer = AddWithHandle<dwg::CDwgLayerTableRecord>(fixture.database, 0x40);
    layer->head.name = "frozen one";
    CDwgViewport& viewport = *fixture.third;
    // 0x281 is 0x200 + 0x80 + 1; these three bits return below as the three values 1 among the
    // 1070 groups.
    viewport.statusFlags = 0x281;
    viewport.circleZoom = 100;
    viewport.twistAngle = std::numbers::pi / 2;
    viewport.viewHeight = 50.0;
    viewport.frozenLayers.AppendCopy(Handle(0x40, dwg::HandleCodeHardPointer));
    // No layer has the handle 0x41. The extended data lists layers by name, so this entry has
    // nothing to write and only "frozen one" appears.
    viewport.frozenLayers.AppendCopy(Handle(0x41, dwg::HandleCodeHardPointer));
    const DxfGroups groups = Written(viewport, R14);
    const auto start = std::find(groups.begin(), groups.end(), DxfGroups::value_type{1001, "ACAD"});
    ASSERT_NE(start, groups.end());
    // From here on the positions count from the 1001 group: 1 is the "MVIEW" name, 2 the opening
    // brace and 3 the first 1070 value.
    const DxfGroups mview(start, groups.end());
    EXPECT_EQ(mview[1], (DxfGroups::value_type{1000, "MVIEW"}));
    EXPECT_EQ(mview[3], (DxfGroups::value_type{1070, "        16"}));
    EXPECT_EQ(
        Values(mview, 1070),
        (std::vector<std::string>{"        16", "     1", "   100", "       1", "       0",
                                  "       0", "       1", "       0", "       0", "       0"}));
    // The twist is written in radians with nine decimals, which is why the value read back is
    // compared with a tolerance.
    EXPECT_EQ(Values(mview, 1040)[0], "1.570796327");
    EXPECT_EQ(Values(mview, 1003), (std::vector<std::string>{"frozen one"}));
    // The inner pair of braces encloses the layer names, and both pairs close at the very end.
    EXPECT_EQ(Values(mview, 1002), (std::vector<std::string>{"{", "{", "}", "}"}));
    EXPECT_EQ(groups.back(), (DxfGroups::value_type{1002, "}"}));
    EXPECT_FALSE(HasCode(groups, 90));
    EXPECT_FALSE(HasCode(groups, 12));

    CDwgDatabase other;
    // The reader finds a frozen layer by its name, so the second database needs this layer before
    // the viewport is parsed.
    dwg::CDwgLayerTableRecord* again = AddWithHandle<dwg::CDwgLayerTableRecord>(other, 0x40);
    again->head.name = "frozen one";
    // The first written group is skipped, because ParseInto takes the groups that follow the
    // object's type.
    const auto* read = ParseInto<CDwgViewport>(other, DxfGroups(groups.begin() + 1, groups.end()));
    EXPECT_EQ(read->statusFlags, 0x281);
    EXPECT_EQ(read->circleZoom, 100);
    EXPECT_NEAR(read->twistAngle, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(read->viewHeight, 50.0);
    EXPECT_EQ(read->frozenLayers.GetCount(), 1);
    // The reader turned the "MVIEW" data into fields and kept no copy as extended data.
    EXPECT_EQ(read->GetXDataCount(), 0);
}

TEST(ViewportDxfWriter, GroupsOfR2000) {
    ViewportFixture fixture;
    CDwgViewport& viewport = *fixture.third;
    viewport.statusFlags = 0x1281;
    viewport.snapAngle = std::numbers::pi;
    viewport.viewCentreX = 4.0;
    viewport.styleSheet = "mono.ctb";
    // Neither layer exists in the database. R2000 writes the handles themselves, so both survive,
    // unlike the unknown layer in the R14 test.
    viewport.frozenLayers.AppendCopy(Handle(0x41, dwg::HandleCodeHardPointer));
    viewport.frozenLayers.AppendCopy(Handle(0x42, dwg::HandleCodeHardPointer));
    const DxfGroups groups = Written(viewport, R2000);
    EXPECT_FALSE(HasCode(groups, 1001));
    EXPECT_EQ(Values(groups, 331), (std::vector<std::string>{"41", "42"}));
    EXPECT_FALSE(HasCode(groups, 341));
    // 0x1281 is 4096 + 512 + 128 + 1 = 4737, written in decimal.
    EXPECT_EQ(First(groups, 90), "  4737");
    EXPECT_EQ(First(groups, 50), "180.0");
    EXPECT_EQ(First(groups, 1), "mono.ctb");
    EXPECT_EQ(groups.back().first, 146);
    CDwgDatabase other;
    const auto* read = ParseInto<CDwgViewport>(other, DxfGroups(groups.begin() + 1, groups.end()));
    EXPECT_EQ(read->statusFlags, 0x1281);
    EXPECT_DOUBLE_EQ(read->snapAngle, std::numbers::pi);
    EXPECT_EQ(read->viewCentreX, 4.0);
    EXPECT_EQ(read->frozenLayers.GetCount(), 2);
    EXPECT_EQ(read->styleSheet, "mono.ctb");
}

} // namespace
