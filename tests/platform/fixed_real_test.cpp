/*
 * Checks the text that FormatFixed and WriteFixedTrimmed give for a double against std::to_chars
 * in fixed notation. Two small wrappers turn their results into strings, and two more build the
 * reference text, the trimmed one by cutting zeros off the plain one. Tables with texts written
 * out pin rounding, signs, carries and out-of-range decimals, while a sweep takes edge values and
 * seeded random ones through each number of decimals from 0 to MaxFixedDecimals. A last test
 * formats a number while a comma locale is in force.
 */
#include "platform/fixed_real.h"

#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// What the writers put out before the integer formatter: the library's fixed conversion.
std::string LibraryText(double value, int decimals) {
    // The longest text is that of the largest negative double at 20 decimals: a sign, 309 whole
    // digits, a point and the decimals, 331 characters. More decimals than about 80 would need a
    // larger buffer, as the error code is not looked at.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Makes a string of its own from the result while the buffer is still alive, so callers may keep
// the text after the buffer is gone.
std::string Fixed(double value, int decimals) {
    FixedRealBuffer buffer;
    return std::string(FormatFixed(buffer, value, decimals));
}

// The library text with trailing zeros cut while one decimal stays, as the DXF writer has
// always cut them.
std::string LibraryTrimmed(double value, int decimals) {
    std::string text = LibraryText(value, decimals);
    // At most decimals - 1 zeros go, so 0.0 at 9 decimals loses eight and ends as "0.0". At 0
    // decimals the count starts at -1 and nothing is cut, which keeps the zeros of "100"; "inf"
    // and "nan" do not end in a zero and stay whole.
    for (int removable = decimals - 1; removable > 0 && text.ends_with('0'); --removable) {
        text.pop_back();
    }
    return text;
}

// The writer gets a bare pointer and no size, so the array has to hold the longest text, the
// largest double at MaxFixedDecimals included.
std::string Trimmed(double value, int decimals) {
    std::array<char, MaxFixedChars> buffer;
    return std::string(buffer.data(), WriteFixedTrimmed(buffer.data(), value, decimals));
}

// Every kind of double: any bit pattern, exact ties, values near the ties of each number of
// decimals, drawing coordinates, and small and large magnitudes.
std::vector<double> SampleValues(uint64_t seed, int perKind) {
    // One generator feeds all kinds in turn, so adding a kind or reordering them changes the
    // values drawn after it.
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> decimalsOf(0, MaxFixedDecimals);
    std::uniform_int_distribution<int> shiftOf(1, 60);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    auto anyBits = [&] { return std::bit_cast<double>(random()); };
    auto exactTie = [&] {
        const auto whole = static_cast<double>(random() % 2'000'000) - 1'000'000.0;
        // The minus binds before the remainder, so the exponent runs from -10 to 0: a shift of 13
        // gives -2, and 5 becomes 1.25, an exact tie at one decimal.
        return whole + std::ldexp(static_cast<double>(random() % 1024), -shiftOf(random) % 11);
    };
    auto nearTie = [&] {
        const int decimals = decimalsOf(random) % 9;
        const double step = std::pow(10.0, -decimals);
        // With 2 decimals the step is 0.01, and 1.234 becomes 1.23 + 0.005 = 1.235, which binary
        // can mostly hold only as a neighbour just above or below the tie.
        return std::round(coordinate(random) / step) * step + step / 2;
    };
    auto drawing = [&] { return std::round(coordinate(random) * 1e4) / 1e4; };
    auto small = [&] { return std::ldexp(coordinate(random), -shiftOf(random)); };
    // Reaches about 5.8e21, so the values fall on both sides of 2^64.
    auto large = [&] { return std::ldexp(coordinate(random), shiftOf(random)); };
    const std::function<double()> kinds[] = {anyBits, exactTie, nearTie, drawing, small, large};
    std::vector<double> values;
    for (const auto& kind : kinds) {
        for (int i = 0; i < perKind; ++i) {
            values.push_back(kind());
        }
    }
    return values;
}

// Values where a formatter can go wrong: signed zeros, ties and their neighbours at every
// number of decimals, carries into the whole part, the bounds of the integer paths, the
// smallest and largest doubles, infinities and NaNs.
std::vector<double> EdgeValues() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.95,
                                  9.995,
                                  99999999.5,
                                  99999999.49999999,
                                  1e8,
                                  -1e8,
                                  99999999.99999999,
                                  1.0 / 3,
                                  2.0 / 3,
                                  0.1,
                                  2.675,
                                  1.0005,
                                  6.123233995736766e-17,
                                  0x1p-11,
                                  0x1p-26,
                                  0x1p-63,
                                  0x1p-64,
                                  0x1p-65,
                                  0x1p26,
                                  0x1p27,
                                  0x1p52,
                                  0x1p53 + 2,
                                  0x1p63,
                                  18446744073709549568.0,
                                  18446744073709551616.0,
                                  1e20,
                                  1e300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  inf,
                                  -inf,
                                  std::nan(""),
                                  -std::nan("")};
    // The factors put ties and carries at each scale: at exponent 0 and no decimals, 9.5 goes to
    // "10" and 99999999.5 to "100000000", one digit longer.
    for (int exponent = -20; exponent <= 20; ++exponent) {
        const double power = std::pow(10.0, exponent);
        values.insert(values.end(), {power, 5 * power, 9.5 * power, 99999999.5 * power});
    }
    // The size is taken before the loop because the loop appends to the same vector; reading
    // values.size() in the condition would never let it end.
    const size_t base = values.size();
    for (size_t i = 0; i < base; ++i) {
        values.push_back(std::nextafter(values[i], 0.0));
        values.push_back(std::nextafter(values[i], inf));
    }
    const size_t signless = values.size();
    // Negating after the neighbours were added gives them both signs too, so the list ends six
    // times as long as it was before the two loops.
    for (size_t i = 0; i < signless; ++i) {
        values.push_back(-values[i]);
    }
    return values;
}

} // namespace

TEST(FixedReal, FormatsTable) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Texts belong to the double a literal becomes, not to its digits: 9007199254740993.0 is 2^53
    // + 1, which has no double of its own and is already 9007199254740992 when formatted. A null
    // text takes the library's instead, for numbers too long to write out.
    const Case cases[] = {
        {0.0, 0, "0"},
        {-0.0, 3, "-0.000"},
        {12.5, 3, "12.500"},
        {-0.0000001, 6, "-0.000000"},
        {0.5, 0, "0"}, // ties go to the even neighbour
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {-2.5, 0, "-2"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {0.1, 20, "0.10000000000000000555"},
        {2.675, 2, "2.67"}, // just below the tie in binary
        {1.0005, 3, "1.000"},
        {123456789.123456789, 6, "123456789.123457"},
        {4503599627370496.5, 0, "4503599627370496"},
        {9007199254740993.0, 1, "9007199254740992.0"},
        {18446744073709549568.0, 2, "18446744073709549568.00"},
        {18446744073709551616.0, 0, "18446744073709551616"},
        {1e300, 0, nullptr},
        {std::numeric_limits<double>::denorm_min(), 20, "0.00000000000000000000"},
        {-std::numeric_limits<double>::max(), 3, nullptr},
        {inf, 2, "inf"},
        {-inf, 2, "-inf"},
        {std::nan(""), 2, "nan"},
        {3.25, -4, "3"},
        {3.25, 40, "3.25000000000000000000"},
    };
    for (const Case& c : cases) {
        const std::string expected =
            c.text != nullptr ? c.text : LibraryText(c.value, std::clamp(c.decimals, 0, 20));
        EXPECT_EQ(Fixed(c.value, c.decimals), expected) << c.value << " " << c.decimals;
    }
}

// Every kind of double at every number of decimals gives the text of the library conversion,
// and the trimmed text that text without its trailing zeros.
TEST(FixedReal, SameTextAsLibraryForEdgeAndRandomValues) {
    std::vector<double> values = EdgeValues();
    const std::vector<double> sample = SampleValues(20261214, 20'000);
    values.insert(values.end(), sample.begin(), sample.end());
    int mismatches = 0;
    for (int decimals = 0; decimals <= MaxFixedDecimals; ++decimals) {
        // After ten mismatches the inner loop ends at once for the remaining decimals too, so a
        // broken formatter does not flood the log.
        for (size_t i = 0; i < values.size() && mismatches < 10; ++i) {
            const double value = values[i];
            const std::string expected = LibraryText(value, decimals);
            const std::string text = Fixed(value, decimals);
            const std::string trimmed = Trimmed(value, decimals);
            if (text != expected || trimmed != LibraryTrimmed(value, decimals)) {
                ++mismatches;
                // Hexfloat shows the exact double, which a rounded decimal print could confuse
                // with its neighbour.
                ADD_FAILURE() << std::hexfloat << value << " at " << decimals << ": " << text
                              << ", " << trimmed << " from " << expected;
            }
        }
    }
}

// Covers where trimming meets rounding: 0.96 at one decimal carries to "1.0" and keeps that zero,
// -1e-12 rounds to zero but keeps its sign, and at 0 decimals no point is added.
TEST(FixedReal, TrimmedKeepsOneDecimal) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 9, "0.0"},
        {-0.0, 3, "-0.0"},
        {-1e-12, 9, "-0.0"},
        {12.5, 9, "12.5"},
        {2.6, 0, "3"},
        {100.0, 0, "100"},
        {7.0, 1, "7.0"},
        {0.96, 1, "1.0"},
        {99999999.96, 1, "100000000.0"},
        {1.0 / 3, 9, "0.333333333"},
        {0.125, 2, "0.12"},
        {1e20, 2, "100000000000000000000.0"},
        {0.1, 20, "0.10000000000000000555"},
        {3.25, 40, "3.25"},
        {3.25, -4, "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trimmed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    }
}

TEST(FixedReal, DecimalCommaLocaleDoesNotChangeNumbers) {
    test_support::ScopedCommaLocale comma;
    // Stops here if the locale did not take effect, since the check below would then pass without
    // proving anything.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(Fixed(1234.5, 2), "1234.50");
}
