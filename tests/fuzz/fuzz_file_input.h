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

// Writes the input to "input<extension>" and reads it as the viewer opens that file: with the
// main program's reader of its type, any other extension as an NC program.
void ReadAsFile(const uint8_t* data, size_t size, std::string_view extension);

} // namespace fuzz
