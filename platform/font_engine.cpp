/*
 * Keeps the process-wide pointer to the font engine in use, without owning it, and splits code
 * page 932 strings into character codes.
 */
#include "platform/font_engine.h"

#include "platform/cp932.h"

namespace platform {
namespace {

const FontEngine* g_installedEngine = nullptr;

} // namespace

const FontEngine& ActiveFontEngine() {
    static const NullFontEngine none;
    return g_installedEngine != nullptr ? *g_installedEngine : none;
}

void InstallFontEngine(const FontEngine* engine) {
    g_installedEngine = engine;
}

std::vector<uint16_t> FontCharacterCodes(std::string_view cp932) {
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < cp932.size(); ++i) {
        auto lead = static_cast<unsigned char>(cp932[i]);
        if (!IsCp932LeadByte(lead)) {
            codes.push_back(lead);
            continue;
        }
        if (i + 1 >= cp932.size()) {
            break;
        }
        // Bytes 0x83 0x41 give 0x8341; the ++i steps past the trail byte, so it is not read as a
        // character.
        codes.push_back(static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(cp932[++i])));
    }
    return codes;
}

} // namespace platform
