#pragma once
// The ranges of a ToUnicode map: the Unicode text each character code of a font stands for.
// A page reads a map once however many fonts name it, and they share it. Its index finds the
// range of a code of any length (one to four bytes) by binary search, so a look-up costs the
// logarithm of the range count, and the map holds a few words a range, about what its text takes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

// Codes are byte strings read as big-endian numbers of any length; carries stay within the code.
std::string AddToCode(std::string_view code, int64_t n);
std::string SubtractFromCode(std::string_view code, int64_t n);

class PdfCodeMap {
public:
    // A map keeps at most this many ranges: a real map of a font with 65536 glyphs needs no more.
    static constexpr size_t MaxCodeRanges = 65536;

    // Stores the range with offset added to both codes (carries stay within a code's bytes).
    // Character codes are 1 to 4 bytes: a range whose first code is longer could never match and
    // is left out, as is every range past MaxCodeRanges. A last code shorter than the first
    // holds nothing; a longer one holds every code from the first on.
    void AddCodeRange(std::string_view first, std::string_view last, std::string_view destination,
                      int64_t offset);
    // Builds the index of the ranges stored so far; look-ups go by the index built last.
    void IndexCodeRanges();

    size_t RangeCount() const { return m_ranges.size(); }
    // The length of the longest first code of a range: no longer code is looked up.
    size_t LongestCode() const { return m_longestCode; }
    // The destination (UTF-16BE) of the last range that holds the code, plus the code's distance
    // from the range's first code; none when no range holds it.
    std::optional<std::string> Destination(std::string_view code) const;
    // The bytes the map holds on the heap.
    size_t HeldBytes() const;

private:
    struct Range {
        uint32_t first = 0;
        uint32_t last = 0;        // below first: the range holds no code
        uint32_t destination = 0; // where its destination starts in m_destinations
        uint16_t destinationLength = 0;
        uint8_t length = 0; // bytes of its codes
    };
    // A run of codes of one length that one range gives; the runs of a length are disjoint and
    // sorted.
    struct Segment {
        uint32_t low = 0;
        uint32_t high = 0;
        uint32_t range = 0;
    };

    std::vector<Range> m_ranges;
    std::string m_destinations;
    std::array<std::vector<Segment>, 4> m_segments; // by code length - 1
    size_t m_longestCode = 0;
};

} // namespace print
