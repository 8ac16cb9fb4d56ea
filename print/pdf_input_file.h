#pragma once
// The PDF file being read. The reader walks the file byte by byte, steps back over a byte it looked
// ahead at, and jumps to object offsets; this keeps one window of the file in memory so that those
// moves cost no system call while they stay near each other.
//
// Every open carries a work budget: the bytes handed out by Get() over the whole read are bounded
// by a multiple of the file's size, so damaged cross-references that send the parser over the
// same bytes again and again end with "end of file" instead of running for hours.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace print {

class PdfInputFile {
public:
    static constexpr int EndOfFile = -1;

    PdfInputFile() = default;
    ~PdfInputFile();
    PdfInputFile(const PdfInputFile&) = delete;
    PdfInputFile& operator=(const PdfInputFile&) = delete;

    bool Open(const std::string& path);
    // Reads bytes held in memory (an object stream's decoded objects) as a file of their own.
    void OpenBytes(std::vector<uint8_t> bytes);
    void Close();
    bool IsOpen() const { return m_file != nullptr || m_inMemory; }

    // The next byte, or EndOfFile at the end, on a read error or when the budget is spent.
    int Get() {
        if (m_position < m_window.size() && m_budget > 0) {
            --m_budget;
            return m_window[m_position++];
        }
        return GetSlow();
    }
    // Steps back over the byte Get() returned last.
    void Unget();
    bool Seek(int64_t offset);
    int64_t Tell() const { return m_windowStart + static_cast<int64_t>(m_position); }
    int64_t Size() const { return m_size; }
    bool ReadError() const { return m_readError; }
    // Reads exactly count bytes from offset; false on a short read. Not charged to the budget:
    // callers check count against Size() before they allocate.
    bool ReadAt(int64_t offset, uint8_t* data, size_t count);
    // Offset of the last occurrence of the byte, searching backwards from the end; -1 when absent.
    int64_t FindLast(uint8_t byte);

private:
    int GetSlow();
    bool Fill(int64_t offset);

    std::FILE* m_file = nullptr;
    std::vector<uint8_t> m_window;
    int64_t m_windowStart = 0;
    size_t m_position = 0;
    int64_t m_size = 0;
    int64_t m_budget = 0;
    bool m_readError = false;
    bool m_inMemory = false; // the window holds the whole input
};

} // namespace print
