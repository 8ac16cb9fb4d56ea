// The output road after a run: work file, output file, preview file and the programs it starts,
// with stand-in programs that write down the arguments they were given.

#include "cam/output_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "cam/cam_output_params.h"
#include "cam/cam_texts.h"
#include "cam/path/path_write_back.h"
#include "engine/settings/shell_settings.h"
#include "platform/profile.h"
#include "platform/program_launcher.h"
#include "tests/cam/cam_output_test_support.h"
#include "tests/cam/scoped_profile.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/access_lists.h"
#include "tests/support/killed_save.h"

namespace cam {
namespace {

namespace fs = std::filesystem;
using testing::InstallRecorder;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::ShippedMachine;
using testing::TempFolder;
using testing::TestProgress;
using testing::WaitForRecord;
using testing::WriteBytes;

class OutputFilesTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        fs::create_directories(Install());
        fs::create_directories(Data());
        fs::create_directories(Output());
        // pct is the folder and pctName the file name; OutputFilePath joins the two.
        m_directories.pct = Output().string();
        m_directories.pctName = "CORVEX.TXT";
    }

    fs::path Install() const { return m_folder.Path() / "bin"; }
    fs::path Data() const { return m_folder.Path() / "data"; }
    fs::path Output() const { return m_folder.Path() / "out"; }
    fs::path Record() const { return m_folder.Path() / "arguments.txt"; }

    // Runs the machine's job over one cut into the work file; the output file when given.
    CamRunResult RunJob(std::optional<fs::path> outputFile) {
        // Each call appends another cut to the same drawing, so a second run in one test has more
        // to write than the first.
        model::ElementRecord line = model::testing::MakeLine(0, 0, 10, 0, 0);
        line.line.depth = HUGE_VAL;
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that gives a result.
        EXPECT_EQ(model::AppendElement(List(), line), model::ListDone);
        CamOutputParams params;
        params.reals[DepthSlot1] = 1;
        params.reals[EscapeHeightSlot] = 5;
        params.reals[ToolUpLowerSlot] = 1;
        params.ints[CutSpeedSlot] = 10;
        params.ints[PlungeSpeedSlot] = 5;
        CamJobParams job = MakeCamJobParams(params, ShippedMachine("PREVIEW"), 0, 0);
        job.paper = State().document.paperLimits;
        // Without an output file the destination leaves the program in the work file. The context
        // holds only a pointer to it, so it has to live until the run returns.
        WorkFileDestination destination(WorkFilePath(Data()), std::move(outputFile));
        CamRunContext context{m_progress, m_messages, &destination};
        return GenerateCamOutput(List(), GatherPathOrder(List()), job, context);
    }

    TempFolder m_folder;
    settings::DirectorySettings m_directories;
    TestProgress m_progress;
    RecordingMessages m_messages;
};

TEST_F(OutputFilesTest, FileOutputReplacesTheOutputFileAndRemovesTheWorkFile) {
    // Old content that differs from any program start shows below that the file was really
    // replaced.
    WriteBytes(OutputFilePath(m_directories), "old output");
    EXPECT_EQ(RunJob(OutputFilePath(m_directories)).status, CamRunDone);
    const std::string output = ReadBytes(OutputFilePath(m_directories));
    // The first three lines have 5 bytes each, hence 15. With the M30 at the end they show that
    // the program arrived from its start to its finish.
    EXPECT_EQ(output.substr(0, 15), "G21\r\nG90\r\nG17\r\n");
    EXPECT_EQ(output.substr(output.size() - 5), "M30\r\n");
    EXPECT_FALSE(fs::exists(WorkFilePath(Data())));
}

TEST_F(OutputFilesTest, WithoutFileOutputTheWorkFileStaysForTheHandOver) {
    EXPECT_EQ(RunJob(std::nullopt).status, CamRunDone);
    EXPECT_EQ(ReadBytes(WorkFilePath(Data())).substr(0, 5), "G21\r\n");
}

TEST_F(OutputFilesTest, FailedCopyKeepsTheOldOutputAndReportsErrorTwelve) {
    const fs::path blocked = Output() / "folder";
    // A folder that is not empty stands where the output file should go, so no file can be put in
    // its place. The run must fail, leave the folder alone and keep the work file, which holds the
    // only copy of the program.
    fs::create_directories(blocked / "inside");
    EXPECT_EQ(RunJob(blocked).status, CamRunFailed);
    EXPECT_EQ(m_messages.errors, std::vector<int>{WriteFailedErrorCode});
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_TRUE(fs::exists(WorkFilePath(Data())));
    // A work file that does not exist is reported by the return value.
    EXPECT_FALSE(CopyWorkFileToOutput(Data() / "missing", Output() / "CORVEX.TXT"));
}

// A new output file gets exactly what a file made in its folder with open(O_CREAT, 0666) gets
// there, under either umask, in folders with and without default lists.
TEST_F(OutputFilesTest, ANewOutputFileGetsWhatItsFolderGivesAFileMadeThere) {
    WriteBytes(Data() / "work", "G21\r\n");
    int cases = 0;
    for (const mode_t mask : test_support::TableUmasks) {
        for (const test_support::FolderKind& kind : test_support::FolderKinds) {
            SCOPED_TRACE(::testing::Message()
                         << "umask " << std::oct << mask << std::dec << ", " << kind.name);
            // The folder is made before the umask changes, so the tested umask acts only on files
            // made inside it. Its number gives every case a folder of its own, where no earlier
            // output can be found.
            const test_support::CaseFolder folder(Output() / std::to_string(cases++), kind);
            if (!folder.Made()) {
                // The skip leaves the whole test, not just this kind of folder.
                GTEST_SKIP() << "the test's file system holds no access lists";
            }
            const test_support::ScopedUmask scope(mask);
            // Taken under the same umask and in the same folder as the copy below, so both files
            // start from equal conditions.
            const test_support::FileAccessRecord touched =
                test_support::NewFileAccessIn(folder.Path());
            // Every case gets a fresh copy to hand over, so the master file is still there for the
            // next one.
            fs::copy_file(Data() / "work", Data() / "copy", fs::copy_options::overwrite_existing);
            ASSERT_TRUE(CopyWorkFileToOutput(Data() / "copy", folder.Path() / "CORVEX.TXT"));
            EXPECT_EQ(test_support::AccessOf(folder.Path() / "CORVEX.TXT"), touched);
        }
    }
}

// An output file written over keeps its own list; where modes, owners and lists cannot be set,
// the output is written under a new name and over an existing one all the same.
TEST_F(OutputFilesTest, TheOutputKeepsItsOwnListAndIsWrittenWhereAccessCannotBeChanged) {
    const fs::path output = OutputFilePath(m_directories);
    WriteBytes(output, "old output");
    if (!test_support::SetAccessList(output, test_support::OwnList)) {
        GTEST_SKIP() << "the test's file system holds no access lists";
    }
    // Read after the list is set and before the run, so any change made by the replacement shows.
    const test_support::FileAccessRecord before = test_support::AccessOf(output);
    EXPECT_EQ(RunJob(output).status, CamRunDone);
    EXPECT_EQ(test_support::AccessOf(output), before);

    const fs::path plain = Output() / "PLAIN.TXT";
    WriteBytes(plain, "old output");
    // The two runs cover the existing and the new name; the second starts only if the first is
    // done. The files are read afterwards as well, so the result does not rest on the status
    // alone.
    EXPECT_EQ(test_support::RunWithout(test_support::RefuseAccessChanges,
                                       [&] {
                                           return RunJob(plain).status == CamRunDone &&
                                                  RunJob(Output() / "NEW.TXT").status == CamRunDone;
                                       }),
              0);
    EXPECT_EQ(ReadBytes(plain).substr(0, 5), "G21\r\n");
    EXPECT_EQ(ReadBytes(Output() / "NEW.TXT").substr(0, 5), "G21\r\n");
}

TEST_F(OutputFilesTest, PreviewStartsTheViewerOnThePreviewFileAndPutsTheSettingsBack) {
    InstallRecorder(Install() / "lumora", Record());
    // PreparePreviewFile has to remove this file, or a run that writes nothing would show the
    // preview of an earlier job.
    WriteBytes(Data() / PreviewFileName, "stale preview");
    platform::ProgramLauncher launcher({Install(), {}});
    // The order matters: preparing points m_directories at the preview file and returns the former
    // settings, the run writes to that path, and the launch starts the viewer and puts the
    // settings back.
    const SavedOutputFile saved = PreparePreviewFile(m_directories, Data());
    EXPECT_EQ(OutputFilePath(m_directories), Data() / "PREVIEW.DAT");
    EXPECT_FALSE(fs::exists(Data() / PreviewFileName));
    ASSERT_EQ(RunJob(OutputFilePath(m_directories)).status, CamRunDone);
    EXPECT_TRUE(LaunchPreviewViewer(m_directories, saved, Data(), launcher, m_messages));
    // The launch does not wait for the viewer to finish, so the test waits until the record holds
    // the expected text.
    EXPECT_EQ(WaitForRecord(Record(), (Data() / "PREVIEW.DAT").string() + "\n"),
              (Data() / "PREVIEW.DAT").string() + "\n");
    EXPECT_EQ(m_directories.pct, Output().string());
    EXPECT_EQ(m_directories.pctName, "CORVEX.TXT");
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(OutputFilesTest, ViewerGetsThePreviewPathAsItsOnlyArgument) {
    InstallRecorder(Install() / "lumora", Record());
    WriteBytes(Data() / PreviewFileName, "G21\r\n");
    platform::ProgramLauncher launcher({Install(), {}});
    // The settings are saved and redirected by hand here, without PreparePreviewFile, so the
    // preview file written above stays.
    const SavedOutputFile saved{m_directories.pct, m_directories.pctName};
    m_directories.pct = Data().string();
    m_directories.pctName = PreviewFileName;
    ASSERT_TRUE(LaunchPreviewViewer(m_directories, saved, Data(), launcher, m_messages));
    // The record of the stand-in names the preview file alone.
    const std::string expected = (Data() / "PREVIEW.DAT").string() + "\n";
    EXPECT_EQ(WaitForRecord(Record(), expected), expected);
}

TEST_F(OutputFilesTest, PreviewWithoutDataOrWithoutViewerSaysSoAndPutsTheSettingsBack) {
    platform::ProgramLauncher launcher({Install(), {}});
    // No run follows, so the preview file is missing when the viewer should start.
    SavedOutputFile saved = PreparePreviewFile(m_directories, Data());
    EXPECT_FALSE(LaunchPreviewViewer(m_directories, saved, Data(), launcher, m_messages));
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0].stringId, NoPreviewDataId);
    EXPECT_EQ(m_directories.pct, Output().string());

    saved = PreparePreviewFile(m_directories, Data());
    // Written after preparing, which would have deleted it. Now there is data, and the missing
    // program in bin is the one reason left to fail.
    WriteBytes(Data() / PreviewFileName, "G21\r\n");
    EXPECT_FALSE(LaunchPreviewViewer(m_directories, saved, Data(), launcher, m_messages));
    // The messages add up over both halves of the test, so the second one is at index 1; the
    // ASSERT guards that access.
    ASSERT_EQ(m_messages.messages.size(), 2u) << "a missing viewer is said";
    EXPECT_EQ(m_messages.messages[1].stringId, ViewerMissingText);
    EXPECT_EQ(m_directories.pctName, "CORVEX.TXT");
}

TEST_F(OutputFilesTest, OutputToolTakesTheWorkFileWhenInstalled) {
    InstallRecorder(Install() / "tessel", Record());
    platform::ProgramLauncher launcher({Install(), {}});
    const fs::path work = WorkFilePath(Data());
    WriteBytes(work, "IN;\r\n");
    HandOverWorkFile(work, launcher, m_messages);
    // The tool gets the path of the work file as its one argument, and nothing is said to the
    // user.
    EXPECT_EQ(WaitForRecord(Record(), work.string() + "\n"), work.string() + "\n");
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(OutputFilesTest, WithoutOutputToolTheWorkFileIsSpooled) {
    // The spooler's answer depends on the printer driver in the profile, so the test runs under a
    // scoped one.
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    platform::ProgramLauncher launcher({Install(), {}});
    HandOverWorkFile(WorkFilePath(Data()), launcher, m_messages);
    // No printer driver is set for the model: the spooler asks to check the machine.
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0].stringId, CheckConnectedCamId);
}

TEST_F(OutputFilesTest, OutputFolderIsShownOnlyWithFileOutput) {
    const fs::path viewer = m_folder.Path() / "folder-viewer";
    InstallRecorder(viewer, Record());
    // The folder viewer is outside bin, so the launcher has to be told its full path.
    platform::OutsidePrograms programs{Install(),
                                       {{platform::OutsideProgram::FolderViewer, viewer}}};
    platform::ProgramLauncher launcher(programs);
    EXPECT_FALSE(ShowOutputFolder(false, m_directories, launcher));
    // Starting the same viewer directly shows that it can be found and run, so the refusal above
    // comes from the missing file output and not from a missing program.
    const std::optional<pid_t> started =
        launcher.Start(platform::OutsideProgram::FolderViewer, std::vector<std::string>{"probe"});
    ASSERT_TRUE(started);
    // The probe must have ended before its record is removed; otherwise it could write the file
    // again and mix with the record of the call below.
    EXPECT_EQ(launcher.WaitForExit(*started), 0);
    fs::remove(Record());
    ASSERT_TRUE(ShowOutputFolder(true, m_directories, launcher));
    EXPECT_EQ(WaitForRecord(Record(), Output().string() + "\n"), Output().string() + "\n");
}

// The work file goes on only if the run is done, the machine has the work file port, and none of
// the three flags is set. Each condition is broken alone, so no other one can hide it.
TEST(HandsOverWorkFile, OnlyACompletedOutputWithoutFileOutputGoesOn) {
    CamJobParams job;
    job.machine.rsPrn = WorkFilePortKind;
    const CamRunResult done{CamRunDone, 0};
    EXPECT_TRUE(HandsOverWorkFile(job, done));
    EXPECT_FALSE(HandsOverWorkFile(job, {CamRunCancelled, 0}));
    EXPECT_FALSE(HandsOverWorkFile(job, {CamRunFailed, 0}));
    for (bool CamJobParams::*flag :
         {&CamJobParams::fileOutput, &CamJobParams::preview, &CamJobParams::estimateMode}) {
        // A fresh copy for each flag, so that only one is set at a time.
        CamJobParams other = job;
        other.*flag = true;
        EXPECT_FALSE(HandsOverWorkFile(other, done));
    }
    job.machine.rsPrn = SerialPortKind;
    EXPECT_FALSE(HandsOverWorkFile(job, done));
}

TEST(ProgramLauncher, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    TempFolder folder;
    const fs::path record = folder.Path() / "arguments.txt";
    InstallRecorder(folder.Path() / "quillon", record);
    platform::ProgramLauncher launcher({folder.Path(), {}});
    // A shell would split the first text at the semicolon, run the command in the second, take the
    // quotes off the third and drop an unquoted empty argument.
    const std::vector<std::string> arguments = {"a b; touch x", "$(id)", "\"q\"", ""};
    const std::optional<pid_t> pid =
        launcher.Start(platform::OutsideProgram::VectorizingTool, arguments);
    ASSERT_TRUE(pid);
    EXPECT_EQ(launcher.WaitForExit(*pid), 0);
    // Four arguments give four line ends; the empty one shows as the last of them.
    EXPECT_EQ(ReadBytes(record), "a b; touch x\n$(id)\n\"q\"\n\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "x"));
    EXPECT_TRUE(StartVectorizingTool(launcher));
    EXPECT_EQ(WaitForRecord(record, "\n"), "\n");
}

TEST(ProgramLauncher, ProgramsComeOnlyFromTheInstallFolderOrAnAdministratorsAbsolutePath) {
    TempFolder folder;
    const fs::path admin = folder.Path() / "programs.ini";
    // The three settings are an absolute path, a relative name and an empty value. Only the first
    // is taken, hence the count of 1 below.
    WriteBytes(admin, "[Programs]\nViewer=/bin/true\nOutputTool=tessel\nVectorizingTool=\n");
    const platform::OutsidePrograms programs =
        platform::LoadOutsidePrograms(folder.Path() / "bin", admin);
    EXPECT_EQ(programs.administratorPaths.size(), 1u);
    platform::ProgramLauncher launcher(programs);
    EXPECT_EQ(launcher.Find(platform::OutsideProgram::Viewer), fs::path("/bin/true"));
    // A relative setting is not taken; the install folder has no output tool.
    EXPECT_EQ(launcher.Find(platform::OutsideProgram::OutputTool), std::nullopt);
    // The empty setting counts as none, and the install folder, not even made yet, has no such
    // program either.
    EXPECT_FALSE(StartVectorizingTool(launcher));
    // A file that is not executable is no program.
    fs::create_directories(folder.Path() / "bin");
    // The name is right this time, but WriteBytes makes a plain data file without the right to
    // execute it.
    WriteBytes(folder.Path() / "bin" / "tessel", "data");
    EXPECT_EQ(launcher.Find(platform::OutsideProgram::OutputTool), std::nullopt);
}

} // namespace
} // namespace cam
