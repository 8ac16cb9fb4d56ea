/*
 * Hands the font file to the engine's loader and returns its code.
 */
#include "viewer/viewer_stroke_font.h"

#include "engine/model/stroke_font.h"

namespace viewer {

int ViewerLoadStrokeFont(const std::filesystem::path& fontFile) {
    return model::LoadStrokeFont(fontFile, nullptr);
}

} // namespace viewer
