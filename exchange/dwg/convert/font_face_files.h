#pragma once
// Text styles of a written drawing name a TrueType font by its file; drawing texts name it by
// its Windows face name. The look-up gives the file of a face: the Japanese system fonts of
// Windows by the file names Windows readers know (whether they are installed here or not), any
// other face by the file the font engine reports for it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_engine.h"

namespace dwg {

// Italic byte of an enumerated font.
constexpr uint8_t FontStyleItalic = 32;

// One installed font as the enumeration reports it.
struct FontStyleEntry {
    std::string faceName; // code page 932
    uint8_t italic = 0;   // FontStyleItalic or 0
    bool bold = false;
    std::string path; // as the file system names it
};

struct FontStyleList {
    std::vector<FontStyleEntry> entries;
};

// Appends the font to the list. Always 1: the enumeration goes on.
int EnumFontStylesCallback(const platform::InstalledFontFile& file, FontStyleList& list);

// The last part of a path in code page 932; nullopt when the code page cannot hold it.
std::optional<std::string> Cp932FileName(std::string_view path);

// The installed fonts as one build sees them, and the answers it gave: the build asks once per
// text, and the fonts do not change while it runs.
class FontFaceFiles {
public:
    explicit FontFaceFiles(const std::vector<platform::InstalledFontFile>& files);

    // 1 with the file name of the face in fileName, or 0 with it empty: for a face that is not
    // installed, and for one that only a font collection holds (a text style cannot name one).
    int FileNameOfFace(std::string_view faceName, std::string& fileName) const;

private:
    std::string FileOf(std::string_view faceName) const;

    FontStyleList m_styles;
    mutable std::map<std::string, std::string, std::less<>> m_answers;
};

// FontFaceFiles::FileNameOfFace against the fonts the active font engine lists now. The result
// is 1 or 0; -1, which a system that cannot tell its fonts gave, does not occur.
int FontFaceToFileName(std::string_view faceName, std::string& fileName);

} // namespace dwg
