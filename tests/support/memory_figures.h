#pragma once
// A copy of the machines' kernel figures (tests/data/platform/memory_figures) that a case may
// change, read as the process's memory left.

#include "platform/process_memory.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace test_support {

// A file of the copy, as "unified/proc/meminfo", given a new text, or removed where none.
struct FigureChange {
    std::string file;
    std::optional<std::string> text;
};

class MemoryFigures {
public:
    MemoryFigures() {
        std::string folder = testing::TempDir() + "memory_figures_XXXXXX";
        if (mkdtemp(folder.data()) != nullptr) {
            m_folder = folder;
            std::filesystem::copy(std::filesystem::path(TestDataFolder()) /
                                      "platform/memory_figures",
                                  m_folder, std::filesystem::copy_options::recursive);
        }
    }
    ~MemoryFigures() { std::filesystem::remove_all(m_folder); }
    MemoryFigures(const MemoryFigures&) = delete;
    MemoryFigures& operator=(const MemoryFigures&) = delete;

    void Change(const FigureChange& change) const {
        if (change.text) {
            std::ofstream(m_folder / change.file, std::ios::trunc) << *change.text;
        } else {
            std::filesystem::remove(m_folder / change.file);
        }
    }
    platform::MemoryLeft Read(const std::string& machine) const {
        const std::string proc = (m_folder / machine / "proc").string();
        const std::string groups = (m_folder / machine / "groups").string();
        const std::string memoryGroups = (m_folder / machine / "memory").string();
        return platform::ProcessMemoryLeft({proc.c_str(), groups.c_str(), memoryGroups.c_str()});
    }

private:
    std::filesystem::path m_folder;
};

} // namespace test_support
