/*
 * Collects the characters without glyphs over a whole cut path and words them as one warning.
 */
#include "cam/path_glyphs.h"

#include "engine/model/element_record.h"
#include "engine/model/missing_glyphs.h"
#include "engine/model/stroke_font.h"
#include "engine/settings/shell_texts.h"

namespace cam {

std::string MissingGlyphsWarning(const model::ElementList& list, const PathOrder& path) {
    model::MissingGlyphs missing;
    model::ElementRecord record;
    for (int32_t number : path) {
        // An element that cannot be read is skipped; the rest still count.
        if (model::ReadElement(list, number, record) == model::ListDone) {
            missing.NoteText(model::GlobalStrokeFont(), record);
        }
    }
    return settings::StrokeGlyphsMissingWarning(missing.Characters());
}

} // namespace cam
