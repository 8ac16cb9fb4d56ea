#pragma once
// The factory of the DXF readers: the object that the current group 0 names. For "VERTEX",
// "POLYLINE" and "DIMENSION" it looks ahead at the object's groups up to the next group 0 and
// returns the stream to where it was.

#include "exchange/dwg/database/dwg_object.h"

#include <memory>

namespace dwg {

class CDxfStream;

// Null when the name's class is not built or the look-ahead finds nothing to decide by.
std::unique_ptr<CDwgObject> CreateDxfObject(CDxfStream& stream);

} // namespace dwg
