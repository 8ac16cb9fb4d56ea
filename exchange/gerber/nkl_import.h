#pragma once
// Plotter command files: the command stream of a cutting or milling machine, read back as a tool
// path. Moves with the tool down become cutting lines with a depth and two speeds, moves with the
// tool up connecting lines with the escape height. Coordinates and heights in the file are
// integers in units of 0.01 mm.
//
// The reader sits below the CAM floor, so it hands the lines over in path order; the caller
// appends each to its tool path as it is, tagged as made by the path itself (-1).

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/model/element_record.h"

namespace exchange {

// Where the tokens come from: a byte at a time, with the end and a read error told apart.
class NklByteSource {
public:
    static constexpr int End = -1;

    virtual ~NklByteSource() = default;
    // The next byte (0 to 255), or End at the end of the data or after a read error.
    virtual int Get() = 0;
    // True once a read failed.
    virtual bool Failed() const = 0;
};

// "+", "-", the digits and ".".
bool IsNklNumberChar(int c);

// Splits the stream into tokens: ";" on its own, number tokens (a sign, digits, at most one
// point) and words, each at most NklTokenBytes bytes.
class NklTokenReader {
public:
    static constexpr size_t NklTokenBytes = 255;

    explicit NklTokenReader(NklByteSource& source) : m_source(source) {}

    // 0 when a token was read into Token(); non-zero at the end of the data or after a read
    // error (a number being read when the error came is still delivered, a word is dropped).
    int NextNklToken();
    const std::string& Token() const { return m_token; }
    bool IsNumber() const { return m_number; }

private:
    int Read();
    void Unread(int c) { m_pending = c; }
    void ReadNumber(int first);
    // False when a read error dropped the word.
    bool ReadWord(int first);

    NklByteSource& m_source;
    int m_pending = NoPending;
    bool m_finished = false;
    std::string m_token;
    bool m_number = false;

    static constexpr int NoPending = -2;
};

// The value of a number token: a decimal real truncated toward zero, saturated to 32 bits; an
// empty or sign-only text is 0.
int32_t NklNumberValue(const std::string& token);

// The heads of the two kinds of line the import makes, and how many it may make.
struct NklLineHeads {
    model::CurrentAttributes current; // byte after the pen, cut order and cut sequence numbers
    // The connecting-line attributes of new connecting lines.
    uint8_t connectingLineType = 1; // dashed
    double connectingLinePitch = 5.0;
    // The read's work budget: a file that makes more lines is refused.
    int64_t maxLines = std::numeric_limits<int64_t>::max();
};

// Result of an import.
constexpr int16_t NklImportDone = 0;
constexpr int16_t NklImportFailed = -1;   // not opened, or a read error
constexpr int16_t NklImportTooMuch = -2;  // more lines than the work budget allows
constexpr int16_t NklImportNoMemory = -3; // the lines did not fit in memory

// Appends a line for every move of the stream to lines (which are not emptied first). On a read
// error, past the budget or out of memory nothing is appended and the result says which.
int16_t ImportNklStream(NklByteSource& source, std::vector<model::ElementRecord>& lines,
                        const NklLineHeads& heads);
// Reads the file with the current attributes of the active element list and the fixed work
// budget of a read into that list; pipes and devices are refused.
int16_t ImportNklFile(const std::string& path, std::vector<model::ElementRecord>& lines);

} // namespace exchange
