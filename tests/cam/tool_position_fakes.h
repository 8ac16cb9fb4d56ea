/*
 * Lets ReadToolPosition run without hardware. FakeDevices owns one set of answers and one call log
 * and passes references to both to its eye and to each SDK it loads, so the calls of either device
 * land in a single list in the order they were made. A test changes the answers before the read
 * and compares the list after it.
 */
#pragma once
// In-process tool-position devices whose answers the tests set, recording the calls they get.

#include <memory>
#include <string>
#include <vector>

#include "cam/tool_position.h"
#include "cam/tool_position_plugin.h"

namespace cam {

// An untouched set describes devices that succeed at position and origin 0, so a test sets only
// what differs.
struct FakeDeviceAnswers {
    int32_t initialize = 1;
    int32_t open = 1;
    int32_t position = 1; // GetPosition and GetToolPosition
    int32_t origin = 1;
    int32_t x = 0, y = 0;
    int32_t originX = 0, originY = 0;
};

class FakeEye : public PositionEye {
public:
    FakeEye(FakeDeviceAnswers& answers, std::vector<std::string>& calls)
        : m_answers(answers), m_calls(calls) {}
    int32_t Initialize(void*, const char* deviceName) override {
        m_calls.push_back(std::string("Initialize ") + deviceName);
        return m_answers.initialize;
    }
    int32_t GetPosition(int32_t& x, int32_t& y) override {
        m_calls.push_back("GetPosition");
        // The coordinates are written even when the answer is a failure.
        x = m_answers.x;
        y = m_answers.y;
        return m_answers.position;
    }
    void Finalize() override { m_calls.push_back("Finalize"); }

private:
    FakeDeviceAnswers& m_answers;
    std::vector<std::string>& m_calls;
};

class FakeSdk : public EngraverSdk {
public:
    FakeSdk(FakeDeviceAnswers& answers, std::vector<std::string>& calls)
        : m_answers(answers), m_calls(calls) {}
    // Writes to the log, so the list must outlive the SDK.
    ~FakeSdk() override { m_calls.push_back("Unload"); }
    int32_t Open(const char* deviceName) override {
        m_calls.push_back(std::string("Open ") + deviceName);
        return m_answers.open;
    }
    int32_t Close() override {
        m_calls.push_back("Close");
        return 1;
    }
    int32_t GetToolPosition(int32_t& x, int32_t& y) override {
        m_calls.push_back("GetToolPosition");
        x = m_answers.x;
        y = m_answers.y;
        return m_answers.position;
    }
    int32_t GetOrigin(int32_t& x, int32_t& y) override {
        m_calls.push_back("GetOrigin");
        x = m_answers.originX;
        y = m_answers.originY;
        return m_answers.origin;
    }

private:
    FakeDeviceAnswers& m_answers;
    std::vector<std::string>& m_calls;
};

class FakeDevices : public ToolPositionDevices {
public:
    PositionEye& Eye() override { return m_eye; }
    std::unique_ptr<EngraverSdk> LoadEngraverSdk() override {
        m_calls.push_back("Load");
        return std::make_unique<FakeSdk>(m_answers, m_calls);
    }

    FakeDeviceAnswers m_answers;
    std::vector<std::string> m_calls;

private:
    // Refers to the two members above; in a copied FakeDevices the eye would still use those of
    // the source.
    FakeEye m_eye{m_answers, m_calls};
};

} // namespace cam
