/*
 * Collects output in a 64 KiB buffer and passes it to the FileWriter when the next piece would not
 * fit, or on Sync, Close and Detach. Once m_failed is set nothing more is written and those calls
 * report failure. The destructor only closes the descriptor, so bytes still buffered are lost
 * unless one of those three ran first.
 */
#include "print/output_file.h"

#include "platform/file_replacement.h"

#include <unistd.h>

namespace print {
namespace {

constexpr size_t BufferSize = 64 * 1024;

class PosixFileWriter final : public FileWriter {
public:
    bool Write(int fd, std::span<const uint8_t> data) override {
        return platform::WriteAll(
            fd, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
};

} // namespace

FileWriter& SystemFileWriter() {
    static PosixFileWriter writer;
    return writer;
}

OutputFile::OutputFile(int fd, FileWriter& writer) : m_fd(fd), m_writer(writer) {
    m_buffer.reserve(BufferSize);
}

OutputFile::~OutputFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool OutputFile::Put(std::span<const uint8_t> bytes) {
    if (m_failed || m_fd < 0) {
        m_failed = true;
        return false;
    }
    if (m_buffer.size() + bytes.size() > BufferSize && !Flush()) {
        return false;
    }
    // Large pieces skip the buffer. The order of bytes holds, because anything buffered plus 65536
    // or more exceeds BufferSize and was flushed just above.
    if (bytes.size() >= BufferSize) {
        m_failed = !m_writer.Write(m_fd, bytes);
    } else {
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    }
    if (!m_failed) {
        m_position += static_cast<int64_t>(bytes.size());
    }
    return !m_failed;
}

bool OutputFile::PutText(std::string_view text) {
    return Put({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

bool OutputFile::PutLine(std::string_view text) {
    return PutText(text) && PutText("\n");
}

bool OutputFile::Flush() {
    if (!m_failed && !m_buffer.empty()) {
        m_failed = !m_writer.Write(m_fd, m_buffer);
    }
    m_buffer.clear();
    return !m_failed;
}

bool OutputFile::Sync() {
    if (m_fd < 0 || !Flush()) {
        m_failed = true;
        return false;
    }
    if (::fsync(m_fd) != 0) {
        m_failed = true;
    }
    return !m_failed;
}

bool OutputFile::Close() {
    if (m_fd < 0) {
        return false;
    }
    bool flushed = Flush();
    bool closed = ::close(m_fd) == 0;
    // Marks the descriptor as gone so that the destructor does not close it a second time.
    m_fd = -1;
    m_failed = m_failed || !flushed || !closed;
    return !m_failed;
}

int OutputFile::Detach() {
    if (m_fd < 0) {
        return -1;
    }
    if (!Flush()) {
        Close();
        return -1;
    }
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

} // namespace print
