// A simulated tool-position device for the tests: one shared library with the entries of both
// device kinds. Each call answers from the file that CORVEX_SIMULATED_DEVICE names, one line per
// entry: the entry's name, its result and, for the position calls, x and y in hundredths of a
// millimetre ("GetOrigin 1 1000 100"). An entry without a line fails. Every call is appended to
// the file CORVEX_SIMULATED_DEVICE_LOG names, when set. Built with
// SIMULATED_DEVICE_INCOMPLETE it exports only Initialize and Open, as a library that lacks
// entries.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cam/tool_position_plugin.h"

namespace {

struct Answer {
    bool found = false;
    int32_t result = 0;
    int32_t x = 0;
    int32_t y = 0;
};

void LogCall(const char* entry) {
    if (const char* log = std::getenv("CORVEX_SIMULATED_DEVICE_LOG")) {
        std::ofstream(log, std::ios::app) << entry << '\n';
    }
}

Answer AnswerOf(const char* entry) {
    LogCall(entry);
    Answer answer;
    const char* file = std::getenv("CORVEX_SIMULATED_DEVICE");
    if (file == nullptr) {
        return answer;
    }
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name && name == entry && fields >> answer.result) {
            fields >> answer.x >> answer.y;
            answer.found = true;
            return answer;
        }
    }
    return answer;
}

#ifndef SIMULATED_DEVICE_INCOMPLETE
int32_t Position(const char* entry, int32_t* x, int32_t* y) {
    const Answer answer = AnswerOf(entry);
    if (!answer.found) {
        return cam::DeviceCallFailed;
    }
    *x = answer.x;
    *y = answer.y;
    return answer.result;
}

#endif

int32_t Result(const char* entry, int32_t missing) {
    const Answer answer = AnswerOf(entry);
    return answer.found ? answer.result : missing;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t Initialize(void*, const char*) {
    return Result("Initialize", cam::InitializeFailed);
}

__attribute__((visibility("default"))) int32_t Open(const char*) {
    return Result("Open", cam::DeviceCallFailed);
}

#ifndef SIMULATED_DEVICE_INCOMPLETE
__attribute__((visibility("default"))) int32_t GetPosition(int32_t* x, int32_t* y) {
    return Position("GetPosition", x, y);
}

__attribute__((visibility("default"))) void Finalize(void) {
    LogCall("Finalize");
}

__attribute__((visibility("default"))) int32_t Close(void) {
    return Result("Close", 1);
}

__attribute__((visibility("default"))) int32_t GetToolPosition(int32_t* x, int32_t* y) {
    return Position("GetToolPosition", x, y);
}

__attribute__((visibility("default"))) int32_t GetOrigin(int32_t* x, int32_t* y) {
    return Position("GetOrigin", x, y);
}
#endif
}
