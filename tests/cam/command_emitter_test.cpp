// The emitter and the work file: what a command text becomes on its way into the stream.

#include "cam/command_emitter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cam/command_stream.h"
#include "cam/time_estimator.h"
#include "tests/cam/cam_output_test_support.h"

namespace cam {
namespace {

using testing::ReadBytes;
using testing::ShippedMachine;
using testing::TempFolder;

// Checks the last stretch a command text travels: the emitter unescapes it unless it is raw and
// hands it to a destination, which may be a stream in memory, a time estimator or the work file.
// The work file must be created before text is appended and closed before its bytes are compared
// whole. A destination that refuses text shows up in the emitter's result and in its failed state.
TEST(CamCommandEmitter, NonRawTextsStoreOnePercentForTwoAndRawTextsStayAsTheyAre) {
    CamStreamText stream;
    CamCommandEmitter emitter(stream);
    EXPECT_EQ(emitter.EmitCamCommand("%%\nG90\n", true), EmitStored);
    EXPECT_EQ(emitter.EmitCamCommand("(100%%)\n", false), EmitStored);
    // An empty text counts as stored and adds nothing to the stream.
    EXPECT_EQ(emitter.EmitCamCommand("", false), EmitStored);
    EXPECT_EQ(emitter.EmitCamCommand("M30", false), EmitStored);
    EXPECT_EQ(stream.Text(), "%%\nG90\n(100%)\nM30");
    EXPECT_FALSE(emitter.Failed());
}

TEST(CamCommandEmitter, EstimateModeWritesNothing) {
    const MachineCommandSet machine = ShippedMachine("GCODE");
    CamTimeEstimator estimator(machine);
    CamCommandEmitter emitter(estimator);
    EXPECT_TRUE(emitter.EstimateMode());
    emitter.EmitCamCommand("F60.0\nG01X10.000Y0.000\n", false);
    // A feed of 60 per minute is 1 per second, so the 10 units along X take 10 s.
    EXPECT_DOUBLE_EQ(estimator.TotalSeconds(), 10.0);
}

TEST(CamWorkFile, StoresEveryLineFeedAsCarriageReturnAndLineFeed) {
    TempFolder folder;
    CamWorkFile file(WorkFilePath(folder.Path()));
    EXPECT_EQ(file.Path().filename(), "CORVEXOUT.TXT");
    ASSERT_TRUE(file.Create());
    EXPECT_TRUE(file.Append("G90\nG00X1"));
    // Append adds no line end of its own, so Y2 continues the line begun by G00X1.
    EXPECT_TRUE(file.Append("Y2\n\n"));
    EXPECT_TRUE(file.Append("M30"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(file.Path()), "G90\r\nG00X1Y2\r\n\r\nM30");
}

TEST(CamWorkFile, CreateEmptiesAnOldFileAndALargeStreamArrivesWhole) {
    TempFolder folder;
    const std::filesystem::path path = WorkFilePath(folder.Path());
    testing::WriteBytes(path, "old contents");
    CamWorkFile file(path);
    ASSERT_TRUE(file.Create());
    // The old bytes must be gone right after Create, before any Append.
    EXPECT_EQ(ReadBytes(path), "");
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "G01X" + std::to_string(i) + "Y0.000";
        file.Append(line + "\n");
        expected += line + "\r\n";
    }
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST(CamWorkFile, FileThatCannotBeOpenedLosesTheTextAndSaysSo) {
    TempFolder folder;
    // The parent folder does not exist, so the file cannot be opened.
    CamWorkFile file(folder.Path() / "missing" / "CORVEXOUT.TXT");
    EXPECT_FALSE(file.Create());
    EXPECT_FALSE(file.Append("G90\n"));
    EXPECT_FALSE(file.Close());
    CamCommandEmitter emitter(file);
    EXPECT_EQ(emitter.EmitCamCommand("G90\n", false), EmitLost);
    EXPECT_TRUE(emitter.Failed());
}

} // namespace
} // namespace cam
