// The element previews of the rubber band: working copies of the placed elements, changed to
// follow the cursor, drawn one at a time through the element walk and put back as they were.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/element_renderer.h"
#include "engine/display/feedback_drawing.h"
#include "engine/display/rubber_band.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/text_metrics.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using model::ElementRecord;
using model::ElementType;
using P = model::DrawingPoint;
using platform::RadiansPerDegree;

constexpr int16_t StretchMode = 5;
constexpr int16_t MoveMode = 20;
constexpr int16_t RotateMode = 21;
constexpr int16_t FitMode = 22;
constexpr int16_t StretchIntoMode = 23;
constexpr int16_t FitTextsMode = 24;

struct PreviewContext {
    model::ElementList& list;
    model::DrawRequest request;
};

bool IsElement(const model::ElementList& list, int32_t index) {
    return index >= 0 && index < list.recordCount;
}

// The bytes of the working copies being drawn, kept between previews so that a cursor move
// allocates nothing (the GUI thread is the only one that draws).
std::vector<std::vector<uint8_t>>& KeptCopies() {
    static std::vector<std::vector<uint8_t>> kept;
    return kept;
}

// Working copies with consecutive numbers, written one after the other, drawn in one walk and
// put back as they were. The pixels are those of drawing each copy on its own: a copy that is
// not the next number, or a source among the copies written, starts a new run.
class CopyRun {
public:
    explicit CopyRun(PreviewContext& preview) : m_preview(preview) {}
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;
    ~CopyRun() { Flush(); }

    // Call before reading the source.
    void Admit(int32_t source, int32_t copy) {
        const bool follows = copy == m_first + m_count;
        const bool sourceWritten = source >= m_first && source < m_first + m_count;
        if (m_count != 0 && (!follows || sourceWritten)) {
            Flush();
        }
        if (m_count == 0) {
            m_first = copy;
        }
    }

    // The record in the place of the next copy (the one admitted last).
    void Write(ElementRecord record, uint16_t state) {
        std::vector<std::vector<uint8_t>>& kept = KeptCopies();
        if (kept.size() <= static_cast<size_t>(m_count)) {
            kept.resize(static_cast<size_t>(m_count) + 1);
        }
        const int32_t copy = m_first + m_count;
        if (!model::CopyStoredRecord(m_preview.list, copy, kept[static_cast<size_t>(m_count)])) {
            return;
        }
        ++m_count;
        record.state = state;
        if (record.type == ElementType::Text) {
            record.text.font = 0; // previews use the stroke font
        }
        // A record the list refuses leaves the copy deleted, so it is not drawn. The copy is put
        // back afterwards: the document is not modified by a preview.
        model::RewriteElement(m_preview.list, copy, record);
    }

    void Flush() {
        if (m_count == 0) {
            return;
        }
        DrawElementRange(m_preview.list, m_first, m_first + m_count - 1, m_preview.request);
        const std::vector<std::vector<uint8_t>>& kept = KeptCopies();
        for (int32_t i = m_count - 1; i >= 0; --i) {
            model::RestoreStoredRecord(m_preview.list, m_first + i, kept[static_cast<size_t>(i)]);
        }
        m_count = 0;
    }

private:
    PreviewContext& m_preview;
    int32_t m_first = 0;
    int32_t m_count = 0;
};

// Every pair (source, working copy) of the list whose indices lie in the element list: the
// source record changed by change, drawn as the copy.
template <class Change>
void ForEachPair(PreviewContext& preview, const std::vector<int32_t>& entries, uint16_t count,
                 Change&& change) {
    const size_t used = std::min<size_t>(count, entries.size());
    CopyRun run(preview);
    for (size_t i = 0; i + 1 < used; i += 2) {
        const int32_t source = entries[i];
        const int32_t copy = entries[i + 1];
        if (!IsElement(preview.list, source) || !IsElement(preview.list, copy)) {
            continue;
        }
        run.Admit(source, copy);
        ElementRecord record;
        if (model::ReadElement(preview.list, source, record) != model::ListDone) {
            continue;
        }
        change(record);
        run.Write(record, model::StateLive);
    }
}

P Rotated(P p, double c, double s) {
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

void RotateRecord(ElementRecord& record, P base, double angle) {
    const double c = std::cos(angle * RadiansPerDegree);
    const double s = std::sin(angle * RadiansPerDegree);
    auto place = [&](double& x, double& y) {
        const P p = Rotated({x, y}, c, s);
        x = base.x + p.x;
        y = base.y + p.y;
    };
    switch (record.type) {
    case ElementType::Line:
        place(record.line.x1, record.line.y1);
        place(record.line.x2, record.line.y2);
        return;
    case ElementType::Arc:
        place(record.arc.cx, record.arc.cy);
        record.arc.rotation += angle;
        return;
    case ElementType::Text:
        place(record.text.x, record.text.y);
        record.text.direction += angle;
        return;
    case ElementType::Bitmap: {
        const double halfWidth = (record.bitmap.x2 - record.bitmap.x1) / 2;
        const double halfHeight = (record.bitmap.y2 - record.bitmap.y1) / 2;
        double cx = record.bitmap.x1 + halfWidth;
        double cy = record.bitmap.y1 + halfHeight;
        place(cx, cy);
        record.bitmap.x1 = cx - halfWidth;
        record.bitmap.y1 = cy - halfHeight;
        record.bitmap.x2 = cx + halfWidth;
        record.bitmap.y2 = cy + halfHeight;
        return;
    }
    default:
        return;
    }
}

// Scales about the extents' minimum corner by (sx, sy) and puts that corner at (ox, oy).
void ScaleRecord(ElementRecord& record, const model::WindowRect& extents, double ox, double oy,
                 double sx, double sy) {
    const double bx = extents.x0;
    const double by = extents.y0;
    switch (record.type) {
    case ElementType::Line:
        record.TransformLine(bx, by, ox, oy, sx, sy);
        return;
    case ElementType::Arc:
        record.TransformArc(bx, by, ox, oy, sx, sy);
        return;
    case ElementType::Text:
        record.TransformText(bx, by, ox, oy, sx, sy);
        return;
    case ElementType::Bitmap:
        record.TransformBitmap(bx, by, ox, oy, sx, sy);
        return;
    default:
        return;
    }
}

// The three points of an arc that stretching moves: start, middle and end, without rotation.
std::array<P, 3> ArcHandles(const model::ArcTail& arc) {
    std::array<P, 3> points;
    for (int i = 0; i < 3; ++i) {
        const double t = (arc.start + arc.sweep * i / 2) * RadiansPerDegree;
        points[i] = {arc.cx + arc.ra * std::cos(t), arc.cy + arc.rb * std::sin(t)};
    }
    return points;
}

void StretchRecord(ElementRecord& record, P c, uint16_t selector) {
    if (record.type == ElementType::Line) {
        record.work = 0;
        if (selector == 0) {
            record.line.x1 = c.x;
            record.line.y1 = c.y;
        } else {
            record.line.x2 = c.x;
            record.line.y2 = c.y;
        }
        return;
    }
    if (record.type != ElementType::Arc) {
        return;
    }
    record.work = 0;
    record.arc.work = 0;
    std::array<P, 3> handles = ArcHandles(record.arc);
    handles[std::min<int>(selector, 2)] = c;
    model::ThreePointArcRecord rebuilt{handles[0].x, handles[0].y, handles[1].x, handles[1].y,
                                       handles[2].x, handles[2].y, record};
    if (model::CircleFrom3Points(rebuilt) == 0) {
        record.arc.cx = rebuilt.arc.arc.cx;
        record.arc.cy = rebuilt.arc.arc.cy;
        record.arc.ra = rebuilt.arc.arc.ra;
        record.arc.rb = rebuilt.arc.arc.rb;
        record.arc.start = rebuilt.arc.arc.start;
        record.arc.sweep = rebuilt.arc.arc.sweep;
        record.arc.rotation = rebuilt.arc.arc.rotation;
    }
}

void StretchPreview(PreviewContext& preview, const model::FeedbackPlacement& placement, P c) {
    const size_t used = std::min({static_cast<size_t>(placement.count), placement.entries.size(),
                                  placement.endSelectors.size()});
    CopyRun run(preview);
    for (size_t i = 0; i < used; ++i) {
        const int32_t element = placement.entries[i];
        if (!IsElement(preview.list, element) || !IsElement(preview.list, element + 1)) {
            continue;
        }
        run.Admit(element, element + 1);
        ElementRecord record;
        if (model::ReadElement(preview.list, element, record) != model::ListDone) {
            continue;
        }
        StretchRecord(record, c, placement.endSelectors[i]);
        run.Write(record, model::StateAdded);
    }
}

double Ratio(double side, double extent) {
    return extent >= model::DegenerateLength ? side / extent : 0;
}

// Mode 22: one scale for both axes, the extents touching P0 and growing toward the cursor.
void FitPreview(PreviewContext& preview, const model::FeedbackPlacement& placement, P p0, P c) {
    const double width = std::abs(c.x - p0.x);
    const double height = std::abs(c.y - p0.y);
    const model::WindowRect& e = placement.extents;
    const double rx = Ratio(width, e.x1 - e.x0);
    const double ry = Ratio(height, e.y1 - e.y0);
    if (width <= model::DegenerateLength || height <= model::DegenerateLength) {
        return;
    }
    // A degenerate side of the extents takes no part: the other side's ratio scales both.
    const double scale = rx == 0 ? ry : ry == 0 ? rx : std::min(rx, ry);
    if (!(scale > 0)) {
        return;
    }
    const double ox = c.x >= p0.x ? p0.x : p0.x - (e.x1 - e.x0) * scale;
    const double oy = c.y >= p0.y ? p0.y : p0.y - (e.y1 - e.y0) * scale;
    ForEachPair(preview, placement.entries, placement.count,
                [&](ElementRecord& record) { ScaleRecord(record, e, ox, oy, scale, scale); });
}

// Mode 23: each axis scaled to the rectangle; a degenerate side of the extents keeps its size.
void StretchIntoPreview(PreviewContext& preview, const model::FeedbackPlacement& placement, P p0,
                        P c) {
    const model::WindowRect& e = placement.extents;
    const bool flatX = e.x1 - e.x0 < model::DegenerateLength;
    const bool flatY = e.y1 - e.y0 < model::DegenerateLength;
    if (flatX && flatY) {
        return;
    }
    const double sx = flatX ? 1 : std::abs(c.x - p0.x) / (e.x1 - e.x0);
    const double sy = flatY ? 1 : std::abs(c.y - p0.y) / (e.y1 - e.y0);
    if (!(sx > 0 && sy > 0)) {
        return;
    }
    const double ox = std::min(p0.x, c.x);
    const double oy = std::min(p0.y, c.y);
    ForEachPair(preview, placement.entries, placement.count,
                [&](ElementRecord& record) { ScaleRecord(record, e, ox, oy, sx, sy); });
}

// The layout of mode 24 that every text of the list receives.
struct TextFit {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double spacing = 0;
    bool vertical = false;
};

TextFit FitText(const ElementRecord& text, P p0, P c) {
    const double w = std::abs(c.x - p0.x);
    const double h = std::abs(c.y - p0.y);
    double single = 0;
    double second = 0;
    double doubleByte = 0;
    const int n = model::CountTextChars(text, single, second, doubleByte);
    TextFit fit;
    fit.x = std::min(p0.x, c.x);
    if (w > h) {
        fit.y = std::min(p0.y, c.y);
        fit.width = fit.height = h;
        const double length = (2 * doubleByte + single) * h / 2;
        if (length < w) {
            if (n == 1) {
                fit.x += (w - length) / 2;
            } else if (n > 1) {
                fit.spacing = (w - length) / (n - 1);
            }
        } else if (single + 2 * doubleByte > 0) {
            fit.width = 2 * w / (single + 2 * doubleByte);
        }
        return fit;
    }
    fit.vertical = true;
    fit.y = std::max(p0.y, c.y);
    fit.width = fit.height = w;
    const double length = n * w;
    if (length < h) {
        if (n == 1) {
            fit.y -= (h - length) / 2;
        } else if (n > 1) {
            fit.spacing = (h - length) / (n - 1);
        }
    } else if (n > 0) {
        fit.height = h / n;
    }
    return fit;
}

void FitTextsPreview(PreviewContext& preview, const model::FeedbackPlacement& placement, P p0,
                     P c) {
    const std::vector<int32_t>& texts = placement.textEntries;
    const size_t used = std::min<size_t>(placement.textCount, texts.size());
    ElementRecord first;
    if (std::abs(c.x - p0.x) <= 0 || std::abs(c.y - p0.y) <= 0 || used < 2 ||
        !IsElement(preview.list, texts[0]) ||
        model::ReadElement(preview.list, texts[0], first) != model::ListDone) {
        return;
    }
    const TextFit fit = FitText(first, p0, c);
    ForEachPair(preview, texts, static_cast<uint16_t>(used), [&](ElementRecord& record) {
        if (record.type != ElementType::Text) {
            return;
        }
        record.text.x = fit.x;
        record.text.y = fit.y;
        record.text.width = fit.width;
        record.text.height = fit.height;
        record.text.spacing = fit.spacing;
        record.text.direction = 0;
        record.lineType = fit.vertical
                              ? static_cast<uint8_t>(record.lineType | model::TextVerticalFlag)
                              : static_cast<uint8_t>(record.lineType & ~model::TextVerticalFlag);
    });
}

} // namespace

void CRubberBand::DrawPreview(double x, double y, int16_t mode) {
    const P p0 = m_points[0];
    const P c{x, y};
    if (mode >= FitMode) {
        DrawFeedbackRectangle(p0.x, p0.y, x, y);
    }
    model::ElementList* list = m_state.currentElementList;
    if (list == nullptr) {
        return;
    }
    Layer().penMode = PenModeNormal;
    PreviewContext preview{*list, m_state.defaultDrawRequest};
    preview.request.penMode = PenModeMoved;
    model::FeedbackPlacement& placement = m_state.feedbackPlacement;
    const P base{placement.baseX, placement.baseY};
    switch (mode) {
    case StretchMode:
        StretchPreview(preview, placement, c);
        return;
    case MoveMode:
        ForEachPair(preview, placement.entries, placement.count, [&](ElementRecord& record) {
            model::MoveElement(record, x - base.x, y - base.y);
        });
        return;
    case RotateMode: {
        double length = 0;
        double angle = 0;
        model::VectorLengthAngle(base.x, base.y, x, y, length, angle);
        placement.rotationAngle = angle;
        ForEachPair(preview, placement.entries, placement.count,
                    [&](ElementRecord& record) { RotateRecord(record, base, angle); });
        return;
    }
    case FitMode:
        FitPreview(preview, placement, p0, c);
        return;
    case StretchIntoMode:
        StretchIntoPreview(preview, placement, p0, c);
        return;
    case FitTextsMode:
        FitTextsPreview(preview, placement, p0, c);
        return;
    default:
        return;
    }
}

} // namespace display
