#include "viewer/viewer_stroke_font.h"

#include <fstream>

#include "engine/model/stroke_font.h"
#include "viewer/viewer_error.h"

namespace viewer {

int ViewerLoadStrokeFont(const std::filesystem::path& fontFile, ViewerErrorSink& errors) {
    if (model::GlobalStrokeFont().LoadedSize() == 0 && !std::ifstream(fontFile, std::ios::binary)) {
        return 1;
    }
    // The file opened: a failure from here on is a failed read.
    return model::LoadStrokeFont(fontFile, [&errors](std::string_view) {
        ViewerShowErrorCode(errors, ViewerReadMemoryError);
    });
}

} // namespace viewer
