#pragma once
// The three default fonts of new texts: "DefaultFont", "DefaultFont2" and "DefaultSFont" of
// section "Condition". Each names a font word (slot bits, bold, italic, further bits), a second
// number handed to callers unchanged, and a TrueType face. A drawing numbers its faces in its own
// slot table, so a default font is applied to each drawing: its face is entered there and the
// font word with that drawing's slot becomes the drawing's current default font word.

#include <cstdint>
#include <string>

#include "engine/model/drawing_state.h"
#include "engine/model/fixed_text.h"

namespace model {

class DrawingDocument;
class SettingsStore;

// Message due when a drawing has no slot left for a default face.
constexpr int FontTableFullMessage = 25020;

struct DefaultFontSetting {
    uint16_t fontWord = 0; // slot bits 0 mean the stroke font
    int16_t number = 0;
    FixedText<36> face; // at most 31 bytes are kept, as face names hold no more
};

// The module-wide record of a default font.
const DefaultFontSetting& DefaultFontRecord(DefaultFontKind kind);

// Copies the record's font word, number and face out.
void GetDefaultFont(DefaultFontKind kind, uint16_t& fontWord, int16_t& number, std::string& face);
// Writes "%d,%d,%s" (font word, number, face), or "0" when the slot bits are 0.
void SaveDefaultFont(DefaultFontKind kind, SettingsStore& settings);
// Reads the setting text into the record. An empty "DefaultSFont" takes the DefaultFont record,
// so DefaultFont is loaded first.
void LoadDefaultFont(DefaultFontKind kind, const SettingsStore& settings);
// Enters the face into the current drawing and sets the current default font word; when the
// drawing has no slot left, the word becomes the stroke font and message 25020 is shown, or left
// for after the open when the document is being opened.
void ApplyDefaultFont(DefaultFontKind kind, DrawingDocument* document);

inline void GetDefaultFontSetting(uint16_t& word, int16_t& number, std::string& face) {
    GetDefaultFont(DefaultFontKind::Font, word, number, face);
}
inline void GetDefaultFont2Setting(uint16_t& word, int16_t& number, std::string& face) {
    GetDefaultFont(DefaultFontKind::Font2, word, number, face);
}
inline void GetDefaultSFontSetting(uint16_t& word, int16_t& number, std::string& face) {
    GetDefaultFont(DefaultFontKind::SFont, word, number, face);
}
inline void SaveDefaultFontSetting(SettingsStore& settings) {
    SaveDefaultFont(DefaultFontKind::Font, settings);
}
inline void SaveDefaultFont2Setting(SettingsStore& settings) {
    SaveDefaultFont(DefaultFontKind::Font2, settings);
}
inline void SaveDefaultSFontSetting(SettingsStore& settings) {
    SaveDefaultFont(DefaultFontKind::SFont, settings);
}
inline void LoadDefaultFontSetting(const SettingsStore& settings) {
    LoadDefaultFont(DefaultFontKind::Font, settings);
}
inline void LoadDefaultFont2Setting(const SettingsStore& settings) {
    LoadDefaultFont(DefaultFontKind::Font2, settings);
}
inline void LoadDefaultSFontSetting(const SettingsStore& settings) {
    LoadDefaultFont(DefaultFontKind::SFont, settings);
}
inline void ApplyDefaultFont(DrawingDocument* document) {
    ApplyDefaultFont(DefaultFontKind::Font, document);
}
inline void ApplyDefaultFont2(DrawingDocument* document) {
    ApplyDefaultFont(DefaultFontKind::Font2, document);
}
inline void ApplyDefaultSFont(DrawingDocument* document) {
    ApplyDefaultFont(DefaultFontKind::SFont, document);
}
// The three in their order.
inline void ApplyDefaultFonts(DrawingDocument* document) {
    ApplyDefaultFont(document);
    ApplyDefaultFont2(document);
    ApplyDefaultSFont(document);
}

} // namespace model
