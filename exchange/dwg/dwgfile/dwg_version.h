#pragma once
// The DWG file versions the library reads and writes. Every bit reader, bit writer and DXF stream
// carries one, and the encodings that differ between versions consult it.

namespace dwg {

enum class DwgVersion : int {
    R13 = 0,   // "AC1012"
    R14 = 1,   // "AC1014"
    R2000 = 2, // "AC1015"
};

} // namespace dwg
