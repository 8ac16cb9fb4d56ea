#include "viewer/nc_block.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/text_to_number.h"
#include "viewer/nc_input.h"

namespace viewer {
namespace {

bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNumberChar(int c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

bool IsLineBreak(int c) {
    return c == '\n' || c == '\r';
}

// Blanks and tabs between and inside words carry no meaning.
bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

int32_t TruncateToInt32(double value) {
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(value), Lowest, Highest));
}

void SkipLineBreaks(NcInput& input) {
    int c = input.Get();
    while (IsLineBreak(c)) {
        c = input.Get();
    }
    if (c != NcInput::EndOfInput) {
        input.Unget();
    }
}

// Skips to the line break (left in the input) or the end.
void SkipRestOfLine(NcInput& input) {
    int c = input.Get();
    while (c != NcInput::EndOfInput && !IsLineBreak(c)) {
        c = input.Get();
    }
    if (c != NcInput::EndOfInput) {
        input.Unget();
    }
}

// A comment runs to the next ")", across line breaks.
void SkipComment(NcInput& input) {
    int c = input.Get();
    while (c != NcInput::EndOfInput && c != ')') {
        c = input.Get();
    }
}

// The word being read: its letter once one was met, and the number text gathered so far. Number
// text read before the line's first letter stays and becomes part of that letter's number.
class PendingWord {
public:
    bool HasLetter() const { return m_letter != 0; }

    void Start(char letter) { m_letter = letter; }

    // False when the text would grow past its limit.
    bool Add(char c) {
        if (m_length == MaxNcNumberText) {
            return false;
        }
        m_text[m_length++] = c;
        return true;
    }

    // Appends the word to the block and starts afresh. False, with the word dropped, for a
    // letter without a number (other than "%") and when the block is full.
    bool Complete(NcBlock& block) {
        bool ok = true;
        if (m_length > 0) {
            ok = block.AppendWord(ConvertNcWord(m_letter, m_text, m_length, block));
        } else if (m_letter == '%') {
            ok = block.AppendWord(NcWord{'%', 0, 0, 0});
        } else {
            ok = false;
        }
        Drop();
        return ok;
    }

    // Completes the word at the end of a line; text without a letter is dropped.
    void CompleteAtLineEnd(NcBlock& block) {
        if (HasLetter()) {
            Complete(block);
        }
        Drop();
    }

    void Drop() {
        m_letter = 0;
        m_length = 0;
    }

private:
    char m_letter = 0;
    size_t m_length = 0;
    char m_text[MaxNcNumberText] = {};
};

// What a byte does to the block being read.
enum class Step { Continue, LineEnd, Malformed };

Step TakeByte(int c, PendingWord& word, NcBlock& block, NcInput& input) {
    if (IsLetter(c) || c == '%') {
        if (word.HasLetter() && !word.Complete(block)) {
            return Step::Malformed;
        }
        word.Start(static_cast<char>(c));
        return Step::Continue;
    }
    if (IsNumberChar(c)) {
        return word.Add(static_cast<char>(c)) ? Step::Continue : Step::Malformed;
    }
    if (IsBlank(c)) {
        return Step::Continue;
    }
    if (c == '(') {
        SkipComment(input);
        return Step::Continue;
    }
    if (c == '/') {
        // A skipped line: the block goes on with the next line.
        SkipRestOfLine(input);
        SkipLineBreaks(input);
        return Step::Continue;
    }
    return IsLineBreak(c) ? Step::LineEnd : Step::Malformed;
}

} // namespace

const NcWord* NcBlock::Word(int index) const {
    if (index < 0 || index >= WordCount()) {
        return nullptr;
    }
    return &m_words[static_cast<size_t>(index)];
}

bool NcBlock::AppendWord(const NcWord& word) {
    if (m_words.size() >= MaxNcBlockWords) {
        return false;
    }
    m_words.push_back(word);
    return true;
}

NcWord ConvertNcWord(char letter, const char* text, size_t length, const NcBlock& block) {
    std::string_view number(text, length);
    NcWord word;
    word.letter = letter;
    if (number.find('.') != std::string_view::npos) {
        word.rawValue = platform::TextToReal(number);
        word.integerValue = TruncateToInt32(word.rawValue);
        word.value = block.metric != 0 ? word.rawValue : word.rawValue * NcMillimetresPerInch;
    } else {
        word.integerValue = platform::TextToInt(number);
        word.rawValue = word.integerValue;
        word.value = word.integerValue * block.integerUnit;
        if (block.metric == 0) {
            word.value *= NcMillimetresPerInch;
        }
    }
    return word;
}

int ReadNcBlock(NcBlock& block, NcInput& input) {
    block.ClearWords();
    if (input.Failed()) {
        return NcReadError;
    }
    int c = input.Get();
    if (c == NcInput::EndOfInput) {
        return input.Failed() ? NcReadError : NcEndOfProgram;
    }
    PendingWord word;
    for (; c != NcInput::EndOfInput; c = input.Get()) {
        Step step = TakeByte(c, word, block, input);
        if (step == Step::Continue) {
            continue;
        }
        if (step == Step::LineEnd) {
            word.CompleteAtLineEnd(block);
        } else {
            word.Drop();
            SkipRestOfLine(input);
        }
        SkipLineBreaks(input);
        return NcBlockRead;
    }
    if (input.Failed()) {
        block.ClearWords();
        return NcReadError;
    }
    // A last line without a line break is read like any other.
    word.CompleteAtLineEnd(block);
    return NcBlockRead;
}

} // namespace viewer
