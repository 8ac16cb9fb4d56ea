#pragma once
// The extension vocabulary of the program: every extension the file commands compare against is
// a string resource (its text in upper case without the dot), shared by open, save, import,
// delete and the file dialogs. Callers look a text up each time they compare; a text that cannot
// be found counts as no match.

#include <optional>
#include <string_view>

namespace files {

// String ids of the extensions.
constexpr int DocumentExtensionText = 20118; // "VKT" native drawing document
constexpr int BackupExtensionText = 20126;   // "VK~" native backup and hand-over file
constexpr int AutoSaveExtensionText = 20128; // "BPS" auto-save file
constexpr int StandardExtensionText = 20048; // "ZMN" older standard drawing
constexpr int StandardTwinText = 20049;      // "ZM~"
constexpr int StandardVariantText = 12003;   // "BMN"
constexpr int OlderDrawingText = 20030;      // "VUZ" older drawing format
constexpr int OlderDrawingTwinText = 20031;  // "ZU~"
constexpr int OlderVariantText = 20044;      // "BUM"
constexpr int DxfExtensionText = 20035;      // "DXF"
constexpr int DxfTwinText = 20036;           // "DX~"
constexpr int DwgExtensionText = 12015;      // "DWG"
constexpr int DwgTwinText = 12016;           // "DW~"
constexpr int JwwExtensionText = 12017;      // "JWW"
constexpr int JwwTwinText = 12018;           // "JW~"
constexpr int SfcExtensionText = 12019;      // "SFC"
constexpr int SfcTwinText = 12020;           // "SF~"
constexpr int P21ExtensionText = 12021;      // "P21"
constexpr int P21TwinText = 12022;           // "P2~"
constexpr int IllustrationText = 12023;      // "AI"
constexpr int IllustrationTwinText = 12024;  // "AI~"
constexpr int TextDrawingText = 20032;       // "YDZ" standard text drawing
constexpr int TextDrawingTwinText = 20033;   // "YD~"
constexpr int V3ExtensionText = 20037;       // "V3"
constexpr int V3TwinText = 20038;            // "V3~"
constexpr int SymbolLibraryText = 20040;     // "SBL"
constexpr int SymbolLibraryTwinText = 20041; // "SBL~"
constexpr int BitmapExtensionText = 20023;   // "BMP"
constexpr int JpegExtensionText = 20024;     // "JPG"
constexpr int NcOutputExtensionText = 20096; // "DAT" NC G-code output

// The text of an extension string, nullopt for an id that is not an extension.
std::optional<std::string_view> LoadExtensionText(int stringId);

// True when upperExtension is the text of the string.
bool IsExtensionText(std::string_view upperExtension, int stringId);

// True when the path's extension is that of a drawing document ("VKT"), its backup ("VK~") or an
// auto-save file ("BPS"); a name without extension is refused.
bool IsDocumentExtension(std::string_view path);

// The filter index of the drawing open dialog the user last chose (1 with the single-type
// filter). Types 11 and 12 make an unknown empty file a foreign drawing.
constexpr int SingleTypeOpenFilter = 1;
constexpr int FirstForeignOpenType = 11;
constexpr int LastForeignOpenType = 12;

} // namespace files
