#pragma once
// The font engine of the program: faces are found with fontconfig and read with FreeType. Face
// names that drawings made on Windows carry ("ＭＳ ゴシック", "MS Mincho" ...) stand for the
// installed IPA families. Sizes follow the rules of Windows logical fonts: a positive height is
// the cell height (the face's Windows ascent plus descent), a negative one the em height, and a
// width is the average character width, which stretches the face across. Bold and italic come
// from the matching style of the family, or are made from the regular face.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/font_engine.h"

namespace platform {

class FreeTypeFontEngine : public FontEngine {
public:
    FreeTypeFontEngine();
    ~FreeTypeFontEngine() override;
    FreeTypeFontEngine(const FreeTypeFontEngine&) = delete;
    FreeTypeFontEngine& operator=(const FreeTypeFontEngine&) = delete;

    // False when FreeType or fontconfig could not be started; the engine then makes no fonts.
    bool Ready() const;

    std::unique_ptr<TrueTypeFont> CreateFont(const LogFont& description) const override;
    // The scalable families are TrueType; bitmap families are listed as such. Every Windows face
    // name whose stand-in family is installed is listed as well.
    std::vector<InstalledFamily> Families() const override;
    // Each file is named by its Japanese family name when it has one (as a Japanese system
    // shows it), else by its first family name that code page 932 can hold.
    std::vector<InstalledFontFile> FontFiles() const override;

    // The font file the description resolves to; empty when none.
    std::filesystem::path FaceFile(const LogFont& description) const;

    struct Library;

private:
    std::shared_ptr<Library> m_library;
};

// The installed family that stands for a face name (UTF-8); the name itself when it is not a
// Windows face with a stand-in. A leading "@" (a vertical-writing face) is dropped.
std::string StandInFamily(std::string_view faceName);

} // namespace platform
