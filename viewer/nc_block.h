#pragma once
// The block reader of the viewer's NC programs: one line of words such as "G01X10.Y5." at a
// time. A word is a letter (or "%") and the number behind it; a number with a decimal point is
// in millimetres (inches after G20), one without in thousandths of a millimetre (ten-thousandths
// of an inch).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer {

class NcInput;

struct NcWord {
    char letter = 0;          // as read, case kept, or '%'
    int32_t integerValue = 0; // the digits as an integer, or the decimal number truncated
    double rawValue = 0;      // the number as written
    double value = 0;         // the number in millimetres
};

// Longest number text a word may carry.
constexpr size_t MaxNcNumberText = 255;
// Words kept of one block; a longer block is cut there like a malformed one.
constexpr size_t MaxNcBlockWords = 4096;

// Millimetre factor of the integer unit before and after the unit words.
constexpr double NcMetricIntegerUnit = 0.001;
constexpr double NcInchIntegerUnit = 0.0001;
constexpr double NcMillimetresPerInch = 25.4;

class NcBlock {
public:
    int16_t metric = 1;                       // 0 after G20: numbers are inches
    double integerUnit = NcMetricIntegerUnit; // worth of one unit of a number without a point

    int WordCount() const { return static_cast<int>(m_words.size()); }
    // Null for an index outside 0 to WordCount() - 1.
    const NcWord* Word(int index) const;

    void ClearWords() { m_words.clear(); }
    // False when the block is full.
    bool AppendWord(const NcWord& word);

private:
    std::vector<NcWord> m_words;
};

// Results of ReadNcBlock.
constexpr int NcBlockRead = 1;
constexpr int NcEndOfProgram = 0;
constexpr int NcReadError = -1;

// Reads the next block into block, replacing its words: NcBlockRead (the block may hold no
// words), NcEndOfProgram at the end of the input, NcReadError once the input failed to read.
int ReadNcBlock(NcBlock& block, NcInput& input);

// The word of letter and number text under the block's current unit.
NcWord ConvertNcWord(char letter, const char* text, size_t length, const NcBlock& block);

} // namespace viewer
