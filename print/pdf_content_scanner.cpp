// Tokenising a decoded content stream or CMap held in memory by its object.

#include "print/pdf_hex.h"
#include "print/pdf_items.h"

#include <array>
#include <cstring>

namespace print {
namespace {

// The values are single bits, so one byte can be in several classes at once: '5' carries HexDigit
// and NumberChar, 4 | 8 = 12. Regular is the absence of bits and can't be tested with Is, which
// would give false for it.
enum CharClass : uint8_t { Regular = 0, Space = 1, Delimiter = 2, HexDigit = 4, NumberChar = 8 };

constexpr std::array<uint8_t, 256> MakeClassTable() {
    std::array<uint8_t, 256> table{};
    for (char c : {'\0', '\t', '\n', '\f', '\r', ' '}) {
        table[static_cast<uint8_t>(c)] |= Space;
    }
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) {
        table[static_cast<uint8_t>(c)] |= Delimiter;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[c] |= HexDigit | NumberChar;
    }
    // One pass sets both cases: c + 'a' - 'A' moves 'A' (65) on to 'a' (97).
    for (int c = 'A'; c <= 'F'; ++c) {
        table[c] |= HexDigit;
        table[c + 'a' - 'A'] |= HexDigit;
    }
    for (char c : {'+', '-', '.'}) {
        table[static_cast<uint8_t>(c)] |= NumberChar;
    }
    return table;
}

constexpr std::array<uint8_t, 256> ClassTable = MakeClassTable();

bool Is(uint8_t c, CharClass kind) {
    return (ClassTable[c] & kind) != 0;
}

// Matched in this order at the current position, whatever follows: the longer operators that
// share a first letter with a shorter one come first.
constexpr std::array<std::string_view, 73> ContentOperators = {
    "BDC", "BMC", "EMC", "scn", "SCN", "b*", "B*", "BI", "BT", "BX", "cm", "cs", "CS", "d0", "d1",
    "Do",  "DP",  "EI",  "ET",  "EX",  "f*", "gs", "ID", "MP", "re", "rg", "RG", "ri", "sc", "SC",
    "sh",  "T*",  "Tc",  "Td",  "TD",  "Tf", "Tj", "TJ", "TL", "Tm", "Tr", "Ts", "Tw", "Tz", "W*",
    "b",   "B",   "c",   "d",   "f",   "F",  "g",  "G",  "h",  "i",  "j",  "J",  "k",  "K",  "l",
    "m",   "M",   "n",   "q",   "Q",   "s",  "S",  "v",  "w",  "W",  "y",  "'",  "\""};

// Reads within a buffer it does not own. The position never passes the length, because every step
// forward follows an AtEnd or Has check; the subtraction in Has relies on this, as it would wrap
// around otherwise.
class ContentCursor {
public:
    ContentCursor(const uint8_t* data, size_t length, size_t position)
        : m_data(data), m_length(length), m_position(position) {}

    bool AtEnd() const { return m_position >= m_length; }
    // Has no bounds check of its own: callers ask AtEnd, or Has for a look further ahead, before
    // they peek.
    uint8_t Peek(size_t ahead = 0) const { return m_data[m_position + ahead]; }
    bool Has(size_t count) const { return m_length - m_position >= count; }
    size_t Position() const { return m_position; }

    // False when the buffer ends inside a comment or after the whitespace.
    bool SkipSpaceAndComments() {
        while (!AtEnd()) {
            if (Is(Peek(), Space)) {
                ++m_position;
            } else if (Peek() == '%') {
                // Stops at the line end without taking it; the outer loop then skips it as white
                // space.
                while (!AtEnd() && Peek() != '\r' && Peek() != '\n') {
                    ++m_position;
                }
            } else {
                return true;
            }
        }
        return false;
    }

    // Chooses the reader by the first byte and needs at least one byte left, which
    // SkipSpaceAndComments returning true guarantees. Numbers are tried before operators, so
    // "12.5Tf" gives "12.5" and then "Tf" without a blank between them.
    std::string Token() {
        uint8_t c = Peek();
        if (c == '(') {
            return LiteralString();
        }
        if (c == '/') {
            return Name();
        }
        if (c == '<' || c == '>') {
            return AngleToken(c);
        }
        if (c == '[' || c == ']' || c == '{' || c == '}') {
            ++m_position;
            return std::string(1, static_cast<char>(c));
        }
        if (Is(c, NumberChar)) {
            return Run(NumberChar);
        }
        return OperatorOrWord();
    }

private:
    // Gives the decoded bytes between one opening and one closing parenthesis, so the first
    // character still tells a string from other tokens. Nested pairs are kept: in "(a(b)c)" depth
    // goes 0, 1, 0, and only the last ")" ends the string. The closing parenthesis is added even
    // when the data ends first.
    std::string LiteralString() {
        std::string token = "(";
        ++m_position;
        int depth = 0;
        while (!AtEnd()) {
            uint8_t c = m_data[m_position++];
            // An escaped parenthesis goes through Escape and so never changes the depth.
            if (c == '\\') {
                Escape(token);
                continue;
            }
            if (c == ')' && depth == 0) {
                break;
            }
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            token.push_back(static_cast<char>(c));
        }
        token.push_back(')');
        return token;
    }

    void Escape(std::string& token) {
        if (AtEnd()) {
            return;
        }
        uint8_t c = Peek();
        if (c >= '0' && c <= '7') {
            int value = 0;
            // Takes one to three octal digits and stops at the first other byte: "\101" runs
            // through 1, 8 and 65, which is "A". Three digits can reach 511, so only the low eight
            // bits are kept.
            for (int digits = 0; digits < 3 && !AtEnd() && Peek() >= '0' && Peek() <= '7';
                 ++digits) {
                value = value * 8 + (m_data[m_position++] - '0');
            }
            token.push_back(static_cast<char>(value & 0xFF));
            return;
        }
        ++m_position;
        switch (c) {
        case 'n':
            token.push_back('\n');
            break;
        case 'r':
            token.push_back('\r');
            break;
        case 't':
            token.push_back('\t');
            break;
        case 'b':
            token.push_back('\b');
            break;
        case 'f':
            token.push_back('\f');
            break;
        default:
            token.push_back(static_cast<char>(c));
            break;
        }
    }

    // Keeps the leading slash in the token. The end of the name is found on the raw bytes before
    // "#" codes are decoded, so a coded blank or delimiter does not cut it: "/A#20B" becomes "/A
    // B". A "#" without two hex digits after it stays as it is.
    std::string Name() {
        size_t start = m_position++;
        while (!AtEnd() && !Is(Peek(), Space) && !Is(Peek(), Delimiter)) {
            ++m_position;
        }
        std::string raw(reinterpret_cast<const char*>(m_data + start), m_position - start);
        std::string name;
        for (size_t i = 0; i < raw.size(); ++i) {
            uint8_t c = static_cast<uint8_t>(raw[i]);
            if (c == '#' && i + 2 < raw.size() && Is(static_cast<uint8_t>(raw[i + 1]), HexDigit) &&
                Is(static_cast<uint8_t>(raw[i + 2]), HexDigit)) {
                name.push_back(
                    static_cast<char>(PdfHexDigit(static_cast<uint8_t>(raw[i + 1])) * 16 +
                                      PdfHexDigit(static_cast<uint8_t>(raw[i + 2]))));
                i += 2;
            } else {
                name.push_back(static_cast<char>(c));
            }
        }
        return name;
    }

    // Doubled brackets become one token of two characters. A lone ">" is consumed and gives an
    // empty token, whose length 0 differs from the -1 that marks the end.
    std::string AngleToken(uint8_t c) {
        if (Has(2) && Peek(1) == c) {
            m_position += 2;
            return c == '<' ? "<<" : ">>";
        }
        ++m_position;
        if (c == '>') {
            return std::string();
        }
        // Steps back to include the "<". The hex digits are left undecoded, and the loop takes the
        // closing ">" too, if there is one before the data ends.
        size_t start = m_position - 1;
        while (!AtEnd() && m_data[m_position++] != '>') {
        }
        return std::string(reinterpret_cast<const char*>(m_data + start), m_position - start);
    }

    // Only the class of the bytes counts, not whether they form a valid number: "1-2" is one
    // token.
    std::string Run(CharClass kind) {
        size_t start = m_position++;
        while (!AtEnd() && Is(Peek(), kind)) {
            ++m_position;
        }
        return std::string(reinterpret_cast<const char*>(m_data + start), m_position - start);
    }

    // Takes the first table entry that matches, without asking for a separator after it, so "qBT"
    // gives "q" and then "BT".
    std::string OperatorOrWord() {
        const char first = static_cast<char>(Peek());
        for (std::string_view op : ContentOperators) {
            if (op.front() == first && Has(op.size()) &&
                std::memcmp(m_data + m_position, op.data(), op.size()) == 0) {
                m_position += op.size();
                return std::string(op);
            }
        }
        // The first byte is taken whatever it is, so even a stray ")" moves the cursor on and the
        // scan cannot stand still.
        size_t start = m_position++;
        while (!AtEnd() && !Is(Peek(), Space) && !Is(Peek(), Delimiter)) {
            ++m_position;
        }
        return std::string(reinterpret_cast<const char*>(m_data + start), m_position - start);
    }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_position;
};

} // namespace

// Reads one token at start, or where the last call stopped when start is negative. Returns the
// token's length, or -1 when none is left; next then stays unset if the position was already at
// the end on entry.
int CPdfObject::ScanContentToken(int64_t start, std::string& token, size_t capacity,
                                 int64_t& next) {
    token.clear();
    if (start >= 0) {
        m_scanPosition = static_cast<size_t>(start);
    }
    if (m_scanData == nullptr || m_scanPosition >= m_scanLength) {
        return -1;
    }
    ContentCursor cursor(m_scanData, m_scanLength, m_scanPosition);
    if (!cursor.SkipSpaceAndComments()) {
        m_scanPosition = cursor.Position();
        next = static_cast<int64_t>(m_scanPosition);
        return -1;
    }
    token = cursor.Token();
    m_scanPosition = cursor.Position();
    next = static_cast<int64_t>(m_scanPosition);
    // The position is already behind the whole token, so a cut tail is dropped rather than read as
    // the next token. A capacity of 1000 keeps at most 999 bytes; 0 is handled apart because
    // capacity - 1 would wrap around.
    if (capacity == 0) {
        token.clear();
    } else if (token.size() > capacity - 1) {
        token.resize(capacity - 1);
    }
    return static_cast<int>(token.size());
}

} // namespace print
