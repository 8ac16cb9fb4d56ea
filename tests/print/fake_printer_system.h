#pragma once
// A spooler for the printer selection tests: queues with their papers, and a default queue.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "print/paper_list.h"

namespace print_test {

class FakePrinterSystem final : public print::PrinterSystem {
public:
    std::optional<std::string> DefaultQueue() override { return defaultQueue; }
    std::optional<std::vector<print::PrinterPaper>> Papers(std::string_view queue) override {
        const auto found = queues.find(std::string(queue));
        if (found == queues.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    std::optional<std::string> defaultQueue;
    std::map<std::string, std::vector<print::PrinterPaper>> queues;
};

} // namespace print_test
