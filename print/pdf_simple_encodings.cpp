/*
 * Gives the Unicode text of each code of a simple PDF font, from a base encoding's table or from
 * the /Encoding entry of a Type 1 font program. For a program, the clear-text part is cut out,
 * split into tokens and scanned up to /Encoding; the glyph names found there pass through
 * GlyphNameToText, which looks up each part of a name. The result is indexed by code, with an
 * empty string for a code without text. Tokens are views into the program's bytes, which must stay
 * in place during the scan.
 */
#include "print/pdf_simple_encodings.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace print {
namespace {

// "uniXXXX" or "uXXXX": four hexadecimal digits of a basic-plane character.
uint16_t HexNameCharacter(std::string_view name) {
    // "uni" is tried first, since such a name also starts with "u". "uni0041" and "u0041" both
    // leave "0041" and give U+0041; "u1F600" has five digits and gives 0.
    const size_t prefix = name.starts_with("uni") ? 3 : name.starts_with('u') ? 1 : 0;
    const std::string_view digits = name.substr(prefix);
    if (prefix == 0 || digits.size() != 4) {
        return 0;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 4, value, 16);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // The end check rejects digits that stop early: in "u00G1" from_chars reads 00 and reports no
    // error.
    return error == std::errc() && end == digits.data() + 4 && !surrogate
               ? static_cast<uint16_t>(value)
               : 0;
}

struct LigatureName {
    std::string_view name;
    std::u16string_view letters;
};

// The ligatures of Latin text fonts, which the glyph list gives as presentation forms that code
// page 932 lacks.
constexpr std::array<LigatureName, 7> Ligatures = {{
    {"ff", u"ff"},
    {"ffi", u"ffi"},
    {"ffl", u"ffl"},
    {"fi", u"fi"},
    {"fl", u"fl"},
    {"IJ", u"IJ"},
    {"ij", u"ij"},
}};

std::u16string ComponentText(std::string_view name) {
    // The table comes first because IJ and ij lie outside U+FB00 to U+FB06, where SpellLigatures
    // would leave them whole. SpellLigatures still serves names given by number: "uniFB01" becomes
    // "fi".
    for (const LigatureName& ligature : Ligatures) {
        if (ligature.name == name) {
            return std::u16string(ligature.letters);
        }
    }
    const char16_t character = GlyphNameToCharacter(name);
    return character != 0 ? SpellLigatures(std::u16string_view(&character, 1)) : std::u16string();
}

// The letters of U+FB00 to U+FB06 in turn.
constexpr std::array<std::u16string_view, 7> PresentationLigatures = {u"ff",  u"fi", u"fl", u"ffi",
                                                                      u"ffl", u"st", u"st"};
constexpr char16_t FirstPresentationLigature = 0xFB00;

// The clear-text part of a Type 1 font program as PostScript tokens: names with their slash,
// numbers and words, and brackets and braces alone; strings and comments are passed over.
class ClearTextTokens {
public:
    explicit ClearTextTokens(std::string_view text) : m_text(text) {}

    // Empty at the end of the text.
    std::string_view Next() {
        SkipSpaceCommentsAndStrings();
        if (m_position >= m_text.size()) {
            return {};
        }
        // The first byte is taken whatever it is, so each call moves on even at a stray ")" or
        // ">". This also takes a name's slash, so "/A/B" gives "/A" and then "/B".
        const size_t start = m_position++;
        if (!IsBracket(m_text[start])) {
            while (m_position < m_text.size() && !IsSpace(m_text[m_position]) &&
                   !IsDelimiter(m_text[m_position])) {
                ++m_position;
            }
        }
        return m_text.substr(start, m_position - start);
    }

private:
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
    }
    static bool IsBracket(char c) { return c == '[' || c == ']' || c == '{' || c == '}'; }
    static bool IsDelimiter(char c) {
        return IsBracket(c) || c == '/' || c == '(' || c == ')' || c == '<' || c == '>' || c == '%';
    }

    void SkipSpaceCommentsAndStrings() {
        while (m_position < m_text.size()) {
            const char c = m_text[m_position];
            if (IsSpace(c)) {
                ++m_position;
            } else if (c == '%') {
                while (m_position < m_text.size() && m_text[m_position] != '\r' &&
                       m_text[m_position] != '\n') {
                    ++m_position;
                }
            } else if (c == '(') {
                SkipString();
            } else {
                return;
            }
        }
    }

    // A string runs to its balancing parenthesis; a backslash takes the next byte as it stands.
    void SkipString() {
        // The position is on the opening parenthesis here, so the first byte read raises depth to
        // 1; "(a(b)c)" goes 1, 2, 1, 0. An unclosed string uses up the rest of the text.
        int depth = 0;
        while (m_position < m_text.size()) {
            const char c = m_text[m_position++];
            if (c == '\\') {
                // After a backslash in the last byte the position is one past the size, so end
                // tests must use < or >=, not equality.
                ++m_position;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return;
            }
        }
    }

    std::string_view m_text;
    size_t m_position = 0;
};

// The part of a font program before its encrypted part: a PFB segment head is passed over.
std::string_view ClearTextOf(std::string_view program, size_t clearTextLength) {
    constexpr size_t SegmentHeadBytes = 6;
    if (program.size() >= SegmentHeadBytes && static_cast<uint8_t>(program[0]) == 0x80 &&
        program[1] == 1) {
        program.remove_prefix(SegmentHeadBytes);
    }
    // The given length counts from after the segment head, so the head must be removed first.
    if (clearTextLength > 0) {
        return program.substr(0, clearTextLength);
    }
    const size_t encrypted = program.find("eexec");
    return program.substr(0, encrypted);
}

std::optional<uint8_t> CodeOf(std::string_view token) {
    int value = -1;
    // The digits must fill the token and fit a byte, so the result can index the 256 characters
    // without another check. An empty token gives no code.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || value < 0 || value > 255) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

// The names of "dup CODE /NAME put" up to the "def" that ends the array, or of a literal array
// of names from code 0 on; false when none is given.
bool ReadEncodingArray(ClearTextTokens& tokens, std::string_view first,
                       std::vector<std::u16string>& characters) {
    bool named = false;
    if (first == "[") {
        size_t code = 0;
        for (std::string_view token = tokens.Next(); !token.empty() && token != "]";
             token = tokens.Next()) {
            // Only names advance the code; names past the last code are read but dropped.
            if (token.front() == '/' && code < characters.size()) {
                characters[code++] = GlyphNameToText(token);
                named = true;
            }
        }
        return named;
    }
    // The three tokens before the current one: at the "put" of "dup 65 /A put" they are dup, 65
    // and /A, so code 65 gets "A". A filling loop such as "{1 index exch /.notdef put} for" is
    // passed over, as its first held token is index, not dup.
    std::array<std::string_view, 3> previous{};
    for (std::string_view token = first; !token.empty() && token != "def"; token = tokens.Next()) {
        const std::optional<uint8_t> code = CodeOf(previous[1]);
        if (token == "put" && previous[0] == "dup" && code && previous[2].starts_with('/')) {
            characters[*code] = GlyphNameToText(previous[2]);
            named = true;
        }
        previous = {previous[1], previous[2], token};
    }
    return named;
}

} // namespace

std::u16string SpellLigatures(std::u16string_view text) {
    std::u16string spelt;
    for (char16_t unit : text) {
        const size_t index = static_cast<size_t>(unit - FirstPresentationLigature);
        if (unit >= FirstPresentationLigature && index < PresentationLigatures.size()) {
            spelt += PresentationLigatures[index];
        } else {
            spelt.push_back(unit);
        }
    }
    return spelt;
}

std::vector<std::u16string> EncodingCharacters(const std::array<uint16_t, 256>& table) {
    std::vector<std::u16string> characters;
    characters.reserve(table.size());
    for (uint16_t character : table) {
        const char16_t unit = character;
        // A table value of 0 becomes an empty string instead of being skipped, which keeps
        // position equal to code.
        characters.push_back(SpellLigatures(std::u16string_view(&unit, character != 0 ? 1 : 0)));
    }
    return characters;
}

std::vector<std::u16string> Type1BuiltInCharacters(std::string_view program,
                                                   size_t clearTextLength) {
    ClearTextTokens tokens(ClearTextOf(program, clearTextLength));
    std::string_view token = tokens.Next();
    while (!token.empty() && token != "/Encoding") {
        token = tokens.Next();
    }
    if (token.empty()) {
        return {};
    }
    token = tokens.Next();
    // PostScript executes this word, so it has no slash, unlike the names BaseEncodingCharacters
    // compares.
    if (token == "StandardEncoding") {
        return EncodingCharacters(StandardCharacters);
    }
    std::vector<std::u16string> characters(256);
    return ReadEncodingArray(tokens, token, characters) ? characters
                                                        : std::vector<std::u16string>();
}

const std::array<uint16_t, 256>* BaseEncodingCharacters(std::string_view name) {
    if (name == "/WinAnsiEncoding") {
        return &WinAnsiCharacters;
    }
    if (name == "/MacRomanEncoding") {
        return &MacRomanCharacters;
    }
    if (name == "/StandardEncoding") {
        return &StandardCharacters;
    }
    return nullptr;
}

uint16_t GlyphNameToCharacter(std::string_view name) {
    if (name.starts_with('/')) {
        name.remove_prefix(1);
    }
    // The search relies on the table being sorted in the byte order of string_view's <. A listed
    // name wins over the hexadecimal forms.
    const auto found = std::lower_bound(
        GlyphNameCharacters.begin(), GlyphNameCharacters.end(), name,
        [](const GlyphNameCharacter& entry, std::string_view key) { return entry.name < key; });
    if (found != GlyphNameCharacters.end() && found->name == name) {
        return found->character;
    }
    return HexNameCharacter(name);
}

std::u16string GlyphNameToText(std::string_view name) {
    if (name.starts_with('/')) {
        name.remove_prefix(1);
    }
    // ".notdef" and the like are names of their own, not suffixes.
    const size_t dot = name.find('.');
    // The suffix is cut before the split, so "f_f_i.alt" is read as "f_f_i".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    std::u16string text;
    // For "f_f_i" from goes 0, 2, 4 and then 6, past the size of 5. The <= admits an empty last
    // part, as after a trailing "_", which adds no text.
    for (size_t from = 0; from <= name.size();) {
        const size_t end = std::min(name.find('_', from), name.size());
        text += ComponentText(name.substr(from, end - from));
        from = end + 1;
    }
    return text;
}

} // namespace print
