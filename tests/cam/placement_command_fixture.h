#pragma once
// Copy and move run by the command harness: the machining path of the drawing, a stock file of
// their own, and the routing's switches and hooks recorded.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "cam/copy_command.h"
#include "cam/move_command.h"
#include "tests/cam/parameter_command_fixture.h"

namespace cam {

class PlacementCommandFixture : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        m_stock = std::filesystem::path(::testing::TempDir()) /
                  ("placement_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sbs");
        BindCopyCommand(m_tables, Context());
        BindMoveCommands(m_tables, Context(), m_values);
    }
    void TearDown() override {
        std::filesystem::remove(m_stock);
        ParameterCommandFixture::TearDown();
    }

    commands::PlacementCommandContext Context() {
        return {input::CommandFrame{m_windows, m_dialogs, AddDrawnElement},
                m_windows,
                [this] { return m_stock; },
                [this] { return m_specifiedLayer; },
                [this](int commandId) { m_takeOvers.push_back(commandId); },
                [this] { ++m_restarts; }};
    }

    // A window from (x1, y1) to (x2, y2) and the base point on a running copy or move; the step.
    int Select(double x1, double y1, double x2, double y2, double baseX, double baseY) {
        Click(x1, y1);
        Click(x2, y2);
        return Click(baseX, baseY);
    }

    // The records with the deleted state that the drag preview appended, in pairs.
    std::vector<model::ElementRecord> PreviewRecords() const {
        std::vector<model::ElementRecord> records;
        const model::FeedbackPlacement& placement = State().feedbackPlacement;
        for (int i = 0; i < placement.count; ++i) {
            model::ElementRecord r;
            model::ReadElement(List(), placement.entries[static_cast<size_t>(i)], r);
            records.push_back(r);
        }
        return records;
    }

    std::filesystem::path m_stock;
    bool m_specifiedLayer = false;
    std::vector<int> m_takeOvers;
    int m_restarts = 0;
    std::shared_ptr<ScaleRotation> m_values = std::make_shared<ScaleRotation>();
};

} // namespace cam
