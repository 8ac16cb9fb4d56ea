#pragma once
// The settings that change how a DXF file becomes drawing elements. The program takes them from
// its profile (LoadDxfReadOptions) once per read; tests set them directly.

namespace shell {
struct SaveOptions;
}

namespace exchange {

struct DxfReadOptions {
    // [SaveOption] "Dxfsave5": the mapping for drawings of the program's older version: colours
    // through the compatibility table, layers numbered in the order entities first use them, line
    // types without dash analysis.
    bool compatMapping = false;
    // [SaveOption] "Dxfsave8": texts keep their single-byte characters instead of being widened.
    bool keepSingleByte = false;
    // [Condition] "DXFInEUCOnly": the file's texts are EUC-JP.
    bool eucText = false;
};

// The two save options come from the start-up copy; "DXFInEUCOnly" is read from the profile.
DxfReadOptions LoadDxfReadOptions(const shell::SaveOptions& saveOptions);

} // namespace exchange
