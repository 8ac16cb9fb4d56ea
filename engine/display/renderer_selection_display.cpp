/*
 * Adapts the free element-walk functions and the layer's line width switch to the interface
 * through which the drawing model highlights and finds elements. One object serves the whole
 * program: installing builds or updates it, then hands its address to the model. Drawing and
 * searching both open a view scope before they pass the call on.
 */
#include "engine/display/renderer_selection_display.h"

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/model/drawing_state.h"
#include "engine/model/selection_marks.h"
#include "engine/settings/shell_settings.h"

namespace display {

namespace {

class RendererSelectionDisplay final : public model::SelectionDisplay {
public:
    explicit RendererSelectionDisplay(const settings::ConditionSettings& condition)
        : m_condition(&condition) {}

    bool HighlightInOwnColours() const override { return m_condition->dispMode != 0; }
    bool LineWidthDisplay() const override { return Layer().lineWidthDisplay != 0; }
    void SetLineWidthDisplay(bool on) override { Layer().lineWidthDisplay = on ? 1 : 0; }

    void DrawElementRange(model::ElementList& list, int32_t first, int32_t last,
                          const model::DrawRequest& request) override {
        const StateViewScope scope;
        // The qualifier is needed: inside the class the bare name finds this member, not the free
        // function.
        display::DrawElementRange(list, first, last, request);
    }

    int32_t FindElementInWindow(int32_t first, int32_t last, model::WindowSearch search) override {
        const StateViewScope scope;
        return display::FindElementInWindow(first, last, static_cast<uint8_t>(search));
    }

    void SetCondition(const settings::ConditionSettings& condition) { m_condition = &condition; }

private:
    const settings::ConditionSettings* m_condition;
};

} // namespace

void InstallRendererSelectionDisplay(const settings::ConditionSettings& condition) {
    // Built on the first call only, so SetCondition is what brings a later call's settings in.
    static RendererSelectionDisplay display(condition);
    display.SetCondition(condition);
    model::InstallSelectionDisplay(&display);
}

} // namespace display
