/*
 * Reads a drill or Gerber file through a buffer, cuts it into blocks and the blocks into words,
 * and converts each number to millimetres as soon as its word is complete. The unit, mode and
 * coordinate format must therefore be set before the block they apply to is read. In the Gerber
 * mode comments are passed over first, then a "%" leads to the parameter path and anything else to
 * the word scanner; the line mode goes straight to the scanner. A read error sticks to the file,
 * and every later block read reports it.
 */
#include "exchange/gerber/gerber_block.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <sys/stat.h>

#include "platform/ascii_text.h"
#include "platform/byte_order_mark.h"
#include "platform/regular_file.h"
#include "platform/text_to_number.h"

namespace exchange {
namespace {

constexpr size_t FileBufferBytes = 65536;

bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNumberChar(int c) {
    return platform::IsAsciiDigit(static_cast<char>(c)) || c == '+' || c == '-' || c == '.';
}

bool IsLineBreak(int c) {
    return c == '\r' || c == '\n';
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

bool IsBlockGap(int c) {
    return IsLineBreak(c) || IsBlank(c);
}

// Words that may stand without a number.
bool MayLackNumber(char letter) {
    // The case counts: a lower case x without a number sends its block to the rest path.
    return letter == '%' || letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J';
}

int32_t TruncateToInt32(double value) {
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    // Casting a double outside the range of int32_t is undefined, so such values are clamped: 3e9
    // becomes 2147483647. A NaN fails this test and gives 0.
    if (!(value >= Lowest)) {
        return value < 0 ? std::numeric_limits<int32_t>::min() : 0;
    }
    return value > Highest ? std::numeric_limits<int32_t>::max()
                           : static_cast<int32_t>(std::trunc(value));
}

int CountDigits(std::string_view text) {
    int count = 0;
    for (char c : text) {
        // Signs are left out, so "-0125" counts as four digits; ConvertWord places the implied
        // point by this count.
        count += platform::IsAsciiDigit(c) ? 1 : 0;
    }
    return count;
}

// Skips the characters skip holds; false at the end of the file. The first other character stays
// to be read.
bool SkipWhile(GerberFile& file, bool (*skip)(int)) {
    // End is not among the characters of the skip functions, so the loop also stops at the end of
    // the file.
    int c = file.Get();
    while (skip(c)) {
        c = file.Get();
    }
    if (c == GerberFile::End) {
        return false;
    }
    file.Unget(c);
    return true;
}

bool SkipLineBreaks(GerberFile& file) {
    return SkipWhile(file, IsLineBreak);
}

int EndOrError(const GerberFile& file) {
    // Get returns End for both the end of the file and a read error; the failure flag tells them
    // apart.
    return file.Failed() ? GerberReadError : GerberEndOfFile;
}

} // namespace

std::unique_ptr<GerberFile> GerberFile::Open(const std::string& path) {
    // A pipe would block the open, a device would never end.
    std::FILE* file = platform::OpenRegularFileStream(path);
    if (file == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. The new object owns the
    // stream and closes it in its destructor.
    return std::unique_ptr<GerberFile>(new GerberFile(file));
}

GerberFile::GerberFile(std::FILE* file) : m_file(file), m_buffer(FileBufferBytes) {}

GerberFile::~GerberFile() {
    std::fclose(m_file);
}

int GerberFile::Get() {
    if (m_index >= m_length && !Refill()) {
        return End;
    }
    // The buffer holds unsigned bytes, so 0xFF comes out as 255 and is not mistaken for End.
    return m_buffer[m_index++];
}

void GerberFile::Unget(int c) {
    // A Get that returned a byte leaves the index at 1 or more, even just after a refill, so one
    // push-back always fits. Giving back End changes nothing.
    if (c != End && m_index > 0) {
        m_buffer[--m_index] = static_cast<unsigned char>(c);
        m_atEnd = false;
    }
}

bool GerberFile::Seek(long position) {
    // The stream itself stands at the end of the buffered bytes. A position up to and including
    // that end needs just a new index, and the next Get refills from the right place.
    long bufferEnd = m_bufferStart + static_cast<long>(m_length);
    if (position >= m_bufferStart && position <= bufferEnd) {
        m_index = static_cast<size_t>(position - m_bufferStart);
    } else {
        if (position < 0 || std::fseek(m_file, position, SEEK_SET) != 0) {
            return false;
        }
        m_bufferStart = position;
        // The length must drop to 0 with the new start, because Refill adds it to the start.
        m_length = 0;
        m_index = 0;
    }
    m_atEnd = false;
    return true;
}

bool GerberFile::Refill() {
    if (m_failed) {
        return false;
    }
    size_t read = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    // Nothing was read, so buffer start and length stay as they are: Tell still gives the end, and
    // a seek back into the last buffer works.
    if (read == 0) {
        m_failed = std::ferror(m_file) != 0;
        m_atEnd = !m_failed;
        return false;
    }
    // Must come before the new length is stored: after a first buffer of 65536 bytes the second
    // one starts at 65536.
    m_bufferStart += static_cast<long>(m_length);
    m_length = read;
    m_index = 0;
    return true;
}

void GerberFile::SkipByteOrderMark() {
    // The first buffer may not be loaded yet, so it is filled here before its first bytes are
    // looked at.
    if (Tell() != 0 || (m_index >= m_length && !Refill())) {
        return;
    }
    const std::string_view buffered(reinterpret_cast<const char*>(m_buffer.data()) + m_index,
                                    m_length - m_index);
    m_index += buffered.size() - platform::WithoutByteOrderMark(buffered).size();
}

bool GerberFile::Identity(uint64_t& device, uint64_t& inode) const {
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer holds for this file even if its name
    // now leads elsewhere.
    if (fstat(fileno(m_file), &info) != 0) {
        return false;
    }
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

bool GerberFile::IsRegularFile() const {
    struct stat info {};
    return fstat(fileno(m_file), &info) == 0 && S_ISREG(info.st_mode);
}

// The word loop of one block: collects words into the block until its terminator.
class CGerberBlock::WordScanner {
public:
    WordScanner(CGerberBlock& block, GerberFile& file)
        : m_block(block), m_file(file), m_gerber(block.mode == GerberBlockMode) {}

    int Run() {
        for (;;) {
            int c = m_file.Get();
            if (c == GerberFile::End) {
                if (m_file.Failed()) {
                    return GerberReadError;
                }
                // A last block without its terminator still gets its open word closed. EndBlock
                // then returns GerberEndOfFile, and the words stay in the block.
                return EndBlock();
            }
            if (IsTerminator(c)) {
                return EndBlock();
            }
            if (!TakeCharacter(c)) {
                return ReadRest();
            }
        }
    }

private:
    bool IsTerminator(int c) const { return m_gerber ? c == '*' : IsLineBreak(c); }

    // False when the character sends the block to the rest path.
    bool TakeCharacter(int c) {
        if (IsLetter(c) || c == '%') {
            // The letter goes into the text before the previous word is closed, so that it is not
            // lost if that word fails and the block turns to the rest path.
            m_text.push_back(static_cast<char>(c));
            if (m_open && !CloseWord()) {
                return false;
            }
            m_word = CGerberWord{};
            m_word.letter = static_cast<char>(c);
            m_open = true;
            return true;
        }
        if (IsNumberChar(c)) {
            m_text.push_back(static_cast<char>(c));
            // The character that exceeds the bound is in the block text already. The word it
            // belongs to stays open and does not join the block's words.
            if (m_number.size() >= MaxGerberNumberChars) {
                return false;
            }
            m_number.push_back(static_cast<char>(c));
            m_decimal = m_decimal || c == '.';
            return true;
        }
        if (c == '/') {
            SkipDeletedLine();
            return true;
        }
        // A parenthesis leaves nothing in the text and does not close the open word: "X1(a)2"
        // reads as X12.
        if (c == '(') {
            SkipParenthesis();
            return true;
        }
        if (m_gerber && IsBlank(c)) {
            m_text.push_back(' ');
            SkipWhile(m_file, IsBlank);
            return true;
        }
        // Line breaks within a Gerber block are dropped, even inside a number.
        if (m_gerber && IsLineBreak(c)) {
            return true;
        }
        // Any other character ends the parsing, in the line mode a blank too.
        m_text.push_back(static_cast<char>(c));
        return false;
    }

    // False when the word cannot stand and the block goes to the rest path.
    bool CloseWord() {
        if (!m_number.empty()) {
            // The digits must be in the word before the conversion, which reads them from there.
            m_word.digits = m_number;
            m_block.ConvertWord(m_word, m_decimal);
        } else if (!MayLackNumber(m_word.letter)) {
            return false;
        }
        if (m_block.m_words.size() >= MaxGerberBlockWords) {
            return false;
        }
        m_block.m_words.push_back(m_word);
        m_open = false;
        m_number.clear();
        m_decimal = false;
        return true;
    }

    int EndBlock() {
        if (m_open && !CloseWord()) {
            return ReadRest();
        }
        if (m_file.AtEnd()) {
            return GerberEndOfFile;
        }
        // Reaching the end of the file here is no failure, since this block is complete; the next
        // ReadGerberBlock finds the end-of-file indicator set and reports it.
        if (!SkipLineBreaks(m_file) && m_file.Failed()) {
            return GerberReadError;
        }
        m_block.m_blockText = std::move(m_text);
        return GerberBlockRead;
    }

    // The part of a block that cannot be parsed goes to the block text up to the terminator,
    // which stays to be read; the words closed before it stay.
    int ReadRest() {
        for (size_t count = 0;; ++count) {
            int c = m_file.Get();
            if (c == GerberFile::End) {
                // In the Gerber mode the text up to the end of the file still counts as a block;
                // in the line mode the end is reported at once.
                if (m_file.Failed() || !m_gerber) {
                    return EndOrError(m_file);
                }
                break;
            }
            if (IsTerminator(c)) {
                // In the Gerber mode the "*" given back makes the next read return a block without
                // words. In the line mode the line break is skipped just below.
                m_file.Unget(c);
                break;
            }
            if (count >= MaxGerberRestChars) {
                return GerberEndOfFile;
            }
            m_text.push_back(static_cast<char>(c));
        }
        if (!SkipLineBreaks(m_file) && m_file.Failed()) {
            return GerberReadError;
        }
        m_block.m_blockText = std::move(m_text);
        return GerberBlockRead;
    }

    // A "/" hides the rest of its line, and the line breaks after it.
    void SkipDeletedLine() {
        int c = m_file.Get();
        while (c != GerberFile::End && c != '\n') {
            c = m_file.Get();
        }
        if (c != GerberFile::End) {
            SkipLineBreaks(m_file);
        }
    }

    void SkipParenthesis() {
        // The first ")" ends the skipping, so nesting is not counted, and a "*" or a line break
        // inside does not end the block.
        int c = m_file.Get();
        while (c != GerberFile::End && c != ')') {
            c = m_file.Get();
        }
    }

    CGerberBlock& m_block;
    GerberFile& m_file;
    bool m_gerber;
    CGerberWord m_word;
    bool m_open = false;
    std::string m_number;
    bool m_decimal = false;
    std::string m_text;
};

const CGerberWord* CGerberBlock::GetWord(int index) const {
    if (index < 0 || index >= GetWordCount()) {
        return nullptr;
    }
    return &m_words[static_cast<size_t>(index)];
}

int CGerberBlock::ReadGerberBlock(GerberFile& file) {
    ClearWords();
    m_parameterText.clear();
    if (file.Failed()) {
        return GerberReadError;
    }
    // The indicator may come from the previous block, whose look-ahead for line breaks ran into
    // the end.
    if (file.AtEnd()) {
        return GerberEndOfFile;
    }
    if (mode == GerberBlockMode) {
        if (!SkipComments(file)) {
            return GerberReadError;
        }
        int c = file.Get();
        // White space between blocks (a blank after a parameter's closing "%", say) is no part
        // of the next block, as the line breaks there are not.
        while (IsBlockGap(c)) {
            c = file.Get();
        }
        if (c == '%') {
            // The "%" has been consumed, so its own position is one before Tell.
            return ReadParameter(file, file.Tell() - 1);
        }
        if (c != GerberFile::End) {
            file.Unget(c);
        }
    }
    return WordScanner(*this, file).Run();
}

// Comment blocks ("G04", blanks before it allowed) are passed over; the file is left at the
// first block that is not one. A comment longer than the scratch limit leaves its tail to be read
// as data. False when the position cannot be restored.
bool CGerberBlock::SkipComments(GerberFile& file) {
    for (;;) {
        long start = file.Tell();
        std::string scratch;
        int c = 0;
        while (scratch.size() < MaxGerberCommentChars) {
            c = file.Get();
            if (c == GerberFile::End || c == '*') {
                break;
            }
            scratch.push_back(static_cast<char>(c));
        }
        if (c == '*') {
            SkipLineBreaks(file);
        }
        size_t first = scratch.find_first_not_of(" \t\r\n");
        // Only this spelling counts as a comment; a block that begins with "G4" is left for the
        // scanner.
        if (first == std::string::npos || scratch.compare(first, 3, "G04") != 0) {
            // The block was read just to look at its beginning, so the file goes back to its
            // start. The seek also clears an end-of-file indicator that the look-ahead set.
            return start >= 0 && file.Seek(start) && !file.Failed();
        }
    }
}

// After the "%" at start: the parameter text up to the closing "%", without line breaks and one
// closing "*", and the white space after that "%". A text beyond its bound is refused; its
// beginning names it.
int CGerberBlock::ReadParameter(GerberFile& file, long start) {
    if (!SkipLineBreaks(file)) {
        if (file.Failed()) {
            return GerberReadError;
        }
        return WordScanner(*this, file).Run();
    }
    std::string text;
    for (;;) {
        int c = file.Get();
        if (c == GerberFile::End) {
            return EndOrError(file);
        }
        if (c == '%') {
            break;
        }
        if (IsLineBreak(c)) {
            continue;
        }
        if (text.size() >= MaxGerberParameterChars) {
            m_refusedBlock = "%" + text.substr(0, GerberRefusedBlockChars);
            m_refusedBlockPosition = start;
            return GerberBlockTooLong;
        }
        text.push_back(static_cast<char>(c));
    }
    // Blanks go first, so that a "*" with blanks behind it is found: "MOMM* " becomes "MOMM".
    while (!text.empty() && IsBlank(text.back())) {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '*') {
        text.pop_back();
    }
    // Stored before the white space is skipped, so the text is there even if the file ends right
    // after it and the result is GerberEndOfFile.
    m_parameterText = std::move(text);
    if (!SkipWhile(file, IsBlockGap)) {
        return EndOrError(file);
    }
    return GerberBlockRead;
}

void CGerberBlock::ConvertWord(CGerberWord& word, bool decimal) const {
    if (decimal) {
        // A number with a point is taken as written; the digit counts, scales and offsets do not
        // apply, just the unit below.
        word.rawValue = platform::TextToReal(word.digits);
        word.integerValue = TruncateToInt32(word.rawValue);
        word.value = word.rawValue;
    } else {
        int n = platform::TextToInt(word.digits);
        word.integerValue = n;
        word.rawValue = n;
        bool xAxis = word.letter == 'X' || word.letter == 'I';
        bool yAxis = word.letter == 'Y' || word.letter == 'J';
        if (mode == GerberBlockMode && (xAxis || yAxis)) {
            int integerDigits = xAxis ? xIntegerDigits : yIntegerDigits;
            int decimalDigits = xAxis ? xDecimalDigits : yDecimalDigits;
            // With trailing zeros omitted the digits count from the left: two integer digits and
            // "0125" give 125 * 10^-2, or 1.25. Otherwise they count from the right: four decimals
            // turn "12500" into 1.25.
            int exponent = zeroOmission == GerberTrailingZerosOmitted
                               ? integerDigits - CountDigits(word.digits)
                               : -decimalDigits;
            word.value = n * std::pow(10.0, exponent) * (xAxis ? scaleX : scaleY);
            if (incremental == 0 && (word.letter == 'X' || word.letter == 'Y')) {
                word.value += xAxis ? offsetX : offsetY;
            }
        } else {
            // Also used for X and Y in the line mode. A code number such as D10 becomes 0.01 here
            // with a factor of 0.001; its integerValue keeps the 10.
            word.value = n * factor;
        }
    }
    if (unit == GerberInches) {
        word.value *= GerberMillimetresPerInch;
    }
}

} // namespace exchange
