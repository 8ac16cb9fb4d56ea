#pragma once
// The Gerber import: the pre-scan that guesses a file's coordinate format for the settings the
// user confirms, and the read of one file, or of every Gerber and drill file of its folder, into
// the current drawing. The caller fills the settings (from the profile and the settings dialog)
// and shows the messages.

#include <cstdint>
#include <string>

#include "exchange/gerber/gerber_interpreter.h"

namespace exchange {

class CGerberReader;

// Settings of units and zero omission, as the dialog and the profile number them.
constexpr int GerberSettingMillimetres = 0;
constexpr int GerberSettingInches = 1;
constexpr int GerberSettingAbsolute = 0;
constexpr int GerberSettingIncremental = 1;
constexpr int GerberSettingCircle = 0;
constexpr int GerberSettingSquare = 1;
// Digits around the implied point that the settings can hold.
constexpr int MinGerberSettingDigits = 2;
constexpr int MaxGerberSettingDigits = 6;

// What the user confirmed for one import.
struct GerberImportSettings {
    double scaleY = 1.0;
    double scaleX = 1.0;
    double apertureSize = 1.0; // of the default aperture, in the file's unit
    int apertureShape = GerberSettingCircle;
    int integerDigits = 3;
    int decimalDigits = 3;
    int zeroOmission = 0; // as CGerberBlock::zeroOmission
    int coordinateMode = GerberSettingAbsolute;
    int unit = GerberSettingMillimetres;
    int cutPath = 0;
    int penChange = 0;
    int readAll = 0; // 1: every file of the chosen file's folder
};

// The format of a Gerber file as its parameters (MO, FS, SF) and its G70, G71, G90 and G91 words
// give it, the last in file order winning, with digits held to 2 to 6; inches when the file
// gives no unit. A file that cannot be opened or holds no ordinary block gives the presets
// (millimetres, absolute, leading zeros, 3 and 3 digits, scales 1). Only the format fields of
// the result are filled.
GerberImportSettings PreScanGerber(const std::string& path);

// Hands the reader the confirmed format, scales and default aperture.
void ApplyGerberSettings(const GerberImportSettings& settings, CGerberReader& reader);

// A drill file by its content, as drill programs are written: "M48" (with more bytes after it)
// after any blank lines, ";" comments and lone "%" lines; or, whatever the first line, tool
// definitions ("T01C0.8") and hits (lines beginning with an X or Y coordinate) in the first 64 KiB
// without the "*" that ends every Gerber block.
bool IsExcellonFile(const std::string& path);
// A file whose first 1000 bytes are printable single-byte characters, tabs, line breaks and
// whole double-byte characters of code page 932; a lead byte that ends the bytes read passes.
// Tabs stand between the blocks of files that the board programs write. Both tests pass over a
// UTF-8 byte order mark at the start of the file, as the read does.
bool IsGerberTextFile(const std::string& path);

// Results of ReadGerberFolder.
constexpr int16_t GerberFolderRead = 0;
constexpr int16_t GerberFolderReadError = -1;
// The files were read, but none of them gave an element.
constexpr int16_t GerberFolderNothingRead = -2;
// The drawing took no more elements: what was read stays. The import's error code for it.
constexpr int16_t GerberFolderDrawingFull = -15;

// Bytes of one file that the folder read opens, at most.
constexpr uintmax_t MaxGerberFolderFileBytes = uintmax_t{256} << 20;
// The layer of the files after the layers ran out.
constexpr int LastGerberLayer = 127;
// Bytes of a file name kept as its layer's name.
constexpr size_t GerberLayerNameBytes = 79;

// Commits the open step, then reads the file as a drill file (IsExcellonFile) or as Gerber
// data (a text file) with the settings, on layer 0. With read-all, every regular file of the
// folder in name order instead: each file that adds elements gets a layer of its own named after
// it; the other layer names are emptied, and put back when the read fails. The elements form
// the current step, pen 1. GerberFolderReadError puts the name of the first file that failed
// and what failed into errorText (when given). leftOut (when given) gets the kinds of content
// that the files held and the read passed over, with their counts.
int16_t ReadGerberFolder(const std::string& path, const GerberImportSettings& settings,
                         std::string* errorText = nullptr, GerberLeftOutKinds* leftOut = nullptr);

} // namespace exchange
