#pragma once
// The placement of a loaded database into the current drawing: its drawable entities are
// converted one step at a time, shifted to the drawing's origin and appended as one editing step
// of their own, with a group separator after each object. A placement that fails or is
// cancelled takes back what it appended, so that the drawing is as it was.

#include "engine/model/element_record.h"
#include "exchange/bridge/exchange_bridge.h"

#include <cstdint>

namespace exchange {

// Shift modes of PlaceDwgImport.
constexpr int16_t ShiftRoundedExtents = 0;
constexpr int16_t ShiftExactExtents = 1;
constexpr int16_t ShiftPrescanExtents = 2;

struct DwgPlacement {
    int16_t shiftMode = ShiftExactExtents;
    // The corner that shift mode 2 moves to the origin: the extents minimum the DXF pre-scan
    // found, or the sheet corner of a file our own writer wrote.
    double cornerX = 0.0;
    double cornerY = 0.0;
    // The elements the placement makes, when a counting walk of the database after its layer
    // and font tables were built told them (CountDrawableEntities); -1: the placement builds the
    // tables and counts.
    int elementCount = -1;
};

// The shift of an extents minimum for a mode: minus the minimum, rounded to three decimals for
// mode 0 (written and read back without the locale).
void PlacementShift(const DwgPlacement& placement, double minX, double minY, double& dx,
                    double& dy);

// Layer names and font faces of the drawing from the database, then every drawable entity.
// 0, -1 when an element could not be appended, -2 when the user cancelled.
int PlaceDwgImport(dwg::CDwgDatabase& database, const DwgPlacement& placement);

// One element of a DWG/DXF import, with the pen rules and the import placement of the drawing
// state; other types than 0 to 3 and 10 are dropped with result 0. dwgPlacement: the element
// comes from PlaceDwgImport (wide texts are then kept as they are). The result of the append.
int AppendImportedElement(const model::ElementRecord& record, int16_t dxfsave5Mode,
                          bool dwgPlacement);

struct EntityPlacement {
    bool progressBar = false; // the bar runs from 60 to 100 percent while placing
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scale = 1.0;
    double angle = 0.0;
    int32_t currentLayer = 0;
    int16_t placementMode = 0; // 0: the drawing sheet is set up from the database as well
};

// The placement of the PDF page and the stub formats. 0, -1 or -2, as PlaceDwgImport.
int PlaceImportedEntities(const ExchangeProgressTarget& progress, dwg::CDwgDatabase& database,
                          const EntityPlacement& placement);

// The thinned progress of PlaceImportedEntities: every 101st call lets messages through and
// draws the bar at done of total (not for a negative done). -1 when the user cancelled, else 0.
int PlacementProgressTick(const ExchangeProgressTarget& progress, int done, int total);

} // namespace exchange
