/*
 * Runs the program's start and end against recording hosts in place of real windows. RunStartup
 * and RunShutdown ask a host for one step after another, and the tests judge them by the recorded
 * list: which steps ran, in what order, and which came last. Command-line tests pass what
 * ParseCommandLine returns into the same start. The remaining tests use real files: the removal of
 * temporary files, and the instance lock, whose path depends on environment variables that a scope
 * object sets and puts back.
 */
#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/settings/shell_texts.h"
#include "shell/instance_lock.h"

namespace shell {
namespace {

// A step is recorded before its result is returned, so a step that fails is still the last entry.
// The refusal test depends on that order.
class RecordingStartup : public StartupHost {
public:
    bool RunStep(StartupStep step) override {
        steps.push_back(step);
        return !failing.contains(step);
    }
    void ShowStartupMessage(int textId) override { messages.push_back(textId); }

    std::vector<StartupStep> steps;
    // Empty by default, so every step succeeds unless a test names it here.
    std::set<StartupStep> failing;
    std::vector<int> messages;
};

// An absent step gives steps.size(), which is larger than any real index. Equality with size()
// therefore shows that a step did not run, and an index below size() that it did.
size_t IndexOf(const std::vector<StartupStep>& steps, StartupStep step) {
    return static_cast<size_t>(std::find(steps.begin(), steps.end(), step) - steps.begin());
}

TEST(StartUp, PlainStartRunsEveryStepInOrderAndOpensNoDocument) {
    RecordingStartup host;
    EXPECT_EQ(RunStartup(host, {}), StartupOutcome::Normal);
    const auto& s = host.steps;
    EXPECT_LT(IndexOf(s, StartupStep::AcquireInstanceLock),
              IndexOf(s, StartupStep::CreateMainFrame));
    EXPECT_LT(IndexOf(s, StartupStep::CreateDisplayPens), IndexOf(s, StartupStep::LoadAllSettings));
    EXPECT_LT(IndexOf(s, StartupStep::LoadAllSettings), IndexOf(s, StartupStep::CheckMachineList));
    EXPECT_LT(IndexOf(s, StartupStep::CheckMachineList), IndexOf(s, StartupStep::LoadStrokeFont));
    EXPECT_LT(IndexOf(s, StartupStep::RecoverAutoSaves), IndexOf(s, StartupStep::LoadRecentFiles));
    EXPECT_EQ(s.back(), StartupStep::ShowMainWindow);
    // With no file given and no server start, both of these steps must be missing from the list,
    // not merely come late.
    EXPECT_EQ(IndexOf(s, StartupStep::OpenCommandLineFile), s.size());
    EXPECT_EQ(IndexOf(s, StartupStep::LoadRecentFilesForServer), s.size());
    EXPECT_TRUE(host.messages.empty());
}

TEST(StartUp, RefusalsStopAtTheirStepWithTheirMessage) {
    struct Case {
        StartupStep failing;
        int message;
    };
    // Each of these steps ends the start when it fails. Message 0 means that the refusal is
    // silent, so the list of messages must stay empty.
    const Case cases[] = {
        {StartupStep::RegisterWindowClasses, 0},
        {StartupStep::AcquireInstanceLock, settings::AlreadyRunningText},
        {StartupStep::CreateMainFrame, 0},
        {StartupStep::CheckMachineList, settings::ReinstallText},
    };
    for (const Case& c : cases) {
        RecordingStartup host;
        host.failing = {c.failing};
        EXPECT_EQ(RunStartup(host, {}), StartupOutcome::Refused);
        // The failing step being the last one recorded proves that nothing ran after the refusal.
        EXPECT_EQ(host.steps.back(), c.failing);
        EXPECT_EQ(host.messages, c.message == 0 ? std::vector<int>{} : std::vector<int>{c.message});
    }
}

TEST(StartUp, FailedOptionalStepsDoNotRefuse) {
    RecordingStartup host;
    // Unlike the steps of the refusal test, these two may return false and the start still ends as
    // Normal.
    host.failing = {StartupStep::LoadStrokeFont, StartupStep::RecoverAutoSaves};
    EXPECT_EQ(RunStartup(host, {}), StartupOutcome::Normal);
}

TEST(StartUp, EmbeddedStartShowsNoWindowAndRecoversNothing) {
    RecordingStartup host;
    CommandLine line = ParseCommandLine(std::vector<std::string>{"/Embedding"});
    EXPECT_TRUE(line.embedded);
    EXPECT_FALSE(line.showSplash);
    EXPECT_EQ(RunStartup(host, line), StartupOutcome::Server);
    // The server start ends with its own way of loading the recent files, so no ShowMainWindow can
    // follow it.
    EXPECT_EQ(host.steps.back(), StartupStep::LoadRecentFilesForServer);
    EXPECT_EQ(IndexOf(host.steps, StartupStep::RecoverAutoSaves), host.steps.size());
}

TEST(StartUp, FileOnTheCommandLineIsOpenedAndItsFailureEndsTheStart) {
    // The unknown switch "-x" is passed over, the first plain argument becomes the file, and
    // "other.vkt" is ignored.
    CommandLine line = ParseCommandLine(std::vector<std::string>{"-x", "plan.vkt", "other.vkt"});
    EXPECT_EQ(line.fileToOpen, "plan.vkt");
    EXPECT_FALSE(line.embedded);
    RecordingStartup host;
    EXPECT_EQ(RunStartup(host, line), StartupOutcome::Normal);
    EXPECT_LT(IndexOf(host.steps, StartupStep::OpenCommandLineFile), host.steps.size());
    RecordingStartup failing;
    // Opening the file is not an optional step: its failure turns the whole start into Refused.
    failing.failing = {StartupStep::OpenCommandLineFile};
    EXPECT_EQ(RunStartup(failing, line), StartupOutcome::Refused);
}

// Absolute paths begin with "/" too: they are files, while one-word slash arguments stay switches.
TEST(StartUp, SlashArgumentsArePathsUnlessTheyAreOneWord) {
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
        bool embedded;
    };
    // "/plan.vkt" has no second slash and is still a file, while "/Unknown" is dropped as a switch
    // without making the start embedded. "/AUTOMATION" and "-Embedding" both do, so either lead
    // character serves.
    const Case cases[] = {
        {{"/home/user/plan.vkt"}, "/home/user/plan.vkt", false},
        {{"/plan.vkt"}, "/plan.vkt", false},
        {{"/AUTOMATION", "/srv/cut/plan.dxf"}, "/srv/cut/plan.dxf", true},
        {{"/Unknown", "plan.vkt"}, "plan.vkt", false},
        {{"-Embedding"}, "", true},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        // The first argument names the case in a failure report, so every case needs at least one
        // argument.
        EXPECT_EQ(line.fileToOpen, c.file) << c.arguments.front();
        EXPECT_EQ(line.embedded, c.embedded) << c.arguments.front();
    }
}

TEST(StartUp, ShutDownSavesSettingsBeforeFreeingAndReleasesTheLockLast) {
    // RunStep returns nothing here, so no step can stop the shutdown the way a failing step stops
    // the start.
    struct Recording : ShutdownHost {
        void RunStep(ShutdownStep step) override { steps.push_back(step); }
        std::vector<ShutdownStep> steps;
    } host;
    RunShutdown(host);
    // ASSERT, because the fixed indexes below need a list that is long enough.
    ASSERT_EQ(host.steps.size(), 12u);
    EXPECT_EQ(host.steps.front(), ShutdownStep::SaveFrameMaximised);
    EXPECT_EQ(host.steps[3], ShutdownStep::SaveConditionSettings);
    EXPECT_EQ(host.steps[4], ShutdownStep::SaveAllSettings);
    EXPECT_EQ(host.steps.back(), ShutdownStep::ReleaseInstanceLock);
}

TEST(StartUp, ExitRemovesOnlyTheTemporaryFiles) {
    std::filesystem::path folder = ::testing::TempDir() + "start_up_temporaries";
    std::filesystem::create_directories(folder);
    for (const char* name : {"TMP.BMP", "stock.sbs", "CORVEXOUT.TXT", "plan.vkt"}) {
        std::ofstream(folder / name) << "x";
    }
    DeleteTemporaryFiles(folder);
    // The second call finds the temporary files already gone and must simply pass over them.
    DeleteTemporaryFiles(folder);
    EXPECT_FALSE(std::filesystem::exists(folder / "TMP.BMP"));
    EXPECT_FALSE(std::filesystem::exists(folder / "CORVEXOUT.TXT"));
    EXPECT_TRUE(std::filesystem::exists(folder / "plan.vkt"));
    std::filesystem::remove_all(folder);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases) {
    std::filesystem::path file = ::testing::TempDir() + "instance_lock_test.lock";
    // Both objects live in one process, so the lock has to exclude another holder there too, not
    // just another process.
    InstanceLock first;
    InstanceLock second;
    ASSERT_TRUE(first.Acquire(file));
    EXPECT_FALSE(second.Acquire(file));
    first.Release();
    EXPECT_TRUE(second.Acquire(file));
    // A missing folder makes Acquire return false.
    EXPECT_FALSE(InstanceLock().Acquire("/nonexistent-folder/lock"));
}

// Sets an environment variable (or unsets it, for null) for the life of the scope.
class EnvironmentScope {
public:
    // The old value is copied because a later setenv may invalidate the pointer from getenv. m_had
    // keeps a variable that was unset apart from one that was set to an empty string.
    EnvironmentScope(const char* name, const char* value) : m_name(name) {
        const char* previous = std::getenv(name);
        m_had = previous != nullptr;
        m_previous = m_had ? previous : "";
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvironmentScope() { m_had ? setenv(m_name, m_previous.c_str(), 1) : unsetenv(m_name); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the scope; the string literals used below
    // do.
    const char* m_name;
    bool m_had = false;
    std::string m_previous;
};

// Without a runtime folder the lock lies in a folder of the temporary folder that only the user
// may enter; a folder of that name made by another user first is passed over, and with all names
// taken the user's state folder serves, so that nobody else can stop the program starting by
// making or holding its lock file.
TEST(InstanceLock, WithoutARuntimeFolderTheLockIsInAFolderPrivateToTheUser) {
    // mkdtemp writes the unique letters over the six X's in place, so it needs this writable
    // string. A fresh folder means that no lock folder name is taken yet.
    std::string scratch = ::testing::TempDir() + "instance_lock_XXXXXX";
    ASSERT_NE(mkdtemp(scratch.data()), nullptr);
    EnvironmentScope runtime("XDG_RUNTIME_DIR", nullptr);
    EnvironmentScope temporary("TMPDIR", scratch.c_str());
    const std::string base = "corvex-" + std::to_string(geteuid());

    const std::filesystem::path path = InstanceLockPath();
    EXPECT_EQ(path, std::filesystem::path(scratch) / base / "hKSCADInstance.lock");
    struct stat info {};
    // lstat looks at the entry itself and would not follow a symbolic link. The folder exists
    // before any Acquire, so InstanceLockPath has made it.
    ASSERT_EQ(lstat(path.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(InstanceLock().Acquire(path));

    // Giving a folder to another user needs root, so other users skip this part.
    if (geteuid() == 0) {
        // Root can play the other user: the folder given away is no longer the user's own.
        ASSERT_EQ(chown(path.parent_path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(InstanceLockPath(),
                  std::filesystem::path(scratch) / (base + ".1") / "hKSCADInstance.lock");
        // Another user who takes every name cannot stop the start: the lock goes to the user's
        // own state folder under the home folder.
        for (int n = 1; n < 10; ++n) {
            // Together with the plain name given away above, ".1" to ".9" take ten names. ".1"
            // already exists from the previous call, which create_directories accepts.
            const std::filesystem::path taken =
                std::filesystem::path(scratch) / (base + "." + std::to_string(n));
            std::filesystem::create_directories(taken);
            ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
        }
        const std::string state = scratch + "/state";
        EnvironmentScope stateHome("XDG_STATE_HOME", state.c_str());
        const std::filesystem::path own = InstanceLockPath();
        EXPECT_EQ(own, std::filesystem::path(state) / "corvex" / "corvex" / "hKSCADInstance.lock");
        ASSERT_EQ(lstat(own.parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(InstanceLock().Acquire(own));
    }
    std::filesystem::remove_all(scratch);
}

} // namespace
} // namespace shell
