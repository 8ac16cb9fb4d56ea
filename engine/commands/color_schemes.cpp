/*
 * Keeps a numbered list of colour schemes and moves it between the profile and the display. Load
 * builds the list from stored texts and built-in schemes, the editing methods change it in memory,
 * and Save writes the whole section back. Scheme 0 holds the working colours: choosing copies a
 * named scheme into it, registering copies it out. Two numbers are tracked: m_selected, the list's
 * own selection, and SchemeToApply, shared by all lists, which decides what Save records and
 * AppliedColors returns. Startup reads the same section to restore the scheme applied last.
 */
#include "engine/commands/color_schemes.h"

#include <algorithm>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace commands {
namespace {

using platform::Rgb;

constexpr std::string_view CountKey = "CustomNumber";
constexpr std::string_view SchemeKeyStem = "Custom";
constexpr std::string_view SelectKey = "SelectCustom";
constexpr std::string_view WorkingSchemeName = "BASE";
// Used when the key is missing and also when the stored number is out of range.
constexpr int DefaultSelection = 1;
constexpr int ColorFields = 3;
// Longer than the longest text the writer makes: a name of 79 bytes and 54 numbers up to 255.
constexpr size_t SchemeTextBytes = 512;
// Ample for the longest colour text, "255,255,255", which has 11 characters.
constexpr size_t PaletteTextBytes = 64;

// clang-format off
const ColorScheme BuiltInSchemes[BuiltInSchemeCount] = {
    // 1 "標準の配色" (string 20142)
    {"\x95W\x8f\x80\x82\xcc\x94z\x90\x46",
     {{
         Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(255, 0, 255), Rgb(0, 255, 0), Rgb(0, 255, 255),
         Rgb(255, 255, 0), Rgb(255, 255, 255), Rgb(255, 0, 0),
         Rgb(255, 0, 255), Rgb(0, 0, 255), Rgb(0, 255, 255),
         Rgb(255, 255, 0), Rgb(255, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
     }}},
    // 2 "標準の配色（目盛線白）" (string 20152)
    {"\x95W\x8f\x80\x82\xcc\x94z\x90\x46\x81i\x96\xda\x90\xb7\x90\xfc\x94\x92\x81j",
     {{
         Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(255, 0, 255), Rgb(0, 255, 0), Rgb(0, 255, 255),
         Rgb(255, 255, 0), Rgb(255, 255, 255), Rgb(255, 0, 0),
         Rgb(255, 0, 255), Rgb(0, 0, 255), Rgb(0, 255, 255),
         Rgb(255, 255, 0), Rgb(255, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255),
     }}},
    // 3 "背景白の配色" (string 20143)
    {"\x94w\x8ci\x94\x92\x82\xcc\x94z\x90\x46",
     {{
         Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(0, 0, 0), Rgb(255, 128, 0),
         Rgb(128, 0, 0), Rgb(0, 0, 0), Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 128, 0),
         Rgb(128, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0),
         Rgb(255, 255, 0), Rgb(255, 255, 0), Rgb(0, 0, 255),
     }}},
    // 4 "DXFの基準色（背景黒）" (string 20149)
    {"DXF\x82\xcc\x8a\xee\x8f\x80\x90\x46\x81i\x94w\x8ci\x8d\x95\x81j",
     {{
         Rgb(0, 0, 0), Rgb(0, 255, 255), Rgb(255, 255, 0),
         Rgb(0, 255, 0), Rgb(255, 0, 0), Rgb(0, 0, 255),
         Rgb(255, 0, 255), Rgb(255, 255, 255), Rgb(255, 255, 0),
         Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
     }}},
    // 5 "DXFの基準色（背景白）" (string 20153)
    {"DXF\x82\xcc\x8a\xee\x8f\x80\x90\x46\x81i\x94w\x8ci\x94\x92\x81j",
     {{
         Rgb(255, 255, 255), Rgb(0, 255, 255), Rgb(255, 255, 0),
         Rgb(0, 255, 0), Rgb(255, 0, 0), Rgb(0, 0, 255),
         Rgb(255, 0, 255), Rgb(0, 0, 0), Rgb(255, 255, 0),
         Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 0, 255), Rgb(0, 0, 0), Rgb(0, 0, 0),
         Rgb(255, 255, 0), Rgb(255, 255, 0), Rgb(0, 0, 255),
     }}},
    // 6 "JWWの基準色（背景黒）" (string 20156)
    {"JWW\x82\xcc\x8a\xee\x8f\x80\x90\x46\x81i\x94w\x8ci\x8d\x95\x81j",
     {{
         Rgb(0, 0, 0), Rgb(255, 255, 0), Rgb(255, 255, 255),
         Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(192, 0, 192),
         Rgb(32, 32, 255), Rgb(0, 128, 128), Rgb(160, 0, 0),
         Rgb(192, 160, 160), Rgb(0, 255, 255), Rgb(255, 255, 255),
         Rgb(0, 255, 0), Rgb(255, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
     }}},
    // 7 "JWWの基準色（背景白）" (string 20157)
    {"JWW\x82\xcc\x8a\xee\x8f\x80\x90\x46\x81i\x94w\x8ci\x94\x92\x81j",
     {{
         Rgb(255, 255, 255), Rgb(192, 192, 0), Rgb(0, 0, 0),
         Rgb(0, 192, 0), Rgb(0, 192, 192), Rgb(192, 0, 192),
         Rgb(0, 0, 255), Rgb(0, 128, 128), Rgb(255, 0, 128),
         Rgb(255, 128, 255), Rgb(0, 192, 192), Rgb(0, 0, 0),
         Rgb(0, 192, 0), Rgb(0, 0, 0), Rgb(0, 0, 0),
         Rgb(255, 255, 0), Rgb(255, 255, 0), Rgb(0, 0, 255),
     }}},
    // 8 "SFC.P21の基準色（背景黒）" (string 20158)
    {"SFC.P21\x82\xcc\x8a\xee\x8f\x80\x90\x46\x81i\x94w\x8ci\x8d\x95\x81j",
     {{
         Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(255, 255, 255), Rgb(255, 255, 0),
         Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
         Rgb(192, 0, 128), Rgb(192, 128, 64), Rgb(255, 128, 0),
         Rgb(128, 192, 128), Rgb(255, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
     }}},
    // 9 "SFC.P21の基準色（背景白）" (string 20159)
    {"SFC.P21\x82\xcc\x8a\xee\x8f\x80\x90\x46\x81i\x94w\x8ci\x94\x92\x81j",
     {{
         Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(0, 0, 0), Rgb(255, 255, 0),
         Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(0, 0, 0),
         Rgb(192, 0, 128), Rgb(192, 128, 64), Rgb(255, 128, 0),
         Rgb(128, 192, 128), Rgb(0, 0, 0), Rgb(0, 0, 0),
         Rgb(255, 255, 0), Rgb(255, 255, 0), Rgb(0, 0, 255),
     }}},
};
// clang-format on

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    // There is at least one field, even for an empty text, so callers may read fields[0]
    // unchecked. The fields are views into the caller's text, which must outlive them.
    std::vector<std::string_view> fields;
    while (true) {
        size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return fields;
        }
        text.remove_prefix(comma + 1);
    }
}

uint8_t ColorByte(std::string_view field) {
    // Keeps the low eight bits, so 256 becomes 0 and 300 becomes 44.
    return static_cast<uint8_t>(platform::TextToInt(field) & 0xFF);
}

char FoldAscii(char c) {
    // Changes only a to z and does not depend on the locale, so bytes of double-byte characters
    // above the ASCII range pass unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the names are the same, ASCII letters compared without case; the second bytes of
// double-byte characters are compared exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Second bytes can fall in the range of ASCII letters: 0x83 0x41 and 0x83 0x61 are different
    // characters, and folding the second byte would make them equal.
    bool trail = false;
    for (size_t i = 0; i < a.size(); ++i) {
        bool equal = trail ? a[i] == b[i] : FoldAscii(a[i]) == FoldAscii(b[i]);
        if (!equal) {
            return false;
        }
        // A second byte is not tested as a lead byte, or the pairing would slip by one for the
        // rest of the name. Testing b alone is enough, since the bytes have just compared equal.
        trail = !trail && platform::IsCp932LeadByte(static_cast<unsigned char>(b[i]));
    }
    return true;
}

// The parts of the main program: the background, pens 1 to 12 and strings 20144 to 20148.
std::vector<ColorPart> MainProgramParts() {
    std::vector<ColorPart> parts{{"背景", BackgroundSlot}};
    for (int pen = 1; pen <= 12; ++pen) {
        parts.push_back({"ペン" + std::to_string(pen), PenColorSlot(pen)});
    }
    const char* aids[] = {"標準の補助線色", "カーソル", "ラバーバンド", "仮表示線", "目盛線"};
    // The aid colours take consecutive slots from here, so the order of the texts above must
    // follow the order of the slots.
    int slot = AuxiliaryLineSlot;
    for (const char* aid : aids) {
        parts.push_back({aid, slot++});
    }
    return parts;
}

// "%d,%d,%d": red, green, blue.
std::string ColorText(platform::Color color) {
    return std::to_string(platform::RedOf(color)) + "," + std::to_string(platform::GreenOf(color)) +
           "," + std::to_string(platform::BlueOf(color));
}

std::string SchemeKey(int number) {
    return std::string(SchemeKeyStem) + std::to_string(number);
}

} // namespace

std::string FormatSchemeText(const ColorScheme& scheme) {
    std::string text = scheme.name;
    for (platform::Color color : scheme.colors) {
        // Each colour brings its own leading comma, giving 1 + 18 * 3 = 55 fields. A comma inside
        // the name would shift all the colours, which is why Register refuses one.
        text += "," + ColorText(color);
    }
    return text;
}

ColorScheme ParseSchemeText(std::string_view text, const DisplayColors& fallback) {
    std::vector<std::string_view> fields = SplitAtCommas(text);
    ColorScheme scheme;
    scheme.name = std::string(fields[0]);
    // Starting from the fallback means the loop can stop at the first incomplete colour and leave
    // the rest filled.
    scheme.colors = fallback;
    for (size_t slot = 0; slot < scheme.colors.size(); ++slot) {
        // Field 0 is the name, so slot 0 reads fields 1 to 3 and slot 17 reads 52 to 54. A text of
        // six fields gives slot 0 only: slot 1 would need fields 4 to 6, and 4 + 3 > 6. Fields
        // beyond the last slot are ignored.
        size_t first = 1 + ColorFields * slot;
        if (first + ColorFields > fields.size()) {
            break;
        }
        scheme.colors[slot] = Rgb(ColorByte(fields[first]), ColorByte(fields[first + 1]),
                                  ColorByte(fields[first + 2]));
    }
    return scheme;
}

const ColorScheme& BuiltInScheme(int number) {
    // A number out of range gives the nearest scheme: 0 gives the first, 12 the ninth.
    return BuiltInSchemes[std::clamp(number, 1, BuiltInSchemeCount) - 1];
}

const ColorSchemeFamily& MainProgramSchemes() {
    // Static because each ColorSchemeList keeps a pointer to its family, and the family's span in
    // turn points into BuiltInSchemes.
    static const ColorSchemeFamily family{BuiltInSchemes,
                                          DefaultSchemeCount,
                                          ProtectedSchemeCount,
                                          MainProgramParts(),
                                          {CursorSlot, RubberBandSlot, TemporaryLineSlot}};
    return family;
}

ColorSchemeList ColorSchemeList::Load(const ColorSchemeFamily& family) {
    ColorSchemeList list;
    // Only the address is kept, so the family must outlive the list.
    list.m_family = &family;
    const int builtIns = static_cast<int>(family.builtIns.size());
    // Needs a family with at least one built-in scheme.
    const DisplayColors& fallback = family.builtIns.front().colors;
    // The count includes scheme 0, so the main program's default of 10 means the working colours
    // and nine built-in schemes. The lower bound of 1 still lets the working colours be read.
    int count = std::clamp(platform::ProfileGetInt(ColorSection, CountKey, family.defaultCount), 1,
                           MaxSchemeCount);
    // Pushed before the loop so that scheme 0 exists at position 0 whatever keys are missing;
    // positions in the vector are the scheme numbers.
    list.m_schemes.push_back({std::string(WorkingSchemeName), {}});
    for (int i = 0; i < count; ++i) {
        std::string text =
            platform::ProfileGetText(ColorSection, SchemeKey(i), "", SchemeTextBytes);
        if (!text.empty()) {
            ColorScheme scheme = ParseSchemeText(text, fallback);
            if (i == 0) {
                list.m_schemes[0].colors = scheme.colors;
            } else {
                // Appended rather than placed at i: with "Custom10" missing, the scheme of
                // "Custom11" becomes number 10.
                list.m_schemes.push_back(std::move(scheme));
            }
        } else if (i >= 1 && i <= builtIns) {
            list.m_schemes.push_back(family.builtIns[static_cast<size_t>(i - 1)]);
            // This also replaces working colours already read from "Custom0".
            if (i == 1) {
                list.m_schemes[0].colors = fallback;
            }
        }
    }
    // Sets only this list's selection. SchemeToApply is left as it was.
    int selected = platform::ProfileGetInt(ColorSection, SelectKey, DefaultSelection);
    if (selected < 0 || selected >= list.Count()) {
        // With no named scheme in the list the selection is 0, which the dialog shows as list
        // index -1.
        selected = list.Count() > DefaultSelection ? DefaultSelection : 0;
    }
    list.m_selected = selected;
    return list;
}

// The section is written anew, so the general settings' background ("SelectColor") goes with
// it: the scheme applied last is what the next start shows.
bool ColorSchemeList::Save() const {
    platform::ProfileWriteBatch batch;
    // Without the deletion, the keys of removed schemes would stay behind: going from 12 schemes
    // to 11 would leave "Custom11" in the profile.
    bool written = platform::ProfileDeleteSection(ColorSection);
    written = written && platform::ProfilePutInt(ColorSection, CountKey, Count());
    // Stops at the first failed write, and the selection below is then not written either.
    for (int i = 0; i < Count() && written; ++i) {
        ColorScheme stored = m_schemes[i];
        if (i == 0) {
            stored.name = WorkingSchemeName;
        }
        written = platform::ProfilePutText(ColorSection, SchemeKey(i), FormatSchemeText(stored));
    }
    // Stores the scheme to apply, not m_selected: after a colour pick this is 0 while the list
    // still has a named scheme selected.
    written = written && platform::ProfilePutInt(ColorSection, SelectKey, SchemeToApply());
    // Commit stands first so that it runs even when an earlier write failed.
    return batch.Commit() && written;
}

void ColorSchemeList::ChooseScheme(int listIndex) {
    int number = listIndex + 1;
    // Index -1, no selection, gives number 0 and is ignored like an index past the end.
    if (number < 1 || number >= Count()) {
        return;
    }
    // A copy, so later colour picks change scheme 0 and leave the named scheme as it is.
    m_schemes[0].colors = m_schemes[number].colors;
    m_selected = number;
    SchemeToApply() = number;
}

void ColorSchemeList::SetWorkingColor(int slot, platform::Color color) {
    if (slot < 0 || slot >= DisplayColorCount) {
        return;
    }
    m_schemes[0].colors[static_cast<size_t>(slot)] = color;
    // m_selected stays: after choosing scheme 3 and picking a colour, 3 is still selected but the
    // working colours are applied.
    SchemeToApply() = 0;
}

bool ColorSchemeList::CanDelete(int number) const {
    // Goes by number, not by name: with nine built-in schemes, 9 gives false and 10 gives true
    // while the list has a scheme 10.
    return number > static_cast<int>(m_family->builtIns.size()) && number < Count();
}

RegisterResult ColorSchemeList::Register(std::string_view name, bool overwrite) {
    // The length counts bytes, not characters: 79 bytes pass and 80 do not.
    if (name.empty() || name.size() > MaxSchemeNameBytes || name.find(',') != name.npos) {
        return {RegisterOutcome::BadName};
    }
    int number = 0;
    // Starts at 1, so the name of the working scheme is not matched. 0 stands for no match, and
    // the first match ends the search.
    for (int n = 1; n < Count() && number == 0; ++n) {
        if (SameNameIgnoringCase(m_schemes[n].name, name)) {
            number = n;
        }
    }
    // Tested before overwrite is looked at, so setting overwrite does not get past the protection.
    // In the main program 5 is refused, while 6 to 9 are built in but can be overwritten.
    if (number != 0 && number <= m_family->protectedCount) {
        return {RegisterOutcome::Protected, number};
    }
    if (number != 0 && !overwrite) {
        return {RegisterOutcome::Exists, number};
    }
    RegisterOutcome outcome = RegisterOutcome::Overwritten;
    if (number == 0) {
        // Only adding is limited. A full list, counted with scheme 0, still lets an existing
        // scheme be overwritten.
        if (Count() >= MaxSchemeCount) {
            return {RegisterOutcome::BadName};
        }
        m_schemes.push_back({std::string(name), {}});
        number = Count() - 1;
        outcome = RegisterOutcome::Added;
    }
    // Shared by both cases. An overwritten scheme keeps its stored spelling of the name and takes
    // only the colours.
    m_schemes[number].colors = m_schemes[0].colors;
    m_selected = number;
    SchemeToApply() = number;
    return {outcome, number};
}

bool ColorSchemeList::Delete(int listIndex) {
    int number = listIndex + 1;
    if (!CanDelete(number)) {
        return false;
    }
    m_schemes.erase(m_schemes.begin() + number);
    // After the erase, number already means the scheme that followed. With schemes 0 to 11,
    // deleting 10 selects the former 11 as 10, and deleting 11 selects 10. The working colours are
    // not changed.
    m_selected = std::min(number, Count() - 1);
    SchemeToApply() = m_selected;
    return true;
}

const DisplayColors& ColorSchemeList::AppliedColors() const {
    int number = SchemeToApply();
    // SchemeToApply outlives the list. A number set by a scheme that was registered but not saved
    // can be too high for a list loaded later.
    if (number < 0 || number >= Count()) {
        number = 0;
    }
    return m_schemes[number].colors;
}

void ColorSchemeList::Apply(ScreenColorSink& screen) const {
    ApplyColorScheme(AppliedColors(), screen);
}

void LoadStartupColorSettings() {
    LoadColorSettings();
    DisplayColorTable& table = GlobalDisplayColorTable();
    // An empty text stands for an unset key, so a background chosen in the general settings takes
    // precedence over the scheme.
    const bool chosenInSettings =
        !platform::ProfileGetText(ColorSection, SelectColorKey, "", SchemeTextBytes).empty();
    // Read as text to tell an unset key from "0", which means the working colours.
    const std::string applied = platform::ProfileGetText(ColorSection, SelectKey, "", 16);
    if (!chosenInSettings && !applied.empty()) {
        const ColorSchemeList list = ColorSchemeList::Load();
        const int number = platform::TextToInt(applied);
        // Checks the raw number, because Load would turn a bad one into its default selection.
        // With ten schemes, a stored 40 leaves the table as LoadColorSettings made it.
        if (number >= 0 && number < list.Count()) {
            table.colors = list.Scheme(number).colors;
        }
    }
    SetDisplayColors(table);
}

void ApplyColorScheme(const DisplayColors& colors, ScreenColorSink& screen) {
    DisplayColorTable& table = GlobalDisplayColorTable();
    // The table must be filled first: the publishing step and the background passed to the screen
    // both read from it.
    table.colors = colors;
    PublishDisplayColors(table);
    screen.ColorsChanged(table.colors[BackgroundSlot]);
}

int& SchemeToApply() {
    // One value for the whole program, returned by reference so that callers can assign to it.
    static int scheme = 0;
    return scheme;
}

platform::Color ReadPaletteColor(std::string_view section, std::string_view key,
                                 platform::Color defaultColor) {
    // The default goes through the same text form as a stored colour, so one parsing path serves
    // both.
    std::string text =
        platform::ProfileGetText(section, key, ColorText(defaultColor), PaletteTextBytes);
    std::vector<std::string_view> fields = SplitAtCommas(text);
    // A missing number counts as 0 and does not come from the default: "10,20" reads as (10, 20,
    // 0).
    auto field = [&](size_t n) { return n < fields.size() ? ColorByte(fields[n]) : uint8_t{0}; };
    return Rgb(field(0), field(1), field(2));
}

bool WritePaletteColor(std::string_view section, std::string_view key, platform::Color color) {
    return platform::ProfilePutText(section, key, ColorText(color));
}

} // namespace commands
