/*
 * Keeps one record per default font kind in static storage, converts it to and from
 * comma-separated setting text, and enters it into the loaded drawing. Applying a record looks its
 * face up in the drawing's font table and writes the resulting font word to the global drawing
 * state. The records must therefore be loaded first, and the global state must already hold the
 * target drawing.
 */
#include "engine/model/default_fonts.h"

#include <array>
#include <cctype>
#include <string_view>

#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/font_slots.h"
#include "engine/model/settings_store.h"

namespace model {
namespace {

constexpr std::string_view Section = "Condition";
constexpr size_t SettingBufferBytes = 256;
// Face names hold at most 31 bytes.
constexpr size_t FaceNameBytes = 31;

std::array<DefaultFontSetting, DefaultFontKindCount>& Records() {
    static std::array<DefaultFontSetting, DefaultFontKindCount> records;
    return records;
}

DefaultFontSetting& Record(DefaultFontKind kind) {
    return Records()[static_cast<size_t>(kind)];
}

std::string_view Key(DefaultFontKind kind) {
    switch (kind) {
    case DefaultFontKind::Font2:
        return "DefaultFont2";
    case DefaultFontKind::SFont:
        return "DefaultSFont";
    default:
        return "DefaultFont";
    }
}

// The leading decimal number of a field, as the C library's conversion reads it: 0 when the
// field does not begin with one.
long long DecimalPrefix(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) {
        ++i;
    }
    bool negative = i < field.size() && field[i] == '-';
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        // Digits are skipped once the value has reached 1,000,000,000, so it cannot overflow:
        // 12345678901 reads as 1234567890.
        if (value < 1'000'000'000) {
            value = value * 10 + (field[i] - '0');
        }
    }
    return negative ? -value : value;
}

// Field index of a comma-separated text; empty when it has fewer fields.
std::string_view Field(std::string_view text, int index) {
    // Each round drops one field with its comma: for "5,7,Arial" and index 1, "7,Arial" remains
    // and "7" is returned.
    for (int i = 0; i < index; ++i) {
        size_t comma = text.find(',');
        if (comma == std::string_view::npos) {
            return {};
        }
        text.remove_prefix(comma + 1);
    }
    return text.substr(0, text.find(','));
}

DefaultFontSetting ParseSetting(std::string_view text) {
    DefaultFontSetting setting;
    setting.fontWord = static_cast<uint16_t>(DecimalPrefix(Field(text, 0)));
    // A font word of 0 leaves number and face at their defaults, so the "0" that SaveDefaultFont
    // writes reads back as an empty record.
    if (setting.fontWord != 0) {
        setting.number = static_cast<int16_t>(DecimalPrefix(Field(text, 1)));
        std::string_view face = Field(text, 2);
        setting.face.Set(face.substr(0, ShiftJisCutLength(face, FaceNameBytes)));
    }
    return setting;
}

void ReportTableFull(DrawingDocument* document) {
    // A negative pending open error selects the deferred path: the message number is stored
    // negated and nothing is shown now.
    if (document != nullptr && document->PendingOpenError() < 0) {
        document->SetPendingOpenError(-FontTableFullMessage);
        return;
    }
    ActiveDrawingHost().ShowInfoMessage(FontTableFullMessage);
}

} // namespace

const DefaultFontSetting& DefaultFontRecord(DefaultFontKind kind) {
    return Record(kind);
}

void GetDefaultFont(DefaultFontKind kind, uint16_t& fontWord, int16_t& number, std::string& face) {
    const DefaultFontSetting& setting = Record(kind);
    fontWord = setting.fontWord;
    number = setting.number;
    face = setting.face.View();
}

void SaveDefaultFont(DefaultFontKind kind, SettingsStore& settings) {
    const DefaultFontSetting& setting = Record(kind);
    std::string text = "0";
    // Without slot bits the record is saved as plain 0; its number, face and remaining font bits
    // are not kept.
    if ((setting.fontWord & FontSlotBits) != 0) {
        text = std::to_string(setting.fontWord) + "," + std::to_string(setting.number) + "," +
               std::string(setting.face.View());
    }
    settings.PutText(Section, Key(kind), text);
}

void LoadDefaultFont(DefaultFontKind kind, const SettingsStore& settings) {
    std::string text = settings.GetText(Section, Key(kind), "", SettingBufferBytes);
    // Copies whatever the DefaultFont record holds at this moment. For the other kinds an empty
    // text parses to font word 0.
    if (text.empty() && kind == DefaultFontKind::SFont) {
        Record(kind) = Record(DefaultFontKind::Font);
        return;
    }
    Record(kind) = ParseSetting(text);
}

void ApplyDefaultFont(DefaultFontKind kind, DrawingDocument* document) {
    const DefaultFontSetting& setting = Record(kind);
    // A reference into the global state, so each assignment below changes the loaded drawing at
    // once.
    uint16_t& current = GlobalDrawingState().document.defaultFonts.words[static_cast<size_t>(kind)];
    // A setting without a face has nothing to enter: it stays the stroke font.
    if ((setting.fontWord & FontSlotBits) == 0 || setting.face.Empty()) {
        current = 0;
        return;
    }
    std::string_view face = setting.face.View();
    int slot = FindOrAddFontName(face, document);
    if (slot == 0) {
        // The purge may free a slot, so the face gets a second try before the failure is reported.
        PurgeUnusedFontNames(*GlobalDrawingState().currentElementList, document);
        slot = FindOrAddFontName(face, document);
    }
    if (slot == 0) {
        current = 0;
        ReportTableFull(document);
        return;
    }
    // The stored slot bits only told that a face was set. This drawing's slot replaces them, while
    // the bits outside FontSlotBits carry over.
    current = static_cast<uint16_t>((setting.fontWord & ~FontSlotBits) | slot);
}

} // namespace model
