#pragma once
// The settings the exchange readers and writers follow, taken from the profile by the program:
// the format libraries never read it themselves.

#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "exchange/dxf12/dxf_read_options.h"

namespace settings {
struct SaveOptions;
}

namespace shell {

// The save options come from the start-up copy, "Division" from the vector division the settings
// loaded at start-up; "DXFInEUCOnly" is read from the profile, once per read.
exchange::DxfReadOptions LoadDxfReadOptions(const settings::SaveOptions& saveOptions);

// The options of the exchange bridge's DWG and DXF reader: the save options of the start-up copy
// and the vector division the settings loaded at start-up.
exchange::ExchangeOptions LoadExchangeOptions(const settings::SaveOptions& saveOptions);

// The four [Condition] settings of the DXF writer, read anew for every write; alignment codes
// outside 0 to 8 count as 0.
exchange::DxfR12Condition LoadDxfR12Condition();

} // namespace shell
