#pragma once
// Runs a script under /usr/bin/python3 (the interpreter Debian's Python packages import under)
// with an argument vector, for tests that check what the program wrote with an outside reader.

#include <string>

namespace test_support {

// What the script wrote to its output; exitStatus its exit status, -1 when it did not run.
std::string RunPython(const std::string& script, const std::string& argument, int& exitStatus);

} // namespace test_support
