#pragma once
// The papers one printer offers (names, paper numbers and sizes) as the spooler lists them, and
// the printer's paper for a standard paper name. The spooler is reached through PrinterSystem,
// which the user interface implements over the system's print queues and tests fake.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

// One paper of a queue: paper numbers follow the system's paper ids, sizes without one are
// numbered from PrivatePaperIdBase up.
struct PrinterPaper {
    std::string name;
    uint16_t id = 0;
    int32_t width = 0; // tenths of a millimetre
    int32_t height = 0;
};

inline constexpr uint16_t PrivatePaperIdBase = 256;

struct PaperDimensions {
    int32_t x = 0; // tenths of a millimetre
    int32_t y = 0;

    bool operator==(const PaperDimensions&) const = default;
};

// What the program asks of the spooler about its queues.
class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    // The system's default queue, else its first one; nullopt when no queue exists.
    virtual std::optional<std::string> DefaultQueue() = 0;
    // The papers of a queue; nullopt when there is no such queue.
    virtual std::optional<std::vector<PrinterPaper>> Papers(std::string_view queue) = 0;
};

// The result of a load: done, or the queue is not known to the spooler.
inline constexpr int PaperListLoaded = 0;
inline constexpr int PaperListNoPrinter = 1801;

class CPaperList {
public:
    void Clear();
    // Clears the list, keeps the name and loads the queue's papers.
    int LoadForPrinter(std::string_view printerName, PrinterSystem& system);
    int Load(std::string_view printerName, PrinterSystem& system);

    int Count() const { return static_cast<int>(m_papers.size()); }
    const std::string& PrinterName() const { return m_printerName; }
    // "" / 0 / (0, 0) for an index outside the list.
    std::string GetPaperName(int index) const;
    uint16_t GetPaperId(int index) const;
    PaperDimensions GetPaperSize(int index) const;

    // The printer's paper id for "A0" to "A4" and "B0" to "B4"; 0 when none fits or the name is
    // another. A3, A4 and B4 answer the system's ids whatever the printer lists; the others are
    // searched by name and size.
    uint16_t FindPaperId(std::string_view name) const;

private:
    std::vector<PrinterPaper> m_papers;
    std::string m_printerName;
};

} // namespace print
