// The helpers of the DXF stream that never touch its file: tag strings, hexadecimal, dates,
// GUIDs, table names, escapes, case and lineweights.

#include "exchange/dwg/dxffile/dxf_stream.h"

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/text/character_escapes.h"
#include "exchange/text/code_page_text.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/byte_order.h"
#include "platform/cp932.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <random>

namespace dwg {
namespace {

// BytesToHex looks digits up here, so hexadecimal is written in upper case, while HexDigitValue
// reads both cases.
constexpr char HexDigits[] = "0123456789ABCDEF";
// The position in the table is the index itself, so an entry inserted or moved would change what
// every later index means. Indexes 24 to 28 and 31 all hold -3, which matters to the search in
// LineweightToIndex.
constexpr std::array<int, 32> Lineweights = {0,   5,   9,  13, 15, 18, 20,  25,  30,  35,  40,
                                             50,  53,  60, 70, 80, 90, 100, 106, 120, 140, 158,
                                             200, 211, -3, -3, -3, -3, -3,  -1,  -2,  -3};

// The -1 keeps "no digit" apart from the digit 0: HexToBuffer turns it into a zero, and
// DecodeUnicodeEscapes stops its digit loop on it.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Plain char may be signed, and then a byte from 0x80 up would be negative: the lead-byte tests,
// the range tests and the shifts that build double-byte units need the unsigned value.
unsigned char ByteAt(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// Length of the character at i: 2 for a lead byte with a byte after it, else 1. Escapes of
// exchange text use the exchange lead bytes, names and case the code page's.
size_t ExchangeCharLength(std::string_view text, size_t i) {
    // A lead byte that is the last byte of the text counts as one byte, so a loop stepping by this
    // length never runs past the end.
    return exchange::IsExchangeLeadByte(ByteAt(text, i)) && i + 1 < text.size() ? 2 : 1;
}

size_t Cp932CharLength(std::string_view text, size_t i) {
    return platform::IsCp932LeadByte(ByteAt(text, i)) && i + 1 < text.size() ? 2 : 1;
}

// Replaces every single-byte occurrence of from (double-byte characters are never looked into).
std::string ReplaceSingleBytes(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    // from must not be empty: it would match everywhere without moving i, and the loop would not
    // end. The replacement is not scanned again, so "^" to "^ " does not meet its own caret.
    for (size_t i = 0; i < text.size();) {
        const size_t length = ExchangeCharLength(text, i);
        if (length == 1 && text.substr(i, from.size()) == from) {
            out += to;
            i += from.size();
            continue;
        }
        out += text.substr(i, length);
        i += length;
    }
    return out;
}

// Lower-case letters are missing because MakeTableName upper-cases the name before it asks. The
// asterisk passes only as the first byte: "*A" stays as it is, "A*B" becomes "A_B".
bool IsTableNameByte(unsigned char c, bool first) {
    return c < 0x20 || c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '|' ||
           c == '_' || c == '$' || c == '-' || (first && c == '*');
}

// The length of the longest head of at most limit bytes that splits no double-byte character.
size_t CutLength(std::string_view text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = Cp932CharLength(text, end);
        // A lead byte with nothing after it has length 1 and would pass the size test. It is left
        // out when it would be the last byte the limit allows, so a head cut to full length does
        // not end in half a character. With limit 26, a double-byte character starting at byte 25
        // is dropped as well and 25 bytes remain.
        const bool leadAtEnd = length == 1 && platform::IsCp932LeadByte(ByteAt(text, end));
        if (end + length > limit || (leadAtEnd && end + 1 == limit)) {
            break;
        }
        end += length;
    }
    return end;
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // The year is counted from March, so that a leap day is the last day of its year and the month
    // formula needs no leap case. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day
    // 306: 584388 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero; taking 399 off a negative year first makes it round down,
    // which keeps yearOfEra within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The Julian day number of 1970-01-01.
constexpr double JulianDayOfUnixEpoch = 2440588.0;

} // namespace

std::string CDxfStream::GetTagValue(std::string_view tags, std::string_view key) {
    const size_t at = tags.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = tags.substr(at + key.size());
    // Without a comma find gives npos, and substr then takes the whole rest. In "A=1,B=2" the key
    // "B=" gives "2".
    return std::string(rest.substr(0, rest.find(',')));
}

bool CDxfStream::HasTag(std::string_view tags, std::string_view word) {
    return tags.find(word) != std::string_view::npos;
}

std::string CDxfStream::BytesToHex(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (uint8_t byte : bytes) {
        text += HexDigits[byte >> 4];
        text += HexDigits[byte & 0x0F];
    }
    return text;
}

int CDxfStream::HexToBuffer(std::string_view hex, std::span<uint8_t> destination) {
    size_t pos = 0;
    size_t count = 0;
    // An odd count means that the leading zero was left off, so the first digit is a byte of its
    // own: "ABC" decodes to 0A BC.
    if (hex.size() % 2 == 1 && count < destination.size()) {
        destination[count++] = static_cast<uint8_t>(std::max(0, HexDigitValue(hex[0])));
        pos = 1;
    }
    for (; pos + 1 < hex.size() && count < destination.size(); pos += 2) {
        const int high = std::max(0, HexDigitValue(hex[pos]));
        const int low = HexDigitValue(hex[pos + 1]);
        destination[count++] = low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low);
    }
    return static_cast<int>(count);
}

int CDxfStream::HexToByteArray(std::string_view hex, std::vector<uint8_t>& bytes) {
    // Rounding up gives the odd first digit its byte, so the array has exactly the size
    // HexToBuffer fills: three digits need two bytes.
    bytes.assign((hex.size() + 1) / 2, 0);
    const int count = HexToBuffer(hex, bytes);
    // Both "0" and "00" end here, so the returned count can be 1 while the array is empty; an
    // empty text returns 0.
    if (bytes.size() == 1 && bytes[0] == 0) {
        bytes.clear();
    }
    return count;
}

double CDxfStream::MillisecondsToDayFraction(int32_t milliseconds) {
    return DwgMillisecondsToDays(milliseconds);
}

// Splits the fraction into hours, minutes and milliseconds, truncating each: 0.51 is 12.24 hours,
// then 14.4 minutes, then 24000 ms, together 44064000.
int32_t CDxfStream::DayFractionToMilliseconds(double fraction) {
    const double hoursTotal = fraction * 24.0;
    const double hours = std::trunc(hoursTotal);
    const double minutesTotal = (hoursTotal - hours) * 60.0;
    const double minutes = std::trunc(minutesTotal);
    // The small addend lifts a product that rounding left just below a whole millisecond, which
    // the truncation would otherwise lower by one.
    const double millis = std::trunc((minutesTotal - minutes) * 60000.0 + 0.0000005);
    const double result = 60000.0 * (60.0 * hours + minutes) + millis;
    // A date from a file may hold anything; a value without a 32-bit form gives 0.
    if (!std::isfinite(result) || std::fabs(result) > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    // Converting a double outside the range of int32_t is undefined, so this cast relies on the
    // check above, which also catches NaN.
    return static_cast<int32_t>(result);
}

// Takes the calendar date from local time and drops the time of day. For 2000-01-01 the result is
// 10957 + 2440588 = 2451545.
double CDxfStream::GetCurrentJulianDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int64_t days =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    return static_cast<double>(days) + JulianDayOfUnixEpoch;
}

// The bytes come from the system's random source: a generator reseeded with the time in seconds
// handed out the same GUID twice within one second, so one save could give its drawing two
// equal GUIDs that must differ.
std::string CDxfStream::NewGuidText() {
    std::random_device source;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Each draw fills four bytes in a fixed byte order, so four draws make up the 16 bytes.
        platform::StoreLe32(bytes.data() + i, static_cast<uint32_t>(source()));
    }
    const std::string hex = BytesToHex(bytes);
    return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12) + "}";
}

std::string CDxfStream::MakeTableName(std::string_view name) const {
    if (m_version >= 2) {
        return std::string(name);
    }
    // Upper-casing has to come before the character check, which refuses lower-case letters:
    // "wall" would otherwise become "____".
    std::string upper = ToUpper(name);
    for (size_t i = 0; i < upper.size();) {
        const size_t length = Cp932CharLength(upper, i);
        if (length == 1 && !IsTableNameByte(ByteAt(upper, i), i == 0)) {
            upper[i] = '_';
        }
        i += length;
    }
    // A name of exactly 26 bytes goes through the cut too, since it may end in a lone lead byte.
    if (upper.size() >= TableNameLimit) {
        upper.resize(CutLength(upper, TableNameLimit));
    }
    return upper;
}

std::string CDxfStream::ToUpper(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        const size_t length = Cp932CharLength(out, i);
        // The second byte of a double-byte character can have the value of a lower-case letter;
        // changing it would produce a different character.
        if (length == 1 && out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
        i += length;
    }
    return out;
}

std::string CDxfStream::EscapeCaret(std::string_view text) {
    return ReplaceSingleBytes(text, "^", "^ ");
}

std::string CDxfStream::UnescapeCaret(std::string_view text) {
    return ReplaceSingleBytes(text, "^ ", "^");
}

// Carets already in the text are left alone, so a literal "^M" would read back as a carriage
// return unless EscapeCaret ran first and made it "^ M". Run afterwards, EscapeCaret would break
// the escapes written here.
std::string CDxfStream::EscapeLineBreaks(std::string_view text) {
    return ReplaceSingleBytes(ReplaceSingleBytes(text, "\r", "^M"), "\n", "^J");
}

std::string CDxfStream::ReplaceNameCharacters(std::string_view name,
                                              std::string_view forbidden) {
    std::string out(name);
    for (size_t i = 0; i < out.size();) {
        const size_t length = ExchangeCharLength(out, i);
        const unsigned char c = ByteAt(out, i);
        if (length == 1 && (c < 0x20 || c == 0x7F || forbidden.find(out[i]) != std::string::npos)) {
            out[i] = '_';
        }
        i += length;
    }
    return out;
}

// Belongs before UnescapeCaret when both are undone: "^ M" passes through here unchanged and then
// becomes "^M", while the other order would turn it into a carriage return.
std::string CDxfStream::UnescapeLineBreaks(std::string_view text) {
    return ReplaceSingleBytes(ReplaceSingleBytes(text, "^M", "\r"), "^J", "\n");
}

std::string CDxfStream::DigitsToBlanks(std::string_view text) {
    std::string out(text);
    // Going byte by byte is enough here, because the second byte of a code page 932 character is
    // never in the range of the digits. "A1B2" becomes "A B".
    for (char& c : out) {
        if (c >= '0' && c <= '9') {
            c = ' ';
        }
    }
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back())) != 0) {
        out.pop_back();
    }
    return out;
}

std::string CDxfStream::DecodeUnicodeEscapes(std::string_view text) {
    constexpr size_t EscapeLength = 7; // \U+ and four digits
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = ExchangeCharLength(text, i);
        // The length test leaves an escape cut off by the end of the text as ordinary characters,
        // and keeps the digit loop inside the text.
        const bool escape =
            length == 1 && text.substr(i, 3) == "\\U+" && i + EscapeLength <= text.size();
        if (!escape) {
            out += text.substr(i, length);
            i += length;
            continue;
        }
        uint32_t unit = 0;
        for (size_t d = i + 3; d < i + EscapeLength && HexDigitValue(text[d]) >= 0; ++d) {
            unit = unit * 16 + static_cast<uint32_t>(HexDigitValue(text[d]));
        }
        out += exchange::ShiftJisOfCodePoint(unit);
        i += EscapeLength;
    }
    return out;
}

std::string CDxfStream::Utf8ToCp932Escaped(std::string_view text) {
    return exchange::Utf8ToCp932Escaped(text);
}

// The sign is the reverse of strcmp: "abc" against "ABD" gives 1, because the first text sorts
// before the second.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::string upperA = CDxfStream::ToUpper(a);
    const std::string upperB = CDxfStream::ToUpper(b);
    size_t i = 0;
    size_t j = 0;
    while (i < upperA.size() && j < upperB.size()) {
        const size_t lengthA = Cp932CharLength(upperA, i);
        const size_t lengthB = Cp932CharLength(upperB, j);
        // The lead byte goes into the high half, so a double-byte character compares as one number
        // and sorts after every single byte.
        const unsigned unitA =
            lengthA == 2 ? ByteAt(upperA, i) << 8 | ByteAt(upperA, i + 1) : ByteAt(upperA, i);
        const unsigned unitB =
            lengthB == 2 ? ByteAt(upperB, j) << 8 | ByteAt(upperB, j + 1) : ByteAt(upperB, j);
        if (unitA != unitB) {
            return unitA < unitB ? 1 : -1;
        }
        i += lengthA;
        j += lengthB;
    }
    if (i == upperA.size() && j == upperB.size()) {
        return 0;
    }
    // One text is the head of the other here, and the shorter sorts first: "AB" against "ABC"
    // gives 1.
    return i == upperA.size() ? 1 : -1;
}

double RadiansToDegrees(double radians) {
    return radians * 57.29577951308232;
}

double DegreesToRadians(double degrees) {
    return degrees * 0.017453292519943295;
}

int LineweightFromIndex(int index) {
    return index >= 0 && index < static_cast<int>(Lineweights.size())
               ? Lineweights[static_cast<size_t>(index)]
               : -3;
}

int LineweightToIndex(int lineweight) {
    // The search runs from the end because -3 occurs several times: it finds index 31, where a
    // forward search would stop at 24.
    for (int index = static_cast<int>(Lineweights.size()) - 1; index >= 0; --index) {
        if (Lineweights[static_cast<size_t>(index)] == lineweight) {
            return index;
        }
    }
    return 29;
}

std::string CutToBytes(std::string_view text, size_t limit) {
    return std::string(text.substr(0, CutLength(text, limit)));
}

} // namespace dwg
