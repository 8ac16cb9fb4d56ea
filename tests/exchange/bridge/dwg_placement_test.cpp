// The placement of a database into the drawing, with entities whose conversions are scripted:
// each step gives a conversion code and, for codes that produce, an element record.

#include "exchange/bridge/dwg_placement.h"

#include "engine/input/busy_dialogs.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "exchange/dwg/database/dwg_database.h"
#include "tests/exchange/bridge/scripted_entity.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using model::ElementRecord;
using model::ElementType;
using exchange::testing::ScriptedEntity;
using exchange::testing::Step;

// A line record with the endpoints and pen set and the other fields left at their defaults. The
// expected strings of the tests rest on those defaults, such as layer=0, lt=0 and pitch=0.
ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    ElementRecord record;
    record.type = ElementType::Line;
    record.pen = pen;
    record.line.x1 = x1;
    record.line.y1 = y1;
    record.line.x2 = x2;
    record.line.y2 = y2;
    return record;
}

// The insertion point stays at its default, which the placement test expects to land on the
// placement's origin. An empty string is a valid argument: the marker test uses it for a text that
// must be dropped.
ElementRecord Text(std::string string, uint16_t font) {
    ElementRecord record;
    record.type = ElementType::Text;
    record.text.width = 2;
    record.text.height = 3;
    record.text.font = font;
    record.text.string = std::move(string);
    return record;
}

// Starts from a unit line and then changes the type, so a test can run one record shape through
// rules that depend on the type. An arc also gets radii of 1 and a 90 degree sweep, because the
// line's coordinates alone give it no size.
ElementRecord OfType(ElementType type, uint8_t pen) {
    ElementRecord record = Line(0, 0, 1, 0, pen);
    record.type = type;
    if (type == ElementType::Arc) {
        record.arc.ra = record.arc.rb = 1;
        record.arc.sweep = 90;
    }
    return record;
}

// Each test scripts entities into m_database, places them into the fixture's drawing and reads the
// result back through Imported(), List() or State(). Tests that set no extents expect coordinates
// to arrive unmoved.
class DwgPlacementTest : public exchange::testing::DxfImportTest {
protected:
    // The steps are the conversion results one entity hands out in turn, so several steps stand
    // for one object that yields several elements. The database takes ownership of the entity.
    void AddEntity(std::vector<Step> steps) {
        m_database.AddObject(std::make_unique<ScriptedEntity>(++m_handle, std::move(steps)));
    }
    // The variable names, with the blank before the underscore, must match the header's spelling
    // exactly, or the placement does not find them.
    void SetExtentsMinimum(double x, double y) {
        m_database.headerVars.AddReal("EXTMIN _1", x);
        m_database.headerVars.AddReal("EXTMIN _2", y);
    }
    // The two zeros are the prescanned minimum, so this helper suits the modes that take the
    // minimum from the database header. The prescan mode is tested through PlacementShift
    // directly.
    int Place(int16_t mode = exchange::ShiftExactExtents) {
        return exchange::PlaceDwgImport(m_database, {mode, 0.0, 0.0});
    }

    dwg::CDwgDatabase m_database;
    // Raised before use, so the first entity gets 0x101. That keeps entities clear of the handles
    // 0x02, 0x10 and 0x11 that tests give to layer objects by hand.
    uint64_t m_handle = 0x100;
};

TEST_F(DwgPlacementTest, ShiftModesMoveTheExtentsMinimumToTheOrigin) {
    struct Case {
        int16_t mode;
        std::string first;
    };
    // The shift is the negated minimum. Rounded mode turns (10.00049, -3.0004) into (-10,3), exact
    // mode keeps the decimals, and prescan mode ignores the header's minimum and negates the (5,6)
    // passed with the mode.
    const Case cases[] = {
        {exchange::ShiftRoundedExtents, "(-10,3)"},
        {exchange::ShiftExactExtents, "(-10.00049,3.0004)"},
        {exchange::ShiftPrescanExtents, "(-5,-6)"},
    };
    for (const Case& c : cases) {
        double dx = 0;
        double dy = 0;
        exchange::PlacementShift({c.mode, 5.0, 6.0}, 10.00049, -3.0004, dx, dy);
        EXPECT_EQ(exchange::testing::Point(dx, dy), c.first) << c.mode;
    }
    SetExtentsMinimum(10.00049, -3.0004);
    m_database.headerVars.AddReal("EXTMAX _1", 110);
    m_database.headerVars.AddReal("EXTMAX _2", 70);
    // The same rounded shift through a whole placement: (0,0)-(1,1) moved by (-10,3) becomes
    // (-10,3)-(-9,4).
    AddEntity({{1, Line(0, 0, 1, 1)}});
    ASSERT_EQ(Place(exchange::ShiftRoundedExtents), 0);
    EXPECT_EQ(Imported(), (std::vector<std::string>{
                              "line pen=1 layer=0 lt=0 pitch=0 (-10,3)-(-9,4)", "sep"}));
}

TEST_F(DwgPlacementTest, MarkersFollowCodesThatEndAnObjectAndDroppedElementsLeaveNone) {
    ElementRecord bitmapLike = OfType(static_cast<ElementType>(5), 1);
    // Codes 2 and 3 deliver an element and keep the object open, so the marker comes once, after
    // code 1. The three lines therefore form one group.
    AddEntity({{2, Line(0, 0, 1, 0)}, {3, Line(1, 0, 2, 0)}, {1, Line(2, 0, 3, 0)}});
    // Code 0 leaves neither an element nor a marker, although its step carries a line. The
    // expected list has four markers for five entities for this reason.
    AddEntity({{0, Line(9, 9, 9, 9)}});
    AddEntity({{4, Text("", 0)}});
    AddEntity({{5, Line(7, 7, 7, 7)}});
    AddEntity({{4, bitmapLike}});
    ASSERT_EQ(Place(), 0);
    EXPECT_EQ(Imported(), (std::vector<std::string>{
                              "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(1,0)",
                              "line pen=1 layer=0 lt=0 pitch=0 (1,0)-(2,0)",
                              "line pen=1 layer=0 lt=0 pitch=0 (2,0)-(3,0)",
                              "sep",
                              "sep", // the empty text is dropped, its object still ends
                              "sep", // code 5 produces nothing
                              "sep",
                          }));
}

TEST_F(DwgPlacementTest, PenRulesDependOnTheElementTypeAndTheSixPenOption) {
    struct Case {
        ElementType type;
        uint8_t pen;
        int16_t dxfsave5;
        int expected;
    };
    // Without the option, pen 0 becomes 7 and pens above 12 are cut to 12. With it the limit is 6,
    // so 9 and 0 both end at 6 while 5 stays. Auxiliary elements keep their pen in both cases,
    // even 0 and 13.
    const Case cases[] = {
        {ElementType::Line, 0, 0, 7},       {ElementType::Line, 9, 0, 9},
        {ElementType::Line, 9, 1, 6},       {ElementType::Line, 0, 1, 6},
        {ElementType::Arc, 13, 0, 12},      {ElementType::Auxiliary, 13, 1, 13},
        {ElementType::Auxiliary, 0, 0, 0},  {ElementType::Line, 5, 1, 5},
    };
    for (const Case& c : cases) {
        // The count before the append is the index of the new record, which holds because exactly
        // one record is added.
        const int32_t before = List().recordCount;
        ASSERT_EQ(exchange::AppendImportedElement(OfType(c.type, c.pen), c.dxfsave5, true), 0);
        ASSERT_EQ(List().recordCount, before + 1);
        ElementRecord stored;
        model::ReadElement(List(), before, stored);
        EXPECT_EQ(stored.pen, c.expected) << static_cast<int>(c.type) << " " << int(c.pen);
    }
}

TEST_F(DwgPlacementTest, ElementsFollowTheImportPlacement) {
    // Origin (100,50), scale 2, rotation 90 degrees. The point (1,0) scales to (2,0), turns to
    // (0,2) and lands on (100,52); (2,0) lands on (100,54).
    State().importPlacement = {100.0, 50.0, 2.0, 90.0, 0};
    ElementRecord aux = Line(1, 0, 2, 0);
    aux.type = ElementType::Auxiliary;
    // Line type and pitch are set to non-zero values here because the placed auxiliary line must
    // come out with both at 0.
    aux.lineType = 3;
    aux.line.pitch = 4;
    ElementRecord wide = Text("A", 0);
    // Scaled by 2, the width of 10 becomes 20, which the result splits into w=12, twice the height
    // of 6, and sp=8.
    wide.text.width = 10;
    ElementRecord bitmap;
    bitmap.type = ElementType::Bitmap;
    bitmap.bitmap = {1, 1, 3, 2, 0, 0};
    for (const ElementRecord& record : {aux, wide}) {
        ASSERT_EQ(exchange::AppendImportedElement(record, 0, false), 0);
    }
    EXPECT_EQ(Imported(), (std::vector<std::string>{
                              "aux pen=1 layer=0 lt=0 pitch=0 (100,52)-(100,54)",
                              "text pen=1 layer=0 flags=0 (100,50) w=12 h=6 sp=8 dir=90 "
                              "slant=0 \"A\"",
                          }));
    const int32_t before = List().recordCount;
    // The first corner follows the full placement: (1,1) scales to (2,2), turns to (-2,2) and
    // lands on (98,52). The 2 x 1 size is scaled to 4 x 2 but not turned, giving (102,54); turning
    // the second corner too would give (96,56).
    exchange::AppendImportedElement(bitmap, 0, true);
    ElementRecord stored;
    model::ReadElement(List(), before, stored);
    EXPECT_EQ(exchange::testing::Point(stored.bitmap.x1, stored.bitmap.y1), "(98,52)");
    EXPECT_EQ(exchange::testing::Point(stored.bitmap.x2, stored.bitmap.y2), "(102,54)");
}

TEST_F(DwgPlacementTest, TextsOfAMissingFaceTakeTheStrokeFont) {
    State().document.header.fontSlots.faces[0].Set("old face");
    // Font 0x11 goes with the one face set above and is kept. Font 0x22 has no face behind it and
    // falls back to 0.
    AddEntity({{1, Text("a", 0x11)}});
    AddEntity({{1, Text("b", 0x22)}});
    ASSERT_EQ(Place(), 0);
    std::vector<uint16_t> fonts;
    for (int32_t n = 0; n < List().recordCount; ++n) {
        ElementRecord record;
        model::ReadElement(List(), n, record);
        // The list also holds the markers that end each object, so other record types are skipped.
        if (record.type == ElementType::Text) {
            fonts.push_back(record.text.font);
        }
    }
    EXPECT_EQ(fonts, (std::vector<uint16_t>{0x11, 0}));
}

TEST_F(DwgPlacementTest, LayerNamesComeFromTheLayerTableOrStayNumbered) {
    ASSERT_EQ(Place(), 0) << "an empty database";
    const model::LayerNameTable& names = State().document.layerNames;
    EXPECT_EQ(names[0].View(), "1");
    EXPECT_EQ(names[127].View(), "128");

    dwg_test::FakeObject* control = dwg_test::Add(m_database, dwg::DwgTypeLayerControl, 0x02);
    dwg_test::Add(m_database, dwg::DwgTypeLayer, 0x10, "0");
    dwg_test::Add(m_database, dwg::DwgTypeLayer, 0x11, std::string(90, 'W'));
    // The control object lists the layers by handle, and the order of these calls decides which
    // name goes to which index.
    control->AddHandle(0x10);
    control->AddHandle(0x11);
    ASSERT_EQ(Place(), 0);
    EXPECT_EQ(names[0].View(), "0");
    // The 90 characters are cut to 79, the longest name the table keeps here.
    EXPECT_EQ(names[1].View(), std::string(79, 'W'));
    EXPECT_EQ(names[2].View(), "3") << "the fall-back record is named 0";
}

// Stands in for the busy dialog: it records yields and progress and lets a test switch the user's
// cancel on at a chosen moment through `cancelled`.
class CountingBusy final : public input::BusyDialogs {
public:
    void ShowBusyDialog() override {}
    void ShowFileReadBusyDialog() override {}
    void ShowPlotterOutputDialog(std::string_view) override {}
    void SetBusyDialogText(std::string_view) override {}
    int EndBusyDialog() override { return 0; }
    int BusyNotCancelled() const override { return cancelled ? 0 : 1; }
    int YieldToMessages() override { return 1; }
    int YieldToMessagesKeepView(model::DrawingView*) override { return 1; }
    int YieldToMessagesKeepDocument(model::DrawingDocument*) override {
        ++yields;
        return 1;
    }
    // Stores whole percents, rounded down; total must not be zero.
    void DrawProgressBar(int64_t total, int64_t done) override { bars.push_back(done * 100 / total); }

    bool cancelled = false;
    int yields = 0;
    std::vector<int64_t> bars;
};

// Placement mode 0 of the PDF page and stub formats sets the sheet up from the database: the
// extents' size as sheet window, paper, unit and scales of its sheet block, numbered layers;
// any other mode keeps the sheet.
TEST_F(DwgPlacementTest, PlacementModeZeroSetsTheSheetUpFromTheDatabase) {
    SetExtentsMinimum(10, 20);
    m_database.headerVars.AddReal("EXTMAX _1", 110);
    m_database.headerVars.AddReal("EXTMAX _2", 70);
    m_database.SetPaperFormat(3, 0, 0);
    m_database.SetPlotUnits(1.0, 2.0, 25.4);
    AddEntity({{1, Line(10, 20, 110, 70)}});
    model::DocumentState& document = State().document;
    document.header.workTableModel.Set("TABLE");
    document.layerNames[5].Set("mine");
    const model::DrawingHeader before = document.header;

    // The mode that keeps the sheet runs first, while header and layer names are still those set
    // above. The second call passes a default placement, whose mode is 0, and replaces them.
    exchange::EntityPlacement keep;
    keep.placementMode = 1;
    ASSERT_EQ(exchange::PlaceImportedEntities({}, m_database, keep), 0);
    EXPECT_EQ(document.header, before);
    EXPECT_EQ(document.layerNames[5].View(), "mine");

    ASSERT_EQ(exchange::PlaceImportedEntities({}, m_database, {}), 0);
    const model::DrawingHeader& header = document.header;
    EXPECT_TRUE(header.HasFormatTag());
    EXPECT_EQ(header.paperType, 3);
    EXPECT_DOUBLE_EQ(header.paperWidth, 594);
    EXPECT_DOUBLE_EQ(header.paperHeight, 420);
    EXPECT_EQ(header.unitName.View(), "inch");
    EXPECT_DOUBLE_EQ(header.unitValue, 25.4);
    EXPECT_DOUBLE_EQ(header.scaleDenominator, 1.0);
    EXPECT_DOUBLE_EQ(header.scaleNumerator, 2.0);
    EXPECT_EQ(header.workTableModel.View(), "");
    EXPECT_EQ(header.fontSlots, before.fontSlots);
    // Extents from (10,20) to (110,70) give a sheet of 100 x 50.
    EXPECT_DOUBLE_EQ(document.paperLimits.x1, 100);
    EXPECT_DOUBLE_EQ(document.paperLimits.y1, 50);
    EXPECT_DOUBLE_EQ(State().view.worldWindow.width, 100);
    EXPECT_EQ(document.logicalExtentX, 30000);
    // The wider side gets 30000 units and the other follows the paper's proportions in whole
    // numbers: 30000 * 420 / 594 = 21212.
    EXPECT_EQ(document.logicalExtentY, 30000 * 420 / 594);
    EXPECT_EQ(document.layerNames[5].View(), "6");
}

// A mode-0 placement that fails puts the sheet back with the elements.
TEST_F(DwgPlacementTest, AFailedSheetPlacementLeavesTheSheetAsItWas) {
    m_database.SetPaperFormat(3, 0, 0);
    AddEntity({{1, Line(0, 0, 1, 1)}});
    model::DocumentState& document = State().document;
    const model::DrawingHeader before = document.header;
    const model::WindowLimits paper = document.paperLimits;
    CountingBusy busy;
    busy.cancelled = true;
    // PlacementProgressTick looks at the dialog only about once in a hundred calls, so a handful
    // of entities could finish before the cancel is noticed.
    for (int i = 0; i < 200; ++i) {
        AddEntity({{1, Line(i, 0, i, 1)}});
    }
    EXPECT_EQ(exchange::PlaceImportedEntities({&busy, nullptr}, m_database, {}),
              exchange::ExchangeCancelled);
    EXPECT_EQ(document.header, before);
    EXPECT_DOUBLE_EQ(document.paperLimits.x1, paper.x1);
    EXPECT_EQ(LiveElements(), 0);
}

// Counts its calls in the int behind userData and asks for the stop through the out parameter on
// the second one. The return value is 1 either way, so it does not carry the cancel.
int CancelAtSecondCall(void* userData, int, int, int* cancel) {
    int& calls = *static_cast<int*>(userData);
    *cancel = ++calls == 2 ? 1 : 0;
    return 1;
}

TEST_F(DwgPlacementTest, ACancelledPlacementLeavesTheDrawingAsItWas) {
    ElementRecord existing = Line(5, 5, 6, 6);
    ASSERT_EQ(model::AddElement(existing), 0);
    State().document.layerNames[0].Set("mine");
    dwg_test::FakeObject* control = dwg_test::Add(m_database, dwg::DwgTypeLayerControl, 0x02);
    dwg_test::Add(m_database, dwg::DwgTypeLayer, 0x10, "FROMFILE");
    control->AddHandle(0x10);
    for (int i = 0; i < 10; ++i) {
        AddEntity({{1, Line(i, 0, i, 1)}});
    }
    int calls = 0;
    m_database.SetProgressCallback(&calls, CancelAtSecondCall);
    // With ten entities and an interval of 2, further calls would follow the second one; the count
    // of exactly 2 below shows that the placement stopped there.
    m_database.SetProgressInterval(2);
    EXPECT_EQ(Place(), exchange::ExchangeCancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(LiveElements(), 1);
    EXPECT_EQ(State().document.layerNames[0].View(), "mine");
    // Undo then takes back the step before the import, not the import.
    model::UndoStep(List());
    // Undo removed the line added before the import. Had the cancelled import left a step of its
    // own, undo would have taken that one and the line would still be live.
    EXPECT_EQ(LiveElements(), 0);
}

TEST_F(DwgPlacementTest, PlacementTicksReportEveryHundredAndFirstCall) {
    CountingBusy busy;
    const exchange::ExchangeProgressTarget target{&busy, nullptr};
    // Runs a little past the total of 400, and the bar must still not exceed 100. Placement fills
    // the last part of the bar, from 60 percent up.
    for (int done = 0; done < 404; ++done) {
        ASSERT_EQ(exchange::PlacementProgressTick(target, done, 400), 0);
    }
    EXPECT_GE(busy.yields, 3);
    EXPECT_LE(busy.yields, 4);
    for (int64_t bar : busy.bars) {
        EXPECT_GE(bar, 60);
        EXPECT_LE(bar, 100);
    }
    busy.cancelled = true;
    int result = 0;
    // A cancel must show within 102 calls, one full reporting cycle with a little room, whatever
    // point of the cycle the loop above ended on.
    for (int i = 0; i < 102 && result == 0; ++i) {
        result = exchange::PlacementProgressTick(target, -1, 400);
    }
    EXPECT_EQ(result, -1);
}

} // namespace
