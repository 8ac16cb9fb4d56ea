#pragma once
// The DXF group stream of the R13 to R2000 reader and writers: a text file of groups, a code line
// followed by a value line. The stream fixes how every group is written and read for the whole
// library, and carries the small text helpers that the section and object readers and writers
// share (tag strings, hexadecimal, dates, GUIDs, table names, escapes).
//
// Files are written in text mode with DXF's own line ends: every line feed that reaches the file
// becomes carriage return and line feed, so the bytes are the same on every platform. A write
// gathers its bytes and hands them to the file in large blocks and at the end of every section, so
// a failed write shows at the latest where its section ends.
// Numbers are written and read without the locale.

#include "exchange/dwg/dxffile/dxf_group.h"
#include "exchange/text/code_page_text.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dwg {

class CDxfStream {
public:
    static constexpr int DefaultPrecision = 9;
    // The first version whose files hold UTF-8 (2007, AC1021).
    static constexpr int Utf8Version = 4;
    // R13 and R14 names are cut to this many bytes by MakeTableName.
    static constexpr size_t TableNameLimit = 26;
    // Longest line the reader takes; a longer one is a read error.
    static constexpr int MaxLineLength = 4000;

    CDxfStream() = default;
    explicit CDxfStream(int precision) : m_precision(precision) {}
    // Closes a file still open, so a stream left on an error path does not leak it.
    ~CDxfStream();
    CDxfStream(const CDxfStream&) = delete;
    CDxfStream& operator=(const CDxfStream&) = delete;

    // 0 = R13, 1 = R14, 2 = R2000; the HEADER reader also sets 3 and 4 for newer files.
    // From version 4 on the file holds UTF-8: text values are read into code page 932.
    int GetVersion() const { return m_version; }
    void SetVersion(int version) { m_version = version; }
    // The code page of the texts of a file before version 4 (its header's $DWGCODEPAGE); they
    // are read into code page 932.
    void SetTextCodePage(exchange::CodePageText codePage) { m_codePage = std::move(codePage); }
    int GetPrecision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    const std::string& GetPath() const { return m_path; }
    CDxfGroup& Group() { return m_group; }
    const CDxfGroup& Group() const { return m_group; }

    // Mode "wt" writes (line feeds become CR LF), "rb" reads. The file size is taken first and
    // stays 0 when the file system cannot tell it. -1 when the file cannot be opened.
    int Open(const std::string& path, std::string_view mode);
    // The same on the file open as fd, from its start, through a descriptor of its own: the file
    // is not opened again. path is the name the file is known by.
    int Open(int fd, const std::string& path, std::string_view mode);
    // -1 when a write failed or the buffered bytes could not be written out; the file is closed
    // either way.
    int Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Offset of the next byte to be read or written; -1 without a file.
    int64_t Tell() const;
    // Moves to an absolute offset; 0 on success.
    int Seek(int64_t offset);
    int64_t GetFileSize() const { return m_fileSize; }

    // Group writers: a code line (the code right-aligned in three characters) and a value line.
    // 0, or -1 once a write to the file has failed (it stays failed) or without a file.
    int WriteGroupInt(int code, int32_t value);
    int WriteGroupReal(int code, double value);
    // The text as it is; callers escape what needs escaping.
    int WriteGroupText(int code, std::string_view text);
    int WriteRaw(std::string_view text);
    // The group that ends a section, then every gathered byte to the file: -1 when they could
    // not all be written, so a full disk is reported by the section it cut short.
    int WriteSectionEnd();
    // Binary data as groups 310 of bytesPerLine bytes each, the last one shorter; nothing for
    // no bytes. The padded form fills the last group with "00" pairs to full length.
    int WriteBinaryGroups(std::span<const uint8_t> bytes, int bytesPerLine);
    int WriteBinaryGroupsPadded(std::span<const uint8_t> bytes, int bytesPerLine);

    // The texts the writers produce, with line feeds as line ends, returned instead of written.
    static std::string FormatGroupInt(int code, int32_t value);
    std::string FormatGroupReal(int code, double value) const;
    static std::string FormatGroupText(int code, std::string_view text);
    // "%6d": right-aligned in six characters, wider when needed; no line end.
    static std::string FormatInt(int32_t value);
    // FormatRealTrimmed at the stream's precision; no line end.
    std::string FormatReal(double value) const;

    // Reads the next group into the stream's own group. 0 when a group was read and also at the
    // end of the file (the code is then DxfEndGroupCode); -1 on a read error, on a code line
    // that holds no number and on a line longer than MaxLineLength (the code is then
    // DxfEndGroupCode as well). After a line that is too long every later read fails too, since
    // the stream could not tell where the next group starts.
    int ReadGroup() {
        ++m_groupsRead;
        return ReadGroupInto(m_group);
    }
    // How many groups ReadGroup has read into the stream's own group; the section readers tell
    // by it whether an object's parser read anything at all.
    uint64_t GetGroupsRead() const { return m_groupsRead; }
    // The same into another record, leaving the stream's own group untouched (look-ahead).
    int ReadGroupInto(CDxfGroup& group);

    // Tag strings of header variables: the text after the first occurrence of key up to the
    // next comma ("" when key is absent), and whether word occurs anywhere.
    static std::string GetTagValue(std::string_view tags, std::string_view key);
    static bool HasTag(std::string_view tags, std::string_view word);

    // Two upper-case digits a byte.
    static std::string BytesToHex(std::span<const uint8_t> bytes);
    // Two digits a byte from the left, an odd first digit alone. A character that is not a
    // digit counts as 0 as the first digit of a pair and makes the byte 0 as the second.
    // HexToBuffer decodes at most destination.size() bytes and returns how many it decoded.
    static int HexToBuffer(std::string_view hex, std::span<uint8_t> destination);
    // Sizes the array and decodes into it; a result of one zero byte empties the array (the
    // empty handle) and still counts 1.
    static int HexToByteArray(std::string_view hex, std::vector<uint8_t>& bytes);

    // Between the millisecond part of a DWG date and the fraction of a day that DXF carries.
    static double MillisecondsToDayFraction(int32_t milliseconds);
    static int32_t DayFractionToMilliseconds(double fraction);
    // The Julian day number of the current local date, as a whole number.
    static double GetCurrentJulianDay();
    // A random GUID in braces, from the system's random source.
    static std::string NewGuidText();

    // A symbol-table name as written for the stream's version: unchanged for R2000; for R13
    // and R14 upper-cased, characters the old versions refuse replaced by "_", cut to 26 bytes.
    std::string MakeTableName(std::string_view name) const;
    // "a" to "z" upper-cased; double-byte characters stay whole.
    static std::string ToUpper(std::string_view text);
    // A blank after every caret, and back.
    static std::string EscapeCaret(std::string_view text);
    static std::string UnescapeCaret(std::string_view text);
    // Carriage return to "^M" and line feed to "^J", and back.
    static std::string EscapeLineBreaks(std::string_view text);
    // A name in a form the file can hold: every single-byte control character (a line break
    // would end the group) and every single-byte character of forbidden becomes "_"; double-byte
    // characters stay whole.
    static std::string ReplaceNameCharacters(std::string_view name, std::string_view forbidden);
    static std::string UnescapeLineBreaks(std::string_view text);
    // Digits to blanks, then trailing white space removed.
    static std::string DigitsToBlanks(std::string_view text);
    // Unicode escapes (backslash, "U", "+", four hexadecimal digits) to code page 932.
    static std::string DecodeUnicodeEscapes(std::string_view text);
    // UTF-8 (the texts of 2007 files) to code page 932; a character that the code page lacks
    // becomes its Unicode escape, a byte that is no UTF-8 the escape of U+FFFD.
    static std::string Utf8ToCp932Escaped(std::string_view text);

private:
    // Starts on file, opened with mode (null: it could not be opened), of size bytes.
    int Start(std::FILE* file, const std::string& path, std::string_view mode, int64_t size);
    enum class LineStatus { Ok, End, Error, TooLong };

    int Put(std::string_view text);
    // Hands the gathered bytes of a write to the file; false once a write has failed.
    bool FlushWrites();
    int ErrorState() const;
    bool FillBuffer();
    void SkipByteOrderMark();
    // Appends the bytes before the next line end that are buffered already, at most room of
    // them.
    void TakeBufferedRun(std::string& line, size_t room);
    int NextByte();
    void PutBack(int byte);
    LineStatus ReadLine(std::string& line);
    void ConsumeLineEnd(int terminator);
    void StoreValue(CDxfGroup& group, std::string_view value) const;

    int m_version = 0;
    exchange::CodePageText m_codePage;
    CDxfGroup m_group;
    uint64_t m_groupsRead = 0;
    int m_precision = DefaultPrecision;
    std::string m_path;
    int64_t m_fileSize = 0;
    std::FILE* m_file = nullptr;
    bool m_textMode = false;
    // A read takes the file in blocks of its own, so that a byte, the offset and a look-ahead's
    // step back cost no call into the C library: the block holds the bytes from m_bufferStart.
    // A write gathers its bytes in the same buffer.
    bool m_reading = false;
    bool m_writeFailed = false;
    std::vector<char> m_buffer;
    size_t m_bufferAt = 0;
    size_t m_bufferEnd = 0;
    int64_t m_bufferStart = 0;
    bool m_outOfStep = false;
    // Bytes given back to the reader, the last one first out.
    int m_putBack[2] = {};
    int m_putBackCount = 0;
    std::string m_codeLine;
    std::string m_valueLine;
};

// The value as fixed-point text with exactly that many decimals (none below 0), then trailing
// zeros removed, but never the first decimal: 1.0, 1.5, 0.001; precision 0 gives "3" for 3.2.
std::string FormatRealTrimmed(double value, int decimals);

// 0 when the upper-cased texts are equal, 1 when the upper-cased a sorts before the upper-cased
// b (double-byte characters compared as units), -1 otherwise.
int CompareNoCase(std::string_view a, std::string_view b);

// The longest head of the text of at most limit bytes that splits no double-byte character.
std::string CutToBytes(std::string_view text, size_t limit);

double RadiansToDegrees(double radians);
double DegreesToRadians(double degrees);

// Lineweights in hundredths of a millimetre by index 0 to 31 (-1 by layer, -2 by block, -3
// default); -3 for any other index. LineweightToIndex gives 29 (by layer) for a value that the
// table does not hold.
int LineweightFromIndex(int index);
int LineweightToIndex(int lineweight);

} // namespace dwg
