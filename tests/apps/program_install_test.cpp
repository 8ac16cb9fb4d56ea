/*
 * Installs the built tree into a fresh temporary prefix with the CMake named in the build cache,
 * then checks that the listed files arrived, that both installed programs answer their switches
 * and that the system's tools accept the desktop and mime entries. Each step goes through
 * RunCommand, which hands a command line to the shell, so paths pass through Quoted first. The
 * fixture owns the prefix: SetUp makes it and TearDown removes it with all that was installed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// exitCode stays -1 for a pipe that could not be opened and is -1 again for a command ended by a
// signal, so neither passes for success.
struct CommandRun {
    int exitCode = -1;
    std::string output;
};

// The command's exit code and what it wrote to its standard output.
CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    // fgets takes at most 511 characters at a time; a longer line arrives in pieces and is joined
    // again in output.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        run.output += buffer.data();
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep blanks and shell signs literal; the path itself must hold no single quote.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class ProgramInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes over the six X in place, so it needs a writable string, and m_prefix is
        // taken only afterwards.
        std::string prefix = ::testing::TempDir() + "corvex_install_XXXXXX";
        ASSERT_NE(mkdtemp(prefix.data()), nullptr);
        m_prefix = prefix;
    }
    void TearDown() override { fs::remove_all(m_prefix); }

    fs::path m_prefix;
};

TEST_F(ProgramInstallTest, InstallsBothProgramsWithTheirDataAndDesktopFiles) {
    const std::string cmake = test_support::CacheValue("CMAKE_COMMAND");
    ASSERT_FALSE(cmake.empty());
    const CommandRun install =
        RunCommand(Quoted(cmake) + " --install " + Quoted(test_support::BinaryFolder()) +
                   " --prefix " + Quoted(m_prefix) + " 2>&1");
    ASSERT_EQ(install.exitCode, 0) << install.output;

    for (const char* file :
         {"bin/corvex", "bin/lumora", "bin/MARFIN.EXE", "share/corvex/CORVEX.PCT",
          "share/corvex/R_N_T.QFX", "share/corvex/TOOLBAR.XPM", "share/corvex/LUMORA.XPM",
          "share/corvex/CORVEX_ICON.XPM", "share/applications/corvex.desktop",
          "share/mime/packages/corvex.xml", "share/icons/hicolor/scalable/apps/corvex.svg"}) {
        EXPECT_TRUE(fs::exists(m_prefix / file)) << file;
    }
    // Without a display: the switches answer before any window is made.
    for (const char* program : {"corvex", "lumora"}) {
        const CommandRun version =
            RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                       Quoted(m_prefix / "bin" / program) + " --version");
        EXPECT_EQ(version.exitCode, 0) << program;
        // The version the about box shows ("CORVEX Version 1.02").
        EXPECT_EQ(version.output, std::string(program) + " 1.02\n") << version.output;
        const CommandRun help = RunCommand(Quoted(m_prefix / "bin" / program) + " --help");
        EXPECT_EQ(help.exitCode, 0) << program;
        EXPECT_NE(help.output.find("Usage: " + std::string(program)), std::string::npos);
        if (std::string_view(program) == "corvex") {
            EXPECT_NE(help.output.find("DWG"), std::string::npos) << help.output;
        }
    }

    const CommandRun desktop =
        RunCommand("desktop-file-validate " +
                   Quoted(m_prefix / "share/applications/corvex.desktop") + " 2>&1");
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output;
    // Silence is asked for as well as exit code 0, so that a mere hint fails the test too.
    EXPECT_TRUE(desktop.output.empty()) << desktop.output;
    const CommandRun mime =
        RunCommand("update-mime-database " + Quoted(m_prefix / "share/mime") + " 2>&1");
    // It warns that the temporary prefix is outside the search path, and reports faults so too.
    EXPECT_EQ(mime.exitCode, 0) << mime.output;
    // Without its first letter the word is found as both "Error" and "error".
    EXPECT_EQ(mime.output.find("rror"), std::string::npos) << mime.output;
    EXPECT_TRUE(fs::exists(m_prefix / "share/mime/application/x-corvex-drawing.xml"));
}

} // namespace
