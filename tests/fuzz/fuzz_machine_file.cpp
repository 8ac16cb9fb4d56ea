// libFuzzer harness: the machine file, its list and the command templates of every machine.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cam/machine_file.h"
#include "tests/fuzz/fuzz_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::WriteInput(data, size, ".PCT");
    if (path.empty()) {
        return 0;
    }
    cam::ListMachineModels(path);
    std::string entry;
    // The list is read up to its first gap; a few entries show every template path.
    for (int index = 1; index <= 8 && cam::ReadMachineEntry(path, cam::MachineListSection, index,
                                                            entry, cam::MachineValueBufferBytes);
         ++index) {
        cam::MachineCommandSet set;
        cam::MachineLoadError error;
        cam::LoadMachineCommands(path, entry, set, &error);
    }
    return 0;
}
