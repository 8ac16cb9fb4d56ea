#pragma once
// The one CRC of the DWG format: the reflected CRC-16 with polynomial 0xA001. File headers,
// sections, the object map and every object record carry it, each with its own seed.

#include <cstdint>
#include <span>

namespace dwg {

// Seeds the writers use: the class section, the second header, object-map sections and objects.
constexpr uint16_t DwgCrcSeedSection = 0xC0C1;
// The file header's CRC starts from 0 and is then XOR-ed with one of these, by locator count.
constexpr uint16_t DwgCrcFileHeaderXor5 = 0x3CC4;
constexpr uint16_t DwgCrcFileHeaderXor6 = 0x8461;

// CRC over the bytes, starting from seed; no bytes leave the seed unchanged.
uint16_t DwgCrc16(uint16_t seed, std::span<const uint8_t> bytes);

} // namespace dwg
