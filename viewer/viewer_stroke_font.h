#pragma once
// The viewer's start-up load of the stroke font. Unlike the main program's it says nothing when
// the font file is missing: the viewer then draws texts without glyphs.

#include <filesystem>

namespace viewer {

class ViewerErrorSink;

// 0 loaded (or loaded already), 1 failed: silently when the file does not exist or cannot be
// opened, after error -11 when it cannot be read whole or no memory is left.
int ViewerLoadStrokeFont(const std::filesystem::path& fontFile, ViewerErrorSink& errors);

} // namespace viewer
