#pragma once
// The bytes of an NC program as the block reader takes them: one at a time, with one byte of
// put-back, from a file or from text in memory. Carriage returns and line feeds arrive as they
// are in the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class NcInput {
public:
    static constexpr int EndOfInput = -1;

    virtual ~NcInput() = default;

    // The next byte (0 to 255), or EndOfInput at the end and after a read error.
    int Get() {
        if (m_next == m_end && !Refill()) {
            return EndOfInput;
        }
        return static_cast<unsigned char>(*m_next++);
    }
    // Puts back the byte that the last Get returned; only right after a Get that gave a byte.
    void Unget() { --m_next; }
    // True once a read of the underlying file has failed.
    bool Failed() const { return m_failed; }
    // The size of the whole input in bytes, as far as known when it was opened.
    virtual uint64_t Size() const = 0;

protected:
    // The window of bytes that Get walks; the source sets it when it has new bytes.
    void SetWindow(const char* begin, const char* end) {
        m_next = begin;
        m_end = end;
    }
    void SetFailed() { m_failed = true; }

private:
    // Sets a new non-empty window and returns true, or returns false at the end or on an error.
    virtual bool Refill() = 0;

    const char* m_next = nullptr;
    const char* m_end = nullptr;
    bool m_failed = false;
};

// Reads text that the caller keeps alive for the life of the input.
class NcMemoryInput : public NcInput {
public:
    explicit NcMemoryInput(std::string_view text) : m_size(text.size()) {
        SetWindow(text.data(), text.data() + text.size());
    }
    uint64_t Size() const override { return m_size; }

private:
    uint64_t m_size;

    bool Refill() override { return false; }
};

// Reads a file opened in binary mode, in blocks.
class NcFileInput : public NcInput {
public:
    NcFileInput();
    ~NcFileInput() override;
    NcFileInput(const NcFileInput&) = delete;
    NcFileInput& operator=(const NcFileInput&) = delete;

    // False when the file cannot be opened for reading.
    bool Open(const std::string& path);
    void Close();
    uint64_t Size() const override { return m_size; }

private:
    bool Refill() override;

    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
    std::vector<char> m_buffer;
};

} // namespace viewer
