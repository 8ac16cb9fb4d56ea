#pragma once
// The CAM output job the CAM benchmarks run: the named machine of the machine file, two depths,
// an escape height and speeds, on an A3 paper.

#include <filesystem>
#include <string>

#include "cam/cam_output_params.h"
#include "cam/command_generator.h"
#include "cam/machine_file.h"

namespace bench_support {

inline cam::CamJobParams CamBenchJob(const std::filesystem::path& machineFile,
                                     const std::string& key) {
    std::string entry;
    for (int i = 1; cam::ReadMachineEntry(machineFile, cam::MachineListSection, i, entry, 256);
         ++i) {
        std::string entryKey;
        if (cam::SplitMachineEntry(&entryKey, nullptr, entry) && entryKey == key) {
            break;
        }
    }
    cam::MachineCommandSet machine;
    cam::LoadMachineCommands(machineFile, entry, machine);
    cam::CamOutputParams params;
    params.reals[cam::DepthSlot1] = 1;
    params.reals[cam::DepthSlot2] = 2;
    params.reals[cam::EscapeHeightSlot] = 5;
    params.reals[cam::ToolUpLowerSlot] = 1;
    params.ints[cam::CutSpeedSlot] = 10;
    params.ints[cam::PlungeSpeedSlot] = 5;
    params.ints[cam::SpindleSpeedSlot] = 12000;
    cam::CamJobParams job = cam::MakeCamJobParams(params, machine, 0, 0);
    job.paper = {0, 0, 420, 297, 420, 297};
    return job;
}

} // namespace bench_support
