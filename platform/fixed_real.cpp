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

// A finite double as mantissa * 2^exponent and its sign bit.
struct BinaryReal {
    uint64_t mantissa;
    int exponent;
    bool negative;
};

BinaryReal SplitReal(double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto exponentBits = static_cast<int>((bits >> 52) & 0x7ff);
    constexpr uint64_t ImplicitBit = uint64_t{1} << 52;
    const uint64_t fraction = bits & (ImplicitBit - 1);
    return {exponentBits == 0 ? fraction : fraction | ImplicitBit,
            (exponentBits == 0 ? 1 : exponentBits) - 1075, (bits >> 63) != 0};
}

// The quick path covers what drawings and tool paths hold: magnitudes below 10^8 with up to 16
// decimals, where the whole part fits eight digits and the decimals, padded to 16, one uint64.
constexpr double QuickLimit = 1e8;
constexpr int QuickMaxDecimals = 16;
constexpr uint64_t EightDigitLimit = PowersOfTen[8];
constexpr uint64_t AsciiZeros = 0x3030303030303030;
static_assert(std::endian::native == std::endian::little, "digit bytes are stored first-lowest");

// n below 10^8 as eight decimal digits, one in each byte, the first in the lowest byte: the
// divisions by 10^4, 100 and 10 run side by side in the lanes of one word.
[[gnu::always_inline]] inline uint64_t EightDigitBytes(uint64_t n) {
    const uint64_t halves = (n / 10000) | ((n % 10000) << 32);
    const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
    const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
    return tens | ((pairs - tens * 10) << 8);
}

// Leading zeros of digit bytes are their low zero bytes, trailing zeros their high zero bytes.
int LeadingZeroDigits(uint64_t digits) {
    return std::countr_zero(digits) / 8;
}
int TrailingZeroDigits(uint64_t digits) {
    return std::countl_zero(digits) / 8;
}

char* StoreDigitBytes(char* out, uint64_t digits) {
    const uint64_t text = digits + AsciiZeros;
    std::memcpy(out, &text, sizeof text);
    return out + sizeof text;
}

// A magnitude rounded half to even to its decimals: whole part and the decimals as an integer
// below 10^decimals.
struct RoundedFixed {
    uint64_t whole;
    uint64_t decimals;
};

// Below 2^-11 (shift 64 and more) the whole part is 0 and stays 0, as nothing that small rounds
// up to 1. Kept out of line so the common path stays short.
[[gnu::noinline]] RoundedFixed RoundTinyFixed(uint64_t mantissa, int shift, int decimals) {
    return {0, static_cast<uint64_t>(ScaledFraction(mantissa, shift, decimals))};
}

// mantissa * 2^-shift with decimals decimals, rounded half to even as ScaledFraction rounds, for
// magnitudes below 10^8 (so shift is at least 26) and at most QuickMaxDecimals decimals. Below
// shift 64 the fraction bits times 10^decimals stay below 2^117 and half a unit of the last
// decimal fits 64 bits, so the tie to even is one addition: half - 1, plus 1 when the truncated
// last digit is odd, carries into the kept bits exactly when the rest rounds up.
inline RoundedFixed RoundFixed(uint64_t mantissa, int shift, int decimals) {
    if (shift >= 64) {
        return RoundTinyFixed(mantissa, shift, decimals);
    }
    const uint64_t unit = PowersOfTen[static_cast<size_t>(decimals)];
    const uint64_t whole = mantissa >> shift;
    const Wide product = static_cast<Wide>(mantissa & ((uint64_t{1} << shift) - 1)) * unit;
    const auto truncated = static_cast<uint64_t>(product >> shift);
    const uint64_t lastDigit = decimals > 0 ? truncated : whole;
    const Wide biased = product + ((uint64_t{1} << (shift - 1)) - 1) + (lastDigit & 1);
    const auto fraction = static_cast<uint64_t>(biased >> shift);
    return fraction == unit ? RoundedFixed{whole + 1, 0} : RoundedFixed{whole, fraction};
}

// The decimals after the point: all of them, or without their trailing zeros down to one. The
// digit bytes are stored whole; only the end returned counts. Trimmed decimals that are all
// zeros (whole numbers) or end within the first eight digits skip the digits they would cut.
template <bool Trim> char* WriteDecimalDigits(char* out, uint64_t value, int decimals) {
    if (Trim && value == 0) {
        *out = '0';
        return out + 1;
    }
    if (decimals <= 8) {
        const uint64_t digits =
            EightDigitBytes(value * PowersOfTen[8 - static_cast<size_t>(decimals)]);
        StoreDigitBytes(out, digits);
        return out + (Trim ? 8 - TrailingZeroDigits(digits) : decimals);
    }
    const uint64_t padded = value * PowersOfTen[16 - static_cast<size_t>(decimals)];
    const uint64_t high = EightDigitBytes(padded / EightDigitLimit);
    const uint64_t lowValue = padded % EightDigitLimit;
    StoreDigitBytes(out, high);
    if (Trim && lowValue == 0) {
        return out + 8 - TrailingZeroDigits(high);
    }
    const uint64_t low = EightDigitBytes(lowValue);
    StoreDigitBytes(out + 8, low);
    return out + (Trim ? 16 - TrailingZeroDigits(low) : decimals);
}

// The text written forward at out, or nullptr when the value is outside the quick path. Writes
// at most 26 characters.
template <bool Trim> char* WriteQuickFixed(char* out, double value, int decimals) {
    if (!(std::fabs(value) < QuickLimit) || decimals > QuickMaxDecimals) {
        return nullptr;
    }
    const BinaryReal real = SplitReal(value);
    const RoundedFixed rounded = RoundFixed(real.mantissa, -real.exponent, decimals);
    if (rounded.whole >= EightDigitLimit) {
        return nullptr;
    }
    *out = '-';
    out += real.negative ? 1 : 0;
    const uint64_t whole = EightDigitBytes(rounded.whole);
    const int leading = std::min(LeadingZeroDigits(whole), 7);
    const uint64_t wholeText = (whole + AsciiZeros) >> (8 * leading);
    std::memcpy(out, &wholeText, sizeof wholeText);
    out += 8 - leading;
    if (decimals == 0) {
        return out;
    }
    *out++ = '.';
    return WriteDecimalDigits<Trim>(out, rounded.decimals, decimals);
}

std::string_view LibraryFixed(FixedRealBuffer& buffer, double value, int decimals) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
}

} // namespace

std::string_view FormatFixed(FixedRealBuffer& buffer, double value, int decimals) {
    decimals = std::clamp(decimals, 0, MaxFixedDecimals);
    if (const char* quickEnd = WriteQuickFixed<false>(buffer.data(), value, decimals)) {
        return std::string_view(buffer.data(), static_cast<size_t>(quickEnd - buffer.data()));
    }
    constexpr double TwoTo64 = 18446744073709551616.0;
    if (!(std::fabs(value) < TwoTo64)) {
        return LibraryFixed(buffer, value, decimals);
    }
    const BinaryReal real = SplitReal(value);

    char* const end = buffer.data() + buffer.size();
    char* first = end;
    if (real.exponent >= 0) {
        first -= decimals;
        std::memset(first, '0', static_cast<size_t>(decimals));
        if (decimals > 0) {
            *--first = '.';
        }
        first = DigitsBefore(first, real.mantissa << real.exponent, 1);
    } else {
        first = ScaledDigitsBefore(first, ScaledFraction(real.mantissa, -real.exponent, decimals),
                                   decimals);
    }
    if (real.negative) {
        *--first = '-';
    }
    return std::string_view(first, static_cast<size_t>(end - first));
}

char* WriteFixedTrimmed(char* out, double value, int decimals) {
    decimals = std::clamp(decimals, 0, MaxFixedDecimals);
    if (char* quickEnd = WriteQuickFixed<true>(out, value, decimals)) {
        return quickEnd;
    }
    FixedRealBuffer buffer;
    std::string_view text = FormatFixed(buffer, value, decimals);
    // Only the last decimals - 1 characters may go, so the digit after the point stays.
    for (int removable = decimals - 1; removable > 0 && text.ends_with('0'); --removable) {
        text.remove_suffix(1);
    }
    return std::copy(text.begin(), text.end(), out);
}

} // namespace platform
