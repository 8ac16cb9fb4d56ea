/*
 * Spawns the interpreter with a pipe as its standard output, drains the pipe to its end and only
 * then waits for the child, so output larger than the pipe holds cannot stall both.
 */
#include "tests/support/run_python.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace test_support {

std::string RunPython(const std::string& script, const std::string& argument, int& exitStatus) {
    int pipeEnds[2];
    // Close-on-exec drops both ends in the child; the copy made on its standard output stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        exitStatus = -1;
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script, argument};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read loop would never meet end of file.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count = 0;
    while (spawned == 0 && (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    // A script ending with sys.exit(3) gives 3; one killed by a signal gives -1, with its output
    // so far still returned.
    exitStatus = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
                     ? WEXITSTATUS(status)
                     : -1;
    return output;
}

} // namespace test_support
