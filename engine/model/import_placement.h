#pragma once
// Where an imported element lands in the drawing: every import (DXF, Gerber) maps its
// coordinates through the drawing state's ImportPlacement here.

#include "engine/model/element_record.h"

namespace model {

struct ImportPlacement;

// Scales, turns counter-clockwise and moves the element's points by the placement; radii and text
// sizes are scaled, an arc's rotation and a text's direction turned. False, with the record
// untouched, for types without a placement (bitmaps and unknown types).
bool PlaceImportedElement(ElementRecord& record, const ImportPlacement& placement);

} // namespace model
