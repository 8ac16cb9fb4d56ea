#pragma once
// Decoding of the bit-packed data of DWG R13, R14 and R2000 files, one operation per DWG data
// type. The reader looks at the file through a window that it refills as it goes, so every read
// but a refill works in memory.
//
// Nothing here throws: a failed read sets a sticky error flag and returns a neutral value (0,
// 0.0, an empty text), and every caller tests HasError() after each read. Counts taken from the
// file are checked against the bits left in the stream before anything is allocated for them.
//
// Bits are read most significant first; multi-byte raw values are little-endian unless an
// operation says otherwise.

#include "exchange/dwg/dwgfile/dwg_version.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace exchange {
class CodePageText;
}

namespace dwg {

// Every handle reference takes at least its code-and-count byte.
inline constexpr int MinHandleBits = 8;

// A handle reference as it stands in the stream: the reference code, then the handle's bytes
// most significant first.
struct DwgHandleRef {
    static constexpr int MaxBytes = 15;

    int16_t code = 0;
    int16_t count = 0;
    std::array<uint8_t, MaxBytes> bytes{};
};

class CDwgBitReader {
public:
    static constexpr int WindowSize = 20000;
    // A full window is refilled once the reader has moved past this byte.
    static constexpr int RefillMark = 18000;

    CDwgBitReader() = default;
    CDwgBitReader(const CDwgBitReader&) = delete;
    CDwgBitReader& operator=(const CDwgBitReader&) = delete;

    // Binds the stream at its current position (the stream stays the caller's), clears the
    // error flag and fills the window. -1 when the error flag is set afterwards, also when a stream
    // longer than the window cannot tell its size (the count checks need it).
    int Attach(std::FILE* stream);
    // From the current byte on, at most byteCount bytes can be read: an object record is decoded
    // inside its own bytes, so a damaged one cannot read into its neighbour.
    void LimitTo(int64_t byteCount);
    bool HasError() const { return m_error; }

    DwgVersion GetVersion() const { return m_version; }
    bool IsR2000() const { return m_version == DwgVersion::R2000; }
    void SetVersion(DwgVersion version) { m_version = version; }

    int16_t ReadBit();                                      // B
    int16_t ReadBitPair();                                  // BB, first bit high
    int16_t ReadBitShort();                                 // BS
    int32_t ReadBitLong();                                  // BL
    double ReadBitDouble();                                 // BD
    double ReadBitDoubleDefault(double defaultValue);       // DD
    double ReadBitThickness();                              // BT
    void ReadBitExtrusion(double& x, double& y, double& z); // BE
    uint8_t ReadRawChar();                                  // RC
    uint8_t ReadRawByte() { return ReadRawChar(); }
    int16_t ReadRawShort();       // RS
    int16_t ReadRawShortBE();     // RS, most significant byte first
    int32_t ReadRawLong();        // RL
    double ReadRawDouble();       // RD
    int64_t ReadModularChar();    // MC
    int64_t ReadModularShort();   // MS
    DwgHandleRef ReadHandleRef(); // H
    std::string ReadText();       // TV, in the text code page's conversion
    // Texts are read into code page 932 from this code page (the reader does not own it); none
    // keeps their bytes.
    void SetTextCodePage(const exchange::CodePageText* codePage) { m_codePage = codePage; }

    // n raw chars into the buffer; n or -1 (negative n, n larger than the buffer or than the
    // stream holds, or a failed read).
    int ReadBytes(std::span<uint8_t> buffer, int n);
    // Resizes the array to n and fills it; n or -1, the array untouched when n is refused.
    int ReadByteArray(std::vector<uint8_t>& array, int n);

    // For loops over a count read from the stream: true when count items of at least
    // bitsPerItem bits each can still follow; otherwise the error flag is set.
    bool CheckCount(int64_t count, int bitsPerItem);
    int64_t GetBitsLeft() const;

    void AlignByte();
    int GetBytePosition() const { return static_cast<int>(m_consumed + m_byteIndex); }
    int16_t GetBitPosition() const { return m_bitPosition; }
    // Overwrites the bit position within the current byte; a position outside 0..7 is refused
    // and sets the error flag.
    void SetBitPosition(int16_t bitPosition);
    // File offset of the current byte; -1 before an attach.
    int Tell() const;

    void MarkStart();
    int GetMarkedBytePosition() const { return m_markedBytePosition; }
    int16_t GetMarkedBitPosition() const { return m_markedBitPosition; }

    // Handle bytes as upper-case hexadecimal, two digits a byte, first byte first.
    static std::string FormatHandleHex(std::span<const uint8_t> bytes);

private:
    bool HasBits(int64_t n) const;
    bool TryBits(int n, unsigned& value);
    bool TryRaw(uint8_t* out, int n);
    void AdvanceByte();
    void CheckWindow();
    void Refill();
    int Fill(int offset, int count);
    bool MeasureStream(long start);

    std::FILE* m_file = nullptr;
    DwgVersion m_version = DwgVersion::R13;
    int m_byteIndex = 0;
    int16_t m_bitPosition = 7;   // 7 is the most significant bit: byte-aligned
    int64_t m_consumed = 0;      // bytes dropped from the front of the window since Attach
    int m_valid = 0;             // valid bytes in the window
    int64_t m_streamSize = 0;    // bytes from the attach point to the end of the stream
    int64_t m_limit = INT64_MAX; // bytes from the attach point that may be read
    long m_attachOffset = -1;    // file offset of the attach point
    bool m_error = false;
    const exchange::CodePageText* m_codePage = nullptr;
    int m_markedBytePosition = 0;
    int16_t m_markedBitPosition = 7;
    std::array<uint8_t, WindowSize> m_window;
};

// Milliseconds since midnight as a fraction of a day (the time part of a DWG date).
double DwgMillisecondsToDays(int ms);

} // namespace dwg
