/*
 * Checks how the values of the output dialog and a machine's command set become a job, and how
 * jobs and machines are refused or warned about before output. The machine tests take a copy from
 * ShippedMachine by key, spoil a value in it where they need a fault and look at the answer.
 * CheckJobWritesCuts and CheckMachineForOutput answer nullopt when they accept;
 * MachineOutputWarnings answers a list that is empty when there is nothing to report.
 */
#include "cam/cam_job.h"

#include <gtest/gtest.h>

#include "cam/cam_output_params.h"
#include "tests/cam/cam_output_test_support.h"

namespace cam {
namespace {

using testing::ShippedMachine;

TEST(CamJob, DialogValuesFillTheJobAndPensOneToEight) {
    CamOutputParams params;
    // The largest of the first three stands in the middle and the last two are larger still: 3
    // comes out only as the maximum of 1, 3 and 2, not as the first, the last or the maximum of
    // all five, 8.
    params.reals[DepthSlot1] = 1;
    params.reals[DepthSlot2] = 3;
    params.reals[DepthSlot3] = 2;
    params.reals[DepthSlot4] = 7;
    params.reals[DepthSlot5] = 8;
    params.reals[EscapeHeightSlot] = 10;
    params.reals[ToolUpLowerSlot] = 1.5;
    params.reals[CutReturnSlot] = 0.5;
    params.reals[EndXSlot] = 12;
    params.reals[EndYSlot] = -4;
    params.ints[EndPositionSlot] = EndAnyPosition;
    params.ints[CutSpeedSlot] = 10;
    params.ints[PlungeSpeedSlot] = 5;
    params.ints[SpindleSpeedSlot] = 30000;
    const CamJobParams job = MakeCamJobParams(params, ShippedMachine("GCODE"), 25, -5);
    EXPECT_EQ(job.machine.model, "G-code NC mill");
    EXPECT_EQ(job.portName, "USB :");
    EXPECT_EQ(job.machine.rsPrn, WorkFilePortKind);
    EXPECT_EQ(job.originOffsetX, 25);
    EXPECT_EQ(job.originOffsetY, -5);
    EXPECT_EQ(job.depthSlots, (std::array<double, 5>{1, 3, 2, 7, 8}));
    EXPECT_EQ(job.escapeHeight, 10);
    EXPECT_EQ(job.toolUpLower, 1.5);
    EXPECT_EQ(job.cutReturn, 0.5);
    EXPECT_EQ(job.endPosition, EndAnyPosition);
    EXPECT_EQ(job.endX, 12);
    EXPECT_EQ(job.endY, -4);
    EXPECT_EQ(job.spindleSpeed, 30000);
    // Pen 0 and the pens from 9 up must keep their zeros, so the loop goes past both ends of the
    // dialog's range.
    for (int pen = 0; pen < PenSlots; ++pen) {
        const PenMachining& p = job.pens[pen];
        const bool dialogPen = pen >= 1 && pen <= 8;
        // The deepest of the first three slots; slots 4 and 5 do not count.
        EXPECT_EQ(p.depthLimit, dialogPen ? 3 : 0) << pen;
        EXPECT_EQ(p.cutPitch, dialogPen ? 3 : 0) << pen;
        EXPECT_EQ(p.cutSpeed, dialogPen ? 10 : 0) << pen;
        EXPECT_EQ(p.plungeSpeed, dialogPen ? 5 : 0) << pen;
        EXPECT_EQ(p.spindleSpeed, dialogPen ? 30000 : 0) << pen;
        EXPECT_EQ(p.toolNumber, dialogPen ? 1 : 0) << pen;
    }
    EXPECT_EQ(CheckJobWritesCuts(job), std::nullopt);
}

// The match is case-sensitive and ignores the settings after the colon; a name that is not
// recognised, the empty one included, gives the work file.
TEST(CamJob, PortNameGivesThePortKind) {
    EXPECT_EQ(PortKindOf("LPT1:"), ParallelPortKind);
    EXPECT_EQ(PortKindOf("COM3:9600,8,n,1,p"), SerialPortKind);
    EXPECT_EQ(PortKindOf("USB :"), WorkFilePortKind);
    EXPECT_EQ(PortKindOf("lpt1:"), WorkFilePortKind);
    EXPECT_EQ(PortKindOf(""), WorkFilePortKind);
}

TEST(CamJob, JobWritesCutsOnlyWithAPositiveDepthLimitAndPitch) {
    CamJobParams job;
    EXPECT_NE(CheckJobWritesCuts(job), std::nullopt);
    job.pens[9].depthLimit = 2;
    EXPECT_NE(CheckJobWritesCuts(job), std::nullopt) << "no cut pitch";
    job.pens[9].cutPitch = 1;
    EXPECT_EQ(CheckJobWritesCuts(job), std::nullopt);
    // Pen 9 still has its limit 2 and pitch 1, yet one negative pitch elsewhere refuses the whole
    // job. The zeros of the unused pens did not.
    job.pens[3].depthLimit = -1;
    job.pens[3].cutPitch = -0.5;
    EXPECT_NE(CheckJobWritesCuts(job), std::nullopt) << "the smallest pitch is negative";
}

// The tests below spoil single values of machines from this list, so what they get back is due to
// that value alone.
TEST(CamJob, EveryShippedMachineTakesOutputWithoutWarnings) {
    for (const char* key : {"PREVIEW", "GCODE", "PNZ630", "VKT710A", "TLQ220", "ENGRAVER"}) {
        const MachineCommandSet machine = ShippedMachine(key);
        EXPECT_EQ(CheckMachineForOutput(machine), std::nullopt) << key;
        EXPECT_TRUE(MachineOutputWarnings(machine).empty()) << key;
    }
}

TEST(CamJob, JobEndWithoutLineFeedIsWarnedAbout) {
    MachineCommandSet machine = ShippedMachine("GCODE");
    machine.endCom = "M30";
    std::vector<std::string> warnings = MachineOutputWarnings(machine);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("EndCom"), std::string::npos);
    // Without a last command the end command with the height ends the job.
    machine.endCom.clear();
    machine.endComsub2 = "M05";
    warnings = MachineOutputWarnings(machine);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("EndComsub2"), std::string::npos);
}

TEST(CamJob, WindowWithoutSizeRefusesTheMachine) {
    MachineCommandSet machine = ShippedMachine("TLQ220");
    // The first two windows have a 0 in one of the last two values. In the third those are 100,
    // but the first and third values are both 5, which leaves an extent of 5 - 5 = 0.
    for (const std::array<double, 6>& window : {std::array<double, 6>{0, 0, 100, 100, 0, 100},
                                                std::array<double, 6>{0, 0, 100, 100, 100, 0},
                                                std::array<double, 6>{5, 5, 5, 100, 100, 100}}) {
        machine.window = window;
        const std::optional<std::string> refusal = CheckMachineForOutput(machine);
        ASSERT_NE(refusal, std::nullopt);
        // The refusal names the machine with a hyphen, which the key does not have.
        EXPECT_NE(refusal->find("TLQ-220"), std::string::npos);
    }
}

} // namespace
} // namespace cam
