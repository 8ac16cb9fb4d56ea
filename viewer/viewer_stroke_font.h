#pragma once
// The viewer's start-up load of the stroke font. Unlike the main program's it says nothing when
// the font file is missing or cannot be opened: the viewer then draws texts with the default
// glyph.

#include <filesystem>

namespace viewer {

// 0 loaded (or loaded already), 1 failed: silently when the file cannot be opened, after error
// -11 through the drawing host when it cannot be read whole or no memory is left.
int ViewerLoadStrokeFont(const std::filesystem::path& fontFile);

} // namespace viewer
