/*
 * Checks how a new drawing is set up from a machine's work area or from a typed size. The dialog
 * model is built from a machine list, a prepared header, a machine index and layer names, and
 * Select then decides whether the size comes from a machine or from the user. Accept takes the two
 * sizes as text and returns the field at fault, or None; the tests read Result after None. That
 * result is checked both as encoded bytes at fixed offsets and as document state, because the
 * paper type, paper limits and unit factor all follow from the same accepted size.
 */
#include "engine/files/new_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "engine/model/paper_table.h"
#include "platform/byte_order.h"

namespace files {
namespace {

// Two machines that can be read and one whose command set cannot.
class FakeMachines final : public MachineList {
public:
    // The position in this list is the machine index. The dialog adds its any-size entry behind
    // the names, so with three names that entry gets index 3.
    std::vector<std::string> Names() override { return {"GCODE", "PNZ630", "BROKEN"}; }
    std::optional<MachineWorkArea> WorkArea(int position) override {
        // Counted before the lookup, so an attempt that finds no work area counts as well.
        ++m_loads;
        // Position 2 has no entry here, which makes "BROKEN" a machine that is listed but yields
        // nullopt.
        const std::map<int, MachineWorkArea> areas = {{0, {300, 200}}, {1, {630, 450}}};
        const auto found = areas.find(position);
        return found == areas.end() ? std::nullopt : std::optional(found->second);
    }
    int m_loads = 0;
};

// The tests start from the defaults and then change just the fields whose fate they check.
model::DrawingHeader PreparedHeader() {
    model::DrawingHeader header;
    header.SetDefaults();
    return header;
}

// Gives the layers different names, "L1" upwards, so a table that was shifted or filled from one
// name would not compare equal to it.
model::LayerNameTable BaseNames() {
    model::LayerNameTable names{};
    for (int layer = 0; layer < model::LayerCount; ++layer) {
        names[layer].Set("L" + std::to_string(layer + 1));
    }
    return names;
}

// The first type is expected from ChoosePaperType, the second from DrawingPaperType when it is
// given that first type and the same size. They differ in the ANSI rows, where the drawing gets an
// A paper instead.
struct PaperCase {
    double width;
    double height;
    int paperType;
    int drawingPaperType;
};

TEST(NewDrawingPaper, TheSizeChoosesThePaperWithTheLeastSpareInBothDirections) {
    // A paper replaces the best one so far when it has less to spare in width and in height. For
    // 300 x 200, A4 is too narrow at 297; A3 leaves 120 and 97, B4 (364 x 257) leaves 64 and 57,
    // so type 10 wins.
    const PaperCase cases[] = {
        {420, 297, 4, 4},       // A3 exactly
        {297, 210, 5, 5},       // A4 exactly
        {300, 200, 10, 10},     // B4 improves on A3 in both directions
        {364, 257, 10, 10},     // B4 exactly
        {1, 1, 5, 5},           // nothing improves on A4 in both directions
        {279.4, 215.9, 11, 4},  // ANSI-A; A4 is too low, A3 holds it
        {431.8, 279.4, 12, 3},  // ANSI-B; A2 holds it
        {1117.6, 863.6, 15, 1}, // ANSI-E; no A paper holds it
        {297, 420, 3, 3},       // portrait: A2 is the first paper as high as it
        {2000, 1000, 15, 1},    // no paper holds it
        {1189, 900, 6, 6},      // too high for A0: B0 holds it
    };
    for (const PaperCase& c : cases) {
        // The chosen type feeds the second call, so a wrong choice here can make both expectations
        // of a row fail.
        const int type = ChoosePaperType(c.width, c.height);
        EXPECT_EQ(type, c.paperType) << c.width << " x " << c.height;
        EXPECT_EQ(DrawingPaperType(type, c.width, c.height), c.drawingPaperType)
            << c.width << " x " << c.height;
    }
}

// Walks one dialog through its states in order; the later expectations depend on the size left
// behind by the selection before.
TEST(NewDrawingDialogModel, AMachineFillsAndLocksTheSizeAndAnySizeFreesIt) {
    FakeMachines machines;
    NewDrawingDialogModel dialog(machines, PreparedHeader(), 1, "", BaseNames());
    ASSERT_EQ(dialog.ComboEntries(), (std::vector<std::string>{"GCODE", "PNZ630", "BROKEN",
                                                               std::string(AnySizeMachineText)}));
    EXPECT_EQ(dialog.Selection(), 1);
    EXPECT_FALSE(dialog.SizeFieldsEnabled());
    EXPECT_EQ(dialog.Width(), 630);
    EXPECT_EQ(dialog.Height(), 450);

    // Entry 3 is the any-size entry. It unlocks the fields but leaves 630 x 450 in them as the
    // starting point for typing.
    dialog.Select(3);
    EXPECT_TRUE(dialog.SizeFieldsEnabled());
    EXPECT_EQ(dialog.Width(), 630) << "the free size starts from the values shown";

    dialog.Select(0);
    EXPECT_EQ(dialog.Width(), 300);
    // The selection moves to the unreadable machine and the fields are locked, yet the size is
    // still the 300 of machine 0, since there is no work area to replace it.
    dialog.Select(2);
    EXPECT_FALSE(dialog.SizeFieldsEnabled());
    EXPECT_EQ(dialog.Width(), 300) << "a machine that cannot be read changes nothing else";
    EXPECT_EQ(dialog.Selection(), 2);
}

// Index 3 is outside the list of three names although it equals the position of the any-size
// entry, so it ends on the same selection as -1 and 1000.
TEST(NewDrawingDialogModel, AMachineIndexOutsideTheListMeansAnySizeWithTheWorkTablesSheet) {
    for (int index : {-1, 3, 4, 1000}) {
        FakeMachines machines;
        NewDrawingDialogModel dialog(machines, PreparedHeader(), index, "", BaseNames());
        EXPECT_EQ(dialog.Selection(), 3) << index;
        EXPECT_TRUE(dialog.SizeFieldsEnabled());
        EXPECT_EQ(dialog.Width(), 420);
        EXPECT_EQ(dialog.Height(), 297);
        // Without a valid machine index no work area is requested, not even as a trial.
        EXPECT_EQ(machines.m_loads, 0);
    }
}

// Besides zero and negative values this covers text that parses to something unusable: "nan",
// "inf", "1e999", which is beyond the range of a double, and "2x", where a number is followed by
// other characters.
TEST(NewDrawingDialogModel, OkKeepsTheDialogOpenOnASizeThatIsNoNumberAboveZero) {
    const std::pair<const char*, const char*> bad[] = {
        {"0", "200"},   {"-3", "200"}, {"abc", "200"},   {"", "200"},   {"nan", "200"},
        {"inf", "200"}, {"300", "0"},  {"300", "1e999"}, {"300", "2x"},
    };
    for (const auto& [width, height] : bad) {
        FakeMachines machines;
        NewDrawingDialogModel dialog(machines, PreparedHeader(), -1, "", BaseNames());
        const NewDrawingField field = dialog.Accept(width, height);
        // A row has one bad side. Rows with a bad width keep the height at "200", and no bad
        // height is spelled that way, so the height tells which field must be reported. The
        // string_view makes this a comparison of text, not of pointers.
        const bool widthBad = std::string_view(height) == "200";
        EXPECT_EQ(field, widthBad ? NewDrawingField::Width : NewDrawingField::Height)
            << width << " x " << height;
    }
}

TEST(NewDrawingDialogModel, OkSetsUpTheHeaderAtItsFileOffsets) {
    FakeMachines machines;
    model::DrawingHeader prepared = PreparedHeader();
    // These two values are planted so that the check for zeros proves clearing: with untouched
    // defaults, font slots that were merely copied could pass. The 9 likewise appears in none of
    // the words expected below.
    prepared.fontSlots.faces[2].Set("Face");
    prepared.oldPaperType = 9;
    NewDrawingDialogModel dialog(machines, prepared, 0, "", BaseNames());
    // "山田" and a name longer than the field: cut to 79 bytes without splitting a character.
    std::string author = "\x8e\x52\x93\x63";
    // Grows by two bytes from 4 to 100. As the characters are two bytes long, a cut at 79 would
    // fall inside the 40th one, so 39 characters or 78 bytes must remain.
    while (author.size() < 100) {
        author += "\x82\xa0";
    }
    dialog.SetAuthor(author);
    ASSERT_EQ(dialog.Accept("300", "200"), NewDrawingField::None);

    const model::DocumentState& d = dialog.Result().block.state;
    std::array<uint8_t, model::DrawingHeaderBytes> bytes{};
    // Asserted, because the offsets below would otherwise be read from a buffer that is still
    // zero.
    ASSERT_TRUE(model::EncodeDrawingHeader(d.header, bytes));
    // Reads up to the first zero byte or the end of the field, so a field filled to its last byte
    // is not read past.
    auto text = [&bytes](size_t offset, size_t size) {
        const char* start = reinterpret_cast<const char*>(bytes.data() + offset);
        return std::string(start, strnlen(start, size));
    };
    EXPECT_EQ(text(0, 80), "R_N_T.QFX");
    EXPECT_TRUE(std::all_of(bytes.begin() + 80, bytes.begin() + 464, [](uint8_t b) {
        return b == 0;
    })) << "the font slots are cleared";
    EXPECT_EQ(text(464, 84), author.substr(0, 78));
    EXPECT_EQ(text(582, 10), "mm");
    EXPECT_EQ(text(634, 6), "ZUMV2");
    // Unit factor, paper width and height, scale in force, drawing scale.
    const std::pair<size_t, double> reals[] = {{592, 1}, {600, 300}, {608, 200}, {618, 1},
                                               {626, 1}, {646, 1},   {654, 1}};
    // Exact comparison is fine here, as these small whole numbers are represented exactly in a
    // double. Offsets such as 618 and 646 are not multiples of 8, so the values are loaded from
    // bytes rather than through a double pointer.
    for (const auto& [offset, value] : reals) {
        EXPECT_EQ(platform::LoadLeDouble(bytes.data() + offset), value) << offset;
    }
    // Paper type in force, the word at 640, the drawing's paper type, the unit code.
    const std::pair<size_t, uint16_t> words[] = {{616, 10}, {640, 0}, {642, 10}, {644, 1}};
    // Type 10 is what the paper table test expects for 300 x 200, for both the paper in force and
    // the drawing's paper.
    for (const auto& [offset, value] : words) {
        EXPECT_EQ(platform::LoadLe16(bytes.data() + offset), value) << offset;
    }

    // The saved copy must match the header after Accept has finished with it; otherwise comparing
    // the two would show a change in a drawing nobody has edited.
    EXPECT_EQ(d.savedHeader, d.header);
    EXPECT_EQ(d.layerNames, BaseNames());
    for (const auto& title : d.titles) {
        EXPECT_EQ(title.View(), model::NewDrawingTitle);
    }
    EXPECT_EQ(d.unitFactor, 1.0);
    EXPECT_EQ(d.paperLimits.width, 300);
    EXPECT_EQ(d.paperLimits.height, 200);
    EXPECT_EQ(dialog.MachineIndex(), 0);
    EXPECT_EQ(dialog.MachineText(), "GCODE");
}

TEST(NewDrawingDialogModel, OkResetsTheDrawRequestsAndTheCurrentAttributes) {
    FakeMachines machines;
    model::DrawingHeader prepared = PreparedHeader();
    // Scale and unit both enter the sheet factor, and 2 with 25.4 makes a swapped or missing
    // operand visible.
    prepared.scaleNumerator = 2; // a drawing at 2:1 in inches
    prepared.unitValue = 25.4;
    prepared.unitName.Set("inch");
    NewDrawingDialogModel dialog(machines, prepared, -1, "", BaseNames());
    ASSERT_EQ(dialog.Accept("254", "127"), NewDrawingField::None);
    const NewDrawingTemplate& result = dialog.Result();
    std::array<uint8_t, model::DrawRequestBytes> view{};
    std::array<uint8_t, model::DrawRequestBytes> element{};
    ASSERT_TRUE(model::EncodeDrawRequest(result.viewDrawRequest, view));
    ASSERT_TRUE(model::EncodeDrawRequest(result.elementDrawRequest, element));
    // Eight bytes are written out and the other eight are zero by aggregate initialisation, so the
    // whole request is compared. The two requests differ at bytes 0 and 6.
    EXPECT_EQ(view, (std::array<uint8_t, 16>{0, 0, 1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(element, (std::array<uint8_t, 16>{1, 0, 1, 0, 0, 0, 1, 0}));
    const model::CurrentAttributes& a = result.attributes;
    EXPECT_EQ(a.state, 1);
    EXPECT_EQ(a.type, model::ElementType::Auxiliary);
    EXPECT_EQ(a.lineType, 0);
    EXPECT_EQ(a.pen, 1);
    EXPECT_EQ(result.block.currentLayer, 0);
    // The sheet factor: drawing units per paper millimetre.
    const model::DocumentState& d = result.block.state;
    // The limits are the accepted paper size times this factor: 254 * 2 / 25.4 = 20 and 127 * 2 /
    // 25.4 = 10. Since 25.4 has no exact binary form, the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(d.unitFactor, 2 / 25.4);
    EXPECT_DOUBLE_EQ(d.paperLimits.width, 20);
    EXPECT_DOUBLE_EQ(d.paperLimits.height, 10);
    EXPECT_EQ(d.header.unitName.View(), "inch");
}

} // namespace
} // namespace files
