/*
 * Supplies input bytes from a regular file in blocks of 64 KiB. Open records the size but reads
 * nothing; Refill loads the next block over the last one and moves the window onto it, and Close
 * empties the window.
 */
#include "viewer/nc_input.h"

#include <sys/stat.h>

#include "platform/regular_file.h"

namespace viewer {
namespace {

constexpr size_t FileBlockBytes = 64 * 1024;

} // namespace

NcFileInput::NcFileInput() : m_buffer(FileBlockBytes) {}

NcFileInput::~NcFileInput() {
    Close();
}

bool NcFileInput::Open(const std::string& path) {
    Close();
    m_file = platform::OpenRegularFileStream(path);
    struct stat info {};
    if (m_file == nullptr || fstat(fileno(m_file), &info) != 0) {
        Close();
        return false;
    }
    m_size = static_cast<uint64_t>(info.st_size);
    return true;
}

void NcFileInput::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_size = 0;
    SetWindow(nullptr, nullptr);
}

bool NcFileInput::Refill() {
    if (m_file == nullptr || Failed()) {
        return false;
    }
    size_t count = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    // No bytes means either the end or a read error, and only the error marks the input as failed.
    if (count == 0) {
        if (std::ferror(m_file) != 0) {
            SetFailed();
        }
        return false;
    }
    SetWindow(m_buffer.data(), m_buffer.data() + count);
    return true;
}

} // namespace viewer
