#include "print/pdf_code_map.h"

#include "tests/print/pdf_reader_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using print::PdfCodeMap;
using print_test::Bytes;

// The value as a code of the given number of bytes.
std::string Code(uint64_t value, size_t length) {
    std::string code(length, '\0');
    for (size_t i = length; i-- > 0; value >>= 8) {
        code[i] = static_cast<char>(value & 0xFF);
    }
    return code;
}

// Codes compared as the index orders them: 1 when a < b, -1 when a > b, 0 when equal; the
// shorter code is the smaller.
int CompareCodes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? 1 : -1;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<uint8_t>(a[i]);
        auto y = static_cast<uint8_t>(b[i]);
        if (x != y) {
            return x < y ? 1 : -1;
        }
    }
    return 0;
}

// How far a lies past b, both read as numbers.
int64_t CodeDifference(std::string_view a, std::string_view b) {
    uint64_t result = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
        result = result * 256 + static_cast<uint8_t>(a[i]) - y;
    }
    return static_cast<int64_t>(result);
}

TEST(PdfCodes, CompareAddSubtractAndDifference) {
    EXPECT_EQ(CompareCodes(Bytes({0x12}), Bytes({0x00, 0x01})), 1) << "shorter is smaller";
    EXPECT_EQ(CompareCodes(Bytes({0x01, 0x02}), Bytes({0x01, 0x01})), -1);
    EXPECT_EQ(CompareCodes(Bytes({0x01, 0x02}), Bytes({0x01, 0x02})), 0);
    EXPECT_EQ(CodeDifference(Bytes({0x01, 0x10}), Bytes({0x00, 0xF0})), 0x20);
    EXPECT_EQ(print::AddToCode(Bytes({0x00, 0xFF}), 1), Bytes({0x01, 0x00}));
    EXPECT_EQ(print::AddToCode(Bytes({0x01, 0x00}), -1), Bytes({0x00, 0xFF}));
    EXPECT_EQ(print::AddToCode(Bytes({0x30, 0x00}), 0x1234), Bytes({0x42, 0x34}));
    EXPECT_EQ(print::SubtractFromCode(Bytes({0x42, 0x34}), 0x1235), Bytes({0x2F, 0xFF}));
}

struct StoredRange {
    std::string first;
    std::string last;
    std::string destination;
};

// The rule the index stands for: the last range whose first code has the code's length and that
// holds it, searched one by one.
std::optional<std::string> SearchedDestination(const std::vector<StoredRange>& ranges,
                                               const std::string& code) {
    for (size_t i = ranges.size(); i-- > 0;) {
        const StoredRange& r = ranges[i];
        if (r.first.size() == code.size() && CompareCodes(r.first, code) >= 0 &&
            CompareCodes(code, r.last) >= 0) {
            return print::AddToCode(r.destination, CodeDifference(code, r.first));
        }
    }
    return std::nullopt;
}

// Ranges of codes of one to four bytes that overlap, wrap past their top byte by their offset,
// end in longer or shorter codes, or hold nothing: every code at and around their ends, and
// codes between them, are found as the search finds them.
TEST(PdfCodeMap, TheIndexFindsWhatASearchFromTheLastRangeFinds) {
    std::mt19937 random(11);
    PdfCodeMap map;
    std::vector<StoredRange> stored;
    std::vector<std::string> probes;
    for (int i = 0; i < 600; ++i) {
        const size_t length = 1 + random() % 4;
        const uint64_t top = (uint64_t{1} << (8 * length)) - 1;
        const uint64_t span = i % 5 == 0 ? top / 3 : random() % 300;
        const uint64_t low = random() % (top + 1);
        const int offset = i % 9 == 0 ? static_cast<int>(random() % 40) : 0;
        const size_t lastLength = i % 11 == 0 ? length + 1 : (i % 13 == 0 ? length - 1 : length);
        const std::string first = Code(low, length);
        const std::string last = Code(std::min(low + span, top), lastLength);
        const std::string destination = Code(0x3000 + i, i % 7 == 0 ? 4 : 2);
        map.AddCodeRange(first, last, destination, offset);
        stored.push_back(
            {print::AddToCode(first, offset), print::AddToCode(last, offset), destination});
        for (uint64_t value : {low - 1, low, low + offset, low + span / 2, low + span,
                               low + span + 1, low + span + offset + 1}) {
            probes.push_back(Code(value & top, length));
        }
    }
    map.IndexCodeRanges();
    for (int i = 0; i < 5000; ++i) {
        probes.push_back(Code(random(), 1 + random() % 4));
    }
    EXPECT_EQ(map.RangeCount(), stored.size());
    EXPECT_EQ(map.LongestCode(), 4u);
    for (const std::string& code : probes) {
        ASSERT_EQ(map.Destination(code), SearchedDestination(stored, code))
            << code.size() << " bytes: " << CodeDifference(code, std::string());
    }
    EXPECT_EQ(map.Destination(std::string()), std::nullopt);
    EXPECT_EQ(map.Destination(Code(0, 5)), std::nullopt);
}

// First codes longer than four bytes never match and are not kept; a map takes no more than
// its largest number of ranges.
TEST(PdfCodeMap, KeepsCodesOfOneToFourBytesUpToItsLargestSize) {
    PdfCodeMap map;
    map.AddCodeRange(Code(1, 5), Code(9, 5), Code(0x41, 2), 0);
    EXPECT_EQ(map.RangeCount(), 0u);
    for (size_t i = 0; i <= PdfCodeMap::MaxCodeRanges; ++i) {
        map.AddCodeRange(Code(i, 4), Code(i, 4), Code(0x41, 2), 0);
    }
    map.IndexCodeRanges();
    EXPECT_EQ(map.RangeCount(), PdfCodeMap::MaxCodeRanges);
    EXPECT_EQ(map.Destination(Code(PdfCodeMap::MaxCodeRanges - 1, 4)), Code(0x41, 2));
    EXPECT_EQ(map.Destination(Code(PdfCodeMap::MaxCodeRanges, 4)), std::nullopt);
}

// A map of the largest size, one range a code as subset fonts write them, holds about what its
// text takes: no table for every possible code, nothing that grows faster than its ranges.
TEST(PdfCodeMap, AMapOfManyRangesHoldsAboutWhatItsTextTakes) {
    for (size_t length : {2u, 4u}) {
        PdfCodeMap map;
        size_t textBytes = 0;
        for (size_t i = 0; i < PdfCodeMap::MaxCodeRanges; ++i) {
            // As "<0100> <3042>" and a line break in the map's text.
            textBytes += 2 * length + 2 + 1 + 6 + 1;
            const std::string code = Code(i, length);
            map.AddCodeRange(code, code, Code(0x3042 + i % 80, 2), 0);
        }
        map.IndexCodeRanges();
        EXPECT_LE(map.HeldBytes(), 3 * textBytes) << length;
        EXPECT_EQ(map.Destination(Code(1000, length)), Code(0x3042 + 1000 % 80, 2));
    }
}

} // namespace
