/*
 * Holds the papers last read from a PrinterSystem and answers queries by index or by standard
 * paper name. Each load replaces the whole list, and the queries work on what it left. Names found
 * in SearchedPapers therefore need a load first, while A3, A4 and B4 are answered without looking
 * at the list.
 */
#include "print/paper_list.h"

#include <array>
#include <cmath>

namespace print {

namespace {

struct SearchedPaper {
    std::string_view name;
    int longSide = 0; // mm
    int shortSide = 0;
};

// A3, A4 and B4 are absent because FindPaperId answers them before it reaches this table.
constexpr std::array<SearchedPaper, 7> SearchedPapers = {{
    {"A0", 1189, 841},
    {"A1", 841, 594},
    {"A2", 594, 420},
    {"B0", 1455, 1029},
    {"B1", 1029, 728},
    {"B2", 728, 515},
    {"B3", 515, 364},
}};

constexpr uint16_t SystemA3 = 8;
constexpr uint16_t SystemA4 = 9;
constexpr uint16_t SystemB4 = 12;

bool ValidIndex(int index, int count) {
    return index >= 0 && index < count;
}

// Whole millimetres of a size in tenths, cut toward zero.
int WholeMillimetres(int32_t tenths) {
    // For example, 5945 tenths become 594, so the odd half millimetre does not count as a
    // difference.
    return static_cast<int>(tenths * 0.1);
}

uint16_t SearchPaper(const std::vector<PrinterPaper>& papers, const SearchedPaper& searched) {
    double bestLong = 999999.0;
    double bestShort = 999999.0;
    uint16_t result = 0;
    for (const PrinterPaper& paper : papers) {
        // A substring test, so "A1" also lets "A10" through; the sizes then have to tell them
        // apart.
        if (paper.name.find(searched.name) == std::string::npos) {
            continue;
        }
        const int w = WholeMillimetres(paper.width);
        const int h = WholeMillimetres(paper.height);
        // Sorting the sides makes a paper listed as 594 x 841 compare like one listed as 841 x
        // 594.
        const int longSide = w > h ? w : h;
        const int shortSide = w > h ? h : w;
        const double dl = std::abs(longSide - searched.longSide);
        const double ds = std::abs(shortSide - searched.shortSide);
        // Not a lexicographic test: a worse long side still wins with a better short side.
        if (dl < bestLong || ds < bestShort) {
            // Both differences are replaced together, so list order matters. For A1, a paper of
            // 841 x 600 scores (0, 6); a later one of 900 x 594 scores (59, 0) and replaces it
            // through its short side. Equal scores keep the earlier paper.
            result = paper.id;
            bestLong = dl;
            bestShort = ds;
        }
    }
    return result;
}

} // namespace

void CPaperList::Clear() {
    m_papers.clear();
    m_printerName.clear();
}

// The name is kept even when the load fails.
int CPaperList::LoadForPrinter(std::string_view printerName, PrinterSystem& system) {
    Clear();
    m_printerName = printerName;
    return Load(m_printerName, system);
}

// Leaves the stored printer name alone, so PrinterName() may differ from the queue loaded here.
int CPaperList::Load(std::string_view printerName, PrinterSystem& system) {
    std::optional<std::vector<PrinterPaper>> papers = system.Papers(printerName);
    if (!papers) {
        // Drops the previous queue's papers; a known queue with no papers still counts as loaded.
        m_papers.clear();
        return PaperListNoPrinter;
    }
    m_papers = std::move(*papers);
    return PaperListLoaded;
}

std::string CPaperList::GetPaperName(int index) const {
    return ValidIndex(index, Count()) ? m_papers[static_cast<size_t>(index)].name : std::string();
}

uint16_t CPaperList::GetPaperId(int index) const {
    return ValidIndex(index, Count()) ? m_papers[static_cast<size_t>(index)].id : 0;
}

PaperDimensions CPaperList::GetPaperSize(int index) const {
    if (!ValidIndex(index, Count())) {
        return {};
    }
    const PrinterPaper& paper = m_papers[static_cast<size_t>(index)];
    return {paper.width, paper.height};
}

uint16_t CPaperList::FindPaperId(std::string_view name) const {
    if (name == "A3") {
        return SystemA3;
    }
    if (name == "A4") {
        return SystemA4;
    }
    if (name == "B4") {
        return SystemB4;
    }
    for (const SearchedPaper& searched : SearchedPapers) {
        if (searched.name == name) {
            return SearchPaper(m_papers, searched);
        }
    }
    return 0;
}

} // namespace print
