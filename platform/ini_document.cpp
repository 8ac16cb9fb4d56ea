/*
 * Turns INI text into leading comments and sections of lines, answers and changes values in them,
 * and writes the whole back as text. Parse cuts the bytes into lines and hands each to an
 * IniParser, which fills the document's two lists through references. The Settings dialect keeps
 * comments, refuses invalid names, joins repeated sections and keeps the first of repeated keys;
 * PrivateProfile stores such lines as they come. Lookups, changes and removals all match names
 * through IniNamesEqual. Set does not run the IsValid checks, so a caller makes them before
 * storing text that must survive Serialize and Parse.
 */
#include "platform/ini_document.h"

#include "platform/ascii_text.h"
#include "platform/byte_order_mark.h"
#include "platform/cp932.h"

#include <algorithm>

namespace platform {
namespace {

// The Windows reader also takes Ctrl-Z (the old end-of-file mark) for a blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text) {
    return TrimRight(TrimLeft(text));
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool HasQuotePair(std::string_view value) {
    // The size check keeps a lone quote mark from counting as both ends of a pair.
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

std::string_view CutAtZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view ValueAsRead(std::string_view raw) {
    // The cut comes first, so the quotes are judged on what stands before the zero. Only one pair
    // is taken off, and blanks inside it stay.
    std::string_view value = CutAtZero(raw);
    if (HasQuotePair(value)) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A value that would lose blanks at its ends, or a quote pair, on reading goes between quotes.
std::string ValueAsWritten(std::string_view value) {
    // A value that is itself "a" with its quotes is written as ""a"", and reading takes off just
    // the outer pair. An empty value needs no quotes and must not reach front().
    bool quote =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || HasQuotePair(value));
    if (!quote) {
        return std::string(value);
    }
    std::string text = "\"";
    text += value;
    text += '"';
    return text;
}

bool HasLineBreakOrZero(std::string_view text) {
    // The length 3 is given because the literal would otherwise end at its zero.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsComment(std::string_view trimmedLine) {
    // The line must not be empty, which Line sees to before it calls this.
    return trimmedLine.front() == ';' || trimmedLine.front() == '#';
}

// Lines with an empty key, such as kept comments, are passed over. The pointer leads into
// section.lines and is void once a line is added there.
IniLine* FindLine(IniSection& section, std::string_view key) {
    for (IniLine& line : section.lines) {
        if (!line.key.empty() && IniNamesEqual(line.key, key)) {
            return &line;
        }
    }
    return nullptr;
}

// Builds the document line by line; kept apart from the document so its parsing state stays
// local.
class IniParser {
public:
    IniParser(IniDialect dialect, std::vector<std::string>& comments,
              std::vector<IniSection>& sections)
        : m_dialect(dialect), m_comments(comments), m_sections(sections) {}

    void Line(std::string_view rawLine) {
        // This also drops the '\r' that a CRLF line still has after Parse cuts at '\n'.
        std::string_view line = Trim(rawLine);
        if (line.empty()) {
            return;
        }
        if (m_dialect == IniDialect::Settings && IsComment(line)) {
            Comment(line);
            return;
        }
        // The last bracket closes the header, so "[a]b]" names the section "a]b", and text after
        // that bracket is ignored. A line with "[" but no "]" goes on as an entry.
        size_t close = line.rfind(']');
        if (line.front() == '[' && close != std::string_view::npos && close > 0) {
            Header(Trim(line.substr(1, close - 1)));
            return;
        }
        // Entries before the first header, or after a refused one, are dropped.
        if (m_current != NoSection) {
            Entry(line);
        }
    }

private:
    static constexpr size_t NoSection = static_cast<size_t>(-1);

    void Comment(std::string_view line) {
        if (m_current == NoSection) {
            m_comments.emplace_back(line);
        } else {
            // A comment is stored as a line with an empty key and its text as the value; Serialize
            // knows it by the empty key.
            m_sections[m_current].lines.push_back(IniLine{"", std::string(line), true});
        }
    }

    void Header(std::string_view name) {
        if (m_dialect == IniDialect::Settings) {
            if (!IsValidIniSection(name)) {
                // Without this reset, the entries under a refused header would land in the section
                // before it.
                m_current = NoSection;
                return;
            }
            auto same = [&](const IniSection& s) { return IniNamesEqual(s.name, name); };
            auto found = std::find_if(m_sections.begin(), m_sections.end(), same);
            if (found != m_sections.end()) {
                // A repeated header goes on filling the earlier section. In the other dialect it
                // adds a second section of the same name, which Find does not reach.
                m_current = static_cast<size_t>(found - m_sections.begin());
                return;
            }
        }
        m_sections.push_back(IniSection{std::string(name), {}});
        m_current = m_sections.size() - 1;
    }

    void Entry(std::string_view line) {
        IniSection& section = m_sections[m_current];
        // The first "=" divides the line: "a=b=c" is key "a" with value "b=c".
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            if (m_dialect == IniDialect::PrivateProfile) {
                // hasValue false sets a bare key apart from "key=", whose value is empty.
                section.lines.push_back(IniLine{std::string(line), "", false});
            }
            return;
        }
        std::string_view key = TrimRight(line.substr(0, equals));
        std::string_view value = ValueAsRead(TrimLeft(line.substr(equals + 1)));
        // The first of repeated keys wins here by dropping the later ones; in PrivateProfile they
        // are stored, and Find still returns the first.
        if (m_dialect == IniDialect::Settings &&
            (!IsValidIniKey(key) || FindLine(section, key) != nullptr)) {
            return;
        }
        section.lines.push_back(IniLine{std::string(key), std::string(value), true});
    }

    IniDialect m_dialect;
    std::vector<std::string>& m_comments;
    std::vector<IniSection>& m_sections;
    // An index rather than a pointer, because adding a section may move the others in memory.
    size_t m_current = NoSection;
};

} // namespace

IniDocument IniDocument::Parse(std::string_view bytes, IniDialect dialect) {
    bytes = WithoutByteOrderMark(bytes);
    IniDocument document;
    IniParser parser(dialect, document.m_leadingComments, document.m_sections);
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        parser.Line(bytes.substr(0, end));
        // A last line without '\n' takes all the bytes left, which ends the loop.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return document;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    for (const IniSection& s : m_sections) {
        if (!IniNamesEqual(s.name, section)) {
            continue;
        }
        for (const IniLine& line : s.lines) {
            if (!line.key.empty() && IniNamesEqual(line.key, key)) {
                // The view points into the document and holds only until that value is changed or
                // removed. A bare key answers like a missing one.
                return line.hasValue ? std::optional<std::string_view>(line.value) : std::nullopt;
            }
        }
        // The first section of this name decides, even when a later one has the key.
        return std::nullopt;
    }
    return std::nullopt;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    auto same = [&](const IniSection& s) { return IniNamesEqual(s.name, section); };
    auto found = std::find_if(m_sections.begin(), m_sections.end(), same);
    if (found == m_sections.end()) {
        m_sections.push_back(IniSection{std::string(Trim(section)), {}});
        found = m_sections.end() - 1;
    }
    IniLine* line = FindLine(*found, key);
    if (line == nullptr) {
        found->lines.push_back(IniLine{std::string(Trim(key)), std::string(value), true});
        return true;
    }
    // Returns false only when nothing changes. Setting "" on a bare key does count as a change,
    // since the key gains a value.
    if (line->hasValue && line->value == value) {
        return false;
    }
    line->value = value;
    line->hasValue = true;
    return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
    // Takes out every section of that name, including the repeated ones PrivateProfile keeps.
    return std::erase_if(m_sections,
                         [&](const IniSection& s) { return IniNamesEqual(s.name, section); }) > 0;
}

std::string IniDocument::Serialize() const {
    std::string text;
    for (const std::string& comment : m_leadingComments) {
        text += comment;
        text += '\n';
    }
    for (const IniSection& section : m_sections) {
        // A blank line goes before each section except one that opens the text.
        if (!text.empty()) {
            text += '\n';
        }
        text += '[' + section.name + "]\n";
        for (const IniLine& line : section.lines) {
            if (line.key.empty()) {
                text += line.value;
            } else if (line.hasValue) {
                text += line.key + '=' + ValueAsWritten(line.value);
            } else {
                // A bare key is left out together with its line end.
                continue;
            }
            text += '\n';
        }
    }
    return text;
}

bool IsValidIniSection(std::string_view name) {
    // "]" is allowed, because reading closes a header at its last bracket.
    return !Trim(name).empty() && !HasLineBreakOrZero(name);
}

// A key holds what one "key=value" line can hold and read back as that key: no "=", no line end,
// no section brackets, and no comment mark in front. ":" is an ordinary character (the serial
// ports are stored under "COM1:" and on).
bool IsValidIniKey(std::string_view name) {
    // The trimmed key is checked, as that is the form Set stores.
    std::string_view key = Trim(name);
    return !key.empty() && !HasLineBreakOrZero(key) &&
           key.find_first_of("=[]") == std::string_view::npos && key.front() != ';' &&
           key.front() != '#';
}

bool IsValidIniValue(std::string_view value) {
    // Outer blanks and quotes are no obstacle, since ValueAsWritten puts such values between
    // quotes.
    return !HasLineBreakOrZero(value);
}

bool IniNamesEqual(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            // The second byte of a two-byte character can equal an ASCII letter: 83 41 and 83 61
            // are different characters, so both bytes must match without case folding.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
        } else if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string FitToBuffer(std::string_view text, size_t bufferSize) {
    text = CutAtZero(text);
    // Returning here keeps bufferSize - 1 from wrapping round to a huge limit.
    if (bufferSize == 0) {
        return {};
    }
    // One byte is left for the closing zero.
    size_t limit = bufferSize - 1;
    if (text.size() <= limit) {
        return std::string(text);
    }
    size_t end = 0;
    while (end < limit) {
        size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // A two-byte character is never split. With bufferSize 4 the limit is 3, so of two such
        // characters only the first fits and the result has 2 bytes.
        if (end + step > limit) {
            break;
        }
        end += step;
    }
    return std::string(text.substr(0, end));
}

} // namespace platform
