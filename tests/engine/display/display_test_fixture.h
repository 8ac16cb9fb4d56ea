#pragma once
// A clean display layer for each test: the light colour scheme, no device, and a view over a
// 300 x 200 mm paper (20000 logical units high, 100 per millimetre) whose drawing window has
// one pixel per millimetre unless a test sets it otherwise.

#include <gtest/gtest.h>

#include "engine/display/display_layer.h"
#include "engine/display/view_transform.h"
#include "platform/draw_device.h"

namespace test_support {

inline constexpr platform::Color Blue = platform::Rgb(0, 0, 255);
inline constexpr platform::Color Red = platform::Rgb(255, 0, 0);
inline constexpr platform::Color Green = platform::Rgb(0, 255, 0);
inline constexpr platform::Color Magenta = platform::Rgb(255, 0, 255);
inline constexpr platform::Color Orange = platform::Rgb(255, 128, 0);
inline constexpr platform::Color Grey = platform::Rgb(160, 160, 160);
inline constexpr platform::Color Cyan = platform::Rgb(0, 255, 255);

class DisplayLayerTest : public testing::Test {
protected:
    void SetUp() override {
        display::DisplayLayer& layer = display::Layer();
        layer = display::DisplayLayer{};
        layer.screenColors = {platform::White, Blue,   Red,     Green,          platform::Black,
                              Orange,          Orange, Blue,    Grey,           Magenta,
                              Green,           Cyan,   Magenta, platform::Black};
        layer.feedbackColors = {
            platform::Black, Blue,           Magenta, Blue, platform::Black, platform::Black,
            platform::Black, platform::Black};
        display::SetPaper(m_view, 0, 0, 300, 200);
        display::SetLogicalExtents(m_view);
        SetDrawingWindow(300, 200);
        layer.view = &m_view;
    }
    void TearDown() override { display::Layer() = display::DisplayLayer{}; }

    void SetDrawingWindow(int width, int height) {
        m_view.pixelLeft = 0;
        m_view.pixelBottom = 0;
        m_view.pixelRight = static_cast<int16_t>(width);
        m_view.pixelTop = static_cast<int16_t>(height);
        m_view.pixelWidth = static_cast<int16_t>(width);
        m_view.pixelHeight = static_cast<int16_t>(height);
        display::RecomputeMapping(m_view);
    }
    void UseDevice(platform::DrawDevice& device) { display::Layer().currentDrawDC = &device; }

    display::ViewTransform m_view;
};

} // namespace test_support
