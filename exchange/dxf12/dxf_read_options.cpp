/*
 * Turns the saved options and two profile entries into the reader's options; a nonzero save option
 * counts as on, and the viewer's two text options keep their default, off.
 */
#include "exchange/dxf12/dxf_read_options.h"

#include "engine/settings/shell_settings.h"
#include "platform/profile.h"

namespace exchange {

DxfReadOptions LoadDxfReadOptions(const settings::SaveOptions& saveOptions) {
    DxfReadOptions options;
    options.compatMapping = saveOptions.dxfsave5 != 0;
    options.keepSingleByte = saveOptions.dxfsave8 != 0;
    options.pointVertices = saveOptions.dxfsavemw != 0;
    int16_t eucOnly = 0;
    options.eucText = platform::ProfileGetOnOff(eucOnly, "Condition", "DXFInEUCOnly") != 0;
    // No bounds are applied here.
    options.splineDivision = platform::ProfileGetInt("Vector", "Division", DefaultSplineDivision);
    return options;
}

} // namespace exchange
