#pragma once
// A printer for the print job tests that records the spooler calls it gets.

#include <string>
#include <string_view>
#include <vector>

#include "print/print_job.h"

namespace print_test {

// A printer whose printable A4 landscape area is 287 x 200 mm at 10 pixels a millimetre, one
// band a page.
class FakePrinter final : public print::PrinterDevice {
public:
    FakePrinter(std::vector<std::string>& calls, platform::DrawDevice& device)
        : m_calls(calls), m_device(device) {}

    platform::DrawDevice& Device() override { return m_device; }
    print::PrinterPageMetrics Metrics() const override { return {2870, 2000, 254, 254}; }
    int StartDoc(std::string_view title) override {
        m_calls.push_back("StartDoc " + std::string(title));
        return 1;
    }
    int StartPage() override { return Record("StartPage", 1); }
    int NextBand(platform::DeviceRect& band) override {
        if (bandResult <= 0) {
            return bandResult;
        }
        band = m_bandGiven ? platform::DeviceRect{} : platform::DeviceRect{0, 0, 2870, 2000};
        m_bandGiven = !m_bandGiven;
        return 1;
    }
    int EndPage() override { return Record("EndPage", 1); }
    int EndDoc() override { return Record("EndDoc", 1); }
    int AbortDoc() override { return Record("AbortDoc", 1); }

    int bandResult = 1;

private:
    int Record(const char* call, int result) {
        m_calls.emplace_back(call);
        return result;
    }

    std::vector<std::string>& m_calls;
    platform::DrawDevice& m_device;
    bool m_bandGiven = false;
};

} // namespace print_test
