/*
 * Walks EUC-JP text once and rebuilds it as Shift-JIS, choosing by the first byte whether one or
 * two bytes are consumed.
 */
#include "exchange/text/euc_jp_text.h"

namespace exchange {
namespace {

constexpr unsigned char SingleShift2 = 0x8E;

bool IsHalfWidthKana(unsigned char c) {
    return c >= 0xA1 && c <= 0xDF;
}

void AppendJisX0208(std::string& out, unsigned char first, unsigned char second) {
    // 0xA4 0xA2 is row 3, cell 1, so n is 283; 283 / 188 gives lead 0x82, and the rest 95 gives
    // 0x9F, moved on to trail 0xA0.
    int row = (first & 0x7F) - 0x21;
    int cell = (second & 0x7F) - 0x21;
    int n = 94 * row + cell;
    int lead = n / 188 + 0x81;
    // Lead bytes skip 0xA0 to 0xDF, where Shift-JIS has its half-width katakana.
    if (lead > 0x9F) {
        lead += 0x40;
    }
    int trail = n % 188 + 0x40;
    // Shift-JIS has no trail byte 0x7F.
    if (trail > 0x7E) {
        ++trail;
    }
    out += static_cast<char>(lead);
    out += static_cast<char>(trail);
}

} // namespace

std::string EucToSjis(std::string_view euc) {
    size_t nul = euc.find('\0');
    if (nul != std::string_view::npos) {
        euc = euc.substr(0, nul);
    }
    std::string out;
    out.reserve(euc.size());
    size_t i = 0;
    while (i < euc.size()) {
        auto c = static_cast<unsigned char>(euc[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 == euc.size()) {
            break;
        }
        auto next = static_cast<unsigned char>(euc[i + 1]);
        if (IsEucJpLeadByte(c)) {
            AppendJisX0208(out, c, next);
            i += 2;
        } else if (c == SingleShift2 && IsHalfWidthKana(next)) {
            out += static_cast<char>(next);
            i += 2;
        } else {
            out += static_cast<char>(c & 0x7F);
            ++i;
        }
    }
    return out;
}

} // namespace exchange
