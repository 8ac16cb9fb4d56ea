// MLINE: for every line of the multiline style, one line element per segment between the
// vertices (and back to the first for a closed multiline), with the colour and linetype of its
// style line; made on the first call and handed over one per call.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/block_walk.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/table_controls.h"

#include <cmath>
#include <vector>

namespace dwg {
namespace {

using model::ElementRecord;

// A miter direction shorter than this cannot be scaled to unit length; GetLinePoint then reports
// no point instead of dividing by almost zero.
constexpr double ShortestMiter = 1e-7;

struct MLineSegment {
    double x1, y1, x2, y2;
    // Kept with the coordinates because colour and linetype are looked up only after the segments
    // of all style lines have been gathered.
    int line;
};

// The segments of style line `line` through the vertices where it has a point.
void AddStyleLine(const CDwgMLine& mline, int line, std::vector<MLineSegment>& segments) {
    bool started = false;
    double firstX = 0.0;
    double firstY = 0.0;
    double lastX = 0.0;
    double lastY = 0.0;
    for (int32_t i = 0; i < mline.GetVertexCount(); ++i) {
        const CDwgMLineVertex* vertex = mline.GetVertex(i);
        double x = 0.0;
        double y = 0.0;
        // A vertex without a point for this line is bridged, not treated as a break: if vertex 1
        // of 0, 1, 2 has none, a single segment runs from 0 to 2.
        if (vertex == nullptr || vertex->GetLinePoint(line, x, y) == 0) {
            continue;
        }
        if (!started) {
            firstX = x;
            firstY = y;
            started = true;
        } else {
            segments.push_back({lastX, lastY, x, y, line});
        }
        lastX = x;
        lastY = y;
    }
    // Any value other than MLineOpen closes the line: points A, B, C give AB and BC above and CA
    // here.
    if (started && mline.openClosed != MLineOpen) {
        segments.push_back({lastX, lastY, firstX, firstY, line});
    }
}

const CDwgObject* StyleLinetype(const CDwgDatabase& database, const CDwgMLineStyle& style,
                                int line) {
    const auto* control = dynamic_cast<const CDwgLinetypeControl*>(database.GetLinetypeControl());
    const auto slot = static_cast<size_t>(line);
    return control != nullptr && slot < style.lineLinetypes.size()
               ? control->GetLinetypeByIndex(style.lineLinetypes[slot])
               : nullptr;
}

void MakeMLineElements(CDwgMLine& mline, std::vector<ElementRecord>& out) {
    const CDwgDatabase* database = mline.GetDatabase();
    const auto* style = database != nullptr ? dynamic_cast<const CDwgMLineStyle*>(
                                                  database->FindByHandle(mline.styleHandle))
                                            : nullptr;
    // The style is required even though the geometry comes from the vertices alone: without it the
    // multiline gives no elements.
    if (style == nullptr) {
        return;
    }
    std::vector<MLineSegment> segments;
    // The count comes from the multiline, not from the style, whose colour and linetype lists may
    // be shorter; that is why both are bounds-checked before use.
    for (int line = 0; line < mline.linesInStyle; ++line) {
        AddStyleLine(mline, line, segments);
    }
    for (const MLineSegment& segment : segments) {
        ElementRecord record;
        FillElementHead(mline, record, static_cast<uint8_t>(model::ElementType::Line));
        // When no linetype is found, the record keeps the values it had after FillElementHead.
        if (const CDwgObject* linetype = StyleLinetype(*database, *style, segment.line)) {
            record.lineType = static_cast<uint8_t>(linetype->GetLineTypeCode());
            record.line.pitch = linetype->GetScaledPatternLength();
        }
        const auto slot = static_cast<size_t>(segment.line);
        if (slot < style->lineColours.size()) {
            record.pen = static_cast<uint8_t>(mline.GetPenNumberForColour(style->lineColours[slot]));
        }
        record.line.x1 = segment.x1;
        record.line.y1 = segment.y1;
        record.line.x2 = segment.x2;
        record.line.y2 = segment.y2;
        // Works on the finished record, so the coordinates have to be in it before this call.
        CDwgObject::ApplyExtrusion(record, mline.extrusion);
        out.push_back(record);
    }
}

} // namespace

int CDwgMLineVertex::GetLinePoint(int line, double& x, double& y) const {
    const double miterLength = std::hypot(miterDirection.x, miterDirection.y);
    const CDwgMLineParams* params = line >= 0 ? lines.GetAt(line) : nullptr;
    if (params == nullptr || miterLength < ShortestMiter) {
        return 0;
    }
    // The first parameter is the line's distance from the vertex along the miter; without
    // parameters the line passes through the vertex itself. The direction need not have unit
    // length: with miter (3, 4), length 5 and d = 10, the point is offset by (6, 8).
    const double d = params->segmentParameters.empty() ? 0.0 : params->segmentParameters[0];
    x = point.x + d * miterDirection.x / miterLength;
    y = point.y + d * miterDirection.y / miterLength;
    return 1;
}

const CDwgObject* CDwgLinetypeControl::GetLinetypeByIndex(int32_t index) const {
    const CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return nullptr;
    }
    // The two special indexes are tested before the range check because their linetypes are held
    // in references of their own, not in the entry list.
    if (index == ByLayerIndex) {
        return database->FindByHandle(byLayerRef);
    }
    if (index == ByBlockIndex) {
        return database->FindByHandle(byBlockRef);
    }
    const CDwgHandle* entry = index >= 0 && index < entries.GetCount() ? entries.GetAt(index)
                                                                       : nullptr;
    return entry != nullptr ? database->FindByHandle(*entry) : nullptr;
}

int CDwgMLine::ConvertToDrawing(CDwgConvertContext& context) {
    return HandOutPlacedElements(
        *this, context, placedElements,
        [&](std::vector<ElementRecord>& out) { MakeMLineElements(*this, out); }, false);
}

} // namespace dwg
