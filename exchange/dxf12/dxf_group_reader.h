#pragma once
// A DXF file is a sequence of groups: a line with the group code and a line with its value. The
// DXF R12 reader, the header extents reader and the table readers pull the file group by group
// through one DxfGroupReader, which also carries the progress report and the user's cancel.

#include "exchange/dxf12/dxf_byte_source.h"
#include "exchange/text/code_page_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

// One group. Which value field a read fills depends on the code:
//   0 to 9 and 100 to 109: text (codes 0 to 9 turn an empty line into " ")
//   10 to 59 and 110 to 255: real
//   60 to 99: integer (the low 16 bits of the number)
// Any other code (negative codes, comments 999, extended data 1000 and above, and
// DxfInvalidGroupCode) fills nothing, so the fields keep the values of earlier groups.
struct DxfGroup {
    int16_t code = 0;
    std::string text;
    double real = 0.0;
    int16_t integer = 0;
};

// The code given to a code line that holds no number or a number outside 16 bits.
constexpr int16_t DxfInvalidGroupCode = INT16_MIN;

// Longest line kept; the rest of a longer line is skipped.
constexpr size_t DxfMaxLineLength = 511;

enum class DxfGroupStatus : int16_t {
    Read = 1,
    StreamError = 0,
    EndOrCancel = -1, // end of the file, or the user cancelled (DxfGroupReader::Cancelled)
};

// Told how far the read has come before every group. Reporters that update a dialog thin the
// calls out themselves.
class DxfProgressReporter {
public:
    virtual ~DxfProgressReporter() = default;
    // Returns false when the user has cancelled.
    virtual bool ReportProgress(uint64_t position, uint64_t fileSize) = 0;
};

class DxfGroupReader {
public:
    explicit DxfGroupReader(DxfByteSource& source);
    DxfGroupReader(const DxfGroupReader&) = delete;
    DxfGroupReader& operator=(const DxfGroupReader&) = delete;

    // Reads the next group into group. On any status but Read the group is left unchanged and
    // callers stop reading. A cancel consumes no input.
    DxfGroupStatus ReadDxfGroup(DxfGroup& group);

    // None by default; the block replay and the extents read run without one.
    void SetProgressReporter(DxfProgressReporter* reporter) { m_reporter = reporter; }
    DxfProgressReporter* ProgressReporter() const { return m_reporter; }
    bool Cancelled() const { return m_cancelled; }
    // A read of the file failed (as against its end); cleared by Seek.
    bool InputFailed() const { return m_failed; }
    void ClearCancelled() { m_cancelled = false; }

    // Texts of the file are EUC-JP and are turned into Shift-JIS (the "DXFInEUCOnly" setting,
    // which the caller reads).
    void SetDxfInEucOnly(bool eucOnly) { m_eucOnly = eucOnly; }
    // The viewer's decoding of short texts that are not EUC-JP: UTF-8 from the group that
    // announces release "AC1021" on, else Unicode escapes when unicodeEscapes.
    void SetViewerTextDecoding(bool on, bool unicodeEscapes) {
        m_viewerDecoding = on;
        m_unicodeEscapes = unicodeEscapes;
    }

    uint64_t FileSize() const { return m_source.Size(); }
    // Offset of the next byte to be read, for coming back with Seek.
    uint64_t Position() const { return m_bufferOffset + m_pos; }
    bool Seek(uint64_t offset);

private:
    enum class LineStatus { Ok, Error, End };

    static constexpr int EndOfInput = -1;
    static constexpr int InputError = -2;

    int NextByte() {
        return m_pos < m_end ? static_cast<unsigned char>(m_buffer[m_pos++]) : Refill();
    }
    // The byte that many places after the next one, without consuming anything.
    int PeekByte(size_t ahead) {
        return m_end - m_pos > ahead ? static_cast<unsigned char>(m_buffer[m_pos + ahead])
                                     : PeekRefilling(ahead);
    }
    int PeekRefilling(size_t ahead);
    int Refill();
    LineStatus ReadLine(bool valueLine);
    bool TakeBufferedLine();
    LineStatus ReadLineBytes(bool valueLine);
    void CopyLineRun();
    LineStatus SkipRestOfLine(bool valueLine);
    void ConsumeLineEnd(int terminator);
    void StoreValue(DxfGroup& group);
    void DecodeText(int16_t code, std::string_view line, std::string& text) const;
    void NoteTextEncoding(int16_t code, std::string_view line);
    std::string_view Line() const { return m_lineView; }

    DxfByteSource& m_source;
    DxfProgressReporter* m_reporter = nullptr;
    bool m_cancelled = false;
    bool m_eucOnly = false;
    bool m_viewerDecoding = false;
    bool m_unicodeEscapes = false;
    bool m_utf8File = false; // the header named release 2007 or later
    // The texts' code page as the header names it, UTF-8 from release 2007 on.
    exchange::CodePageText m_textCodePage;
    std::string m_headerVariable; // the name of a group 9 just read

    static constexpr size_t BufferSize = 64 * 1024;
    std::string m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    uint64_t m_bufferOffset = 0;
    bool m_atEnd = false;
    bool m_failed = false;

    // The line just read: a view into m_buffer, or into m_line where the line had to be
    // gathered across a refill or cut. Valid until the next line is read.
    std::string_view m_lineView;
    char m_line[DxfMaxLineLength] = {};
    size_t m_lineLength = 0;
    bool m_lineCut = false;
};

} // namespace exchange
