// Command 1030 over the shipped machine list and a small drawing, with a scripted dialog, a
// recording host and stand-ins for the viewer, the output tool and the folder viewer.

#include "cam/cam_output_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "cam/cam_texts.h"
#include "cam/command_stream.h"
#include "cam/output_files.h"
#include "engine/settings/shell_settings.h"
#include "platform/program_launcher.h"
#include "tests/cam/cam_output_test_support.h"
#include "tests/cam/scoped_profile.h"
#include "tests/engine/model/drawing_test_support.h"

namespace cam {
namespace {

namespace fs = std::filesystem;
using testing::InstallRecorder;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::TempFolder;
using testing::TestProgress;
using testing::WaitForRecord;

// One pass of the dialog: what the user does in it; false cancels.
using DialogPass = std::function<bool(CamOutputDialogModel&)>;

class RecordingCamHost final : public CamOutputHost {
public:
    explicit RecordingCamHost(const fs::path& root)
        : m_root(root),
          m_launcher({root / "bin", {{platform::OutsideProgram::FolderViewer, root / "folders"}}}) {
        // Together these give out/CORVEX.TXT, the path that OutputFile() of the fixture spells out
        // again; the two must agree.
        m_directories.pct = (root / "out").string();
        m_directories.pctName = "CORVEX.TXT";
        m_params = CamOutputParams::ConstructorDefaults();
    }

    void SetCommandButtonsPressed(int, int, int commandId) override {
        pressed.push_back(commandId);
    }
    void SendPromptMessage(int message, long argument) override {
        // Only this message's argument is kept as a prompt text number; other messages are
        // dropped.
        if (message == 1025) {
            prompts.push_back(static_cast<int>(argument));
        }
    }
    // Counted up here and down in RestoreCursor, so 0 after a run means that each wait cursor was
    // taken back.
    void ShowWaitCursor() override { ++waitCursors; }
    void RestoreCursor() override { --waitCursors; }
    void AutoSaveDocuments() override { ++autoSaves; }
    CamOutputParams DocumentParams() override { return m_params; }
    // Sets modified even when the values are equal to the old ones, so a test that finds it false
    // knows that nothing was stored at all.
    void StoreDocumentParams(const CamOutputParams& params) override {
        m_params = params;
        modified = true;
    }
    bool ShowOutputDialog(CamOutputDialogModel& model) override {
        model.InitDialog();
        // Recorded before the pass acts, so entry n is what the user sees when the dialog opens
        // for the nth time, the final cancelled opening included.
        shownEstimates.push_back(model.UpdateOutputTexts().estimatedTime);
        if (passes.empty()) {
            return false;
        }
        // Copied before the erase, which destroys the entry in the list, and removed before it
        // runs, so the next opening finds the next pass.
        const DialogPass pass = passes.front();
        passes.erase(passes.begin());
        return pass(model);
    }
    void SaveDocumentContext() override {}
    void LoadDocumentContext() override {}
    CamProgress& Progress() override { return progress; }
    CamMessageSink& Messages() override { return messages; }
    platform::ProgramLauncher& Launcher() override { return m_launcher; }
    settings::DirectorySettings& Directories() override { return m_directories; }
    fs::path DataFolder() override { return m_root / "data"; }
    fs::path MachineFile() override { return testing::ShippedMachineFile; }
    double FindErrorArea() override { return 0.001; }

    std::vector<DialogPass> passes;
    std::vector<std::string> shownEstimates;
    std::vector<int> pressed;
    std::vector<int> prompts;
    int waitCursors = 0;
    int autoSaves = 0;
    bool modified = false;
    TestProgress progress;
    RecordingMessages messages;
    CamOutputParams m_params;

private:
    fs::path m_root;
    platform::ProgramLauncher m_launcher;
    settings::DirectorySettings m_directories;
};

// Sets where the output goes and presses OK. An outcome of Stay gives false, which the host hands
// on as a cancelled dialog, so the test fails instead of hanging.
bool Ok(CamOutputDialogModel& model, bool fileOutput) {
    model.Values().fileOutput = fileOutput;
    return model.PressOk() != OkOutcome::Stay;
}

class CamOutputCommandTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        ASSERT_TRUE(m_profile.Ready());
        for (const char* folder : {"bin", "data", "out"}) {
            fs::create_directories(m_folder.Path() / folder);
        }
        InstallRecorder(m_folder.Path() / "bin" / "lumora", Record("viewer"));
        InstallRecorder(m_folder.Path() / "bin" / "tessel", Record("tool"));
        InstallRecorder(m_folder.Path() / "folders", Record("folders"));
        // A square of cuts on the machining layer.
        const double corners[][4] = {{10, 10, 60, 10}, {60, 10, 60, 60}, {60, 60, 10, 60}};
        for (const auto& c : corners) {
            model::ElementRecord line = model::testing::MakeLine(c[0], c[1], c[2], c[3], 0);
            line.line.depth = HUGE_VAL;
            ASSERT_EQ(model::AppendElement(List(), line), model::ListDone);
        }
    }

    fs::path Record(const std::string& name) const { return m_folder.Path() / (name + ".txt"); }
    fs::path WorkFile() const { return WorkFilePath(m_folder.Path() / "data"); }
    fs::path OutputFile() const { return m_folder.Path() / "out" / "CORVEX.TXT"; }

    // Starts the command and clicks the origin.
    void ClickOrigin() {
        // The first call, from substate 0, only asks for the origin and moves the command on. The
        // second takes (5, 5) as the origin and goes through all the dialog passes before it
        // returns, so a test must fill passes before it calls this.
        State().view.runningCommand = {CamOutputCommandId, 0, 0};
        EXPECT_EQ(m_command.OnCamOutput(), 1);
        EXPECT_EQ(m_host.prompts.back(), OriginPromptText);
        State().view.workPoint = {5, 5};
        EXPECT_EQ(m_command.OnCamOutput(), 1);
    }

    // The order counts: the host is built over the folder's path and the command over the host,
    // and they are destroyed in reverse.
    ScopedProfile m_profile;
    TempFolder m_folder;
    RecordingCamHost m_host{m_folder.Path()};
    CamOutputCommand m_command{m_host};
};

TEST_F(CamOutputCommandTest, OkWithFileOutputWritesTheOutputFileAndShowsItsFolder) {
    m_host.passes = {[](CamOutputDialogModel& model) { return Ok(model, true); }};
    ClickOrigin();
    const std::string output = ReadBytes(OutputFile());
    EXPECT_EQ(output.substr(0, 5), "G21\r\n");
    EXPECT_NE(output.find("X55"), std::string::npos) << output; // 60 - 5 from the origin
    EXPECT_FALSE(fs::exists(WorkFile()));
    const std::string folder = (m_folder.Path() / "out").string() + "\n";
    // The folder viewer runs as a process of its own, so its record may appear only after the
    // command has returned. It is given the folder, not the file.
    EXPECT_EQ(WaitForRecord(Record("folders"), folder), folder);
    EXPECT_FALSE(m_host.modified) << "the drawing's values stayed as they were";
    EXPECT_EQ(m_host.autoSaves, 1);
    EXPECT_EQ(m_host.waitCursors, 0);
    ASSERT_TRUE(m_command.LastRun());
    EXPECT_EQ(m_command.LastRun()->status, CamRunDone);
    // After the run the command asks for an origin again and its button stays pressed, ready for
    // another output.
    EXPECT_EQ(m_host.prompts.back(), OriginPromptText);
    EXPECT_EQ(m_host.pressed.back(), CamOutputCommandId);
    EXPECT_TRUE(m_host.messages.messages.empty());
}

TEST_F(CamOutputCommandTest, EveryRunGoesThroughTheWorkFileToTheOutputTool) {
    m_host.passes = {[](CamOutputDialogModel& model) {
        // A serial port is chosen on purpose: the job must still carry the work file's port, and
        // the tool is handed that file.
        model.ChooseMachine({1, "G-code NC mill", "COM1:9600,8,n,1,p"});
        return Ok(model, false);
    }};
    ClickOrigin();
    ASSERT_TRUE(m_command.LastJob());
    EXPECT_EQ(m_command.LastJob()->portName, "USB :");
    EXPECT_EQ(m_command.LastJob()->machine.rsPrn, WorkFilePortKind);
    const std::string work = WorkFile().string() + "\n";
    EXPECT_EQ(WaitForRecord(Record("tool"), work), work);
    EXPECT_EQ(ReadBytes(WorkFile()).substr(0, 5), "G21\r\n");
    EXPECT_FALSE(fs::exists(OutputFile()));
}

TEST_F(CamOutputCommandTest, PreviewStartsTheViewerAndTheDialogComesBack) {
    m_host.passes = {[](CamOutputDialogModel& model) { return model.PressPreview(); }};
    ClickOrigin();
    // The second opening finds no pass left and cancels, which ends the command.
    EXPECT_EQ(m_host.shownEstimates.size(), 2u);
    const std::string preview = (m_folder.Path() / "data" / "PREVIEW.DAT").string() + "\n";
    EXPECT_EQ(WaitForRecord(Record("viewer"), preview), preview);
    // The preview is written to a file of its own and must leave the user's output name as it was.
    EXPECT_EQ(m_host.Directories().pctName, "CORVEX.TXT");
    EXPECT_EQ(m_host.autoSaves, 2);
    EXPECT_FALSE(fs::exists(Record("tool")));
    EXPECT_FALSE(fs::exists(OutputFile()));
}

// Pressing ルモラ again with the same values neither changes the drawing nor adds a viewer: the
// viewer of the previous preview, still open on that run's file, gives way to the new one. A
// value the user changed is the drawing's.
TEST_F(CamOutputCommandTest, APreviewAgainReplacesItsViewerAndLeavesTheDrawingUnchanged) {
    const fs::path pids = Record("viewers");
    const fs::path viewer = m_folder.Path() / "bin" / "lumora";
    {
        // Replaces the recorder with a viewer that stays open. The block closes the stream, so the
        // script is complete on disk before it is started.
        std::ofstream script(viewer, std::ios::trunc);
        // exec keeps the process number that $$ wrote, so the recorded number is that of the sleep
        // itself and stopping it leaves no child behind.
        script << "#!/bin/sh\necho $$ >> '" << pids.string() << "'\nexec sleep 60\n";
    }
    fs::permissions(viewer, fs::perms::owner_all);
    // The viewers started so far, once count of them have written their process number.
    auto viewers = [&pids](size_t count) {
        std::vector<pid_t> started;
        // Looks every 10 ms, up to 500 times, about five seconds, and reads the list from the
        // start each time. On a time-out it returns the fewer numbers it has, so the caller must
        // check the count.
        for (int wait = 0; wait < 500 && started.size() < count; ++wait) {
            usleep(10000);
            started.clear();
            std::ifstream list(pids);
            for (pid_t pid = 0; list >> pid;) {
                started.push_back(pid);
            }
        }
        return started;
    };
    std::optional<bool> modifiedBySamePreviews;
    m_host.passes = {[](CamOutputDialogModel& model) { return model.PressPreview(); },
                     [&](CamOutputDialogModel& model) {
                         // Waits until the first viewer has written its number. One stopped before
                         // that would be missing from the list, and the indexes checked at the end
                         // would shift.
                         viewers(1);
                         return model.PressPreview();
                     },
                     [&](CamOutputDialogModel& model) {
                         viewers(2);
                         // Taken after two previews with the same values and before the change
                         // below. It stays empty if this pass is never reached, and then the
                         // comparison with false fails.
                         modifiedBySamePreviews = m_host.modified;
                         model.Values().escapeHeight += 1;
                         return model.PressPreview();
                     }};
    ClickOrigin();
    EXPECT_EQ(modifiedBySamePreviews, false);
    EXPECT_TRUE(m_host.modified);
    const std::vector<pid_t> started = viewers(3);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_TRUE(m_host.Launcher().HasEnded(started[0])) << "the first viewer gave way";
    EXPECT_TRUE(m_host.Launcher().HasEnded(started[1]));
    EXPECT_FALSE(m_host.Launcher().HasEnded(started[2]));
    // The last viewer would otherwise sleep on for up to a minute after the test.
    m_host.Launcher().Stop(started[2]);
}

TEST_F(CamOutputCommandTest, TimeCalculationShowsATimeAndWritesNoFile) {
    m_host.passes = {[](CamOutputDialogModel& model) { return model.PressTimeCalculation(); }};
    ClickOrigin();
    ASSERT_EQ(m_host.shownEstimates.size(), 2u);
    // Nothing is calculated at the first opening; the time appears when the dialog comes back
    // after the button.
    EXPECT_EQ(m_host.shownEstimates[0], "");
    EXPECT_NE(m_host.shownEstimates[1].find("秒"), std::string::npos);
    EXPECT_EQ(m_host.autoSaves, 1); // the path is not built again
    EXPECT_FALSE(fs::exists(WorkFile()));
    EXPECT_FALSE(fs::exists(OutputFile()));
    EXPECT_FALSE(fs::exists(Record("tool")));
}

TEST_F(CamOutputCommandTest, CancelledOrEmptyRunHandsNothingOver) {
    m_host.progress.cancelAtPoll = 1;
    m_host.passes = {[](CamOutputDialogModel& model) { return Ok(model, false); }};
    ClickOrigin();
    ASSERT_TRUE(m_command.LastRun());
    EXPECT_EQ(m_command.LastRun()->status, CamRunCancelled);

    // A drawing without elements runs nothing at all.
    m_host.progress.cancelAtPoll = -1;
    // Hides the elements by setting the count to 0, without touching the records, and keeps the
    // old count to put back after the call.
    const int32_t count = std::exchange(List().recordCount, 0);
    m_host.passes = {[](CamOutputDialogModel& model) { return Ok(model, false); }};
    // One call from substate 0 is enough here: the status goes from cancelled to failed without a
    // click for the origin.
    State().view.runningCommand.subState = 0;
    EXPECT_EQ(m_command.OnCamOutput(), 1);
    List().recordCount = count;
    EXPECT_EQ(m_command.LastRun()->status, CamRunFailed);
    // A record that must not appear cannot be waited for, so a tool started by mistake in either
    // run gets 0.2 seconds to write it.
    usleep(200000);
    EXPECT_FALSE(fs::exists(Record("tool")));
}

TEST_F(CamOutputCommandTest, CancelledDialogAndStepBackWaitForTheNextClick) {
    // No passes are set, so the dialog opens once and is cancelled, leaving no run and no stored
    // values.
    ClickOrigin();
    EXPECT_FALSE(m_command.LastRun());
    EXPECT_FALSE(m_host.modified);
    // The step back is taken without opening the dialog: the count of openings stays at the one
    // from the click.
    State().view.runningCommand.subState = -1;
    EXPECT_EQ(m_command.OnCamOutput(), 1);
    EXPECT_EQ(m_host.shownEstimates.size(), 1u);
}

} // namespace
} // namespace cam
