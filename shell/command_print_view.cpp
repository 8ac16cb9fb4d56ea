/*
 * Switches the global drawing to a sheet at another scale and back again. Enter copies the current
 * limits, extents and header into members, derives a new base pitch from the given scale pair and
 * passes the change of scale to RescaleElements. Leave takes its values from those members and
 * applies the opposite ratio, so it must follow an Enter on the same drawing state.
 */
#include "shell/command_print_view.h"

#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"

namespace shell {

namespace {

model::DrawingState& State() {
    return model::GlobalDrawingState();
}

// Lines, auxiliary elements and arcs get their pitch changed even when the geometry is kept; texts
// and bitmaps are then left untouched, and other types always are.
void RescaleRecord(model::ElementRecord& record, double ratio, double pitchRatio,
                   bool keepGeometry) {
    switch (record.type) {
    case model::ElementType::Auxiliary:
    case model::ElementType::Line:
        record.line.pitch *= pitchRatio;
        if (!keepGeometry) {
            record.line.x1 *= ratio;
            record.line.y1 *= ratio;
            record.line.x2 *= ratio;
            record.line.y2 *= ratio;
        }
        return;
    case model::ElementType::Arc:
        record.arc.pitch *= pitchRatio;
        if (!keepGeometry) {
            record.arc.cx *= ratio;
            record.arc.cy *= ratio;
            record.arc.ra *= ratio;
            record.arc.rb *= ratio;
        }
        return;
    case model::ElementType::Text:
        if (!keepGeometry) {
            record.text.x *= ratio;
            record.text.y *= ratio;
            record.text.width *= ratio;
            record.text.height *= ratio;
            record.text.spacing *= ratio;
        }
        return;
    case model::ElementType::Bitmap:
        if (!keepGeometry) {
            record.bitmap.x1 *= ratio;
            record.bitmap.y1 *= ratio;
            record.bitmap.x2 *= ratio;
            record.bitmap.y2 *= ratio;
        }
        return;
    default:
        return;
    }
}

} // namespace

void RescaleElements(double ratio, double oldPitch, double newPitch, bool keepGeometry) {
    model::ElementList* list = State().currentElementList;
    // A zero old pitch gives no pitch ratio, so the whole call is dropped, geometry included.
    if (list == nullptr || oldPitch == 0) {
        return;
    }
    // Element pitches keep their proportion to the base pitch: going from 0.5 to 1 doubles them.
    const double pitchRatio = newPitch / oldPitch;
    for (int32_t n = 0; n < list->recordCount; ++n) {
        model::ElementRecord record;
        if (model::ReadElement(*list, n, record) != model::ListDone ||
            model::IsStepMarker(record)) {
            continue;
        }
        RescaleRecord(record, ratio, pitchRatio, keepGeometry);
        model::ReplaceElement(*list, n, record);
    }
}

void PrintViewWindow::Enter(const PrintViewScale& scale) {
    model::DrawingState& state = State();
    model::DocumentState& document = state.document;
    model::DrawingHeader& header = document.header;
    // These copies have to be taken before the lines below overwrite the extents, limits and
    // header scale.
    m_scale = scale;
    m_logicalX = document.logicalExtentX;
    m_logicalY = document.logicalExtentY;
    m_paper = document.paperLimits;
    m_window = state.view.worldWindow;
    m_header = header;

    const double oldPitch = document.unitFactor;
    // With first 100, second 1 and unitValue 0.5 the pitch is 0.02, and a paper width of 400
    // becomes 8. Neither first nor unitValue may be zero.
    const double pitch = scale.second / scale.first / header.unitValue;
    document.unitFactor = pitch;
    document.unitValue = header.unitValue;
    const double width = header.paperWidth * pitch;
    const double height = header.paperHeight * pitch;
    model::SetLogicalExtents(document, width, height);
    // A width of 8 runs from -4 to 4 for a symbol and from 0 to 8 otherwise.
    const double x0 = scale.symbol ? -width / 2 : 0;
    const double y0 = scale.symbol ? -height / 2 : 0;
    state.view.worldWindow = {x0, y0, x0 + width, y0 + height, width, height};
    document.paperLimits = state.view.worldWindow;

    // New scale over old: from 100:1 to 50:1 gives 100 * (1 / 50) = 2, so coordinates double. It
    // needs the old header scale, which is replaced only after the rescaling.
    const double ratio =
        header.scaleDenominator / header.scaleNumerator * (scale.second / scale.first);
    if (ratio != 1) {
        RescaleElements(ratio, oldPitch, pitch, scale.scaleRatio);
    }
    header.scaleDenominator = scale.first;
    header.scaleNumerator = scale.second;
}

void PrintViewWindow::Leave() {
    model::DrawingState& state = State();
    model::DocumentState& document = state.document;
    model::DrawingHeader& header = document.header;
    document.paperLimits = m_paper;
    state.view.worldWindow = m_window;
    document.logicalExtentX = static_cast<int16_t>(m_logicalX);
    document.logicalExtentY = static_cast<int16_t>(m_logicalY);
    // The header scale, the base pitch and the element pitches then stay as Enter left them; only
    // the limits and extents have gone back.
    if (m_scale.scaleRatio) {
        return;
    }
    // Read before the saved scale is put back, since the ratio below needs both. After a change
    // from 100:1 to 50:1 it is 50 * (1 / 100) = 0.5, which undoes the doubling.
    const double firstNow = header.scaleDenominator;
    const double secondNow = header.scaleNumerator;
    header.scaleDenominator = m_header.scaleDenominator;
    header.scaleNumerator = m_header.scaleNumerator;
    const double oldPitch = document.unitFactor;
    const double pitch = m_header.scaleNumerator / m_header.scaleDenominator / header.unitValue;
    document.unitFactor = pitch;
    const double ratio =
        firstNow / secondNow * (m_header.scaleNumerator / m_header.scaleDenominator);
    if (ratio != 1) {
        RescaleElements(ratio, oldPitch, pitch, false);
    }
}

} // namespace shell
