#pragma once
// The named colour schemes of the pen and background colour dialog, kept in section "Color" of
// the profile, and the sixteen custom colours of the colour picker in section "ColorPallet".
//
// Scheme 0 is the dialog's working colours, stored under the name "BASE"; schemes 1 to count - 1
// are the named schemes of the dialog's list, in order (list index = scheme number - 1). Schemes
// 1 to 9 are built in and come back with their colours whenever their key is missing; schemes 1
// to 5 can be neither overwritten nor deleted.
//
// Keys: "CustomNumber" the number of schemes with scheme 0; "Custom%d" the name and, for each of
// the 18 slots, ",red,green,blue" in decimal; "SelectCustom" the scheme OK applies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/display_colors.h"

namespace commands {

constexpr int BuiltInSchemeCount = 9;
constexpr int ProtectedSchemeCount = 5;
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

// The stored text of a scheme and its reading. Fields past the text read as 0; every number is
// taken modulo 256.
std::string FormatSchemeText(const ColorScheme& scheme);
ColorScheme ParseSchemeText(std::string_view text);

// The built-in scheme of number 1 to 9.
const ColorScheme& BuiltInScheme(int number);

enum class RegisterOutcome {
    Added,       // a new scheme at the end of the list
    Overwritten, // a user scheme whose name begins with the name took the working colours
    Protected,   // the name begins a protected scheme's name: ask for another (message 21033)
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
    // range.
    static ColorSchemeList Load();
    // Writes section "Color": the count, every scheme and SchemeToApply. "SelectColor" is
    // emptied, so the next start shows the black-background set until the general settings
    // choose again. False when the profile could not be written.
    bool Save() const;

    int Count() const { return static_cast<int>(m_schemes.size()); }
    const ColorScheme& Scheme(int number) const { return m_schemes.at(number); }
    int SelectedSchemeNumber() const { return m_selected; }

    // The user picked list entry listIndex: it becomes the working colours and the one to apply.
    void ChooseScheme(int listIndex);
    // A colour picked for an entry of the dialog's part list (0 background, 1 to 12 pens, 13 to
    // 17 the other slots; the entries of pens 1 and 4 edit each other's slot): the working
    // colours change and are what OK applies.
    void SetWorkingColor(int partIndex, platform::Color color);
    // Stores the working colours under a name: into the first scheme whose name begins with it
    // (letter case ignored), or as a new scheme.
    RegisterResult Register(std::string_view name);
    // Removes list entry listIndex; protected schemes stay. The scheme behind it (or before it,
    // for the last) becomes selected and the one to apply. False when nothing was removed.
    bool Delete(int listIndex);

    // Copies the scheme SchemeToApply into the table, hands it to the display and tells the
    // screen.
    void Apply(ScreenColorSink& screen) const;

private:
    std::vector<ColorScheme> m_schemes;
    int m_selected = 1;
};

// The scheme that OK applies (0 the working colours); kept from one opening of the dialog to the
// next, 0 at program start.
int& SchemeToApply();

// One "%d,%d,%d" colour of the picker's custom colours ("ColorPallet", "Pallet1" to "Pallet16").
platform::Color ReadPaletteColor(std::string_view section, std::string_view key,
                                 platform::Color defaultColor);
bool WritePaletteColor(std::string_view section, std::string_view key, platform::Color color);

} // namespace commands
