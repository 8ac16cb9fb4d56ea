#pragma once
// The ENTITIES section of a DXF file becomes elements of the current drawing: lines, auxiliary
// lines, arcs (circles, elliptic arcs) and texts, appended through the import placement as
// elements added in the current step. The elements of each entity are closed by a group
// separator, which undo passes over.
//
// Read: LINE, XLINE, RAY, POINT, ARC, CIRCLE, ELLIPSE, TEXT, ATTRIB, ATTDEF, SOLID, TRACE,
// LWPOLYLINE, POLYLINE with its VERTEX and SEQEND, INSERT, SPLINE, MTEXT, DIMENSION, LEADER.
// Every other entity is passed over.

#include <cstdint>
#include <string_view>

namespace exchange {

struct DxfReadContext;

// Reads the section after the group that names it: 0 at its ENDSEC group, 1 when the group reader
// stopped first or the drawing took no more elements (the context's drawingFull then says so).
// The elements appended before stay.
int16_t ReadDxfEntities(DxfReadContext& context);

// Whether the reader turns an entity of this group 0 name into elements.
bool DxfR12ReadsEntity(std::string_view name);

} // namespace exchange
