/*
 * Measures the live elements of the current drawing and, for a fit, resizes the sheet and shifts
 * the elements onto it. Counts decides which elements take part and Extents gives the box of one;
 * LiveExtents joins the boxes, and FitSheet sets the sheet before it moves the elements. The two
 * public fits differ mainly in what happens when no element counts. ImportedDrawingWithin measures
 * without changing anything, and GrowByWrittenElement works on a box that the caller keeps.
 */
#include "exchange/dxf12/dxf_sheet_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/text_metrics.h"
#include "engine/model/window_clip.h"
#include "exchange/dxf12/dxf_header_extents.h"

namespace exchange {
namespace {

// Coordinates beyond this are taken as unbounded and neither measured nor moved.
constexpr double CoordinateLimit = 1e16;
constexpr double Margin = 10;
// The paper type of a sheet of the user's own size.
constexpr uint16_t OwnPaperType = 15;
constexpr uint16_t MillimetreUnits = 1;

// Raised once by each fit that goes through; a FitSheet that returns false leaves it alone.
int fitsRun = 0;

bool Valid(double value) {
    // NaN fails both comparisons, so it is rejected along with the infinities.
    return value >= -CoordinateLimit && value <= CoordinateLimit;
}

// Lines, arcs, texts and bitmaps that are drawn count; step markers (pen 0) and deleted records
// do not, nor elements whose defining point lies beyond the coordinate limit.
bool Counts(const model::ElementRecord& r) {
    if (r.pen == 0 || (r.state & model::StateDeletedBit) != 0) {
        return false;
    }
    switch (r.type) {
    case model::ElementType::Line:
        return Valid(r.line.x1) && Valid(r.line.y1) && Valid(r.line.x2) && Valid(r.line.y2);
    case model::ElementType::Arc:
        return Valid(r.arc.cx) && Valid(r.arc.cy);
    case model::ElementType::Text:
        return Valid(r.text.x) && Valid(r.text.y);
    case model::ElementType::Bitmap:
        return true;
    default:
        return false;
    }
}

// Call it only for a record that Counts accepts: the default branch takes whatever is left as a
// bitmap. The corners of lines and bitmaps may be stored in either order, hence the min and max.
model::WindowRect Extents(const model::ElementRecord& r) {
    switch (r.type) {
    case model::ElementType::Line:
        return {std::min(r.line.x1, r.line.x2), std::min(r.line.y1, r.line.y2),
                std::max(r.line.x1, r.line.x2), std::max(r.line.y1, r.line.y2)};
    case model::ElementType::Arc: {
        model::WindowRect box;
        r.ArcExtents(box.x0, box.y0, box.x1, box.y1);
        return box;
    }
    case model::ElementType::Text:
        return model::TextBox(r);
    default:
        return {std::min(r.bitmap.x1, r.bitmap.x2), std::min(r.bitmap.y1, r.bitmap.y2),
                std::max(r.bitmap.x1, r.bitmap.x2), std::max(r.bitmap.y1, r.bitmap.y2)};
    }
}

void SetSheet(model::DrawingState& drawing, double width, double height) {
    model::DocumentState& document = drawing.document;
    model::WindowLimits limits{0, 0, width, height, width, height};
    document.paperLimits = limits;
    drawing.view.worldWindow = limits;
    model::DrawingHeader& header = document.header;
    header.paperWidth = width;
    header.paperHeight = height;
    header.paperType = OwnPaperType;
    header.oldPaperType = OwnPaperType;
    header.unitCode = MillimetreUnits;
    header.scaleDenominator = 1.0;
    header.scaleNumerator = 1.0;
    header.oldScaleDenominator = 1.0;
    header.oldScaleNumerator = 1.0;
    document.unitFactor = 1.0;
    // Copied after the header fields are set; earlier, savedHeader would keep the size and scales
    // of the old sheet.
    document.savedHeader = header;
    model::SetLogicalExtents(document, width, height);
}

// The box of the live elements that count, or nullopt when none does.
std::optional<model::WindowRect> LiveExtents(const model::ElementList& list) {
    // Stays empty until the first element that counts, whose box it takes whole, so that no
    // default corner widens the result.
    std::optional<model::WindowRect> box;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if (const std::optional<model::WindowRect> e = DrawnElementBox(r)) {
            box = box ? model::WindowRect{std::min(box->x0, e->x0), std::min(box->y0, e->y0),
                                          std::max(box->x1, e->x1), std::max(box->y1, e->y1)}
                      : *e;
        }
    }
    return box;
}

// The fit; with onlyWithElements a drawing without counting elements is left as it is. True when
// the sheet was fitted.
bool FitSheet(bool onlyWithElements, DxfSheetRecord* sheet) {
    model::DrawingState& drawing = model::GlobalDrawingState();
    model::ElementList* list = drawing.currentElementList;
    if (list == nullptr) {
        return false;
    }
    // Measured before anything moves, because both the sheet size and the shift come from this
    // box.
    const std::optional<model::WindowRect> found = LiveExtents(*list);
    if (!found && onlyWithElements) {
        return false;
    }
    ++fitsRun;
    const model::WindowRect box = found.value_or(model::WindowRect{});
    // Elements from x = 100 to x = 300 give a width of 200 + 20 = 220; dx is then 10 - 100 = -90,
    // which puts them at 10 to 210.
    double width = box.x1 - box.x0 + 2 * Margin;
    double height = box.y1 - box.y0 + 2 * Margin;
    SetSheet(drawing, width, height);
    if (sheet != nullptr) {
        *sheet = {0, 0, width, height, width, height};
    }
    double dx = Margin - box.x0;
    double dy = Margin - box.y0;
    for (int32_t n = 0; found && n < list->recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(*list, n, r);
        if (Counts(r)) {
            model::MoveElement(r, dx, dy);
            model::ReplaceElement(*list, n, r);
        }
    }
    return true;
}

} // namespace

std::optional<model::WindowRect> DrawnElementBox(const model::ElementRecord& record) {
    if (!Counts(record)) {
        return std::nullopt;
    }
    return Extents(record);
}

void GrowByWrittenElement(std::optional<model::WindowRect>& box,
                          const model::ElementRecord& record) {
    // Works on a copy, so that an auxiliary element can pass Counts as a line while the caller's
    // record keeps its type.
    model::ElementRecord drawn = record;
    if (drawn.type == model::ElementType::Auxiliary) {
        drawn.type = model::ElementType::Line;
    }
    const std::optional<model::WindowRect> e = DrawnElementBox(drawn);
    // Counts tests only the centre of an arc and the anchor of a text, so the box itself may still
    // be infinite; once joined, such a box would spoil the result for good.
    if (!e || !model::HasFiniteReach(drawn) || !std::isfinite(e->x0) || !std::isfinite(e->y0) ||
        !std::isfinite(e->x1) || !std::isfinite(e->y1)) {
        return;
    }
    box = box ? model::WindowRect{std::min(box->x0, e->x0), std::min(box->y0, e->y0),
                                  std::max(box->x1, e->x1), std::max(box->y1, e->y1)}
              : *e;
}

void FitSheetToImportedDrawing(DxfSheetRecord* sheet) {
    // The sheet is set even when no element counts. Without a current element list nothing happens
    // and the caller's sheet record stays as it was.
    FitSheet(false, sheet);
}

bool ImportedDrawingWithin(double x0, double y0, double x1, double y1) {
    // Writers measure texts and curves a little differently from the drawing.
    constexpr double Slack = 0.01;
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    const std::optional<model::WindowRect> found =
        list != nullptr ? LiveExtents(*list) : std::nullopt;
    if (!found) {
        return true;
    }
    // For extents of 200 by 100 the slack is 0.01 * 200 = 2 on every side, so a box starting 1.5
    // outside still passes and one starting 3 outside does not. The added 1e-6 leaves some room
    // when the extents shrink to a point.
    const double slack = Slack * std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) + 1e-6;
    return found->x0 >= std::min(x0, x1) - slack && found->y0 >= std::min(y0, y1) - slack &&
           found->x1 <= std::max(x0, x1) + slack && found->y1 <= std::max(y0, y1) + slack;
}

bool FitSheetToElementsRead() {
    return FitSheet(true, nullptr);
}

int SheetFitCount() {
    return fitsRun;
}

} // namespace exchange
