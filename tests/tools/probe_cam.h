#pragma once
// The probe's "cam" command: the CAM output road of the main program on a drawing already loaded
// into the session, with file output into the given file.

#include <filesystem>
#include <string>
#include <vector>

namespace probe {

class ProbeSession;

struct CamProbeRequest {
    std::filesystem::path machineFile; // --pct
    std::string machine;               // --machine: a key of the list, a model, or "PREVIEW"
    std::filesystem::path output;      // -o
    std::vector<std::string> settings; // --set KEY=VALUE, in order
};

// 0 when the stream was written (or the estimate printed), otherwise the failure is printed as
// "error: CODE MESSAGE" on stderr and 1 is returned; 2 for a setting the probe does not know.
int RunCamOutput(ProbeSession& session, const CamProbeRequest& request);

} // namespace probe
