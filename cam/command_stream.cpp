/*
 * Collects command texts in memory, converts their line ends and writes them to one file in large
 * pieces, with the remainder going out when the stream is closed. A failed open, write or close of
 * the stream sets a flag that nothing here clears, so the result of Close speaks for the whole
 * stream.
 */
#include "cam/command_stream.h"

#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace cam {
namespace {

// The buffer reaches the disk when it grows beyond this.
constexpr size_t FlushBytes = 1 << 16;

int OpenEmpty(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

std::filesystem::path WorkFilePath(const std::filesystem::path& dataFolder) {
    return dataFolder / WorkFileName;
}

CamWorkFile::CamWorkFile(std::filesystem::path path) : m_path(std::move(path)) {
    m_buffer.reserve(FlushBytes + 256);
}

CamWorkFile::~CamWorkFile() {
    Close();
}

bool CamWorkFile::Create() {
    const int fd = OpenEmpty(m_path);
    if (fd < 0) {
        return false;
    }
    return ::close(fd) == 0;
}

bool CamWorkFile::Open() {
    if (m_fd < 0) {
        m_fd = OpenEmpty(m_path);
    }
    return m_fd >= 0;
}

bool CamWorkFile::Append(std::string_view text) {
    if (text.empty()) {
        return !m_failed;
    }
    if (!Open()) {
        m_failed = true;
        return false;
    }
    // A text "A\nB" becomes "A", carriage return, line feed, "B"; what follows the last line feed
    // is added as it is.
    for (size_t start = 0; start < text.size();) {
        const size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            m_buffer.append(text.substr(start));
            break;
        }
        m_buffer.append(text.substr(start, feed - start));
        m_buffer.append("\r\n");
        start = feed + 1;
    }
    if (m_buffer.size() >= FlushBytes) {
        Flush();
    }
    return !m_failed;
}

bool CamWorkFile::Flush() {
    if (!m_buffer.empty() && !platform::WriteAll(m_fd, m_buffer)) {
        m_failed = true;
    }
    // Emptied after a failed write too, so the buffer cannot grow without limit; the flag keeps
    // the loss known.
    m_buffer.clear();
    return !m_failed;
}

bool CamWorkFile::Close() {
    if (m_fd >= 0) {
        Flush();
        // An earlier write error may surface only here, so a failing close counts as well.
        if (::close(m_fd) != 0) {
            m_failed = true;
        }
        m_fd = -1;
    }
    return !m_failed;
}

} // namespace cam
