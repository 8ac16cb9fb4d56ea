/*
 * Maps character codes to their text through ranges. AddCodeRange appends a range and packs its
 * destination into one string shared by the ranges; IndexCodeRanges then flattens overlapping
 * ranges into sorted, disjoint segments for each code length. Destination searches the segments of
 * the code's own length, goes from the segment to its range, and adds the code's distance from the
 * range's first code to the stored text. A range added after the last indexing stays out of
 * look-ups until the index is built again.
 */
#include "print/pdf_code_map.h"

#include <algorithm>
#include <climits>
#include <map>

namespace print {
namespace {

constexpr size_t MaxCodeLength = 4;

uint32_t CodeValue(std::string_view code) {
    uint32_t value = 0;
    for (char byte : code) {
        // The cast keeps a byte of 0x80 or above from being sign-extended into the higher bytes
        // where char is signed.
        value = value << 8 | static_cast<uint8_t>(byte);
    }
    return value;
}

uint64_t LargestCode(size_t length) {
    // The shift is done in 64 bits because a four-byte code shifts by 32, the full width of a
    // uint32_t.
    return (uint64_t{1} << (8 * length)) - 1;
}

// The code plus offset, the carry out of its top byte dropped.
uint32_t Offset(std::string_view code, int64_t offset) {
    // A negative offset wraps in 64 bits and the mask cuts it back: the one-byte code 05 with
    // offset -6 gives FF.
    return static_cast<uint32_t>((CodeValue(code) + static_cast<uint64_t>(offset)) &
                                 LargestCode(code.size()));
}

} // namespace

std::string AddToCode(std::string_view code, int64_t n) {
    if (n < 0) {
        // The lowest int64_t has no positive counterpart, so it is clipped to INT64_MAX instead of
        // being negated.
        return SubtractFromCode(code, -static_cast<uint64_t>(n) > INT64_MAX ? INT64_MAX : -n);
    }
    std::string result(code);
    auto carry = static_cast<uint64_t>(n);
    for (size_t i = result.size(); i-- > 0 && carry != 0;) {
        uint64_t sum = static_cast<uint8_t>(result[i]) + (carry & 0xFF);
        result[i] = static_cast<char>(sum & 0xFF);
        // The carry holds the rest of n and the overflow of this byte: 00 FF plus 1 leaves 00 here
        // and carries 1, giving 01 00.
        carry = (carry >> 8) + (sum >> 8);
    }
    return result;
}

std::string SubtractFromCode(std::string_view code, int64_t n) {
    if (n < 0) {
        return AddToCode(code, -static_cast<uint64_t>(n) > INT64_MAX ? INT64_MAX : -n);
    }
    std::string result(code);
    auto borrow = static_cast<uint64_t>(n);
    for (size_t i = result.size(); i-- > 0 && borrow != 0;) {
        uint64_t byte = static_cast<uint8_t>(result[i]);
        uint64_t take = borrow & 0xFF;
        borrow >>= 8;
        if (byte < take) {
            // 01 00 minus 1 borrows here: 256 - 1 leaves FF, and the next byte drops to 00.
            byte += 256;
            ++borrow;
        }
        result[i] = static_cast<char>(byte - take);
    }
    return result;
}

void PdfCodeMap::AddCodeRange(std::string_view first, std::string_view last,
                              std::string_view destination, int64_t offset) {
    if (m_ranges.size() >= MaxCodeRanges || first.empty() || first.size() > MaxCodeLength) {
        return;
    }
    Range range;
    range.length = static_cast<uint8_t>(first.size());
    range.first = Offset(first, offset);
    if (last.size() > first.size()) {
        range.last = static_cast<uint32_t>(LargestCode(first.size()));
    } else if (last.size() == first.size()) {
        range.last = Offset(last, offset);
    } else {
        // First above last marks a range without codes; IndexCodeRanges skips it, yet it still
        // counts towards MaxCodeRanges.
        range.first = 1;
        range.last = 0;
    }
    // The length is kept in 16 bits. With at most 65536 ranges of 65535 bytes the text stays below
    // 4 GiB, so the 32-bit start fits too.
    destination = destination.substr(0, UINT16_MAX);
    range.destination = static_cast<uint32_t>(m_destinations.size());
    range.destinationLength = static_cast<uint16_t>(destination.size());
    m_destinations += destination;
    m_ranges.push_back(range);
    m_longestCode = std::max(m_longestCode, first.size());
}

// Ranges are laid down from the last to the first, each giving only the codes that no later
// range gave: the codes given so far are kept as a set of merged runs, and a run is merged away
// once, so the cost is the range count times its logarithm, whatever the ranges span.
void PdfCodeMap::IndexCodeRanges() {
    for (size_t length = 1; length <= MaxCodeLength; ++length) {
        std::vector<Segment>& segments = m_segments[length - 1];
        segments.clear();
        // 64-bit keys let the + 1 below step past FFFFFFFF without wrapping to 0.
        std::map<uint64_t, uint64_t> given; // first code of each merged run -> its last code
        for (size_t i = m_ranges.size(); i-- > 0;) {
            const Range& range = m_ranges[i];
            if (range.length != length || range.first > range.last) {
                continue;
            }
            uint64_t low = range.first;
            uint64_t high = range.last;
            // The run before the first one that starts above low may still cover low or end right
            // before it, so it is looked at too.
            auto run = given.upper_bound(low);
            if (run != given.begin() && std::prev(run)->second + 1 >= low) {
                --run;
            }
            // The lowest code of this range not yet given. If 41-5A came later than 20-7E, the
            // older range gets 20-40 and then 5B-7E.
            uint64_t next = low;
            uint64_t mergedLow = low;
            uint64_t mergedHigh = high;
            for (; run != given.end() && run->first <= high + 1; run = given.erase(run)) {
                if (run->first > next) {
                    segments.push_back({static_cast<uint32_t>(next),
                                        static_cast<uint32_t>(run->first - 1),
                                        static_cast<uint32_t>(i)});
                }
                next = std::max(next, run->second + 1);
                mergedLow = std::min(mergedLow, run->first);
                mergedHigh = std::max(mergedHigh, run->second);
            }
            if (next <= high) {
                segments.push_back({static_cast<uint32_t>(next), static_cast<uint32_t>(high),
                                    static_cast<uint32_t>(i)});
            }
            given.emplace(mergedLow, mergedHigh);
        }
        // Segments come out in range order, but the binary search in Destination needs them by
        // code.
        std::sort(segments.begin(), segments.end(),
                  [](const Segment& a, const Segment& b) { return a.low < b.low; });
        segments.shrink_to_fit();
    }
    m_ranges.shrink_to_fit();
    m_destinations.shrink_to_fit();
}

std::optional<std::string> PdfCodeMap::Destination(std::string_view code) const {
    if (code.empty() || code.size() > MaxCodeLength) {
        return std::nullopt;
    }
    const std::vector<Segment>& segments = m_segments[code.size() - 1];
    const uint32_t value = CodeValue(code);
    auto after = std::upper_bound(segments.begin(), segments.end(), value,
                                  [](uint32_t v, const Segment& s) { return v < s.low; });
    // The segment before is the only one that can hold the value, as segments are disjoint; a
    // value above its end falls in a gap.
    if (after == segments.begin() || std::prev(after)->high < value) {
        return std::nullopt;
    }
    const Range& range = m_ranges[std::prev(after)->range];
    // The distance is taken from the range's first code, not the segment's: with 41 mapped to 00
    // 61, code 43 gives 00 63.
    return AddToCode(
        std::string_view(m_destinations).substr(range.destination, range.destinationLength),
        value - range.first);
}

size_t PdfCodeMap::HeldBytes() const {
    size_t bytes = m_ranges.capacity() * sizeof(Range) + m_destinations.capacity();
    for (const std::vector<Segment>& segments : m_segments) {
        bytes += segments.capacity() * sizeof(Segment);
    }
    return bytes;
}

} // namespace print
