/*
 * Prepares a range of imported records for an orientation dialog and draws its layer previews.
 * Open must run first: it moves the records so that their bounding box starts one margin from the
 * origin, keeps that framed area as the window, and then decides which layer flags start ticked.
 * FitPreview and RenderLayer both rely on that window, the first for proportions and the second
 * for mapping. Scroll position and preview number together select a layer, and the flags are
 * indexed by that layer. Walks over the records run inside an ElementCountScope, while drawing
 * temporarily changes the global drawing state.
 */
#include "engine/commands/import_orientation.h"

#include <algorithm>
#include <cmath>

#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/files/icon_rendering.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/window_clip.h"

namespace commands {
namespace {

using model::ElementType;

// The box starts inside out, low sides at the large value and high sides at its negative, so the
// first element widened in sets all four sides.
constexpr double ImportBoxStart = 99999999999.0;
// Sizes below this count as none.
constexpr double FlatSize = 0.0000001;
// An empty import shows this window.
constexpr double EmptyWindowSize = 100;
// A drawing without width is framed with this much on every side.
constexpr double NarrowFrame = 50;
// The margin is this share of the longer side and is used on all four sides.
constexpr double MarginShare = 0.05;
// Pens of imported drawing elements; pen 0 stays 0.
constexpr uint8_t ImportedPen = 1;

bool IsLive(const model::ElementRecord& r) {
    return (r.state & model::StateDeletedBit) == 0 && !model::IsStepMarker(r);
}

bool TakesPartInBox(ElementType type) {
    return type == ElementType::Line || type == ElementType::Arc || type == ElementType::Text;
}

// Bitmaps are shifted with the drawing but do not shape its box, so one may end up outside the
// window.
bool IsMoved(ElementType type) {
    return TakesPartInBox(type) || type == ElementType::Bitmap;
}

platform::Color BackgroundOf(bool white) {
    return white ? platform::White : platform::Black;
}

// The view that puts the preview window onto an image of the size.
display::ViewTransform PreviewView(const model::DrawingState& s, const model::WindowLimits& window,
                                   int width, int height) {
    // The pixel area and window must be in place before RecomputeMapping. The division needs a
    // window width above zero, which NormalizeImportedElements provides by widening flat boxes; a
    // paper width of 420 over a window of 210 gives a scale of 2.
    display::ViewTransform view = display::ViewTransformOf(s);
    display::SetPixelArea(view, width, height);
    view.windowX0 = window.x0;
    view.windowY0 = window.y0;
    view.windowX1 = window.x1;
    view.windowY1 = window.y1;
    view.windowWidth = window.width;
    view.windowHeight = window.height;
    view.zoomScale = view.paperWidth / view.windowWidth;
    display::RecomputeMapping(view);
    return view;
}

// Every layer and pen shown while a preview draws, the drawing's own table put back after.
class AllLayersShown {
public:
    // The saved copy is taken in the initialiser list, before the fills overwrite the table.
    explicit AllLayersShown(model::LayerDisplayTable& table) : m_table(table), m_saved(table) {
        m_table.layerFlags.fill(model::AllDisplayFlags);
        m_table.penFlags.fill(model::AllDisplayFlags);
    }
    ~AllLayersShown() { m_table = m_saved; }
    AllLayersShown(const AllLayersShown&) = delete;
    AllLayersShown& operator=(const AllLayersShown&) = delete;

private:
    model::LayerDisplayTable& m_table;
    model::LayerDisplayTable m_saved;
};

} // namespace

// The list is held by reference and must outlive the model. Nothing is read from it until Open.
ImportOrientationModel::ImportOrientationModel(model::ElementList& list, int32_t firstIndex,
                                               int32_t endIndex, int selectColor)
    : m_list(list), m_first(firstIndex), m_end(endIndex), m_background(selectColor) {}

void ImportOrientationModel::Open() {
    m_flags.fill(0);
    m_scroll = 0;
    m_turn = 0;
    // One scope covers both walks below and restores the count when Open returns.
    ElementCountScope walk(m_list, m_end);
    NormalizeImportedElements();
    InitLayerFlags();
}

// Works in two passes, because the shift is known only once the whole box is. A box from (10, 20)
// to (110, 60) has width 100 and height 40, so the margin is 5, the shift is (-5, -15) and the
// window becomes 110 by 50.
void ImportOrientationModel::NormalizeImportedElements() {
    model::WindowRect box{ImportBoxStart, ImportBoxStart, -ImportBoxStart, -ImportBoxStart};
    bool any = false;
    model::ElementRecord r;
    for (int32_t n = m_first; n < m_end; ++n) {
        if (model::ReadElement(m_list, n, r) == model::ListDone && IsLive(r) &&
            TakesPartInBox(r.type)) {
            files::WidenElementBox(box, r);
            any = true;
        }
    }
    // With nothing to measure, the records keep their positions and pens.
    if (!any) {
        m_window = {0, 0, EmptyWindowSize, EmptyWindowSize, EmptyWindowSize, EmptyWindowSize};
        return;
    }
    // A single point is flat both ways and lands here too, giving a 100 by 100 box. A vertical
    // line grows at its ends as well as its sides.
    if (std::fabs(box.x1 - box.x0) < FlatSize) {
        box = {box.x0 - NarrowFrame, box.y0 - NarrowFrame, box.x1 + NarrowFrame,
               box.y1 + NarrowFrame};
    } else if (std::fabs(box.y1 - box.y0) < FlatSize) {
        // A horizontal line gets a square box: from x 0 to 200 at y 30, y then runs from -70 to
        // 130.
        const double half = (box.x1 - box.x0) / 2;
        box.y0 -= half;
        box.y1 += half;
    }
    const double width = box.x1 - box.x0;
    const double height = box.y1 - box.y0;
    const double margin = MarginShare * std::max(width, height);
    const double dx = margin - box.x0;
    const double dy = margin - box.y0;
    m_window = {
        0, 0, width + 2 * margin, height + 2 * margin, width + 2 * margin, height + 2 * margin};
    for (int32_t n = m_first; n < m_end; ++n) {
        if (model::ReadElement(m_list, n, r) != model::ListDone ||
            (r.state & model::StateDeletedBit) != 0) {
            continue;
        }
        // Types that are not moved still get the pen and are written back.
        if (r.pen != 0) {
            r.pen = ImportedPen;
        }
        if (IsMoved(r.type)) {
            model::MoveElement(r, dx, dy);
        }
        model::ReplaceElement(m_list, n, r);
    }
}

// Preselection is all or nothing: layer 0 stays ticked only if it is the sole layer in use.
// Elements on layers 0 and 5, or on layer 5 alone, leave every flag clear. Auxiliary elements do
// not count as use.
void ImportOrientationModel::InitLayerFlags() {
    model::ElementRecord r;
    for (int32_t n = m_first; n < m_end; ++n) {
        if (model::ReadElement(m_list, n, r) == model::ListDone && IsLive(r) &&
            r.type != ElementType::Auxiliary && r.layer < model::LayerCount) {
            m_flags[r.layer] = 1;
        }
    }
    const bool onlyMainLayer =
        m_flags[0] == 1 && std::count(m_flags.begin(), m_flags.end(), 1) == 1;
    if (!onlyMainLayer) {
        m_flags.fill(0);
    }
}

// A position of 50 is held at 41, and the result is false if the scroll already stood there, so
// the caller can tell whether a redraw is needed.
bool ImportOrientationModel::ScrollTo(int position) {
    const int limited = std::clamp(position, 0, ImportScrollMax);
    const bool moved = limited != m_scroll;
    m_scroll = limited;
    return moved;
}

// Guards each access by preview number to the flags and layer names, since the last scroll row
// reaches past the table.
bool ImportOrientationModel::PreviewHasLayer(int preview) const {
    return preview >= 0 && preview < ImportPreviewCount &&
           LayerOfPreview(preview) < model::LayerCount;
}

std::string ImportOrientationModel::LayerNameOfPreview(int preview) const {
    if (!PreviewHasLayer(preview)) {
        return {};
    }
    const auto& names = model::GlobalDrawingState().document.layerNames;
    return std::string(names[static_cast<size_t>(LayerOfPreview(preview))].View());
}

bool ImportOrientationModel::PreviewChecked(int preview) const {
    return PreviewHasLayer(preview) && m_flags[LayerOfPreview(preview)] != 0;
}

void ImportOrientationModel::SetPreviewChecked(int preview, bool checked) {
    if (PreviewHasLayer(preview)) {
        m_flags[LayerOfPreview(preview)] = checked ? 1 : 0;
    }
}

// The clamp keeps the turn within 0 to 3, which Corner relies on when it casts the number.
void ImportOrientationModel::SetTurn(int turn) {
    m_turn = std::clamp(turn, 0, static_cast<int>(ImportTurnNames.size()) - 1);
}

// Tries the full width first and falls back to the full height. A 104 by 84 frame leaves 100 by
// 80: a 200 by 100 window fits as 100 by 50 at (2, 17), while a 100 by 200 window would need
// height 200 and becomes 40 by 80 at (32, 2).
ImportPreviewViewport ImportOrientationModel::FitPreview(int frameWidth, int frameHeight) const {
    ImportPreviewViewport viewport{ImportPreviewInset, ImportPreviewInset,
                                   std::max(frameWidth - 2 * ImportPreviewInset, 0),
                                   std::max(frameHeight - 2 * ImportPreviewInset, 0)};
    // Avoids dividing by zero; the whole inset area is used instead.
    if (m_window.width <= 0 || m_window.height <= 0) {
        return viewport;
    }
    const double proportion = m_window.height / m_window.width;
    const int fittedHeight = static_cast<int>(std::lround(viewport.width * proportion));
    if (fittedHeight <= viewport.height) {
        viewport.y += (viewport.height - fittedHeight) / 2;
        viewport.height = fittedHeight;
    } else {
        const int fittedWidth = static_cast<int>(std::lround(viewport.height / proportion));
        viewport.x += (viewport.width - fittedWidth) / 2;
        viewport.width = fittedWidth;
    }
    return viewport;
}

platform::RasterDevice ImportOrientationModel::RenderLayer(int layer, int width, int height) const {
    // At least one pixel each way is requested, so a collapsed frame still yields a background
    // image.
    platform::RasterDevice image(std::max(width, 1), std::max(height, 1),
                                 BackgroundOf(WhiteBackground()));
    if (layer < 0 || layer >= model::LayerCount || width <= 0 || height <= 0) {
        return image;
    }
    model::DrawingState& s = model::GlobalDrawingState();
    ElementCountScope walk(m_list, m_end);
    // A layer hidden in the open drawing must still appear in its preview; the destructor restores
    // the table on return.
    AllLayersShown shown(s.document.layerDisplay);
    // The program's own screen colours and detailed display would draw nothing on the preview's
    // background; the previews draw as the symbol icons do.
    const files::IconColours colours;
    display::ViewTransform view = PreviewView(s, m_window, width, height);
    files::IconRendering rendering(image, view, display::PointMarkHatchedBitmaps);
    // The request is a copy, so widening its mask leaves the default request alone.
    model::DrawRequest request = s.defaultDrawRequest;
    request.layerMask = 0xFFFF;
    model::ElementRecord r;
    for (int32_t n = m_first; n < m_end; ++n) {
        if (model::ReadElement(m_list, n, r) == model::ListDone && r.layer == layer) {
            // Start and end are the same index, so each matching record is drawn alone and other
            // layers between are skipped.
            display::DrawElementRange(m_list, n, n, request);
        }
    }
    return image;
}

} // namespace commands
