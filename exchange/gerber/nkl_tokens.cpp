/*
 * Cuts a byte stream into words, numbers and ";", and turns number text into 32-bit integers.
 * NextNklToken skips separators, and the first byte after them decides whether ReadNumber or
 * ReadWord takes over. The end of a token often shows only at the byte after it, so a byte that
 * belongs to the next token goes back through Unread, and Read hands it out first. "PA100,-20;"
 * thus gives PA, 100, -20 and ";".
 */
#include <algorithm>
#include <limits>

#include "exchange/gerber/nkl_import.h"

namespace exchange {
namespace {

// Bytes of 0x80 and above count as separators: the machines compare them as signed characters.
bool IsSeparator(int c) {
    // End (-1) also passes this test, so callers check for it first; the skipping loop would
    // otherwise never stop.
    return c == ';' || c == ',' || static_cast<signed char>(c) <= 0x20;
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool IsSign(int c) {
    return c == '+' || c == '-';
}

} // namespace

bool IsNklNumberChar(int c) {
    return IsSign(c) || IsDigit(c) || c == '.';
}

int NklTokenReader::Read() {
    if (m_pending != NoPending) {
        int c = m_pending;
        m_pending = NoPending;
        return c;
    }
    if (m_finished) {
        // Once the source has ended it is not asked again.
        return NklByteSource::End;
    }
    int c = m_source.Get();
    if (c == NklByteSource::End) {
        m_finished = true;
    }
    return c;
}

int NklTokenReader::NextNklToken() {
    m_token.clear();
    m_number = false;
    int c = Read();
    while (c != NklByteSource::End && c != ';' && IsSeparator(c)) {
        c = Read();
    }
    if (c == NklByteSource::End) {
        return 1;
    }
    if (c == ';') {
        m_token = ";";
        return 0;
    }
    if (IsNklNumberChar(c)) {
        ReadNumber(c);
        m_number = true;
        return 0;
    }
    return ReadWord(c) ? 0 : 1;
}

void NklTokenReader::ReadNumber(int first) {
    m_token.assign(1, static_cast<char>(first));
    bool started = !IsSign(first); // a digit or a point was taken
    bool point = first == '.';
    while (m_token.size() < NklTokenBytes) {
        int c = Read();
        if (c == NklByteSource::End) {
            return;
        }
        if (IsSign(c) && !started) {
            m_token.back() = static_cast<char>(c); // a run of signs counts as its last sign
        } else if (IsDigit(c) || (c == '.' && !point)) {
            point = point || c == '.';
            started = true;
            m_token.push_back(static_cast<char>(c));
        } else {
            // A space or comma is used up, while other bytes start the next token: "10-20" gives
            // 10 and -20, "1.5.2" gives 1.5 and .2.
            if (c == ';' || !IsSeparator(c)) {
                Unread(c);
            }
            return;
        }
    }
}

bool NklTokenReader::ReadWord(int first) {
    m_token.assign(1, static_cast<char>(first));
    while (m_token.size() < NklTokenBytes) {
        int c = Read();
        if (c == NklByteSource::End) {
            // After a read error the word may be cut short and could pass for another command.
            return !m_source.Failed();
        }
        if (IsSeparator(c) || IsNklNumberChar(c)) {
            if (c == ';' || !IsSeparator(c)) {
                Unread(c);
            }
            return true;
        }
        m_token.push_back(static_cast<char>(c));
    }
    return true;
}

int32_t NklNumberValue(const std::string& token) {
    // One above the largest int32_t, so that a negated magnitude can still reach the smallest one.
    // Capping at every digit keeps the multiplication by 10 within 64 bits.
    constexpr int64_t Limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && IsSign(token[i])) {
        negative = token[i] == '-';
        ++i;
    }
    // Truncation toward zero keeps the digits before the point only.
    int64_t magnitude = 0;
    for (; i < token.size() && IsDigit(token[i]); ++i) {
        magnitude = std::min(magnitude * 10 + (token[i] - '0'), Limit);
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace exchange
