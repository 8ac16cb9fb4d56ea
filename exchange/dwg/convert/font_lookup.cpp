/*
 * Turns the font file of a text style into a face name, and that name into a number in the
 * database's font list. GetFontIndex drives the path: GetTrueTypeFaceName asks the catalog for the
 * face, and FindFontIndex looks the face up among the first slots. Italic and bold travel between
 * the two steps as ";ITALIC" and ";BOLD" at the end of the face name, and end as bits of the
 * number. An empty name or a 0 means not found throughout.
 */
#include "exchange/dwg/convert/font_lookup.h"

#include <memory>
#include <optional>
#include <string_view>

#include "exchange/dwg/convert/font_face_files.h"
#include "exchange/dwg/convert/japanese_system_fonts.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/table_records.h"

namespace dwg {
namespace {

// Where the drawing's face slots end: a face further down the font list has no number.
constexpr size_t FontSlotCount = 12;
// Slot numbers run from 1 to 12 and so stay below 0x10, which lets the style bits be added without
// touching them: slot 3 in bold italic is 3 + 16 + 32 = 51.
constexpr int ItalicFontBit = 0x20;
constexpr int BoldFontBit = 0x10;

std::string SystemFontFace(std::string_view upperFile) {
    for (const JapaneseSystemFont& font : JapaneseSystemFonts) {
        // Only the table's side is upper-cased here, so the caller must pass a name that already
        // is.
        if (CDxfStream::ToUpper(font.fileName) == upperFile) {
            return std::string(font.faceName);
        }
    }
    return {};
}

// The last part of a path in code page 932, upper-cased; nullopt when the code page cannot
// hold it (a drawing cannot name such a file).
std::optional<std::string> UpperFileName(std::string_view path) {
    std::optional<std::string> name = Cp932FileName(path);
    if (name) {
        *name = CDxfStream::ToUpper(*name);
    }
    return name;
}

// FindFontIndex reads these endings back, so their spelling must stay the same in both places.
std::string StyledFaceName(const platform::InstalledFontFile& file) {
    std::string face = file.faceName;
    if (file.italic) {
        face += ";ITALIC";
    }
    if (file.bold) {
        face += ";BOLD";
    }
    return face;
}

} // namespace

FontFileCatalog::FontFileCatalog(const std::vector<platform::InstalledFontFile>& files) {
    m_files.reserve(files.size());
    for (const platform::InstalledFontFile& file : files) {
        // A file whose name code page 932 cannot hold is left out, so the catalog may be shorter
        // than the list it was built from.
        if (std::optional<std::string> name = UpperFileName(file.path)) {
            m_files.push_back({std::move(*name), StyledFaceName(file)});
        }
    }
}

int FontFileCatalog::FaceNameOfFile(std::string& faceName, std::string& fontFile) const {
    // The cache is keyed by the upper-cased name, so "arial.ttf" and "ARIAL.TTF" share one answer.
    fontFile = CDxfStream::ToUpper(fontFile);
    auto answer = m_answers.find(fontFile);
    if (answer == m_answers.end()) {
        answer = m_answers.emplace(fontFile, FaceNameOf(fontFile)).first;
    }
    faceName = answer->second;
    return faceName.empty() ? 0 : 1;
}

std::string FontFileCatalog::FaceNameOf(const std::string& upperFile) const {
    // The first listed entry wins, so a file that holds several faces always gives the same one.
    // Installed files go before the system table here, the reverse of FontFaceFiles::FileOf.
    for (const ListedFile& file : m_files) {
        if (file.upperName == upperFile) {
            return file.faceName;
        }
    }
    return SystemFontFace(upperFile);
}

int FontFileToFaceName(std::string& faceName, std::string& fontFile) {
    return FontFileCatalog(platform::ActiveFontEngine().FontFiles())
        .FaceNameOfFile(faceName, fontFile);
}

const FontFileCatalog& CDwgDatabase::GetFontFileCatalog() const {
    if (!m_fontFileCatalog) {
        m_fontFileCatalog =
            std::make_shared<const FontFileCatalog>(platform::ActiveFontEngine().FontFiles());
    }
    return *m_fontFileCatalog;
}

int CDwgDatabase::FindFontIndex(std::string_view name) const {
    if (name.empty()) {
        return 0;
    }
    // The name is cut at the first semicolon, since the font list is compared with the bare face
    // name. The style part keeps its semicolon, which the searches below include. With "Arial" at
    // k = 2, "Arial;BOLD" gives 2 + 1 + 16 = 19.
    const size_t cut = name.find(';');
    int styleBits = 0;
    if (cut != std::string_view::npos) {
        const std::string_view styles = name.substr(cut);
        styleBits |= styles.find(";ITALIC") != std::string_view::npos ? ItalicFontBit : 0;
        styleBits |= styles.find(";BOLD") != std::string_view::npos ? BoldFontBit : 0;
        name = name.substr(0, cut);
    }
    // Numbers start at 1 because 0 stands for no font. A face beyond the twelfth slot also gives
    // 0, even though it is in the list.
    for (size_t k = 0; k < fontNames.size() && k < FontSlotCount; ++k) {
        if (fontNames[k] == name) {
            return static_cast<int>(k) + 1 + styleBits;
        }
    }
    return 0;
}

std::string CDwgTextStyleTableRecord::GetTrueTypeFaceName() const {
    // Works on a copy, because the look-up upper-cases the name it is given and the style's own
    // fontFile must stay as read.
    std::string file = CDxfStream::ToUpper(fontFile);
    if (file.find(".TTF") == std::string::npos && file.find(".TTC") == std::string::npos) {
        return {};
    }
    std::string faceName;
    const CDwgDatabase* database = GetDatabase();
    // A record outside a database has no catalog to share, so each such call lists the installed
    // fonts again.
    const int found = database != nullptr
                          ? database->GetFontFileCatalog().FaceNameOfFile(faceName, file)
                          : FontFileToFaceName(faceName, file);
    return found == 1 ? faceName : std::string();
}

int CDwgTextStyleTableRecord::GetFontIndex() const {
    const CDwgDatabase* database = GetDatabase();
    const std::string faceName = GetTrueTypeFaceName();
    // Without a database there is no font list to number the face in, so the result is 0 even when
    // a face was found.
    return database != nullptr && !faceName.empty() ? database->FindFontIndex(faceName) : 0;
}

} // namespace dwg
