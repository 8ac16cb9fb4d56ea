/*
 * Splits the bytes of a PdfInputFile into lines and PDF tokens. ReadPdfFileToken makes a
 * TokenReader for a single token: Read skips blanks and comments, then the first character picks
 * the method that appends the rest to the caller's string. Between calls only the file position
 * carries over, so a byte that starts the next token is put back with Unget. ReadPdfLine works
 * from the same position.
 */
#include "print/pdf_file_tokens.h"

#include "print/pdf_hex.h"
#include "print/pdf_input_file.h"

#include <string_view>

namespace print {
namespace {

constexpr int Eof = PdfInputFile::EndOfFile;

// Characters that end a name or a word and are read again as the start of the next token; a
// closing parenthesis ends a name but belongs to a word.
bool EndsName(int c) {
    return std::string_view("()/<>[]").find(static_cast<char>(c)) != std::string_view::npos;
}

// A stray ")" reaches Word through the default case of Read. If it ended a word, it would be put
// back with the token still empty, and Read would return 0 as at the end of the file.
bool EndsWord(int c) {
    return c != ')' && EndsName(c);
}

class TokenReader {
public:
    TokenReader(PdfInputFile& file, std::string& token, size_t capacity)
        : m_file(file), m_token(token), m_capacity(capacity) {}

    int Read() {
        m_token.clear();
        int c = SkipSpaceAndComments();
        // Get reports a failed read as the end of the file too; ReadError tells the two apart.
        if (c == Eof) {
            return m_file.ReadError() ? -1 : 0;
        }
        switch (c) {
        case '(':
            LiteralString();
            break;
        case '/':
            Name();
            break;
        case '<':
            OpenAngle();
            break;
        case '>':
            CloseAngle();
            break;
        case '[':
        case ']':
            m_token.push_back(static_cast<char>(c));
            break;
        default:
            Word(c);
            break;
        }
        return static_cast<int>(m_token.size());
    }

private:
    // With a capacity of 10, Room(2) lets a string grow to 8 bytes, which leaves two for what must
    // follow.
    bool Room(size_t reserve) const { return m_token.size() + reserve < m_capacity; }

    int SkipSpaceAndComments() {
        for (;;) {
            int c = m_file.Get();
            if (c == '\n' || c == '\r' || c == ' ') {
                continue;
            }
            if (c != '%') {
                return c;
            }
            while (c != '\n' && c != '\r' && c != Eof) {
                c = m_file.Get();
            }
            if (c == Eof) {
                return Eof;
            }
        }
    }

    // Reads up to the parenthesis that balances the opening one: in "(a(b)c)" the first ")" brings
    // depth back to 0 and the second ends the string. Escaped parentheses go through Escape and
    // are not counted. Bytes beyond the capacity are read but dropped, so the next token starts
    // after the string.
    void LiteralString() {
        m_token.push_back('(');
        int depth = 0;
        for (int c = m_file.Get(); c != Eof; c = m_file.Get()) {
            if (c == ')' && depth == 0) {
                break;
            }
            if (c == '\\') {
                Escape();
            } else {
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                Append(c);
            }
        }
        m_token.push_back(')');
    }

    void Append(int c) {
        // Token, closing parenthesis and the terminating NUL of the original buffer must fit.
        if (Room(2)) {
            m_token.push_back(static_cast<char>(c));
        }
    }

    void Escape() {
        int c = m_file.Get();
        switch (c) {
        case Eof:
            return;
        case 'n':
            Append('\n');
            return;
        case 'r':
            Append('\r');
            return;
        case 't':
            Append('\t');
            return;
        case 'b':
            Append('\b');
            return;
        case 'f':
            Append('\f');
            return;
        case '(':
        case ')':
        case '\\':
            Append(c);
            return;
        default:
            break;
        }
        if (c >= '0' && c <= '7') {
            Octal(c);
            return;
        }
        // An unknown escape loses its backslash; the character goes back and LiteralString reads
        // it as an ordinary one.
        m_file.Unget();
    }

    // At most three digits, as the PDF standard has it: "\0001" is a 0 byte and a "1".
    void Octal(int c) {
        int value = c - '0';
        for (int digits = 1; digits < 3; ++digits) {
            c = m_file.Get();
            if (c < '0' || c > '7') {
                if (c != Eof) {
                    m_file.Unget();
                }
                break;
            }
            // "\053" gives 0, 5, then 43, a "+". Three digits can reach 511, hence the mask below.
            value = value * 8 + (c - '0');
        }
        Append(value & 0xFF);
    }

    void Name() {
        m_token.push_back('/');
        // One check per round is enough, because HashEscape also adds exactly one byte per call.
        // The remainder of a name cut here is read as the next token.
        while (Room(3)) {
            int c = m_file.Get();
            if (c == Eof || c == ' ' || c == '\n' || c == '\r') {
                return;
            }
            if (EndsName(c)) {
                m_file.Unget();
                return;
            }
            if (c == '#') {
                HashEscape();
            } else {
                m_token.push_back(static_cast<char>(c));
            }
        }
    }

    // "#20" becomes a space. Without two hexadecimal digits the "#" stands for itself and the
    // bytes after it are put back, so Unget must be able to step back twice.
    void HashEscape() {
        int high = m_file.Get();
        if (high == Eof) {
            m_token.push_back('#');
            return;
        }
        int low = m_file.Get();
        if (PdfHexDigit(high) >= 0 && PdfHexDigit(low) >= 0) {
            m_token.push_back(static_cast<char>(PdfHexDigit(high) * 16 + PdfHexDigit(low)));
            return;
        }
        m_token.push_back('#');
        if (low != Eof) {
            m_file.Unget();
        }
        m_file.Unget();
    }

    void OpenAngle() {
        int c = m_file.Get();
        if (c == '<') {
            m_token = "<<";
            return;
        }
        m_token.push_back('<');
        // The digits stay undecoded. What does not fit is read and dropped up to the ">", and the
        // end of the file closes the string as well.
        while (c != Eof && c != '>') {
            if (Room(3)) {
                m_token.push_back(static_cast<char>(c));
            }
            c = m_file.Get();
        }
        m_token.push_back('>');
    }

    void CloseAngle() {
        int c = m_file.Get();
        if (c == '>') {
            m_token = ">>";
        } else if (c != Eof) {
            m_file.Unget();
        }
    }

    void Word(int c) {
        for (;;) {
            if (c == Eof || c == '\n' || c == '\r' || c == ' ') {
                return;
            }
            if (EndsWord(c)) {
                m_file.Unget();
                return;
            }
            m_token.push_back(static_cast<char>(c));
            // Tested after the push, so a word takes at least one byte and the caller moves
            // forward.
            if (!Room(3)) {
                return;
            }
            c = m_file.Get();
        }
    }

    PdfInputFile& m_file;
    std::string& m_token;
    size_t m_capacity;
};

} // namespace

int ReadPdfLine(PdfInputFile& file, std::string& line, size_t capacity) {
    line.clear();
    int c = file.Get();
    // A "\r\n" pair ends the line at "\r"; the next call skips the "\n" here. Blank lines are
    // therefore never returned.
    while (c == '\r' || c == '\n') {
        c = file.Get();
    }
    for (; c != Eof; c = file.Get()) {
        if (c == '\r' || c == '\n') {
            return static_cast<int>(line.size());
        }
        line.push_back(static_cast<char>(c));
        // With a capacity of 10 the line is cut after 9 bytes, and the next call goes on with the
        // tenth.
        if (line.size() + 1 >= capacity) {
            return static_cast<int>(line.size());
        }
    }
    return -1;
}

int ReadPdfFileToken(PdfInputFile& file, std::string& token, size_t capacity) {
    return TokenReader(file, token, capacity).Read();
}

} // namespace print
