#pragma once
// A print job by hand for the page renderer tests: a drawing on a 300 x 200 mm paper at scale 1,
// printed whole onto one page of 3000 x 2000 pixels (10 pixels a millimetre), y upward in the
// renderer, rows downward on the recording device, so world (x, y) lands on (10 x, 1999 - 10 y).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "platform/recording_device.h"
#include "print/page_render_state.h"
#include "tests/support/element_records.h"

namespace print_test {

inline constexpr uint16_t PrintedLayer = 2;

// Measures every text 20 pixels high and remembers what it was asked to write.
class FakeLabelFont final : public print::PageLabelFont {
public:
    int TextHeight(std::string_view) override { return 20; }
    void DrawCentered(platform::DrawDevice&, const platform::DeviceRect& box,
                      std::string_view text) override {
        boxes.push_back(box);
        texts.emplace_back(text);
    }

    std::vector<platform::DeviceRect> boxes;
    std::vector<std::string> texts;
};

inline test_support::RecordAttributes OnLayer(uint8_t pen = 1, uint8_t lineType = 0,
                                              double pitch = 0) {
    return {.pen = pen, .lineType = lineType, .layer = PrintedLayer, .pitch = pitch, .depth = 0};
}

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model::ResetDrawingState();
        m_context.SetPaper({0, 0, 300, 200, 300, 200, 30000, 20000});
        m_context.SetKeepCutOrderOnAppend(true);
        model::InstallElementListContext(&m_context);
        ASSERT_NE(model::CreateElementList(List()), nullptr);
        m_print.elementList = &List();
        m_print.tileWindow = {0, 0, 300, 200, 300, 200};
        m_print.paperLimits = {0, 0, 300, 200, 300, 200};
        m_print.tileDeviceRect = {0, 0, 3000, 2000, 3000, 2000};
        m_print.logicalExtentX = 30000;
        m_print.logicalExtentY = 20000;
        m_print.paperHeight = 200;
        m_print.drawRequest = model::StartDefaultDrawRequest();
        m_print.layerDisplay.layerFlags.fill(model::AllDisplayFlags);
        m_print.settings.width.fill(0.1);
        for (int i = 0; i < print::PagePenCount; ++i) {
            m_print.penColors[static_cast<size_t>(i)] =
                platform::Rgb(static_cast<uint8_t>(10 * i), 0, 0);
        }
        m_job.printDC = &m_device;
        m_job.vertRes = 2000;
        m_job.pageWidthPixels = 3000;
        m_job.pageWidthMm = 300;
        m_job.labelFont = &m_font;
    }

    void TearDown() override {
        model::DestroyElementList(List());
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }

    model::ElementList& List() { return m_context.MainElementList(); }

    void Add(model::ElementRecord record) { model::AppendElement(List(), record); }

    // The points of every polyline drawn, in order.
    std::vector<std::vector<platform::DevicePoint>> Polylines() const {
        std::vector<std::vector<platform::DevicePoint>> lines;
        for (const platform::DrawCall& call : m_device.CallsOf(platform::DrawCallKind::Polyline)) {
            lines.push_back(call.points);
        }
        return lines;
    }

    model::DefaultElementListContext m_context;
    print::PrintState m_print;
    print::PrintJobState m_job;
    platform::RecordingDevice m_device;
    FakeLabelFont m_font;
};

} // namespace print_test

namespace platform {
inline void PrintTo(const DevicePoint& point, std::ostream* out) {
    *out << point.x << "," << point.y;
}
} // namespace platform
