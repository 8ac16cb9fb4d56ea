#pragma once
// The drawing the renderer benchmarks share: a million short lines and small arcs spread over
// an A3 paper, and the screen repaint of it (the paper fitted into a 1920 x 1080 backing image),
// so printed pages can be compared with the screen per element in one run.

#include <cmath>
#include <random>

#include "engine/display/display_layer.h"
#include "engine/display/element_renderer.h"
#include "engine/display/view_transform.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "platform/raster_device.h"

namespace bench_support {

inline constexpr int MillionElements = 1'000'000;
inline constexpr double PaperWidth = 420;
inline constexpr double PaperHeight = 297;
inline constexpr uint16_t DrawingLayer = 2;

// Lines of 1 to 5 mm and arcs of 0.5 to 3 mm radius spread over the A3 paper, half and half (or
// lines only), in runs of 200 elements of one pen.
inline void FillDrawing(model::ElementList& list, bool linesOnly = false) {
    constexpr int penRun = 200;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(5, 415);
    std::uniform_real_distribution<double> y(5, 292);
    std::uniform_real_distribution<double> length(1, 5);
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_real_distribution<double> radius(0.5, 3);
    std::uniform_real_distribution<double> sweep(30, 360);
    for (int i = 0; i < MillionElements; ++i) {
        model::ElementRecord record;
        record.pen = static_cast<uint8_t>(1 + (i / penRun) % 8);
        record.layer = DrawingLayer;
        if (linesOnly || i % 2 == 0) {
            record.type = model::ElementType::Line;
            const double a = angle(random) * 3.14159265358979 / 180;
            const double l = length(random);
            record.line.x1 = x(random);
            record.line.y1 = y(random);
            record.line.x2 = record.line.x1 + l * std::cos(a);
            record.line.y2 = record.line.y1 + l * std::sin(a);
        } else {
            record.type = model::ElementType::Arc;
            record.arc.cx = x(random);
            record.arc.cy = y(random);
            record.arc.ra = radius(random);
            record.arc.rb = record.arc.ra;
            record.arc.start = angle(random);
            record.arc.sweep = sweep(random);
        }
        model::AppendElement(list, record);
    }
}

// The drawing in a fresh element list context, with every layer and pen shown.
class MillionElementDrawing {
public:
    explicit MillionElementDrawing(bool linesOnly = false) {
        model::ResetDrawingState();
        model::InstallElementListContext(&m_context);
        model::CreateElementList(List());
        FillDrawing(List(), linesOnly);
        model::LayerDisplayTable& table = model::GlobalDrawingState().document.layerDisplay;
        table.layerFlags.fill(model::AllDisplayFlags);
        table.penFlags.fill(model::AllDisplayFlags);
    }
    ~MillionElementDrawing() {
        model::DestroyElementList(List());
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }
    MillionElementDrawing(const MillionElementDrawing&) = delete;
    MillionElementDrawing& operator=(const MillionElementDrawing&) = delete;

    model::ElementList& List() { return m_context.MainElementList(); }

private:
    model::DefaultElementListContext m_context;
};

// The element walk repainting the whole paper into a 1920 x 1080 backing image.
class ScreenRepaint {
public:
    static constexpr int DeviceWidth = 1920;
    static constexpr int DeviceHeight = 1080;
    static constexpr int PixelWidth = 1527; // the A3 paper's shape at the device's full height

    ScreenRepaint() : m_device(DeviceWidth, DeviceHeight) {
        display::SetPaper(m_view, 0, 0, PaperWidth, PaperHeight);
        display::SetLogicalExtents(m_view);
        m_view.pixelRight = PixelWidth;
        m_view.pixelTop = DeviceHeight;
        m_view.pixelWidth = PixelWidth;
        m_view.pixelHeight = DeviceHeight;
        display::RecomputeMapping(m_view);
        display::DisplayLayer& layer = display::Layer();
        layer.view = &m_view;
        layer.currentDrawDC = &m_device;
        for (int i = 0; i < display::ColorIndexCount; ++i) {
            layer.screenColors[static_cast<size_t>(i)] =
                platform::Rgb(static_cast<uint8_t>(i * 17), 0, static_cast<uint8_t>(255 - i * 17));
        }
        layer.screenColors[0] = platform::White;
    }
    ~ScreenRepaint() { display::Layer() = display::DisplayLayer{}; }
    ScreenRepaint(const ScreenRepaint&) = delete;
    ScreenRepaint& operator=(const ScreenRepaint&) = delete;

    void Run(const model::ElementList& list) {
        m_device.Fill(platform::White);
        display::DrawElementRange(list, 0, list.recordCount - 1, model::StartDefaultDrawRequest());
    }

private:
    display::ViewTransform m_view;
    platform::RasterDevice m_device;
};

} // namespace bench_support
