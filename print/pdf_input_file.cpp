/*
 * Serves a PDF's bytes from a window that is either a 64 KiB piece of a file or a whole input held
 * in memory. Get() reads from the window and turns to GetSlow() once the window or the budget runs
 * out; Seek() moves inside the window or has Fill() load a new one. ReadAt() and FindLast() leave
 * the window alone but may move the file's own position, so Fill() seeks before each read.
 */
#include "print/pdf_input_file.h"

#include <algorithm>
#include <utility>

#include "platform/regular_file.h"

namespace print {
namespace {

constexpr size_t WindowSize = 64 * 1024;
// Every byte may be read this many times over, plus a fixed allowance for small files.
constexpr int64_t BudgetFactor = 16;
constexpr int64_t BudgetAllowance = 16 * 1024 * 1024;

} // namespace

PdfInputFile::~PdfInputFile() {
    Close();
}

bool PdfInputFile::Open(const std::string& path) {
    Close();
    // A pipe would block the open, a device would never end.
    m_file = platform::OpenRegularFileStream(path);
    if (m_file == nullptr) {
        return false;
    }
    if (fseeko(m_file, 0, SEEK_END) != 0 || (m_size = ftello(m_file)) < 0) {
        Close();
        return false;
    }
    // A file of 1 MiB gets 16 MiB + 16 MiB, so Get() can hand out 32 MiB in all.
    m_budget = m_size * BudgetFactor + BudgetAllowance;
    m_readError = false;
    return Fill(0);
}

void PdfInputFile::OpenBytes(std::vector<uint8_t> bytes) {
    Close();
    m_size = static_cast<int64_t>(bytes.size());
    m_window = std::move(bytes);
    m_budget = m_size * BudgetFactor + BudgetAllowance;
    m_readError = false;
    m_inMemory = true;
}

// The budget and the error flag keep their values; both ways of opening set them anew.
void PdfInputFile::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_inMemory = false;
    m_window.clear();
    m_windowStart = 0;
    m_position = 0;
    m_size = 0;
}

int PdfInputFile::GetSlow() {
    // Input in memory has no file to refill from, so the end of its window is the end of the
    // input.
    if (m_file == nullptr || m_budget <= 0 || m_readError) {
        return EndOfFile;
    }
    // At the end of the file Fill() succeeds with an empty window. Past this check the window has
    // a byte and the budget is positive, so Get() cannot come back here.
    if (!Fill(Tell()) || m_window.empty()) {
        return EndOfFile;
    }
    return Get();
}

void PdfInputFile::Unget() {
    if (m_position > 0) {
        --m_position;
    } else if (m_windowStart > 0) {
        // The new window begins at the byte stepped back to. The budget spent on that byte is not
        // given back.
        Seek(m_windowStart - 1);
    }
}

bool PdfInputFile::Seek(int64_t offset) {
    if (!IsOpen() || offset < 0 || offset > m_size) {
        return false;
    }
    // The position just past the window's last byte counts as inside; the next Get() then refills
    // from there.
    if (offset >= m_windowStart &&
        offset <= m_windowStart + static_cast<int64_t>(m_window.size())) {
        m_position = static_cast<size_t>(offset - m_windowStart);
        return true;
    }
    return Fill(offset);
}

bool PdfInputFile::Fill(int64_t offset) {
    m_window.resize(WindowSize);
    m_windowStart = offset;
    m_position = 0;
    if (fseeko(m_file, offset, SEEK_SET) != 0) {
        m_window.clear();
        m_readError = true;
        return false;
    }
    size_t got = std::fread(m_window.data(), 1, WindowSize, m_file);
    m_window.resize(got);
    if (got < WindowSize && std::ferror(m_file)) {
        m_readError = true;
        return false;
    }
    return true;
}

bool PdfInputFile::ReadAt(int64_t offset, uint8_t* data, size_t count) {
    // Subtracting from the size avoids an overflow that adding offset and count could cause.
    if (!IsOpen() || offset < 0 || offset > m_size ||
        static_cast<int64_t>(count) > m_size - offset) {
        return false;
    }
    if (m_inMemory) {
        std::copy_n(m_window.begin() + offset, count, data);
        return true;
    }
    if (fseeko(m_file, offset, SEEK_SET) != 0) {
        return false;
    }
    return std::fread(data, 1, count, m_file) == count;
}

int64_t PdfInputFile::FindLast(uint8_t byte) {
    std::vector<uint8_t> chunk(WindowSize);
    int64_t end = m_size;
    while (end > 0) {
        // Chunks run from the end without overlap: for 150000 bytes they start at 84464, 18928 and
        // 0, the last one being shorter.
        int64_t start = std::max<int64_t>(0, end - static_cast<int64_t>(WindowSize));
        size_t count = static_cast<size_t>(end - start);
        if (!ReadAt(start, chunk.data(), count)) {
            return -1;
        }
        for (size_t i = count; i-- > 0;) {
            if (chunk[i] == byte) {
                return start + static_cast<int64_t>(i);
            }
        }
        end = start;
    }
    return -1;
}

} // namespace print
