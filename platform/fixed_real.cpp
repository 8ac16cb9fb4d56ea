#include "platform/fixed_real.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

using Wide = unsigned __int128;

constexpr std::array<uint64_t, 20> MakePowersOfTen() {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}
constexpr std::array<uint64_t, 20> PowersOfTen = MakePowersOfTen();
constexpr uint64_t LargestPowerOfTen = PowersOfTen.back();

Wide PowerOfTen(int exponent) {
    if (exponent < static_cast<int>(PowersOfTen.size())) {
        return PowersOfTen[static_cast<size_t>(exponent)];
    }
    return static_cast<Wide>(LargestPowerOfTen) * PowersOfTen[static_cast<size_t>(exponent) - 19];
}

constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> DigitPairs = MakeDigitPairs();

// The decimal digits of value ending just before end, at least minDigits of them (zeros in
// front); returns where they begin.
char* DigitsBefore(char* end, uint64_t value, int minDigits) {
    char* first = end;
    while (value >= 100) {
        first -= 2;
        std::memcpy(first, &DigitPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        first -= 2;
        std::memcpy(first, &DigitPairs[2 * value], 2);
    } else {
        *--first = static_cast<char>('0' + value);
    }
    while (end - first < minDigits) {
        *--first = '0';
    }
    return first;
}

char* WideDigitsBefore(char* end, Wide value, int minDigits) {
    while (value > UINT64_MAX) {
        end = DigitsBefore(end, static_cast<uint64_t>(value % LargestPowerOfTen), 19);
        value /= LargestPowerOfTen;
        minDigits -= 19;
    }
    return DigitsBefore(end, static_cast<uint64_t>(value), minDigits);
}

// value * 10^decimals rounded half to even, for finite values of magnitude below 2^64: the
// product of the 53-bit mantissa and 10^20 stays below 2^120, so nothing is rounded on the way.
Wide ScaledFraction(uint64_t mantissa, int shift, int decimals) {
    constexpr int ProductBits = 120;
    if (shift > ProductBits) {
        return 0;
    }
    const Wide product = static_cast<Wide>(mantissa) * PowerOfTen(decimals);
    Wide scaled = product >> shift;
    const Wide rest = product & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (scaled & 1) != 0)) {
        ++scaled;
    }
    return scaled;
}

// The whole part, the point and the decimals of scaled / 10^decimals, ending just before end.
// Below 2^64 all digits are written at once and the whole part moved to make room for the point,
// which spares the division by a power of ten that is not known in advance.
char* ScaledDigitsBefore(char* end, Wide scaled, int decimals) {
    if (scaled <= UINT64_MAX) {
        char* first = DigitsBefore(end, static_cast<uint64_t>(scaled), decimals + 1);
        if (decimals == 0) {
            return first;
        }
        char* const point = end - decimals - 1;
        std::memmove(first - 1, first, static_cast<size_t>(point + 1 - first));
        *point = '.';
        return first - 1;
    }
    const Wide unit = PowerOfTen(decimals);
    if (decimals > 0) {
        end = WideDigitsBefore(end, scaled % unit, decimals);
        *--end = '.';
    }
    return WideDigitsBefore(end, scaled / unit, 1);
}

std::string_view LibraryFixed(FixedRealBuffer& buffer, double value, int decimals) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
}

} // namespace

std::string_view FormatFixed(FixedRealBuffer& buffer, double value, int decimals) {
    decimals = std::clamp(decimals, 0, MaxFixedDecimals);
    constexpr double TwoTo64 = 18446744073709551616.0;
    if (!(std::fabs(value) < TwoTo64)) {
        return LibraryFixed(buffer, value, decimals);
    }
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto exponentBits = static_cast<int>((bits >> 52) & 0x7ff);
    constexpr uint64_t ImplicitBit = uint64_t{1} << 52;
    const uint64_t fraction = bits & (ImplicitBit - 1);
    const uint64_t mantissa = exponentBits == 0 ? fraction : fraction | ImplicitBit;
    const int exponent = (exponentBits == 0 ? 1 : exponentBits) - 1075;

    char* const end = buffer.data() + buffer.size();
    char* first = end;
    if (exponent >= 0) {
        first -= decimals;
        std::memset(first, '0', static_cast<size_t>(decimals));
        if (decimals > 0) {
            *--first = '.';
        }
        first = DigitsBefore(first, mantissa << exponent, 1);
    } else {
        first = ScaledDigitsBefore(first, ScaledFraction(mantissa, -exponent, decimals), decimals);
    }
    if ((bits >> 63) != 0) {
        *--first = '-';
    }
    return std::string_view(first, static_cast<size_t>(end - first));
}

} // namespace platform
