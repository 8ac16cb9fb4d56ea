/*
 * Follows a new drawing's sheet from the profile through the dialog and back. A scripted dialog
 * takes the user's place, NewDrawingFromWorkTable fills the shared template store when it is
 * confirmed, and StoreWorkTableSheet writes the sheet to the profile, where WorkTableHeader finds
 * it again. Python's configparser reads the file as an independent check. The template store
 * outlives a test, so the fixture empties it before and after.
 */
#include "engine/commands/work_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/files/new_drawing.h"
#include "engine/model/drawing_state.h"
#include "tests/platform/profile_test_fixture.h"
#include "tests/support/comma_locale.h"
#include "tests/support/run_python.h"

namespace commands {
namespace {

// "任意", "未記入" and "山田" in code page 932.
const std::string AnySize(files::AnySizeMachineText);
const std::string NoAuthor(model::NoWorkTableModel);
const std::string Yamada = "\x8e\x52\x93\x63";

// With a single machine, selection 0 is that machine and 1 is the entry for any size. Its 300 by
// 200 area differs from the default 420 by 297 sheet, so a test can tell which of them was used.
class OneMachine final : public files::MachineList {
public:
    std::vector<std::string> Names() override { return {"GCODE"}; }
    std::optional<files::MachineWorkArea> WorkArea(int) override {
        return files::MachineWorkArea{300, 200};
    }
};

// Works the dialog as the user would and answers OK or Cancel.
class ScriptedDialog final : public NewDrawingDialogRunner {
public:
    explicit ScriptedDialog(std::function<bool(files::NewDrawingDialogModel&)> script)
        : m_script(std::move(script)) {}
    // The script's answer is the dialog's result: true stands for OK and false for Cancel.
    // NewDrawingFromWorkTable turns these into 0 and 1.
    bool Run(files::NewDrawingDialogModel& dialog) override { return m_script(dialog); }

private:
    std::function<bool(files::NewDrawingDialogModel&)> m_script;
};

class WorkTableTest : public platform::AttachedProfileTest {
protected:
    void SetUp() override {
        // The base class attaches the profile first; the drawing and the template store are then
        // reset so that nothing from an earlier test shows.
        AttachedProfileTest::SetUp();
        model::ResetDrawingState();
        files::NewDrawingTemplateStore().reset();
    }
    void TearDown() override {
        files::NewDrawingTemplateStore().reset();
        AttachedProfileTest::TearDown();
    }

    OneMachine m_machines;
};

TEST_F(WorkTableTest, AnEmptyProfileOpensTheDefaultSheetAndCancelWritesNothing) {
    ScriptedDialog dialog([](files::NewDrawingDialogModel& d) {
        EXPECT_EQ(d.Selection(), 1) << "任意, after the one machine";
        EXPECT_EQ(d.Author(), NoAuthor);
        EXPECT_TRUE(d.SizeFieldsEnabled()) << "the work table's sheet, not a machine's";
        EXPECT_EQ(d.Width(), 420);
        EXPECT_EQ(d.Height(), 297);
        EXPECT_EQ(d.Title(), "新規作成");
        return false;
    });
    EXPECT_EQ(NewDrawingFromWorkTable("新規作成", m_machines, dialog), 1);
    EXPECT_FALSE(files::NewDrawingTemplateStore().has_value());
    // Loading again compares against the file on disk, so a value written during the cancelled
    // dialog would be found here.
    m_file->Load();
    for (const char* key : {"ModelNo", "ModelName", "Attribute", "OpenTable"}) {
        EXPECT_EQ(m_file->Find(WorkTableSection, key), std::nullopt) << key;
    }
    const model::DrawingHeader header = WorkTableHeader();
    EXPECT_EQ(header.paperType, 4);
    EXPECT_EQ(header.paperWidth, 420);
    EXPECT_EQ(header.paperHeight, 297);
    EXPECT_EQ(header.unitName.View(), "mm");
    EXPECT_EQ(header.unitValue, 1);
    EXPECT_EQ(header.scaleDenominator, 1);
    EXPECT_EQ(header.scaleNumerator, 1);
}

TEST_F(WorkTableTest, TheConfirmedSheetIsStoredAndReadBackByConfigparser) {
    // With a decimal comma, 300 could be written as "300,000000" and split into two fields of the
    // comma-separated attribute. The locale is set to show that numbers are written and read with
    // a point regardless.
    test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    ScriptedDialog dialog([](files::NewDrawingDialogModel& d) {
        d.Select(1);
        d.SetAuthor(Yamada);
        // Accept takes the size as typed text and returns the field it objects to, so None means
        // that the input was taken and the dialog ends with OK.
        return d.Accept("300", "200") == files::NewDrawingField::None;
    });
    ASSERT_EQ(NewDrawingFromWorkTable("", m_machines, dialog), 0);
    ASSERT_TRUE(files::NewDrawingTemplateStore().has_value());
    // This refers into the template store, so it is valid only while the store keeps its value.
    const model::DrawingHeader& made = files::NewDrawingTemplateStore()->block.state.header;
    StoreWorkTableSheet(made);

    // By default configparser lowercases keys and treats % specially, so both are switched off to
    // see the keys and values as written. The strict setting also makes a repeated key an error.
    const std::string script = R"(
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str
with open(sys.argv[1], encoding="cp932") as f:
    parser.read_file(f)
table = parser["OpenTable"]
out = "|".join(table[key] for key in ("ModelNo", "ModelName", "Attribute", "OpenTable"))
sys.stdout.buffer.write(out.encode("cp932"))
)";
    int status = 0;
    const std::string read =
        test_support::RunPython(script, (m_folder / "corvex.ini").string(), status);
    EXPECT_EQ(status, 0);
    // The parts are the selection, the machine text, the attribute and the author. Within the
    // attribute come paper type 10, width, height, unit value, unit name and the two scale parts,
    // with six decimals for the numbers after the type.
    EXPECT_EQ(read,
              "1|" + AnySize + "|10,300.000000,200.000000,1.000000,mm,1.000000,1.000000|" + Yamada);

    const model::DrawingHeader next = WorkTableHeader();
    EXPECT_EQ(next.paperType, 10);
    EXPECT_EQ(next.paperWidth, 300);
    EXPECT_EQ(next.paperHeight, 200);
    EXPECT_EQ(next.workTableModel.View(), Yamada);
    ScriptedDialog again([](files::NewDrawingDialogModel& d) {
        EXPECT_EQ(d.Selection(), 1) << "the machine chosen last";
        EXPECT_EQ(d.Author(), Yamada);
        return false;
    });
    EXPECT_EQ(NewDrawingFromWorkTable("", m_machines, again), 1);
}

// Each field is judged by itself, so a bad one does not spoil those after it: "abc,300,200" still
// sets the size. Zero, negative, nan and infinite values keep the default, as does 1e999, which
// overflows a double.
TEST_F(WorkTableTest, AMalformedAttributeKeepsTheDefaultsOfTheFieldsItLacks) {
    struct Case {
        const char* text;
        int paperType;
        double width;
        double height;
        double unit;
        const char* unitName;
        double paperPart;
        double drawingPart;
    };
    // An unusable type ends up matching the size: "abc" and 99 with 300 by 200 give 10, while 0
    // with the default 420 by 297 gives 4. A valid type such as 3 is kept as it is. The long unit
    // name is cut to nine characters.
    const Case cases[] = {
        {"3", 3, 420, 297, 1, "mm", 1, 1},
        {"5,297,210", 5, 297, 210, 1, "mm", 1, 1},
        {"abc,300,200", 10, 300, 200, 1, "mm", 1, 1},
        {"99,300,200,25.4,inch,1,2", 10, 300, 200, 25.4, "inch", 1, 2},
        {"0,-1,0,nan,,inf,1e999", 4, 420, 297, 1, "mm", 1, 1},
        {"4,420,297,1,mm,x,", 4, 420, 297, 1, "mm", 1, 1},
        {"4,420,297,1,a-very-long-unit-name,1,1", 4, 420, 297, 1, "a-very-lo", 1, 1},
        {",,,,,,,,,,,", 4, 420, 297, 1, "mm", 1, 1},
    };
    for (const Case& c : cases) {
        model::DrawingHeader header;
        // Every case starts from the defaults, so a field that its text leaves out cannot keep a
        // value from the case before.
        header.SetDefaults();
        ApplySheetAttribute(c.text, header);
        EXPECT_EQ(header.paperType, c.paperType) << c.text;
        EXPECT_EQ(header.paperWidth, c.width) << c.text;
        EXPECT_EQ(header.paperHeight, c.height) << c.text;
        EXPECT_EQ(header.unitValue, c.unit) << c.text;
        EXPECT_EQ(header.unitName.View(), c.unitName) << c.text;
        EXPECT_EQ(header.scaleDenominator, c.paperPart) << c.text;
        EXPECT_EQ(header.scaleNumerator, c.drawingPart) << c.text;
    }
}

} // namespace
} // namespace commands
