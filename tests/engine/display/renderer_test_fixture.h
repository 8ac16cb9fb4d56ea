#pragma once
// A drawing for the element walk: the global drawing state of a fresh document whose paper is
// 300 x 200 mm with 100 logical units per millimetre, shown whole in a drawing window of 300 x
// 200 pixels (one pixel per millimetre), a clean display layer with the light colour scheme and a
// recording device. Elements go on layer 2, which is shown and editable.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/view_transform.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "platform/recording_device.h"
#include "tests/engine/display/display_test_fixture.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/element_records.h"

namespace platform {
// Points read as "x,y" in failed comparisons.
inline void PrintTo(const DevicePoint& point, std::ostream* out) {
    *out << point.x << "," << point.y;
}
} // namespace platform

namespace test_support {

inline constexpr uint16_t ElementLayer = 2;

inline model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 2) {
    return LineRecord(x1, y1, x2, y2, {.pen = pen, .layer = ElementLayer, .depth = 0});
}

inline model::ElementRecord Auxiliary(double x1, double y1, double x2, double y2) {
    model::ElementRecord r = Line(x1, y1, x2, y2, 13);
    r.type = model::ElementType::Auxiliary;
    return r;
}

inline model::ElementRecord Arc(double cx, double cy, double radius, double start, double sweep,
                                uint8_t pen = 2) {
    return ArcRecord(cx, cy, radius, radius, start, sweep, 0,
                     {.pen = pen, .layer = ElementLayer, .depth = 0});
}

inline model::ElementRecord Bitmap(double x1, double y1, double x2, double y2, uint32_t blockId) {
    return BitmapRecord(x1, y1, x2, y2, blockId, {.pen = 2, .layer = ElementLayer});
}

class RendererFixture : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        model::DocumentState& document = State().document;
        document.paperLimits = {0, 0, 300, 200, 300, 200};
        document.logicalExtentX = 30000;
        document.logicalExtentY = 20000;
        State().view.worldWindow = document.paperLimits;
        State().view.drawingWindow = {0, 0, 300, 200, 300, 200};
        m_view = display::ViewTransformOf(State());
        display::RecomputeMapping(m_view);
        display::DisplayLayer& layer = display::Layer();
        layer = display::DisplayLayer{};
        layer.screenColors = {platform::White, Blue,   Red,     Green,          platform::Black,
                              Orange,          Orange, Blue,    Grey,           Magenta,
                              Green,           Cyan,   Magenta, platform::Black};
        layer.feedbackColors = {
            platform::Black, Blue,           Magenta, Blue, platform::Black, platform::Black,
            platform::Black, platform::Black};
        display::PrepareDisplayLayer(State(), m_view);
        layer.currentDrawDC = &m_device;
    }
    void TearDown() override {
        display::Layer() = display::DisplayLayer{};
        DrawingStateFixture::TearDown();
    }

    int32_t Add(model::ElementRecord record) {
        EXPECT_EQ(model::AppendElement(List(), record), model::ListDone);
        return List().recordCount - 1;
    }

    // The world window shown in a drawing window of the given size.
    void Show(double x0, double y0, double x1, double y1, int pixelWidth, int pixelHeight) {
        m_view.windowX0 = x0;
        m_view.windowY0 = y0;
        m_view.windowX1 = x1;
        m_view.windowY1 = y1;
        m_view.windowWidth = x1 - x0;
        m_view.windowHeight = y1 - y0;
        m_view.pixelRight = static_cast<int16_t>(pixelWidth);
        m_view.pixelTop = static_cast<int16_t>(pixelHeight);
        m_view.pixelWidth = static_cast<int16_t>(pixelWidth);
        m_view.pixelHeight = static_cast<int16_t>(pixelHeight);
        display::RecomputeMapping(m_view);
    }

    // The points of every polyline drawn, in drawing-window pixels (y up).
    std::vector<std::vector<platform::DevicePoint>> Polylines() const {
        std::vector<std::vector<platform::DevicePoint>> lines;
        for (const platform::DrawCall& call : m_device.CallsOf(platform::DrawCallKind::Polyline)) {
            std::vector<platform::DevicePoint>& line = lines.emplace_back();
            for (const platform::DevicePoint& point : call.points) {
                line.push_back({point.x, m_view.pixelHeight - point.y});
            }
        }
        return lines;
    }

    display::ViewTransform m_view;
    platform::RecordingDevice m_device;
};

} // namespace test_support
