#pragma once
// The named colour schemes of the pen and background colour dialog, kept in section "Color" of
// the profile, and the sixteen custom colours of the colour picker in section "ColorPallet".
//
// Scheme 0 is the dialog's working colours, stored under the name "BASE"; schemes 1 to count - 1
// are the named schemes of the dialog's list, in order (list index = scheme number - 1). The
// first schemes are built in and come back with their colours whenever their key is missing;
// only the schemes the user registered can be deleted. Both programs keep their schemes so, each
// with its own built-in schemes and part list (a ColorSchemeFamily): the main program nine, of
// which registering may not overwrite the first five, the viewer two.
//
// Keys: "CustomNumber" the number of schemes with scheme 0; "Custom%d" the name and, for each of
// the 18 slots, ",red,green,blue" in decimal; "SelectCustom" the scheme OK applies.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/display_colors.h"

namespace commands {

constexpr int BuiltInSchemeCount = 9;
constexpr int ProtectedSchemeCount = 5;
constexpr int DefaultSchemeCount = 10;
// A scheme name holds at most this many bytes; names with a "," cannot be stored.
constexpr size_t MaxSchemeNameBytes = 79;
// Profiles claiming more schemes are read only this far.
constexpr int MaxSchemeCount = 1000;
constexpr int PaletteColorCount = 16;
// Shown when a registered name begins one of the protected schemes' names.
constexpr int ProtectedSchemeMessage = 21033;

struct ColorScheme {
    std::string name; // Shift-JIS; "BASE" for scheme 0 when stored
    DisplayColors colors{};
};

// An entry of the dialog's part list: its text (UTF-8) and the slot it edits.
struct ColorPart {
    std::string text;
    int slot = 0;
};

// What one program's colour dialog works with.
struct ColorSchemeFamily {
    std::span<const ColorScheme> builtIns;     // schemes 1 to builtIns.size()
    int defaultCount = DefaultSchemeCount;     // "CustomNumber" when the key is empty
    int protectedCount = ProtectedSchemeCount; // schemes 1 to this cannot be overwritten
    std::vector<ColorPart> parts;              // entry 0 the background
    std::vector<int> exclusiveOrSlots;         // slots the preview draws in exclusive-or
};

// The main program's nine built-in schemes and its parts: the background, pens 1 to 12 (the
// entries of pens 1 and 4 edit each other's slot) and the five colours of display aids.
const ColorSchemeFamily& MainProgramSchemes();

// The stored text of a scheme and its reading. Every number is taken modulo 256; a colour whose
// three numbers are not all in the text takes the colour of the fallback.
std::string FormatSchemeText(const ColorScheme& scheme);
ColorScheme ParseSchemeText(std::string_view text, const DisplayColors& fallback);

// The main program's built-in scheme of number 1 to 9.
const ColorScheme& BuiltInScheme(int number);

enum class RegisterOutcome {
    Added,       // a new scheme at the end of the list
    Overwritten, // the scheme of that name took the working colours
    Exists,      // a scheme of that name exists: ask before overwriting it
    Protected,   // the name is a protected scheme's: ask for another (message 21033)
    BadName,     // empty, too long, or holding a ","
};

struct RegisterResult {
    RegisterOutcome outcome;
    int schemeNumber = 0;
};

// The schemes while the colour dialog is open.
class ColorSchemeList {
public:
    // Reads section "Color". A missing key of a built-in scheme gives the built-in one (for
    // scheme 1 also the working colours); other missing keys are skipped, so list indexes and
    // scheme numbers never come apart. The selection is "SelectCustom" (default 1), brought into
    // range. A short text takes its missing colours from the family's first scheme.
    static ColorSchemeList Load(const ColorSchemeFamily& family = MainProgramSchemes());
    // Writes section "Color" anew: the count, every scheme and SchemeToApply. The background
    // the general settings chose ("SelectColor") is removed, so the next start shows the scheme.
    // False when the profile could not be written.
    bool Save() const;

    int Count() const { return static_cast<int>(m_schemes.size()); }
    const ColorScheme& Scheme(int number) const { return m_schemes.at(number); }
    int SelectedSchemeNumber() const { return m_selected; }
    const ColorSchemeFamily& Family() const { return *m_family; }
    // True for the schemes the user registered: the built-in ones stay.
    bool CanDelete(int number) const;

    // The user picked list entry listIndex: it becomes the working colours and the one to apply.
    void ChooseScheme(int listIndex);
    // A colour picked for a slot: the working colours change and are what OK applies.
    void SetWorkingColor(int slot, platform::Color color);
    // Stores the working colours under a name: as a new scheme, or, when overwrite is set, into
    // the scheme of that name (the whole name, letter case ignored). Without overwrite an
    // existing name answers Exists and changes nothing.
    RegisterResult Register(std::string_view name, bool overwrite);
    // Removes list entry listIndex when it is a user scheme. The scheme behind it (or before it,
    // for the last) becomes selected and the one to apply. False when nothing was removed.
    bool Delete(int listIndex);

    // The colours of the scheme SchemeToApply (the working colours when it is out of range).
    const DisplayColors& AppliedColors() const;
    // Copies the scheme SchemeToApply into the table, hands it to the display and tells the
    // screen.
    void Apply(ScreenColorSink& screen) const;

private:
    const ColorSchemeFamily* m_family = nullptr;
    std::vector<ColorScheme> m_schemes;
    int m_selected = 1;
};

// The colours of program start into the table and the display (before the pens are made): the
// set "SelectColor" names (LoadColorSettings); while that key is unset, the scheme the colour
// dialog applied last ("SelectCustom", 0 its working colours), when it applied one.
void LoadStartupColorSettings();

// ApplyColorScheme: the colours become the table, go to the display and are shown.
void ApplyColorScheme(const DisplayColors& colors, ScreenColorSink& screen);

// The scheme that OK applies (0 the working colours); kept from one opening of the dialog to the
// next, 0 at program start.
int& SchemeToApply();

// One "%d,%d,%d" colour of the picker's custom colours ("ColorPallet", "Pallet1" to "Pallet16").
platform::Color ReadPaletteColor(std::string_view section, std::string_view key,
                                 platform::Color defaultColor);
bool WritePaletteColor(std::string_view section, std::string_view key, platform::Color color);

} // namespace commands
