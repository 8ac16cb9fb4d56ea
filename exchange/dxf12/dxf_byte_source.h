#pragma once
// Where the DXF group reader takes its bytes from: a file, or text in memory (tests, the
// clipboard). The reader buffers on its own, so a source only moves blocks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace exchange {

class DxfByteSource {
public:
    virtual ~DxfByteSource() = default;
    // Fills the front of out; returns the number of bytes read, 0 at the end, -1 on a read error.
    virtual std::ptrdiff_t Read(std::span<char> out) = 0;
    // Moves to an offset from the start; false when the source cannot.
    virtual bool Seek(uint64_t offset) = 0;
    // Size in bytes, as it was when the source was opened.
    virtual uint64_t Size() const = 0;
};

class DxfFileSource : public DxfByteSource {
public:
    DxfFileSource() = default;
    ~DxfFileSource() override;
    DxfFileSource(const DxfFileSource&) = delete;
    DxfFileSource& operator=(const DxfFileSource&) = delete;

    // Opens the file for reading and takes its size; false when either fails.
    bool Open(const std::string& path);
    void Close();

    std::ptrdiff_t Read(std::span<char> out) override;
    bool Seek(uint64_t offset) override;
    uint64_t Size() const override { return m_size; }

private:
    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
};

// Reads bytes that the caller keeps alive for the life of the source.
class DxfMemorySource : public DxfByteSource {
public:
    explicit DxfMemorySource(std::string_view bytes) : m_bytes(bytes) {}

    std::ptrdiff_t Read(std::span<char> out) override;
    bool Seek(uint64_t offset) override;
    uint64_t Size() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// True when the source starts with the sentinel of a binary DXF file ("AutoCAD Binary DXF",
// CR LF, SUB, NUL), which no reader here takes. The source is left at its start.
bool IsBinaryDxf(DxfByteSource& source);

} // namespace exchange
