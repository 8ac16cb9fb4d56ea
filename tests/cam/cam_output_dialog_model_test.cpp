// The CAM output dialog, the machine selection and the serial port dialog without windows, over
// the shipped machine list and a profile of their own.

#include "cam/cam_output_dialog_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "cam/cam_output_params.h"
#include "cam/cam_select_dialog_model.h"
#include "cam/cam_texts.h"
#include "cam/custom_cam_model.h"
#include "engine/settings/shell_settings.h"
#include "platform/profile.h"
#include "tests/cam/cam_output_test_support.h"
#include "tests/cam/scoped_profile.h"

namespace cam {
namespace {

// A reference to the support header's path, not a copy; the fixture and the selection tests below
// hand it to their models.
const std::filesystem::path& MachineFile = testing::ShippedMachineFile;

// The order of the members matters. m_profile comes first so that the test's own profile is in
// place before the model is built. m_directories comes before m_model because the model keeps
// working on that object: SetUp fills it after the model exists, and the tests still find those
// values in the model's texts.
class CamOutputDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.Ready());
        m_directories.pct = "/tmp/out";
        m_directories.pctName = "CORVEX.TXT";
        m_paper = {0, 0, 420, 297, 420, 297};
    }

    // The model filled from a block with valid values, as the command fills it.
    CamOutputDialogModel& Filled(PathLengths lengths = {}) {
        CamOutputParams params = CamOutputParams::ConstructorDefaults();
        // Tests that loop come here again with the same m_model and the same profile, so the
        // values start over from the block while record 0 keeps what an earlier pass stored.
        m_model.Fill(params, 10, 20, lengths, m_paper, false);
        m_model.InitDialog();
        return m_model;
    }

    ScopedProfile m_profile;
    settings::DirectorySettings m_directories;
    model::WindowLimits m_paper;
    CamOutputDialogModel m_model{MachineFile, m_directories};
};

TEST_F(CamOutputDialogModelTest, FreshProfileGetsTheFirstMachineAsRecordZero) {
    // The model is already built at this point, so its constructor may not write a record; record
    // 0 has to come from filling and opening the dialog.
    ASSERT_EQ(CountCustomCamModels(), 0);
    CamOutputDialogModel& model = Filled();
    CustomCamModel stored;
    ASSERT_EQ(CountCustomCamModels(), 1);
    ASSERT_TRUE(ReadCustomCamModel(0, stored));
    EXPECT_EQ(stored.name, "BASE");
    EXPECT_EQ(stored.modelNo, 1);
    EXPECT_EQ(stored.modelName, "G-code NC mill");
    EXPECT_EQ(stored.outPort, "USB :");
    // Compared with the loaded machine's own minimum instead of a fixed number, so the rule stays
    // tested when the shipped machine list changes.
    EXPECT_EQ(stored.penSpeed, model.Machine().penSpeedMin);
    EXPECT_EQ(stored.downSpeed, model.Machine().zSpeedMin);
    EXPECT_EQ(stored.spinRpm, model.Machine().spinRpm);
    EXPECT_EQ(stored.spinFlag, model.Machine().spinRpm != 0 ? 1 : 0);
    // Index 12 is the last of the 13 pens, so the starting value has to reach the end of the
    // table.
    EXPECT_EQ(stored.toolNo[12], 1.0);
    EXPECT_EQ(stored.cutPitch[0], 1.0);
    EXPECT_EQ(stored.upPoint, 1.0);
    EXPECT_EQ(stored.upPointSita, 1.0);
    EXPECT_EQ(stored.upPointUe, 100.0);
    EXPECT_EQ(stored.anaPai, 10.0);
    EXPECT_EQ(model.Machine().model, "G-code NC mill");
    EXPECT_FALSE(model.Values().fileOutput);
    // The clicked origin shows negated.
    EXPECT_EQ(model.Values().originX, -10);
    EXPECT_EQ(model.Values().originY, -20);
}

// Takes both sides of the bound: exactly 0 and -2 both come out as 1.0. The slots are changed
// before Fill, which is where the model takes the block.
TEST_F(CamOutputDialogModelTest, HeightsNotAboveZeroBecomeOneUnlessValuesWereTaken) {
    CamOutputParams params = CamOutputParams::ConstructorDefaults();
    params.reals[EscapeHeightSlot] = 0;
    params.reals[ToolUpLowerSlot] = -2;
    m_model.Fill(params, 0, 0, {}, m_paper, false);
    m_model.InitDialog();
    EXPECT_EQ(m_model.Values().escapeHeight, 1.0);
    EXPECT_EQ(m_model.Values().toolUpLower, 1.0);
}

// The limit given to the pens is the largest of the first three depths. {2, 3, 4} gives 4 and {5,
// 1, 0} gives 5, so taking just the first or just the last of them would fail one of the rows.
TEST_F(CamOutputDialogModelTest, CollectingRebuildsThePerPenTablesAndForcesTheWorkFilePort) {
    const struct {
        std::array<double, DepthSlotCount> depths;
        double expectedLimit;
    } cases[] = {
        {{2, 3, 4, 0, 0}, 4},
        {{5, 1, 0, 0, 0}, 5},
        {{0, 0, 0, 7, 9}, 0}, // depths 4 and 5 never reach the pens
    };
    for (const auto& c : cases) {
        CamOutputDialogModel& model = Filled();
        // A serial port is chosen on purpose: the stored record must name "USB :" all the same,
        // while the chosen model name is kept.
        model.ChooseMachine({2, "PNZ-630", "COM1:9600,8,n,1,p"});
        model.Values().depths = c.depths;
        model.Values().cutSpeed = 12;
        model.Values().plungeSpeed = 4;
        model.Values().spindleSpeed = 20000;
        model.Values().fileOutput = true;
        model.CollectOutputValues();
        CustomCamModel stored;
        // Read back from the profile and not from the model, so the writing is tested as well.
        ASSERT_TRUE(ReadCustomCamModel(0, stored));
        EXPECT_EQ(stored.outPort, "USB :");
        EXPECT_EQ(stored.modelName, "PNZ-630");
        EXPECT_EQ(stored.fileout, 1);
        EXPECT_EQ(stored.offsetX, -10);
        for (int pen = 0; pen < 13; ++pen) {
            // Pens 1 to 8 take the dialog's values; pen 0 and pens 9 to 12 must be 0. A fresh
            // record has 1.0 in cutPitch[0] and toolNo[12], so tables that were only patched would
            // fail here.
            const bool dialogPen = pen >= 1 && pen <= 8;
            SCOPED_TRACE(pen);
            EXPECT_EQ(stored.outPenNo[pen], dialogPen ? c.expectedLimit : 0);
            EXPECT_EQ(stored.cutPitch[pen], dialogPen ? c.expectedLimit : 0);
            EXPECT_EQ(stored.pSpeedPenNo[pen], dialogPen ? 12 : 0);
            EXPECT_EQ(stored.zSpeedPenNo[pen], dialogPen ? 4 : 0);
            EXPECT_EQ(stored.spinRpmPenNo[pen], dialogPen ? 20000 : 0);
            EXPECT_EQ(stored.toolNo[pen], dialogPen ? 1 : 0);
        }
    }
}

TEST_F(CamOutputDialogModelTest, ValidationKeepsTheDialogOnTheFirstBadField) {
    // Zero is accepted for a single depth and for the return, but not for the lower tool-up
    // height, and one of the first three depths must be above zero. Depths 4 and 5 do not count
    // for that: {0, 0, 0, 3, 4} is refused at depth 1, and it is the one row that brings a
    // message.
    const struct {
        const char* name;
        std::array<double, DepthSlotCount> depths;
        double toolUpLower;
        double cutReturn;
        std::optional<int> field;
        bool message;
    } cases[] = {
        {"valid", {2, 0, 0, 0, 0}, 1, 0, std::nullopt, false},
        {"negative depth 3", {2, 0, -1, 0, 0}, 1, 0, DepthField3, false},
        {"negative depth 5", {2, 0, 0, 0, -0.5}, 1, 0, DepthField5, false},
        {"tool-up lower at 0", {2, 0, 0, 0, 0}, 0, 0, ToolUpLowerField, false},
        {"negative return", {2, 0, 0, 0, 0}, 1, -1, CutReturnField, false},
        {"all depths 0", {0, 0, 0, 0, 0}, 1, 0, DepthField1, false},
        {"only depths 4 and 5", {0, 0, 0, 3, 4}, 1, 0, DepthField1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CamOutputDialogModel& model = Filled();
        model.Values().depths = c.depths;
        model.Values().toolUpLower = c.toolUpLower;
        model.Values().cutReturn = c.cutReturn;
        const std::optional<CamOutputRefusal> refusal = model.ValidateOutputValues();
        // Has to end the test on a mismatch, because *c.field is read below whenever there is a
        // refusal.
        ASSERT_EQ(refusal.has_value(), c.field.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->field, *c.field);
            EXPECT_EQ(!refusal->message.empty(), c.message);
        }
        // PressOk has to apply the same check and stay exactly when ValidateOutputValues refuses.
        EXPECT_EQ(model.PressOk() == OkOutcome::Stay, c.field.has_value());
    }
}

TEST_F(CamOutputDialogModelTest, OkAsksBeforeOverwritingOnlyWithFileOutput) {
    CamOutputDialogModel& model = Filled();
    // The folder of the test's own profile serves as the output folder. out.nc must not exist
    // there yet, or the first press would already ask.
    std::filesystem::path folder = m_profile.File().Path().parent_path();
    model.ChooseOutputFile(folder / "out.nc");
    // The chosen path is split into folder and name, and both land in the directory settings that
    // the model shares with its owner.
    EXPECT_EQ(m_directories.pct, folder.string());
    EXPECT_EQ(m_directories.pctName, "out.nc");
    model.Values().fileOutput = true;
    EXPECT_EQ(model.PressOk(), OkOutcome::Close);
    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // next press.
    std::ofstream(folder / "out.nc") << "old";
    EXPECT_EQ(model.PressOk(), OkOutcome::AskOverwrite);
    // out.nc still exists, so the switch alone decides that nothing is asked.
    model.Values().fileOutput = false;
    EXPECT_EQ(model.PressOk(), OkOutcome::Close);
}

// The preview changes machine and file output in the model's memory, while the stored record keeps
// machine 1 and file output off. InitDialog can return to the user's machine because of that.
TEST_F(CamOutputDialogModelTest, PreviewTakesThePreviewMachineWithoutWritingTheRecord) {
    CamOutputDialogModel& model = Filled();
    ASSERT_TRUE(model.PressPreview());
    EXPECT_TRUE(model.Preview());
    EXPECT_TRUE(model.ValuesTaken());
    EXPECT_TRUE(model.Values().fileOutput);
    EXPECT_EQ(model.Record().modelNo, PreviewMachineIndex);
    EXPECT_EQ(model.Machine().model, "PNZ-630");
    CustomCamModel stored;
    ASSERT_TRUE(ReadCustomCamModel(0, stored));
    EXPECT_EQ(stored.modelNo, 1);
    EXPECT_EQ(stored.fileout, 0);
    // The next pass shows the user's own machine again.
    model.InitDialog();
    EXPECT_EQ(model.Record().modelNo, 1);
}

// 99.6 seconds show as 1 minute 40 for PNZ-630, 1 minute 43 for VKT-710A and 1 minute 55 for
// TLQ-220, so the last two add about 3 and 15 seconds. For "USB :" the machine text ends with the
// printer driver in brackets, or 未定 (undecided) without one; for LPT1: it has no brackets.
TEST_F(CamOutputDialogModelTest, EstimateAddsTheMachinesStartTime) {
    const struct {
        CamMachineChoice choice;
        const char* time;
        const char* machine;
    } cases[] = {
        {{4, "TLQ-220", "USB :"}, "約1分55秒", "TLQ-220:USB :[Varnel TLQ-220]"},
        {{3, "VKT-710A", "USB :"}, "約1分43秒", "VKT-710A:USB :[Varnel VKT-710]"},
        {{2, "PNZ-630", "USB :"}, "約1分40秒", "PNZ-630:USB :[未定]"},
        {{2, "PNZ-630", "LPT1:"}, "約1分40秒", "PNZ-630:LPT1:"},
    };
    for (const auto& c : cases) {
        CamOutputDialogModel& model = Filled();
        model.ChooseMachine(c.choice);
        // Called again for each choice, because the third row must not show the driver that the
        // second one set.
        SetModelPrinterDrivers(c.choice.modelName);
        model.SetEstimatedSeconds(99.6);
        const CamOutputTexts texts = model.UpdateOutputTexts();
        EXPECT_EQ(texts.estimatedTime, c.time) << c.choice.modelName;
        EXPECT_EQ(texts.machine, c.machine);
        EXPECT_EQ(texts.folder, "/tmp/out");
        EXPECT_EQ(texts.fileName, "CORVEX.TXT");
    }
    // A negative estimate means that no time is known, and the text stays empty.
    m_model.SetEstimatedSeconds(-1);
    EXPECT_EQ(m_model.UpdateOutputTexts().estimatedTime, "");
}

// The way to the corner is added to the escape distance and to the total, not to the cut distance.
// For EndLeftFront it is hypot(20, 30), about 36.06, so 50 becomes 86 and 150 becomes 186. A back
// corner lies at y 297, which leaves 267 from the path's end; a right one lies at x 420, which
// leaves 400.
TEST_F(CamOutputDialogModelTest, DistancesAddTheWayToTheEndCorner) {
    // The path ends at (20, 30) on a 420 x 297 paper.
    const PathLengths lengths{100, 50, 20, 30};
    const struct {
        int32_t endPosition;
        double endDistance;
    } cases[] = {
        {EndLeftBack, std::hypot(20, 267)},
        {EndRightBack, std::hypot(400, 267)},
        {EndLeftFront, std::hypot(20, 30)},
        {EndRightFront, std::hypot(400, 30)},
        {EndAnyPosition, 0},
    };
    for (const auto& c : cases) {
        CamOutputDialogModel& model = Filled(lengths);
        model.Values().endPosition = c.endPosition;
        // The position fields are open for EndAnyPosition alone, the choice that names no corner
        // and so adds no distance.
        EXPECT_EQ(model.EndPositionFieldsEnabled(), c.endPosition == EndAnyPosition);
        char distances[128];
        std::snprintf(distances, sizeof distances, "切削合計距離=%.0f mm 逃げ合計距離=%.0f mm",
                      100.0, 50 + c.endDistance);
        char total[64];
        std::snprintf(total, sizeof total, "合計距離=%.0f mm", 150 + c.endDistance);
        const CamOutputTexts texts = model.UpdateOutputTexts();
        EXPECT_EQ(texts.distances, distances) << c.endPosition;
        EXPECT_EQ(texts.totalDistance, total) << c.endPosition;
    }
}

// The shipped G-code mill's window (300 x 200 at one unit a millimetre) is its scale, not its
// travel: a back corner of the A3 paper is an end position like any other and warns of nothing.
TEST_F(CamOutputDialogModelTest, OkTakesAnEndPositionBeyondTheMachineWindowAsItIs) {
    CamOutputDialogModel& model = Filled();
    // The result is dropped: warnings that come from filling the model must not count against the
    // presses below.
    model.TakeMachineWarnings();
    for (const int32_t kind : {EndLeftBack, EndRightBack}) {
        model.Values().endPosition = kind;
        EXPECT_EQ(model.PressOk(), OkOutcome::Close);
        EXPECT_TRUE(model.TakeMachineWarnings().empty()) << kind;
    }
}

TEST_F(CamOutputDialogModelTest, SpindleOnlyForTheMachineThatTakesIt) {
    CamOutputDialogModel& model = Filled();
    // Asked before and after the choice, because the answer follows the current machine and not
    // the one the dialog opened with.
    EXPECT_FALSE(model.SpindleEnabled());
    model.ChooseMachine({3, "VKT-710A", "USB :"});
    EXPECT_TRUE(model.SpindleEnabled());
    // No time stands for the chosen machine until SetEstimatedSeconds is called.
    EXPECT_EQ(model.EstimatedSeconds(), -1);
}

// Taking the place also removes it, so the second call finds nothing. The function is static and
// works through the profile, which is why the keys are put there directly.
TEST_F(CamOutputDialogModelTest, SavedDialogPlaceIsTakenOnce) {
    EXPECT_FALSE(CamOutputDialogModel::TakeSavedDialogPosition());
    platform::ProfilePutInt(CustomModelListSection, "DlgPosX", 30);
    platform::ProfilePutInt(CustomModelListSection, "DlgPosY", 40);
    const auto place = CamOutputDialogModel::TakeSavedDialogPosition();
    ASSERT_TRUE(place);
    EXPECT_EQ((*place)[0], 30);
    EXPECT_EQ((*place)[1], 40);
    EXPECT_FALSE(CamOutputDialogModel::TakeSavedDialogPosition());
}

// A sub-state of 0 or 1 moves on and -1 goes back. Step 0 goes to 1, and step 1 would go to 2 but
// wraps to 1. Going back leads from 3 to 2 and from 2 to 1, and 1 stays 1 instead of reaching 0.
TEST(CamOutputStep, PointsWrapFromTwoToOneAndStepsBackStopAtOne) {
    const struct {
        int16_t step;
        int16_t subState;
        int16_t next;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, -1, 1}, {2, -1, 1}, {3, -1, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(NextCamOutputStep(c.step, c.subState), c.next) << c.step << " " << c.subState;
    }
}

TEST(CamSelectDialogModel, SerialPortKeepsItsSettingsInThePortsSection) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    // The port text is cut after its colon: "COM2:" picks the list entry, and the rest goes into
    // the profile under that name. Accept joins the two again.
    CamSelectDialogModel model(MachineFile, {3, "VKT-710A", "COM2:19200,7,e,2,x"});
    // Machine numbers count from 1 and list positions from 0, so machine 3 is position 2.
    EXPECT_EQ(model.SelectedMachine(), 2);
    EXPECT_EQ(model.PortText(), "COM2:");
    EXPECT_EQ(platform::ProfileGetText("Ports", "COM2:", "", 256), "19200,7,e,2,x");
    EXPECT_EQ(model.SettingsAction(), PortSettingsAction::SerialDialog);
    EXPECT_EQ(model.Accept().port, "COM2:19200,7,e,2,x");

    model.SelectPort(13); // COM9:, never set
    // A port with no stored settings gets the standard ones, so Accept still returns a complete
    // port text.
    EXPECT_EQ(model.Accept().port, "COM9:9600,8,n,1,p");
}

TEST(CamSelectDialogModel, SettingsButtonPerPortAndDriversForTheWorkFilePort) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    CamSelectDialogModel model(MachineFile, {4, "TLQ-220", "PRN9:"});
    EXPECT_EQ(model.PortText(), "USB :"); // not in the list: the first port
    const std::vector<std::string> ports = EnumOutputPorts();
    // The size is asserted first because ports[1] is read next; the loop then relies on SelectPort
    // counting in the order of this list.
    ASSERT_EQ(ports.size(), 14u);
    EXPECT_EQ(ports[1], "USB :Generic / Text Only:ドライバ");
    for (size_t i = 0; i < ports.size(); ++i) {
        model.SelectPort(static_cast<int>(i));
        // "USB :" is compared whole and LPT by its start, since ports[1] also begins with "USB :"
        // but has to offer the printer list.
        const bool enabled = !ports[i].starts_with("LPT") && ports[i] != "USB :";
        EXPECT_EQ(model.SettingsEnabled(), enabled) << ports[i];
        const PortSettingsAction action = !enabled ? PortSettingsAction::None
                                          : ports[i].starts_with("COM")
                                              ? PortSettingsAction::SerialDialog
                                              : PortSettingsAction::PrinterList;
        EXPECT_EQ(model.SettingsAction(), action) << ports[i];
    }
    // The loop ended on the last port, and the driver names checked below belong to the work file
    // port.
    model.SelectPort(0);
    // A leftover second driver name, put there so that the empty text below shows that Accept
    // clears it.
    platform::ProfilePutText(CustomModelListSection, "PrintDirverName2", "old");
    const CamMachineChoice choice = model.Accept();
    EXPECT_EQ(choice.modelNo, 4);
    EXPECT_EQ(choice.modelName, "TLQ-220");
    EXPECT_EQ(GetModelPrinterDriver(false), "Varnel TLQ-220");
    EXPECT_EQ(GetModelPrinterDriver(true), "");
    // With no machine selected, Accept falls back to number 1.
    model.SelectMachine(-1);
    EXPECT_EQ(model.Accept().modelNo, 1);
}

TEST(SerialPortDialogModel, PositionsRoundTrip) {
    SerialPortSettings settings;
    ParseSerialSettings("19200,7,e,2,x", settings);
    // Each position is an index into its list from ListTexts, so a new order in a list changes
    // these numbers too.
    const SerialPortPositions positions = SerialPortDialogModel::ToPositions(settings);
    EXPECT_EQ(positions.baudRate, 8);
    EXPECT_EQ(positions.dataBits, 3);
    EXPECT_EQ(positions.parity, 1);
    EXPECT_EQ(positions.stopBits, 2);
    EXPECT_EQ(positions.flowControl, 0);
    const auto lists = SerialPortDialogModel::ListTexts();
    EXPECT_EQ(lists[0][positions.baudRate], "19200");
    EXPECT_EQ(lists[2][positions.parity], "偶数");
    EXPECT_EQ(lists[3][positions.stopBits], "2");
    EXPECT_EQ(lists[4][positions.flowControl], "Xon/Xoff");
    // The second argument supplies a setting whose position is -1. No position is here, so a
    // default one will do.
    EXPECT_EQ(FormatSerialSettings(SerialPortDialogModel::FromPositions(positions, {})),
              "19200,7,e,2,x");

    // The name means unusual, not the parity: position 0 stands for m. Rate position 99 falls back
    // to 9600 and -1 keeps the 7 data bits of settings, which gives "9600,7,m,2,x".
    SerialPortPositions odd = positions;
    odd.parity = 0;
    odd.baudRate = 99; // out of range
    odd.dataBits = -1; // nothing selected: kept
    EXPECT_EQ(FormatSerialSettings(SerialPortDialogModel::FromPositions(odd, settings)),
              "9600,7,m,2,x");
    // A rate that is not in the list still gets a usable position, 6, and not -1.
    SerialPortSettings unknownBaud;
    unknownBaud.baudRate = 57600;
    EXPECT_EQ(SerialPortDialogModel::ToPositions(unknownBaud).baudRate, 6);
}

} // namespace
} // namespace cam
