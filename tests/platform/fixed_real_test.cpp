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

using namespace platform;

namespace {

// What the writers put out before the integer formatter: the library's fixed conversion.
std::string LibraryText(double value, int decimals) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string Fixed(double value, int decimals) {
    FixedRealBuffer buffer;
    return std::string(FormatFixed(buffer, value, decimals));
}

} // namespace

TEST(FixedReal, FormatsTable) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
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

// Every kind of double (any bit pattern, exact ties, values near ties, drawing coordinates) at
// every number of decimals gives the text of the library conversion.
TEST(FixedReal, SameTextAsLibraryForRandomValues) {
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<int> decimalsOf(0, MaxFixedDecimals);
    std::uniform_int_distribution<int> shiftOf(1, 60);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    auto anyBits = [&] { return std::bit_cast<double>(random()); };
    auto exactTie = [&] {
        const auto whole = static_cast<double>(random() % 2'000'000) - 1'000'000.0;
        return whole + std::ldexp(static_cast<double>(random() % 1024), -shiftOf(random) % 11);
    };
    auto nearTie = [&] {
        const int decimals = decimalsOf(random) % 9;
        const double step = std::pow(10.0, -decimals);
        return std::round(coordinate(random) / step) * step + step / 2;
    };
    auto drawing = [&] { return std::round(coordinate(random) * 1e4) / 1e4; };
    auto small = [&] { return std::ldexp(coordinate(random), -shiftOf(random)); };
    auto large = [&] { return std::ldexp(coordinate(random), shiftOf(random)); };
    const std::function<double()> kinds[] = {anyBits, exactTie, nearTie, drawing, small, large};
    int mismatches = 0;
    for (const auto& kind : kinds) {
        for (int i = 0; i < 60'000 && mismatches < 10; ++i) {
            const double value = kind();
            const int decimals = decimalsOf(random);
            const std::string expected = LibraryText(value, decimals);
            const std::string text = Fixed(value, decimals);
            if (text != expected) {
                ++mismatches;
                ADD_FAILURE() << std::hexfloat << value << " at " << decimals << ": " << text
                              << " instead of " << expected;
            }
        }
    }
}

TEST(FixedReal, DecimalCommaLocaleDoesNotChangeNumbers) {
    test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(Fixed(1234.5, 2), "1234.50");
}
