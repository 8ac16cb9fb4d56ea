#pragma once
// The block reader of Gerber and drill files. A block is split into words (a letter and the
// number behind it), and every number is turned into millimetres at once with the coordinate
// format the block carries. Two modes: in the Gerber mode a block ends at "*", a block that
// begins with "%" is a parameter block and "G04" blocks are comments; in the line mode of drill
// files a block ends with its line.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace exchange {

// An open input file read one character at a time, with push-back of the character just read,
// position queries and seeks, and the end-of-file and error indicators of a C stream. It keeps
// its own buffer, so that the look-ahead of every block (a seek back over a few characters)
// stays in memory.
class GerberFile {
public:
    static constexpr int End = EOF;

    // Null when the file cannot be opened for reading.
    static std::unique_ptr<GerberFile> Open(const std::string& path);
    ~GerberFile();
    GerberFile(const GerberFile&) = delete;
    GerberFile& operator=(const GerberFile&) = delete;

    // The next byte (0 to 255), or End.
    int Get();
    // Gives back the character the last Get returned; clears the end-of-file indicator.
    void Unget(int c);
    long Tell() const { return m_bufferStart + static_cast<long>(m_index); }
    // Clears the end-of-file indicator.
    bool Seek(long position);
    bool AtEnd() const { return m_atEnd; }
    bool Failed() const { return m_failed; }
    // Device and inode of the open file, which tell two names of one file apart from two files.
    bool Identity(uint64_t& device, uint64_t& inode) const;
    bool IsRegularFile() const;
    // Passes over a UTF-8 byte order mark at the start of the file, which some Windows editors
    // and CAM programs write before the first block, as over a blank; a mark further on stays.
    void SkipByteOrderMark();

private:
    explicit GerberFile(std::FILE* file);
    bool Refill();

    std::FILE* m_file;
    std::vector<unsigned char> m_buffer;
    size_t m_length = 0; // bytes of the buffer that hold file data
    size_t m_index = 0;  // the next byte to read
    long m_bufferStart = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

struct CGerberWord {
    char letter = 0;          // as written (case kept), or '%'
    int32_t integerValue = 0; // the number truncated towards zero
    double rawValue = 0;      // the number as written
    double value = 0;         // the number in millimetres; 0 for a word without digits
    std::string digits;       // the characters of the number as written
};

// Units of a block.
constexpr int16_t GerberInches = 0;
constexpr int16_t GerberMillimetres = 1;
// Modes of a block.
constexpr int16_t GerberLineMode = 0;
constexpr int16_t GerberBlockMode = 1;
// Zero omission of coordinate numbers without a point.
constexpr int16_t GerberLeadingZerosOmitted = 0;
constexpr int16_t GerberTrailingZerosOmitted = 1;

constexpr double GerberMillimetresPerInch = 25.4;
// Millimetres per unit of integer words that are not coordinates.
constexpr double GerberMetricFactor = 0.001;
constexpr double GerberInchFactor = 0.0001;

// Bounds of one block: longer numbers are cut, the unparsable rest of a block is read into the
// block text up to this many bytes, and a block with more words ends there like one that cannot
// be parsed. A parameter block is read whole to its closing "%"; one longer than its bound (far
// beyond any aperture macro a board needs) refuses the file.
constexpr size_t MaxGerberNumberChars = 255;
constexpr size_t MaxGerberParameterChars = size_t{1} << 20;
constexpr size_t MaxGerberCommentChars = 2002;
constexpr size_t MaxGerberRestChars = 10240;
constexpr size_t MaxGerberBlockWords = 4096;

// Results of ReadGerberBlock.
constexpr int GerberBlockRead = 1;
constexpr int GerberEndOfFile = 0;
constexpr int GerberReadError = -1;
constexpr int GerberBlockTooLong = -2;
// Characters of a refused parameter block kept to name it.
constexpr size_t GerberRefusedBlockChars = 40;

class CGerberBlock {
public:
    virtual ~CGerberBlock() = default;

    // How numbers become millimetres: the unit, the worth of an integer word that is not a
    // coordinate, and for coordinates (X and I, Y and J) the digits around the implied point,
    // the scales and the offsets (added to absolute X and Y only).
    int16_t unit = GerberMillimetres;
    double factor = GerberMetricFactor;
    int16_t mode = GerberLineMode;
    int16_t zeroOmission = GerberLeadingZerosOmitted;
    int16_t xIntegerDigits = 0;
    int16_t xDecimalDigits = 0;
    int16_t yIntegerDigits = 0;
    int16_t yDecimalDigits = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    int16_t incremental = 0; // 1: coordinates are increments

    // Reads the next block: GerberBlockRead (also for a parameter block and a block without
    // words), GerberEndOfFile, GerberReadError once the file reports an error, or
    // GerberBlockTooLong for a parameter block beyond its bound (RefusedBlock names it).
    int ReadGerberBlock(GerberFile& file);

    int GetWordCount() const { return static_cast<int>(m_words.size()); }
    // Null for an index outside 0 to GetWordCount() - 1.
    const CGerberWord* GetWord(int index) const;
    void ClearWords() { m_words.clear(); }

    // The text of the last parameter block without a closing "*"; empty after any other block.
    const std::string& ParameterText() const { return m_parameterText; }
    // The characters of the last block read through its words.
    const std::string& BlockText() const { return m_blockText; }
    // The beginning of the parameter block that was too long, and the byte where it began.
    const std::string& RefusedBlock() const { return m_refusedBlock; }
    long RefusedBlockPosition() const { return m_refusedBlockPosition; }

private:
    class WordScanner;

    bool SkipComments(GerberFile& file);
    int ReadParameter(GerberFile& file, long start);
    void ConvertWord(CGerberWord& word, bool decimal) const;

    std::string m_parameterText;
    std::string m_blockText;
    std::string m_refusedBlock;
    long m_refusedBlockPosition = 0;
    std::vector<CGerberWord> m_words;
};

} // namespace exchange
