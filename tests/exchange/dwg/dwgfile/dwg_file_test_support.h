#pragma once
// Files for the DWG section tests: what a section writer put into a file, and a file of given
// bytes opened for the section readers.

#include "exchange/dwg/dwgfile/bit_writer.h"

#include "platform/byte_order.h"

#include "tests/exchange/dwg/test_file_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace dwg_test {

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bytes a writer puts into a file of that version, after `before` bytes of padding.
inline std::vector<uint8_t> SavedBytes(dwg::DwgVersion version,
                                       const std::function<int(dwg::CDwgBitWriter&)>& save,
                                       int before = 0, int expectedResult = 0) {
    const std::string path = TestFilePath("saved.dwg");
    {
        dwg::CDwgBitWriter writer;
        EXPECT_EQ(writer.Open(path), 0);
        writer.SetVersion(version);
        writer.WriteZeros(before);
        writer.Flush();
        writer.Reset();
        EXPECT_EQ(save(writer), expectedResult);
    }
    auto bytes = FileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// A file of the bytes, opened for reading; removed with the object.
class BytesFile {
public:
    explicit BytesFile(const std::vector<uint8_t>& bytes) : m_path(TestFilePath("read.dwg")) {
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        m_file = std::fopen(m_path.c_str(), "rb");
    }
    ~BytesFile() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
        std::remove(m_path.c_str());
    }
    BytesFile(const BytesFile&) = delete;
    BytesFile& operator=(const BytesFile&) = delete;

    std::FILE* Get() const { return m_file; }

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
};

// Little-endian appenders for bytes built in a test.
inline void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t le[4];
    platform::StoreLe32(le, value);
    bytes.insert(bytes.end(), le, le + 4);
}

inline void Append16(std::vector<uint8_t>& bytes, uint16_t value) {
    uint8_t le[2];
    platform::StoreLe16(le, value);
    bytes.insert(bytes.end(), le, le + 2);
}

} // namespace dwg_test
