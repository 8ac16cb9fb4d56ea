#pragma once
// DXF and DWG files before release 2007 hold their texts in the code page their header names
// ($DWGCODEPAGE, or the code page number of a DWG file's header); from release 2007 on ("AC1021")
// every text is UTF-8. The drawing holds code page 932, so the readers turn each text into it as
// they read. A character code page 932 lacks becomes its Unicode escape ("\U+00E9"), which the
// exchange conversion shows as the full-width question mark, so no text goes missing.

#include <memory>
#include <string>
#include <string_view>

namespace exchange {

class CodePageText {
public:
    // Keeps the bytes: the texts are code page 932 already.
    CodePageText() = default;
    // The code page of a DXF header's $DWGCODEPAGE ("ANSI_1252", "dos850", ...). A name iconv
    // does not know, code page 932 and "ascii" keep the bytes as they are.
    static CodePageText FromDxfName(std::string_view name);
    // The code page number of a DWG R13 to R2000 file header (30 = ANSI_1252, 38 = ANSI_932).
    static CodePageText FromDwgNumber(int number);
    static CodePageText Utf8();

    bool KeepsBytes() const { return !m_utf8 && m_iconv == nullptr; }
    std::string ToCp932(std::string_view text) const;

private:
    static CodePageText FromIconvName(const char* iconvName);

    bool m_utf8 = false;
    std::shared_ptr<void> m_iconv; // the open conversion from the code page to UTF-8
};

// True for a DXF $ACADVER of release 2007 or later ("AC1021", "AC1024", ...), whose texts are
// UTF-8 whatever $DWGCODEPAGE says.
bool IsUtf8DxfVersion(std::string_view acadVersion);

// UTF-8 to code page 932 by ShiftJisOfCodePoint, character by character (a byte that is no UTF-8
// becomes the full-width question mark), cut at a character boundary to at most maxBytes.
std::string Utf8ToShiftJis(std::string_view utf8, size_t maxBytes);

// UTF-8 to code page 932, a stand-in (StandInShiftJis) where the code page lacks a character the
// drawing has one for; a character the code page lacks becomes its Unicode escape (one for
// each half of its UTF-16 pair outside the basic plane), a byte that is no UTF-8 the escape of
// U+FFFD.
std::string Utf8ToCp932Escaped(std::string_view text);

} // namespace exchange
