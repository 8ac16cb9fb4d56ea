#pragma once
// What the file-reading harnesses share: each input is written to a file of the reader's
// extension in a private folder and read the way the probe reads it, through the program's own
// reader with a fresh drawing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// Writes the input to "input<extension>" in the harness's private folder; empty on failure.
std::filesystem::path WriteInput(const uint8_t* data, size_t size, std::string_view extension);

// Writes the input to "input<extension>" and reads it as the program opens that file: with the
// probe's reader of its type (a DXF file through the drawing database), any other extension as
// the viewer opens an NC program.
void ReadAsFile(const uint8_t* data, size_t size, std::string_view extension);

// Reads the input as a DXF file of release 12 through the R12 reader alone.
void ReadAsDxfR12(const uint8_t* data, size_t size);

// Opens the input as a DWG file (when it begins with a DWG release's "AC10") or a DXF file, and
// exports what opened as DXF R13, R14 and R2000 and as DWG R13, R14 and R2000 through the probe's
// writers. Every export that says it succeeded must open again: one that does not ends the
// process with abort(), naming the release on stderr.
void ExportEveryRelease(const uint8_t* data, size_t size);

} // namespace fuzz
