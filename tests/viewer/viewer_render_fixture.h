/*
 * Lets viewer tests draw path elements and read back the device calls. The fixture's setup builds
 * on the display fixture, resets the shared viewer state and fills its colours; a test then
 * chooses a view direction, adds vertices and draws a range of records with the request the
 * fixture keeps. The fake view and host replace real windows: they return what a test put in their
 * fields and count the confirmations and repaints asked of them.
 */
#pragma once
// The renderer fixture of the display tests with the viewer's state on top: the machining layer
// shown, the viewer's colour set (tool k in colour k), no projection and both switches off. Views
// of the fixture's document keep the viewer's view part; the host makes one of them active.

#include <vector>

#include "tests/engine/display/renderer_test_fixture.h"
#include "viewer/path_elements.h"
#include "viewer/path_renderer.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_view_state.h"

namespace viewer::testing {

// These two differ only in blue, 13 against 14, so a test can tell the two kinds of line apart by
// exact colour.
inline constexpr platform::Color RapidColor = platform::Rgb(1, 2, 13);
inline constexpr platform::Color AxisLineColor = platform::Rgb(1, 2, 14);

class FakeViewerView : public ViewerDrawingView {
public:
    explicit FakeViewerView(model::DrawingDocument* document) : m_document(document) {}
    ViewerViewPart& ViewerContext() override { return m_part; }
    model::DrawingDocument* Document() override { return m_document; }

    ViewerViewPart m_part;
    model::DrawingDocument* m_document;
};

class FakeViewerHost : public ViewerViewHost {
public:
    ViewerDrawingView* ActiveView() override { return m_active; }
    // Answers at once with the scale the test preset, writing it straight into the caller's
    // header.
    void ConfirmTemporaryScale(model::DrawingHeader& header) override {
        header.scaleNumerator = m_scale;
        ++m_confirms;
    }
    void RepaintActiveView() override { ++m_repaints; }

    ViewerDrawingView* m_active = nullptr;
    double m_scale = 1;
    int m_confirms = 0;
    int m_repaints = 0;
};

class ViewerRenderFixture : public test_support::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        State().document.layerDisplay.layerFlags[0] = 7;
        ViewerState() = ViewerDrawState{};
        for (int i = 0; i < ViewerColorCount; ++i) {
            ViewerState().colors[static_cast<size_t>(i)] =
                i < display::ColorIndexCount ? display::Layer().screenColors[static_cast<size_t>(i)]
                                             : platform::Rgb(1, 2, static_cast<uint8_t>(i));
        }
        // Set after the loop, which would overwrite them, and before the colours are applied, so
        // that the applied set includes both.
        ViewerState().colors[RapidMoveColor] = RapidColor;
        ViewerState().colors[AxisColor] = AxisLineColor;
        ApplyViewerColors();
        m_request.layerMask = 0xFFFF;
    }
    void TearDown() override {
        ViewerState() = ViewerDrawState{};
        RendererFixture::TearDown();
    }

    void Look(double eyeX, double eyeY, double eyeZ) {
        ViewerState().direction = MakeViewDirection(eyeX, eyeY, eyeZ, 0, 0, 0);
    }
    int32_t AddVertex(double x, double y, double z, uint8_t lineType = FeedMoveLineType,
                      uint8_t pen = 2) {
        return Add(MakePathVertex(x, y, z, lineType, pen));
    }
    int32_t Draw(int32_t first, int32_t last) {
        return ViewerDrawElements(List(), first, last, m_request);
    }
    // The last index is inclusive: three records draw as 0 to 2, and an empty list passes -1.
    int32_t DrawAll() { return Draw(0, List().recordCount - 1); }
    std::vector<platform::DrawCall> Pixels() const {
        return m_device.CallsOf(platform::DrawCallKind::SetPixel);
    }

    model::DrawRequest m_request;
};

} // namespace viewer::testing
