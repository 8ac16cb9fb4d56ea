/*
 * Gathers the options of a DXF read from two sources: flags of the caller's SaveOptions, where any
 * non-zero value means on, and two entries asked of the profile at each call.
 */
#include "exchange/simple/dxf_read_options.h"

#include "engine/shell/profile.h"
#include "engine/shell/shell_settings.h"

namespace exchange {

DxfReadOptions LoadDxfReadOptions(const shell::SaveOptions& saveOptions) {
    DxfReadOptions options;
    options.compatMapping = saveOptions.dxfsave5 != 0;
    options.keepSingleByte = saveOptions.dxfsave8 != 0;
    options.pointVertices = saveOptions.dxfsavemw != 0;
    int16_t eucOnly = 0;
    options.eucText = shell::ProfileGetOnOff(eucOnly, "Condition", "DXFInEUCOnly") != 0;
    options.splineDivision = shell::ProfileGetInt("Vector", "Division", DefaultSplineDivision);
    return options;
}

} // namespace exchange
