#pragma once
// Text styles name their font by its file ("MSMINCHO.TTC", "arial.ttf"); drawing texts name it by
// its Windows face name, kept as a number in the database's font list. The look-up finds the
// face of a file among the installed font files, and knows the Japanese system fonts of Windows
// by their files, so that a drawing naming one gets its face on a machine without it.

#include <map>
#include <string>
#include <vector>

#include "platform/font_engine.h"

namespace dwg {

// The installed font files as one look-up sees them, and the answers it gave: a conversion asks
// once per text, and the files do not change while it runs.
class FontFileCatalog {
public:
    explicit FontFileCatalog(const std::vector<platform::InstalledFontFile>& files);

    // Upper-cases the file name in place and sets the face name of the first installed file of
    // that name (";ITALIC" appended for an italic face, then ";BOLD" for a bold one), else of
    // the Japanese system font file of that name. 1 when a face name was found, 0 (empty face
    // name) when not.
    int FaceNameOfFile(std::string& faceName, std::string& fontFile) const;

private:
    struct ListedFile {
        std::string upperName; // the last part of the path, code page 932, upper-cased
        std::string faceName;
    };

    std::string FaceNameOf(const std::string& upperFile) const;

    std::vector<ListedFile> m_files;
    mutable std::map<std::string, std::string> m_answers;
};

// FontFileCatalog::FaceNameOfFile against the font files the active font engine lists now.
int FontFileToFaceName(std::string& faceName, std::string& fontFile);

} // namespace dwg
