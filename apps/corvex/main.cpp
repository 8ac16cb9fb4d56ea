/*
 * Runs corvex from its command line to its exit code. Information switches are answered on the
 * bare argv before Qt starts; other runs read the arguments again through Qt, parse them and hand
 * them to the application object along with its folders, lock path and install folder. The outcome
 * of Start then decides between the event loop and an immediate end.
 */
#include <QApplication>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_folders.h"
#include "platform/file_replacement.h"
#include "platform/program_switches.h"
#include "shell/instance_lock.h"
#include "shell/start_up.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/qt_translations.h"

namespace {

constexpr platform::ProgramDescription Corvex{
    "corvex", CORVEX_VERSION,
    "Usage: corvex [FILE]\n"
    "The drafting program with its CAM layer. FILE, a CORVEX drawing (.vkt), a DWG or a DXF\n"
    "file, opens in a drawing window; without FILE the program starts with no drawing open.\n"
    "While corvex runs, a FILE given to another start opens in the running program.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"};

} // namespace

int main(int argc, char* argv[]) {
    platform::IgnoreFileSizeSignal();
    const std::vector<std::string_view> switches(argv + 1, argv + argc);
    if (const std::optional<int> answered =
            platform::AnswerInformationSwitches(switches, Corvex, std::cout)) {
        return *answered;
    }
    QApplication qtApplication(argc, argv);
    shell::InstallQtTranslations(qtApplication, QLocale());
    std::vector<std::string> arguments;
    // Qt has already taken out the options it handles itself, such as -style, so the parser does
    // not see them; mid(1) drops the program name.
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    shell::ApplicationOptions options;
    options.folders =
        platform::ResolveAppFolders(platform::CorvexProgram, platform::RunningProgramPath());
    options.lockFile = shell::InstanceLockPath();
    options.installFolder = platform::RunningProgramPath().parent_path();
    shell::CorvexApplication application(std::move(options));
    const shell::StartupOutcome outcome = application.Start(shell::ParseCommandLine(arguments));
    // A refused start still ends with 0 if it was handed over, so the caller sees no failure.
    if (outcome == shell::StartupOutcome::Refused) {
        return application.HandedOver() ? 0 : 1;
    }
    const int exitCode = QApplication::exec();
    application.ShutDown();
    return exitCode;
}
