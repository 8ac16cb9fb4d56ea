#pragma once
// What a drawing's header gets before it is written into a file: the copies of the layer flags
// and hidden pens that the header carries, and face slots that only the texts in use keep. The
// faces of the current text fonts survive the purge: they are entered again when the scope ends.

#include <array>
#include <string>

#include "engine/model/drawing_state.h"

namespace files {

class HeaderRefreshScope {
public:
    HeaderRefreshScope(model::DrawingState& state, const model::ElementList& list);
    ~HeaderRefreshScope();
    HeaderRefreshScope(const HeaderRefreshScope&) = delete;
    HeaderRefreshScope& operator=(const HeaderRefreshScope&) = delete;

private:
    model::DrawingState& m_state;
    std::array<std::string, model::DefaultFontKindCount> m_faces;
};

} // namespace files
