/*
 * Runs the coordinate capture command against a scripted dialog and fake devices, then checks the
 * records, prompts, redraws and host calls that result. A list of presses drives each run: the
 * fake host uses up one press per showing of the dialog, and the device answers supply the
 * position read. Host calls go into one string log, so their order can be compared as a whole. The
 * command takes its step from the global running command, so a test must set that before it calls
 * the command.
 */
#include "cam/coordinate_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cam/cam_texts.h"
#include "cam/tool_position.h"
#include "engine/display/cursor_commands.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "platform/profile.h"
#include "tests/cam/scoped_profile.h"
#include "tests/cam/tool_position_fakes.h"
#include "tests/engine/model/drawing_test_support.h"

namespace cam {
namespace {

// One press in dialog 857: "座標取り込み" with the radios, or "終了".
struct Press {
    // False stands for ending the dialog; the two choices below are still copied back then, with
    // their defaults if the press names none.
    bool capture;
    int32_t drawing = CaptureAuxiliaryPoint;
    int32_t device = TlqDevice;
};

// The host keeps what the command asks for instead of doing it. Only the marked points reach the
// global drawing state; the other requests end in the logs.
class FakeCaptureHost : public CoordCaptureHost {
public:
    void SendPromptMessage(int message, long argument) override {
        m_prompts.emplace_back(message, argument);
    }
    // The values are stored before the press overwrites them, so m_shown holds what the command
    // passed in. Once the presses run out the dialog answers false, which ends a run that has no
    // closing press of its own.
    bool RunCaptureDialog(CoordCaptureValues& values) override {
        m_shown.push_back(values);
        if (m_presses.empty()) {
            return false;
        }
        const Press press = m_presses.front();
        m_presses.erase(m_presses.begin());
        values.drawing = press.drawing;
        values.device = press.device;
        return press.capture;
    }
    ToolPositionDevices& Devices() override { return m_devices; }
    void SaveDocumentContext() override { m_calls.push_back("save"); }
    void LoadDocumentContext() override { m_calls.push_back("load"); }
    // The point is written into the global table and counted, while RemoveMarkedPoints only logs
    // its call. A count of 0 after "unmark" is therefore not the work of this fake.
    void AddMarkedPoint(double x, double y) override {
        model::MarkedPointTable& marks = model::GlobalDrawingState().document.markedPoints;
        marks.x[static_cast<size_t>(marks.count)] = x;
        marks.y[static_cast<size_t>(marks.count)] = y;
        ++marks.count;
        m_calls.push_back("mark");
    }
    void RemoveMarkedPoints() override { m_calls.push_back("unmark"); }
    void Beep() override { m_calls.push_back("beep"); }
    void UpdateViewsAfterCapture() override { m_calls.push_back("update"); }
    // The code is cut to an int so that the log reads "zoom -2" rather than a number with
    // decimals.
    void ApplyZoom(double code) override { m_calls.push_back("zoom " + std::to_string(int(code))); }
    void RefreshAllViews() override { m_calls.push_back("refresh"); }

    std::vector<Press> m_presses;
    std::vector<CoordCaptureValues> m_shown;
    std::vector<std::pair<int, long>> m_prompts;
    std::vector<std::string> m_calls;
    FakeDevices m_devices;
};

class CoordinateCaptureTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        ASSERT_TRUE(m_profile.Ready());
        // The origin is not zero, so a position that left it out would not match the expected
        // coordinates.
        m_host.m_devices.m_answers = {.x = 1234, .y = -500, .originX = 1000, .originY = 100};
    }

    // Starts the command and runs its first step with the presses.
    int Run(std::vector<Press> presses) {
        m_host.m_presses = std::move(presses);
        model::RunningCommand& running = State().view.runningCommand;
        // The third value is the step, and 0 starts the command from the beginning. It is set
        // again on every run because the running command is global.
        running = {CoordinateCaptureCommandId, 0, 0};
        return m_command.OnCaptureCoordinate();
    }

    // The live records added since the fixture's empty drawing.
    std::vector<model::ElementRecord> Added() {
        std::vector<model::ElementRecord> records;
        for (int32_t n = 0; n < List().recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(List(), n, record);
            // The record count alone would not do, since the list can also hold records that fail
            // this test: a record counts when its pen is not 0 and its state is added or 0.
            if (record.pen != 0 && (record.state == model::StateAdded || record.state == 0)) {
                records.push_back(record);
            }
        }
        return records;
    }

    // The order matters: m_command is built with a reference to m_host, so the host has to be
    // declared before it and is destroyed after it.
    ScopedProfile m_profile;
    FakeCaptureHost m_host;
    CoordinateCaptureCommand m_command{m_host};
};

TEST_F(CoordinateCaptureTest, ACaptureAddsAnAuxiliaryPointAndRemembersTheDevice) {
    EXPECT_EQ(Run({{true, CaptureAuxiliaryPoint, TlqDevice}, {false}}), 2);

    const std::vector<model::ElementRecord> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].type, model::ElementType::Auxiliary);
    EXPECT_EQ(added[0].pen, display::AuxiliaryPen);
    // Readings are in hundredths of a millimetre from the origin: (1234 - 1000) / 100 = 2.34 and
    // (-500 - 100) / 100 = -6.
    EXPECT_DOUBLE_EQ(added[0].line.x1, 2.34);
    EXPECT_DOUBLE_EQ(added[0].line.y2, -6.0);
    EXPECT_EQ(added[0].line.pitch, 0);

    // The first showing has no message and the preset device; the second reports the captured
    // position and keeps the device chosen in the first press. That choice is also in the profile
    // by then, as "1".
    ASSERT_EQ(m_host.m_shown.size(), 2u);
    EXPECT_EQ(m_host.m_shown[0].message, "");
    EXPECT_EQ(m_host.m_shown[0].device, VktDevice);
    EXPECT_EQ(m_host.m_shown[1].message, "<< 座標値 X: 2.340  Y: -6.000 >>");
    EXPECT_EQ(m_host.m_shown[1].device, TlqDevice);
    EXPECT_EQ(platform::ProfileGetText("OpenTable", "SelectNo", "", 16), "1");
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"save", "load", "update", "beep", "refresh"}));
    EXPECT_EQ(m_host.m_prompts,
              (std::vector<std::pair<int, long>>{{input::SetPromptMode, DrawingModeText},
                                                 {input::SetPromptCommand, 4205},
                                                 {input::SetPromptText, DialogPromptText}}));
}

TEST_F(CoordinateCaptureTest, ASingleLineNeedsTwoCaptures) {
    Run({{true, CaptureSingleLine}, {true, CaptureSingleLine}, {false}});

    const std::vector<model::ElementRecord> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].type, model::ElementType::Line);
    EXPECT_EQ(added[0].pen, 1);
    EXPECT_EQ(added[0].lineType, 0);
    // The fake devices answer the same position twice, so the line has no length, and it is stored
    // all the same.
    EXPECT_EQ(added[0].line.x1, added[0].line.x2);
    EXPECT_TRUE(std::isinf(added[0].line.depth));
    EXPECT_EQ(added[0].line.cutSpeed, 0);
    EXPECT_EQ(State().document.markedPoints.count, 0);
    // The first capture only marks its point. The second takes the mark off and updates the views,
    // since a record exists only then.
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"save", "load", "mark", "beep", "save", "load", "unmark",
                                        "update", "beep", "refresh"}));
    EXPECT_EQ(m_command.DrawingChoice(), CaptureSingleLine);
}

TEST_F(CoordinateCaptureTest, TheSecondEndOfALineIsWhereTheToolMovedTo) {
    struct MovingDevices : FakeDevices {
        std::unique_ptr<EngraverSdk> LoadEngraverSdk() override {
            // The move comes before the base call, so the first reading already includes it. This
            // local object does not get the fixture's answers, which is why the ends are at 10 and
            // 20 and not at 12.34 and 22.34.
            m_answers.x += 1000; // 10 mm to the right on every reading
            return FakeDevices::LoadEngraverSdk();
        }
    };
    MovingDevices devices;
    // The base host holds a plain FakeDevices by value, so the moving devices can only come in
    // through an override of Devices.
    struct Host : FakeCaptureHost {
        ToolPositionDevices* devices = nullptr;
        ToolPositionDevices& Devices() override { return *devices; }
    } host;
    host.devices = &devices;
    host.m_presses = {{true, CaptureSingleLine}, {true, CaptureSingleLine}, {false}};
    CoordinateCaptureCommand command(host);
    State().view.runningCommand = {CoordinateCaptureCommandId, 0, 0};
    command.OnCaptureCoordinate();

    const std::vector<model::ElementRecord> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_DOUBLE_EQ(added[0].line.x1, 10.0);
    EXPECT_DOUBLE_EQ(added[0].line.x2, 20.0);
}

TEST_F(CoordinateCaptureTest, EndingTheDialogBetweenTheTwoEndsAddsNothing) {
    Run({{true, CaptureSingleLine}, {false}});
    EXPECT_TRUE(Added().empty());
    EXPECT_EQ(State().document.markedPoints.count, 0);
    // The mark of the first end is taken off when the dialog ends. There is no "update", because
    // no record was added.
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"save", "load", "mark", "beep", "unmark", "refresh"}));
}

TEST_F(CoordinateCaptureTest, AFailedReadShowsItsMessageAndChangesNothing) {
    // A zero here makes the origin query fail. The dialog opens again after each failure, so two
    // failing presses and the closing one make three showings.
    m_host.m_devices.m_answers.origin = 0;
    Run({{true, CaptureAuxiliaryPoint}, {true, CaptureSingleLine}, {false}});
    EXPECT_TRUE(Added().empty());
    ASSERT_EQ(m_host.m_shown.size(), 3u);
    EXPECT_EQ(m_host.m_shown[1].message, CamText(OriginFailedText));
    EXPECT_EQ(m_host.m_shown[2].message, CamText(OriginFailedText));
    EXPECT_EQ(State().document.markedPoints.count, 0);
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"save", "load", "save", "load", "refresh"}));
}

TEST_F(CoordinateCaptureTest, TheEndRedrawsAsTheAutomaticRedrawAndTheElementDrawingAsk) {
    // The flag is what the element drawing leaves in repaintFlag. With automatic redraw on, 0
    // leads to a redraw of all records and 1 to the zoom instead; with it off, neither happens.
    const struct {
        bool automatic;
        int16_t flagSetByDrawing;
        bool zoom;
        bool drawAll;
    } cases[] = {{true, 0, false, true}, {true, 1, true, false}, {false, 1, false, false}};
    for (const auto& c : cases) {
        struct Host : FakeCaptureHost {
            int16_t flag = 0;
            void UpdateViewsAfterCapture() override { State().repaintFlag = flag; }
        } host;
        host.flag = c.flagSetByDrawing;
        host.m_presses = {{true}, {false}};
        State().editingOptions.cleanRedraw = c.automatic;
        State().repaintFlag = 1; // left from before: cleared when the capture starts
        State().view.runningCommand = {CoordinateCaptureCommandId, 0, 0};
        m_views.m_calls.clear();
        CoordinateCaptureCommand command(host);
        command.OnCaptureCoordinate();

        const bool zoomed =
            std::find(host.m_calls.begin(), host.m_calls.end(), "zoom -2") != host.m_calls.end();
        EXPECT_EQ(zoomed, c.zoom) << c.automatic << c.flagSetByDrawing;
        // This is built after the run because each case adds one more point to the same drawing,
        // so the last index grows from case to case.
        const model::testing::ViewCall drawAll{"draw", 0, List().recordCount - 1, 0};
        EXPECT_EQ(m_views.m_calls.back() == drawAll, c.drawAll)
            << c.automatic << c.flagSetByDrawing;
        EXPECT_EQ(host.m_calls.back(), "refresh");
        EXPECT_EQ(State().repaintFlag, 0);
    }
}

TEST_F(CoordinateCaptureTest, StepsMoveWithTheClickCodeBetweenOneAndTwo) {
    // A code of -1 goes one step back and the other codes shown go one forward, held between 1 and
    // 2: step 2 stays at 2, and stepping back from 1 stays at 1. Step -1 only comes up to 0.
    const struct {
        int16_t step;
        int16_t subState;
        int16_t next;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 2}, {2, -1, 1}, {1, -1, 1}, {-1, 0, 0}, {1, 1, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(NextCaptureStep(c.step, c.subState), c.next) << c.step << " " << c.subState;
    }
}

TEST_F(CoordinateCaptureTest, TheEndCallTakesTheMarkedPointsOffAndAnotherViewSelectsNothing) {
    State().document.markedPoints.count = 1;
    State().view.runningCommand = {CoordinateCaptureCommandId, 0, input::EndCallStep};
    // The end call hands back its own step code and opens no dialog; the check on m_shown at the
    // end covers both calls.
    EXPECT_EQ(m_command.OnCaptureCoordinate(), input::EndCallStep);
    EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"unmark"});
    EXPECT_EQ(State().document.markedPoints.count, 0);

    State().selectionModeMask = 0x7F;
    State().view.runningCommand = {CoordinateCaptureCommandId, 0, input::StartInOtherViewStep};
    EXPECT_EQ(m_command.OnCaptureCoordinate(), 0);
    EXPECT_EQ(State().selectionModeMask, 0);
    EXPECT_TRUE(m_host.m_shown.empty());
}

TEST_F(CoordinateCaptureTest, TheTableRowRunsTheCommand) {
    input::CommandTables tables;
    BindCoordinateCaptureCommand(tables, m_command);
    ASSERT_TRUE(tables.HasRoutine(CoordinateCaptureCommandId));
    State().view.runningCommand = {CoordinateCaptureCommandId, 0, 0};
    // No presses are set, so the dialog is shown once and ends at once, and the routine still
    // returns 2. The assertion above must come first, as the result of Find is used without a
    // check.
    EXPECT_EQ(
        tables.Find(input::CommandTableKind::Interactive, CoordinateCaptureCommandId)->routine(),
        2);
    EXPECT_EQ(m_host.m_shown.size(), 1u);
}

} // namespace
} // namespace cam
