#include "cam/path_glyphs.h"

#include "cam/path/tool_path.h"
#include "engine/model/missing_glyphs.h"
#include "engine/model/stroke_font.h"
#include "engine/settings/shell_texts.h"

namespace cam {

std::string MissingGlyphsWarning(const CToolPath& path) {
    model::MissingGlyphs missing;
    for (int i = 0; i < path.GetCount(); ++i) {
        if (const ToolPathElement* element = path.GetElementAt(i)) {
            missing.NoteText(model::GlobalStrokeFont(), *element);
        }
    }
    return settings::StrokeGlyphsMissingWarning(missing.Characters());
}

} // namespace cam
