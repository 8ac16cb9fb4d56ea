/*
 * Builds a 256-entry table at compile time, then folds a byte span into a running CRC with one
 * lookup per byte.
 */
#include "exchange/dwg/dwgfile/dwg_crc.h"

#include <array>

namespace dwg {
namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint16_t, 256> CrcTable = MakeCrcTable();

} // namespace

uint16_t DwgCrc16(uint16_t seed, std::span<const uint8_t> bytes) {
    unsigned crc = seed;
    for (uint8_t byte : bytes) {
        // The low byte, mixed with the input, picks the entry; the high byte moves down into it.
        crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return static_cast<uint16_t>(crc);
}

} // namespace dwg
