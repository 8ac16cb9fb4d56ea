#pragma once
// The byte streams the file readers and writers work on, and the block-transfer helpers that move
// blocks of any length through them in pieces of at most 32767 bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

namespace platform {
class FileReplacement;
}

namespace files {

// The largest piece the block transfer moves at once.
constexpr size_t LargeBlockPieceBytes = 32767;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to out.size() bytes; fewer only at the end of the data or on a read error.
    virtual size_t Read(std::span<uint8_t> out) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes up to bytes.size() bytes; fewer only on a write error.
    virtual size_t Write(std::span<const uint8_t> bytes) = 0;
};

// Moves the block in pieces of 32767 bytes and one last piece of the remainder (none for an
// empty block). The block's length, or 0 as soon as a piece moves short.
size_t ReadLargeBlock(std::span<uint8_t> block, ByteSource& source);
size_t WriteLargeBlock(std::span<const uint8_t> block, ByteSink& sink);

// A sink that gathers bytes into large pieces for a file replacement (platform/file_replacement.h).
class ReplacementSink final : public ByteSink {
public:
    explicit ReplacementSink(platform::FileReplacement& file);

    size_t Write(std::span<const uint8_t> bytes) override {
        if (bytes.size() <= m_buffer.size() - m_used) {
            std::memcpy(m_buffer.data() + m_used, bytes.data(), bytes.size());
            m_used += bytes.size();
            return bytes.size();
        }
        return WriteThrough(bytes);
    }
    // Hands the gathered bytes to the file; false once any write failed.
    bool Flush();
    bool Ok() const { return m_ok; }

private:
    size_t WriteThrough(std::span<const uint8_t> bytes);

    platform::FileReplacement& m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    bool m_ok = true;
};

// A buffered reader of one regular file that knows how many bytes are left, so that readers can
// check every stored length against the rest of the file before they use it.
class FileSource final : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // False when the path is not a regular file that can be opened for reading.
    bool Open(const std::filesystem::path& path);
    size_t Read(std::span<uint8_t> out) override;
    // Skips count bytes; false (the position is then undefined) when fewer are left.
    bool Skip(uint64_t count);
    // Moves to an absolute offset within the file.
    bool Seek(uint64_t offset);

    uint64_t Size() const { return m_size; }
    uint64_t Position() const { return m_position; }
    uint64_t Remaining() const { return m_size - m_position; }

private:
    bool Fill();

    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_position = 0; // of the next byte handed out
    std::vector<uint8_t> m_buffer;
    size_t m_bufferStart = 0;
    size_t m_bufferEnd = 0;
};

} // namespace files
