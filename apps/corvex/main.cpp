#include <QApplication>
#include <string>
#include <vector>

#include "platform/app_folders.h"
#include "shell/instance_lock.h"
#include "shell/start_up.h"
#include "shell/ui/corvex_application.h"

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    std::vector<std::string> arguments;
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
    if (outcome == shell::StartupOutcome::Refused) {
        return 1;
    }
    const int exitCode = QApplication::exec();
    application.ShutDown();
    return exitCode;
}
