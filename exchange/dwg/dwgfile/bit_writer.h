#pragma once
// Encoding of the bit-packed data of DWG R13, R14 and R2000 files, the mirror of CDwgBitReader.
// Each piece of a file (a section, an object record) is built in the writer's memory buffer and
// then flushed to the output file in one block write.
//
// Everything beyond the written bits is zero, so a slot written as zero can be patched later
// (GetPosition, then SetPosition and a raw write over it). The operations return 0, or -1 where
// they touch the file or take a length or position from the caller that cannot be honoured.

#include "exchange/dwg/dwgfile/dwg_version.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

class CDwgHandle;

struct DwgBitWriterPosition {
    int length = 0;
    int16_t bitPosition = 7;
};

class CDwgBitWriter {
public:
    static constexpr int InitialSize = 30000;
    static constexpr int GrowthStep = 10000;
    // Room kept free beyond the current byte, so a raw char (which touches two bytes) never
    // writes past the end.
    static constexpr int HeadRoom = 1000;

    CDwgBitWriter();
    // Closes a file still open, so a save that ends early does not leak it.
    ~CDwgBitWriter();
    CDwgBitWriter(const CDwgBitWriter&) = delete;
    CDwgBitWriter& operator=(const CDwgBitWriter&) = delete;

    DwgVersion GetVersion() const { return m_version; }
    void SetVersion(DwgVersion version) { m_version = version; }

    int Open(const std::string& path);
    // Writes the file open as fd, through a descriptor of its own: the file is not opened again.
    int Open(int fd);
    // 0, or -1 when the last buffered bytes could not reach the file (a full disk shows here).
    int Close();
    int Tell() const;
    int Rewind();
    void Reset();
    // Writes the complete bytes and a started one to the file; the buffer stays as it is.
    int Flush();

    void AlignByte();
    DwgBitWriterPosition GetPosition() const { return {m_length, m_bitPosition}; }
    int SetPosition(const DwgBitWriterPosition& position);

    int WriteBit(int16_t value);                                  // B
    int WriteBitPair(int16_t value);                              // BB
    int WriteBitShort(int16_t value);                             // BS, shortest form
    int WriteBitShortFull(int16_t value);                         // BS as 00 + RS
    int WriteBitLong(int32_t value);                              // BL
    int WriteBitDouble(double value);                             // BD
    int WriteBitDoubleDefault(double value, double defaultValue); // DD
    int WriteBitThickness(double value);                          // BT
    int WriteBitExtrusion(double x, double y, double z);          // BE
    // RC that clears the bits of the next byte after the eight it writes.
    int WriteRawChar(uint8_t value);
    // RC that leaves every other bit alone (patches, multi-byte raw values).
    int WriteRawByte(uint8_t value);
    int WriteRawShort(int16_t value);          // RS
    int WriteRawShortBE(int16_t value);        // RS, most significant byte first
    int WriteRawLong(int32_t value);           // RL
    int WriteRawDouble(double value);          // RD
    int WriteModularChar(int64_t value);       // MC of a value without sign
    int WriteSignedModularChar(int64_t value); // MC with sign
    // Inserts value (0 to 2^30 - 1) as MS in front of the byte at bytePosition.
    int InsertModularShort(int32_t value, int bytePosition);
    // TV; -1 (nothing written) for a text longer than a BS length can state.
    int WriteText(std::string_view text);
    // H; -1 (nothing written) for a code above 15 or more than 15 bytes.
    int WriteHandle(int code, std::span<const uint8_t> bytes);
    int WriteHandle(const CDwgHandle& handle);
    int WriteBytes(std::span<const uint8_t> bytes);
    int WriteByteArray(const std::vector<uint8_t>& array, int n);
    int WriteTextBytes(std::string_view text, int n);
    int WriteZeros(int n);

    // The complete bytes written so far (what a CRC over the piece covers).
    std::span<const uint8_t> GetBytes() const {
        return {m_buffer.data(), static_cast<size_t>(m_length)};
    }
    int GetLength() const { return m_length; }
    int16_t GetBitPosition() const { return m_bitPosition; }
    int GetCapacity() const { return static_cast<int>(m_buffer.size()); }
    // Set by a failed write to the file and by a byte array shorter than the count asked for;
    // it stays set until the next Open.
    bool HasError() const { return m_error; }

private:
    // Starts writing into file (null: it could not be opened).
    int Start(std::FILE* file);
    void EnsureRoom();
    void PutBits(unsigned value, int n);
    void PutRaw(uint8_t value, bool clearFollowing);

    std::vector<uint8_t> m_buffer;
    size_t m_touched = 0;      // bytes from the start that writes may have changed since Reset
    int m_length = 0;          // complete bytes written
    int16_t m_bitPosition = 7; // next bit of the current byte; 7 means byte-aligned
    DwgVersion m_version = DwgVersion::R13;
    std::FILE* m_file = nullptr;
    // Where the next flush lands: only the writer moves in its file, and asking the stream for
    // its position costs a system call for every record of a save.
    int64_t m_fileOffset = 0;
    bool m_error = false;
};

} // namespace dwg
