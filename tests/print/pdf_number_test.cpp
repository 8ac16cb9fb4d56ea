// The four-decimal numbers of page coordinates: the fast road gives exactly what the exact
// formatter gives.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/number_text.h"
#include "print/pdf_number.h"

namespace print {
namespace {

// Appends to an empty string, so the result is the number's text alone, which both tests compare
// with the exact formatter's.
std::string Fixed4(double value) {
    std::string text;
    AppendPdfFixed4(text, value);
    return text;
}

TEST(PdfNumber, FourDecimalsMatchTheExactFormatterAtTiesSignsAndLimits) {
    // Values such as 0.00015 lie near a tie in the fourth decimal, and 0.99995 near a carry into
    // the whole part.
    const double values[] = {0.0,         -0.0,        0.00005,
                             0.00015,     0.00025,     1.23455,
                             -1.23455,    28.34645,    -0.00004,
                             -0.00006,    0.99995,     9999.99995,
                             1e13 + 0.5,  1e15,        -1e20,
                             123.4,       841.8897638, std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (double value : values) {
        // Comparing texts lets NaN match, which as a number never equals itself.
        EXPECT_EQ(Fixed4(value), platform::FormatRealFixed(value, 4)) << value;
    }
}

TEST(PdfNumber, RandomPageCoordinatesMatchTheExactFormatter) {
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> page(-5000, 5000);
    std::uniform_int_distribution<int> tenThousandths(-50000000, 50000000);
    for (int i = 0; i < 200000; ++i) {
        // Odd turns give multiples of 0.00005 up to 2500 either way: 3 / 20000.0 is about 0.00015,
        // halfway between two four-decimal numbers, which uniform draws would rarely hit.
        const double value = i % 2 == 0 ? page(random) : tenThousandths(random) / 20000.0;
        ASSERT_EQ(Fixed4(value), platform::FormatRealFixed(value, 4)) << value;
    }
}

} // namespace
} // namespace print
