#pragma once
// The characters of a CAM output's stroke-font texts that the stroke font has no glyph for: the
// output leaves them out and names them once when it is done, as it names the elements beyond
// the machine.

#include <string>

#include "cam/path/path_write_back.h"

namespace cam {

// The warning naming those characters of the path's texts, each once; empty when the font has
// a glyph for every one.
std::string MissingGlyphsWarning(const model::ElementList& list, const PathOrder& path);

} // namespace cam
