#pragma once
// The characters of a CAM output's stroke-font texts that the stroke font has no glyph for: the
// output leaves them out and names them once when it is done, as it names the elements beyond
// the machine.

#include <string>

namespace cam {

class CToolPath;

// The warning naming those characters of the path's texts, each once; empty when the font has
// a glyph for every one.
std::string MissingGlyphsWarning(const CToolPath& path);

} // namespace cam
