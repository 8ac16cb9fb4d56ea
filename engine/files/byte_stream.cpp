/*
 * Moves bytes between memory and files through buffers. Reads are served from a 256 KiB buffer
 * refilled from the descriptor; writes gather in a 1 MiB buffer that is handed on when the next
 * block does not fit or on a flush. While a source holds unread bytes, its descriptor stands ahead
 * of m_position by that amount, so a jump has to consume the buffer or drop it. The last bytes of
 * a sink reach the file only through a final Flush.
 */
#include "engine/files/byte_stream.h"

#include "platform/file_replacement.h"
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace files {
namespace {

constexpr size_t FileBufferBytes = 256 * 1024;
constexpr size_t SinkBufferBytes = 1024 * 1024;

// Moves a block piece by piece with move (piece) -> bytes moved.
template <typename Block, typename Move> size_t MoveInPieces(Block block, Move move) {
    size_t done = 0;
    // Strictly greater, so a full last piece is left for the code after the loop: 65534 bytes go
    // as 32767 here and 32767 there, 70000 as 32767, 32767 and 4466.
    while (block.size() - done > LargeBlockPieceBytes) {
        if (move(block.subspan(done, LargeBlockPieceBytes)) != LargeBlockPieceBytes) {
            return 0;
        }
        done += LargeBlockPieceBytes;
    }
    Block last = block.subspan(done);
    if (!last.empty() && move(last) != last.size()) {
        return 0;
    }
    return block.size();
}

} // namespace

size_t ReadLargeBlock(std::span<uint8_t> block, ByteSource& source) {
    return MoveInPieces(block, [&](std::span<uint8_t> piece) { return source.Read(piece); });
}

size_t WriteLargeBlock(std::span<const uint8_t> block, ByteSink& sink) {
    return MoveInPieces(block, [&](std::span<const uint8_t> piece) { return sink.Write(piece); });
}

ReplacementSink::ReplacementSink(platform::FileReplacement& file)
    : m_file(file), m_buffer(SinkBufferBytes) {}

bool ReplacementSink::Flush() {
    if (m_used > 0) {
        // The write stands before m_ok so that it runs even after an earlier failure, while that
        // failure still sticks.
        m_ok = m_file.Write({reinterpret_cast<const char*>(m_buffer.data()), m_used}) && m_ok;
        m_used = 0;
    }
    return m_ok;
}

size_t ReplacementSink::WriteThrough(std::span<const uint8_t> bytes) {
    if (!Flush()) {
        return 0;
    }
    // The flush emptied the buffer, so a smaller block now fits and Write cannot come back here; a
    // larger one goes to the file uncopied.
    if (bytes.size() < m_buffer.size()) {
        return Write(bytes);
    }
    m_ok = m_file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return m_ok ? bytes.size() : 0;
}

FileSource::~FileSource() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool FileSource::Open(const std::filesystem::path& path) {
    int fd = platform::OpenRegularFile(path);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        return false;
    }
    // The old descriptor is given up only once the new file is open and measured, so a failed Open
    // leaves the source as it was.
    if (m_fd >= 0) {
        close(m_fd);
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(info.st_size);
    m_position = 0;
    m_bufferStart = m_bufferEnd = 0;
    m_buffer.resize(FileBufferBytes);
    return true;
}

bool FileSource::Fill() {
    m_bufferStart = m_bufferEnd = 0;
    // Bounded by the size taken at Open, so bytes appended later are not read.
    size_t want = static_cast<size_t>(std::min<uint64_t>(m_buffer.size(), Remaining()));
    while (m_bufferEnd < want) {
        ssize_t got = read(m_fd, m_buffer.data() + m_bufferEnd, want - m_bufferEnd);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // The file shrank under the reader, or the disk failed: reads come up short.
            break;
        }
        m_bufferEnd += static_cast<size_t>(got);
    }
    return m_bufferEnd > 0;
}

size_t FileSource::Read(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        if (m_bufferStart == m_bufferEnd && (m_fd < 0 || Remaining() == 0 || !Fill())) {
            break;
        }
        size_t n = std::min(out.size() - done, m_bufferEnd - m_bufferStart);
        std::memcpy(out.data() + done, m_buffer.data() + m_bufferStart, n);
        m_bufferStart += n;
        m_position += n;
        done += n;
    }
    return done;
}

bool FileSource::Skip(uint64_t count) {
    // Tested first, so that m_position + count below can neither pass m_size nor overflow.
    if (count > Remaining()) {
        return false;
    }
    uint64_t buffered = m_bufferEnd - m_bufferStart;
    if (count <= buffered) {
        m_bufferStart += static_cast<size_t>(count);
        m_position += count;
        return true;
    }
    return Seek(m_position + count);
}

bool FileSource::Seek(uint64_t offset) {
    if (m_fd < 0 || offset > m_size) {
        return false;
    }
    if (lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return false;
    }
    m_position = offset;
    m_bufferStart = m_bufferEnd = 0;
    return true;
}

} // namespace files
