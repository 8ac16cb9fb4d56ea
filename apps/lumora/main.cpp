/*
 * Runs lumora from its command line to its exit code. Information switches are answered before any
 * Qt object exists, so they need no display. Otherwise the arguments, as Qt leaves them, are
 * parsed and given to the viewer application, and the event loop runs only if its start succeeds.
 */
#include <QApplication>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_folders.h"
#include "platform/file_replacement.h"
#include "platform/program_switches.h"
#include "shell/ui/qt_translations.h"
#include "viewer/ui/lumora_application.h"
#include "viewer/viewer_command_line.h"

namespace {

constexpr platform::ProgramDescription Lumora{
    "lumora", CORVEX_VERSION,
    "Usage: lumora [/PCB] [FILE]\n"
    "The tool-path viewer that corvex starts on its preview file. FILE, an NC program such as\n"
    "the preview file, a CORVEX drawing (.vkt) or a DXF file, opens in a window of its own;\n"
    "without FILE the program starts with no document open. /PCB, an argument of its own,\n"
    "shows the paths in one large view.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"};

} // namespace

int main(int argc, char* argv[]) {
    platform::IgnoreFileSizeSignal();
    const std::vector<std::string_view> switches(argv + 1, argv + argc);
    if (const std::optional<int> answered =
            platform::AnswerInformationSwitches(switches, Lumora, std::cout)) {
        return *answered;
    }
    QApplication qtApplication(argc, argv);
    shell::InstallQtTranslations(qtApplication, QLocale());
    std::vector<std::string> arguments;
    // The arguments become UTF-8 strings here, whatever the encoding of argv.
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    viewer::LumoraOptions options;
    options.folders =
        platform::ResolveAppFolders(platform::LumoraProgram, platform::RunningProgramPath());
    viewer::LumoraApplication application(std::move(options));
    // There is one kind of failure here and no hand-over to tell apart, so a false start is exit
    // code 1.
    if (!application.Start(viewer::ParseViewerCommandLine(arguments))) {
        return 1;
    }
    const int exitCode = QApplication::exec();
    // Runs after the event loop has ended but while qtApplication still exists, as that is
    // declared first and destroyed last.
    application.ShutDown();
    return exitCode;
}
