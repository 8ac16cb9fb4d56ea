/*
 * Supplies DXF bytes from a file or from memory through the same Read and Seek calls, and
 * recognises binary DXF by its opening bytes. Read returns the count delivered, with 0 at the end;
 * the file source gives -1 on failure or when closed. Detection consumes bytes, so it rewinds the
 * source.
 */
#include "exchange/dxf12/dxf_byte_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sys/stat.h>

#include "platform/regular_file.h"

namespace exchange {

DxfFileSource::~DxfFileSource() {
    Close();
}

bool DxfFileSource::Open(const std::string& path) {
    Close();
    m_file = platform::OpenRegularFileStream(path);
    if (m_file == nullptr) {
        return false;
    }
    struct stat status {};
    if (fstat(fileno(m_file), &status) != 0) {
        Close();
        return false;
    }
    m_size = static_cast<uint64_t>(status.st_size);
    return true;
}

void DxfFileSource::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_size = 0;
}

std::ptrdiff_t DxfFileSource::Read(std::span<char> out) {
    if (m_file == nullptr) {
        return -1;
    }
    size_t count = std::fread(out.data(), 1, out.size(), m_file);
    // Bytes read before an error are still delivered; the error mark stays set for a later empty
    // read.
    if (count == 0 && std::ferror(m_file) != 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

bool DxfFileSource::Seek(uint64_t offset) {
    if (m_file == nullptr || offset > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    // A leftover error mark would make Read report a plain end of file as -1.
    std::clearerr(m_file);
    return fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::ptrdiff_t DxfMemorySource::Read(std::span<char> out) {
    size_t count = std::min(out.size(), m_bytes.size() - m_pos);
    std::memcpy(out.data(), m_bytes.data() + m_pos, count);
    m_pos += count;
    return static_cast<std::ptrdiff_t>(count);
}

bool DxfMemorySource::Seek(uint64_t offset) {
    // The size itself is allowed; a larger position would make the subtraction in Read wrap.
    if (offset > m_bytes.size()) {
        return false;
    }
    m_pos = static_cast<size_t>(offset);
    return true;
}

bool IsBinaryDxf(DxfByteSource& source) {
    constexpr std::string_view Sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
    std::array<char, Sentinel.size()> start{};
    const std::ptrdiff_t read = source.Read(start);
    const bool binary = read == static_cast<std::ptrdiff_t>(start.size()) &&
                        std::string_view(start.data(), start.size()) == Sentinel;
    // Seek stands first so that text files are rewound too.
    return source.Seek(0) && binary;
}

} // namespace exchange
