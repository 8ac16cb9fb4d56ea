#pragma once
// The DWG and DXF export of releases R13, R14 and R2000: the drawing is built into a database
// (default objects, sheet, layers, every selected element) and the database's writer puts it in
// the file. The file is written beside the target and takes its place only when complete.

#include "exchange/bridge/exchange_bridge.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace model {
struct DrawingState;
}

namespace exchange {

// True for the ids 12005 to 12010.
bool IsDatabaseExport(int typeId);

// Builds the drawing of state into a new database for the request: settings, default objects,
// face names, paper and plot units, extents from the sheet window, dash patterns, the 128
// layers, every element that passes the request's filters, the closing call and FinishBuild.
// 0, or -1 when the default objects or the finishing step failed.
int BuildDatabaseFromDrawing(dwg::CDwgDatabase& database, const ExportRequest& request,
                             const model::DrawingState& state);

// Builds the global drawing and writes it as the request's DWG or DXF version. 0, or -1 when
// the build or the write failed (the target then keeps what it had).
int ExportDatabaseFile(const ExportRequest& request);

} // namespace exchange
