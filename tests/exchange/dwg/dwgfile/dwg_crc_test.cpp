/*
 * Checks DwgCrc16 against known results and against a bit-by-bit calculation that shares no code
 * with it. A run over 300 bytes is compared whole and in two chained parts, for three seeds.
 */
#include "exchange/dwg/dwgfile/dwg_crc.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The CRC computed bit by bit, without the table.
uint16_t BitwiseCrc(uint16_t seed, std::span<const uint8_t> bytes) {
    unsigned crc = seed;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
    }
    return static_cast<uint16_t>(crc);
}

TEST(DwgCrc16, KnownByteStrings) {
    struct Case {
        uint16_t seed;
        std::string_view text;
        uint16_t crc;
    };
    // The zero byte needs an explicit length of 1: built from the literal alone, the view would
    // stop at the terminator and repeat the empty case.
    const Case cases[] = {
        {0x0000, "123456789", 0xBB3D}, {0x0000, "", 0x0000},
        {0xC0C1, "", 0xC0C1},          {0x0000, std::string_view("\x00", 1), 0x0000},
        {0x0000, "A", 0x30C0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dwg::DwgCrc16(c.seed, AsBytes(c.text)), c.crc) << c.text;
    }
}

TEST(DwgCrc16, MatchesTheBitwiseDefinitionAndChains) {
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    for (uint16_t seed : {0x0000, 0xC0C1, 0xFFFF}) {
        const uint16_t whole = dwg::DwgCrc16(seed, bytes);
        EXPECT_EQ(whole, BitwiseCrc(seed, bytes)) << seed;
        // Passing the head's result as the tail's seed must give the whole's CRC, which lets
        // callers sum data in pieces.
        const auto head = std::span(bytes).first(123);
        const auto tail = std::span(bytes).subspan(123);
        EXPECT_EQ(dwg::DwgCrc16(dwg::DwgCrc16(seed, head), tail), whole) << seed;
    }
}

} // namespace
