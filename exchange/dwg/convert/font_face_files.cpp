/*
 * Finds the font file that stands for a face name, asking the fixed table of Japanese system fonts
 * first and the installed fonts second. FileNameOfFace answers from its cache and goes to FileOf
 * only for a face not asked before. The database builds one FontFaceFiles at the first request and
 * keeps it, while FontFaceToFileName lists the fonts anew on every call. An empty file name means
 * that no file was found, at each stage.
 */
#include "exchange/dwg/convert/font_face_files.h"

#include <memory>

#include "exchange/dwg/convert/japanese_system_fonts.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "platform/cp932.h"

namespace dwg {
namespace {

std::string_view SystemFontFileOfFace(std::string_view faceName) {
    for (const JapaneseSystemFont& font : JapaneseSystemFonts) {
        // A row matches by either of its two names, so a face given by its English name gets the
        // same file.
        if (font.faceName == faceName || font.englishName == faceName) {
            return font.fileName;
        }
    }
    return {};
}

bool IsCollectionFile(std::string_view fileName) {
    // Upper-casing first lets ".ttc" and ".TTC" both match.
    return CDxfStream::ToUpper(fileName).find(".TTC") != std::string::npos;
}

// The upright regular font of a family stands for it, as the first style a family lists on a
// Windows system does; a family without one is taken by its first file.
const FontStyleEntry* FamilyFont(const FontStyleList& styles, std::string_view faceName) {
    const FontStyleEntry* first = nullptr;
    for (const FontStyleEntry& entry : styles.entries) {
        if (entry.faceName != faceName) {
            continue;
        }
        if (entry.italic == 0 && !entry.bold) {
            return &entry;
        }
        // Keeps the earliest entry of the family as the fallback: a family listing bold and then
        // bold italic gives the bold file.
        first = first != nullptr ? first : &entry;
    }
    return first;
}

} // namespace

int EnumFontStylesCallback(const platform::InstalledFontFile& file, FontStyleList& list) {
    list.entries.push_back(
        {file.faceName, file.italic ? FontStyleItalic : uint8_t{0}, file.bold, file.path});
    return 1;
}

std::optional<std::string> Cp932FileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    // The npos test matters: a path without a slash is itself the file name, while
    // "/fonts/arial.ttf" gives "arial.ttf".
    return platform::Utf8ToCp932(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

FontFaceFiles::FontFaceFiles(const std::vector<platform::InstalledFontFile>& files) {
    m_styles.entries.reserve(files.size());
    for (const platform::InstalledFontFile& file : files) {
        EnumFontStylesCallback(file, m_styles);
    }
}

int FontFaceFiles::FileNameOfFace(std::string_view faceName, std::string& fileName) const {
    auto answer = m_answers.find(faceName);
    if (answer == m_answers.end()) {
        // Empty answers are stored too, so a face without a file is searched for only once.
        answer = m_answers.emplace(std::string(faceName), FileOf(faceName)).first;
    }
    fileName = answer->second;
    return fileName.empty() ? 0 : 1;
}

std::string FontFaceFiles::FileOf(std::string_view faceName) const {
    // The table goes before the installed fonts, so these faces get the same file name on every
    // machine.
    if (const std::string_view systemFile = SystemFontFileOfFace(faceName); !systemFile.empty()) {
        return std::string(systemFile);
    }
    const FontStyleEntry* font = FamilyFont(m_styles, faceName);
    if (font == nullptr) {
        return {};
    }
    std::optional<std::string> fileName = Cp932FileName(font->path);
    // A name that code page 932 cannot hold ends as the same empty answer as a collection file.
    return fileName && !IsCollectionFile(*fileName) ? *fileName : std::string();
}

int FontFaceToFileName(std::string_view faceName, std::string& fileName) {
    return FontFaceFiles(platform::ActiveFontEngine().FontFiles())
        .FileNameOfFace(faceName, fileName);
}

const FontFaceFiles& CDwgDatabase::GetFontFaceFiles() const {
    // Built at the first request and then kept, so fonts installed later are not seen through this
    // database. The returned reference points into the object that the database holds.
    if (!m_fontFaceFiles) {
        m_fontFaceFiles =
            std::make_shared<const FontFaceFiles>(platform::ActiveFontEngine().FontFiles());
    }
    return *m_fontFaceFiles;
}

} // namespace dwg
