/*
 * Loads the shell's settings from the profile into plain records at start-up and writes them back
 * at shut-down. Tables pair a key with a pointer to a record member, so loading and saving loop
 * over the same entries. LoadAllSettings resolves files and folders before it runs the registry's
 * loaders; SaveAllSettings runs the savers inside one write batch. RegisterShellSettings joins the
 * two sides with lambdas that refer to the caller's ShellSettings. The condition switches, save
 * options and copy-out widths get no slot there, so their loaders have to be called directly.
 */
#include "engine/settings/shell_settings.h"

#include "engine/settings/settings_registry.h"
#include "platform/app_folders.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

#include <string_view>
#include <vector>

namespace settings {
namespace {

constexpr std::string_view Condition = "Condition";
constexpr std::string_view Directory = "Directory";
constexpr std::string_view SaveOption = "SaveOption";

constexpr size_t PathSize = 260;
constexpr size_t ShortTextSize = 20;
constexpr size_t TextSize = 80;
constexpr size_t FlagSize = 144;
constexpr size_t LongTextSize = 256;

// One on/off switch: its key and the member that holds it. notOff picks the profile reader used by
// LoadFlags and is true for exactly those flags whose initial value in the record is 1; a new
// entry should keep the two in step. Saving ignores it.
struct FlagKey {
    std::string_view key;
    int16_t ConditionSettings::*flag;
    bool notOff;
};

// "Condition" flags in their load and save order; "Scale" and "Infomation" sit between them.
constexpr FlagKey FlagsBeforeScale[] = {
    {"ItemHelp", &ConditionSettings::itemHelp, true},
    {"MessageBox", &ConditionSettings::messageBox, true},
    {"MousePointer", &ConditionSettings::mousePointer, true},
    {"ConfirmElement", &ConditionSettings::confirmElement, false},
    {"DoubleClickGetAttribute", &ConditionSettings::doubleClickGetAttribute, false},
};

constexpr FlagKey FlagsAfterScale[] = {
    {"SimpleCharView", &ConditionSettings::simpleCharView, false},
    {"BoxCharView", &ConditionSettings::boxCharView, false},
    {"FullPathTitle", &ConditionSettings::fullPathTitle, false},
    {"AutoScroll", &ConditionSettings::autoScroll, false},
    {"DropScroll", &ConditionSettings::dropScroll, true},
    {"SymbolGraf", &ConditionSettings::symbolGraf, true},
    {"DispMode", &ConditionSettings::dispMode, false},
    {"DispMode2", &ConditionSettings::dispMode2, false},
    {"UndoFlg", &ConditionSettings::undoFlg, true},
    {"DispClean", &ConditionSettings::dispClean, true},
};

// Kept apart from the other tables because these four can also be loaded and saved alone, through
// LoadEditConditionFlags and SaveEditConditionFlags.
constexpr FlagKey EditFlags[] = {
    {"RotKeepCopy", &ConditionSettings::rotKeepCopy, true},
    {"RecABCMode", &ConditionSettings::recAbcMode, false},
    {"PresetPos", &ConditionSettings::presetPos, false},
    {"FlashWriteLeya", &ConditionSettings::flashWriteLeya, false},
};

// Fast draw is read and written under one key, so the setting survives a restart.
constexpr std::string_view FastDrawKey = "FastDraw2";

// Same member names as FlagKey, which is what lets LoadFlags and SaveFlags take either table; only
// the record type behind the member pointer differs.
struct SearchFlagKey {
    std::string_view key;
    int16_t SearchSettings::*flag;
    bool notOff;
};

constexpr SearchFlagKey SearchFlags[] = {
    {"CrossCursor", &SearchSettings::crossCursor, false},
    {"EdgeSearch", &SearchSettings::edgeSearch, true},
    {"CrossSearch", &SearchSettings::crossSearch, true},
    {"CenterSearch", &SearchSettings::centerSearch, false},
    {"CircleSearch", &SearchSettings::circleSearch, true},
    {"SearchBtn", &SearchSettings::searchBtn, true},
};

// Section "Directory", in the order the keys are written; the font folder is read, never written.
struct DirectoryKey {
    std::string_view key;
    std::string DirectorySettings::*value;
    // Looked at by SaveDirectorySettings only; LoadAllSettings reads the entry either way.
    bool written = true;
};

// An entry without a third value takes written = true. Adding a folder here is enough to have it
// loaded with the user folder as its default and saved again.
constexpr DirectoryKey DirectoryKeys[] = {
    {"DataLoadDirectory", &DirectorySettings::dataLoad},
    {"SymbolLoadDirectory", &DirectorySettings::symbolLoad},
    {"DataSaveDirectory", &DirectorySettings::dataSave},
    {"SymbolSaveDirectory", &DirectorySettings::symbolSave},
    {"FontDirectory", &DirectorySettings::font, false},
    {"DxfDirectory", &DirectorySettings::dxf},
    {"DxfSaveDirectory", &DirectorySettings::dxfSave},
    {"TuikaDirectory", &DirectorySettings::tuika},
    {"GouseiDirectory", &DirectorySettings::gousei},
    {"BmpDirectory", &DirectorySettings::bmp},
    {"PctDirectory", &DirectorySettings::pct},
    {"PctName", &DirectorySettings::pctName},
    {"PDFSaveDirectory", &DirectorySettings::pdfSave},
    {"PDFLoadDirectory", &DirectorySettings::pdfLoad},
    {"EXCELLoadDirectory", &DirectorySettings::excelLoad},
};

// Record and Key are deduced from the arguments, so one body serves the condition and the search
// records. The section is fixed to "Condition", where both keep their switches.
template <typename Record, typename Key> void LoadFlags(Record& record, const Key& keys) {
    for (const auto& entry : keys) {
        if (entry.notOff) {
            platform::ProfileGetNotOff(record.*entry.flag, Condition, entry.key);
        } else {
            platform::ProfileGetOnOff(record.*entry.flag, Condition, entry.key);
        }
    }
}

// Writes the entries in table order, all in the same on/off form, whichever reader LoadFlags uses
// for them.
template <typename Record, typename Key> void SaveFlags(const Record& record, const Key& keys) {
    for (const auto& entry : keys) {
        platform::ProfilePutOnOff(record.*entry.flag, Condition, entry.key);
    }
}

// Changes only the bytes 'a' to 'z' (97 - 32 = 65, 'A'), so the bytes of multibyte characters pass
// through and the result does not depend on the locale.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return text;
}

// The parts are views into text, so the caller must keep the string alive while it uses them.
// Empty parts are kept: "On,,40" gives "On", "" and "40", and an empty text gives one empty part,
// so the result has at least one element.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t comma = text.find(',');
        // Without a comma the count is npos, and substr then takes the whole rest as the last
        // part.
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(comma + 1);
    }
}

// The folder settings drop one trailing "/" (the root folder keeps it).
std::string WithoutTrailingSlash(std::string text) {
    // The size test is what keeps "/" itself. One slash goes per call: "/data/" becomes "/data",
    // "/data//" becomes "/data/".
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// "On" or "Off" set the flag; any other text leaves it at its initial value.
void LoadSaveOptionFlag(int16_t& flag, std::string_view key, std::string_view defaultText) {
    // Upper-casing first lets "on", "On" and "ON" all match. defaultText stands in for a missing
    // key, so it can give another result than an unrecognised text does.
    std::string text = UpperAscii(platform::ProfileGetText(SaveOption, key, defaultText, TextSize));
    if (text == "OFF") {
        flag = 0;
    } else if (text == "ON") {
        flag = 1;
    }
}

// "Infomation" holds "On,<left>,<top>"; a part that is missing or empty asks for the default
// position.
void LoadCoordinateWindow(ConditionSettings& condition, platform::MenuCheckState* menu) {
    constexpr std::string_view Key = "Infomation";
    // With a menu the state is read through the call that also takes the menu item's id; without
    // one only the flag is read.
    if (menu != nullptr) {
        condition.infomation =
            platform::ProfileGetOnOffToMenu(*menu, CoordinateWindowMenuId, Condition, Key);
    } else {
        platform::ProfileGetOnOff(condition.infomation, Condition, Key);
    }
    // Reset before the early return and the parsing, so a window that is off, or a text with
    // missing parts, does not keep coordinates from an earlier load.
    condition.infomationLeft = -1;
    condition.infomationTop = -1;
    if (condition.infomation == 0) {
        return;
    }
    // The key is read a second time because the calls above yield only the flag. The text stays in
    // a named local since parts points into it. "On,,40" leaves left at -1 and sets top to 40.
    std::string text = platform::ProfileGetText(Condition, Key, "", FlagSize);
    std::vector<std::string_view> parts = SplitAtCommas(text);
    if (parts.size() > 1 && !parts[1].empty()) {
        condition.infomationLeft = platform::TextToInt(parts[1]);
    }
    if (parts.size() > 2 && !parts[2].empty()) {
        condition.infomationTop = platform::TextToInt(parts[2]);
    }
}

// Keys count from 1 and the array from 0, so "LeyaNo1" goes to layerNames[0]. A layer without a
// stored name is called by its number: the fifth becomes "5", the same as in DefaultLayerNames.
void LoadLayerNames(ConditionSettings& condition) {
    for (int n = 1; n <= LayerNameCount; ++n) {
        std::string key = "LeyaNo" + std::to_string(n);
        std::string name = platform::ProfileGetText("LeyaName", key, "", TextSize);
        condition.layerNames[n - 1] = name.empty() ? std::to_string(n) : name;
    }
}

// Writes all the names, the plain numbers included, so a layer nobody named is stored under its
// number too.
void SaveLayerNames(const ConditionSettings& condition) {
    for (int n = 1; n <= LayerNameCount; ++n) {
        platform::ProfilePutText("LeyaName", "LeyaNo" + std::to_string(n),
                                 condition.layerNames[n - 1]);
    }
}

std::string FormatFixed6(double value) {
    return platform::FormatRealFixed(value, 6);
}

} // namespace

std::array<std::string, LayerNameCount> DefaultLayerNames() {
    std::array<std::string, LayerNameCount> names;
    for (int n = 1; n <= LayerNameCount; ++n) {
        names[n - 1] = std::to_string(n);
    }
    return names;
}

// Texts other than on or off keep what options held before the call, so pass a freshly made record
// if the initial values are wanted.
void LoadSaveOptions(SaveOptions& options) {
    LoadSaveOptionFlag(options.resaveho, "Resaveho", "OFF");
    LoadSaveOptionFlag(options.dxfsavemw, "Dxfsavemw", "OFF");
    LoadSaveOptionFlag(options.dxfsave5, "Dxfsave5", "OFF");
    LoadSaveOptionFlag(options.dxfsave8, "Dxfsave8", "OFF");
    // Here the default text and the initial value differ: without the key backup becomes 1, but
    // with an unrecognised text such as "1" it stays at its initial 0. The same goes for
    // "Upsavecm".
    LoadSaveOptionFlag(options.backup, "Backup", "ON");
    LoadSaveOptionFlag(options.upsavecm, "Upsavecm", "ON");
    LoadSaveOptionFlag(options.timer, "Timer", "ON");
    // "Dxfsave9" is on whatever its stored text says.
    options.dxfsave9 = 1;
    options.timeOut = platform::ProfileGetInt(SaveOption, "TimeOut", 10);
    options.figure = platform::ProfileGetInt(SaveOption, "Figure", 9);
}

// Fills the whole record, the edit flags included, so LoadEditConditionFlags need not be called
// after it.
void LoadConditionSettings(ConditionSettings& condition, platform::MenuCheckState* menu) {
    LoadFlags(condition, FlagsBeforeScale);
    condition.scale =
        platform::TextToInt(platform::ProfileGetText(Condition, "Scale", "3", FlagSize));
    LoadFlags(condition, FlagsAfterScale);
    LoadCoordinateWindow(condition, menu);
    // Cleared first, so that the flag is off, not left over from before, should the read leave it
    // untouched.
    condition.fastDraw = 0;
    platform::ProfileGetOnOff(condition.fastDraw, Condition, FastDrawKey);
    LoadLayerNames(condition);
    LoadEditConditionFlags(condition);
    condition.stFont =
        platform::TextToInt(platform::ProfileGetText(Condition, "STFont", "0", FlagSize));
}

// The batch has to be open before the first put and committed after the last one; the result of
// the commit is the only outcome reported to the caller.
bool SaveConditionSettings(const ConditionSettings& condition) {
    platform::ProfileWriteBatch batch;
    SaveFlags(condition, FlagsBeforeScale);
    platform::ProfilePutText(Condition, "Scale", std::to_string(condition.scale));
    SaveFlags(condition, FlagsAfterScale);
    std::string position;
    // The position is added only while the window is on: "On" is followed by ",100,50" for left
    // 100 and top 50. Switching the window off therefore drops the stored position, and the next
    // load gives -1 for both. An unset position is written as ",-1,-1" and reads back as the
    // default position.
    if (condition.infomation != 0) {
        position = "," + std::to_string(condition.infomationLeft) + "," +
                   std::to_string(condition.infomationTop);
    }
    platform::ProfilePutOnOff(condition.infomation, Condition, "Infomation", position);
    platform::ProfilePutOnOff(condition.fastDraw, Condition, FastDrawKey);
    SaveLayerNames(condition);
    SaveEditConditionFlags(condition);
    platform::ProfilePutText(Condition, "STFont", std::to_string(condition.stFont));
    return batch.Commit();
}

void LoadEditConditionFlags(ConditionSettings& condition) {
    LoadFlags(condition, EditFlags);
}

void SaveEditConditionFlags(const ConditionSettings& condition) {
    SaveFlags(condition, EditFlags);
}

// Leaves the search box alone: size and narrow flag come from LoadSearchBoxSetting, which has its
// own registry slot later in the load order.
void LoadSearchSettings(SearchSettings& search) {
    LoadFlags(search, SearchFlags);
}

void SaveSearchSettings(const SearchSettings& search) {
    // Works on a copy because the other bits of crossCursor are run-time state that must stay in
    // the live record. A value of 3 is saved as 1, and 2 as 0.
    SearchSettings masked = search;
    masked.crossCursor &= 1;
    SaveFlags(masked, SearchFlags);
    // A size of 8.0 with the flag set cannot be stored as a number, since reading 8 back would
    // clear the flag. It is written as "On", which LoadSearchBoxSetting turns into just that pair;
    // other combinations store the size, and the flag is worked out again from it.
    if (search.searchBoxSize == 8.0 && search.searchBoxFlag != 0) {
        platform::ProfilePutOnOff(search.searchBoxFlag, Condition, "SearchBtnType");
    } else {
        platform::ProfilePutText(Condition, "SearchBtnType", FormatFixed6(search.searchBoxSize));
    }
}

// The size is the snap search aperture; a narrow box (below 5) sets the flag.
void LoadSearchBoxSetting(SearchSettings& search) {
    std::string text = platform::ProfileGetText(Condition, "SearchBtnType", "8.0", TextSize);
    // The on/off form carries no size, so 8.0 is used. The comparison is exact: "ON" is not
    // matched here and goes on to the number conversion.
    if (text == "On" || text == "Off" || text.empty()) {
        search.searchBoxSize = 8.0;
        search.searchBoxFlag = text == "On" ? 1 : 0;
        return;
    }
    // Sizes are held within 1 to 12, and the flag follows from the size: 20 gives 12 and 0, 4.5
    // gives 4.5 and 1, 5 gives 5 and 0, 0.5 gives 1 and 1.
    double size = platform::TextToReal(text);
    if (size > 12.0) {
        search.searchBoxSize = 12.0;
        search.searchBoxFlag = 0;
    } else if (size < 1.0) {
        search.searchBoxSize = 1.0;
        search.searchBoxFlag = 1;
    } else {
        search.searchBoxSize = size;
        search.searchBoxFlag = size < 5.0 ? 1 : 0;
    }
}

void LoadContextMenuSettings(ContextMenuSettings& contextMenu) {
    // Needs one entry for each element of kinds, because the loop below indexes it by that size.
    // The values repeat the initial ones of ContextMenuSettings.
    constexpr std::string_view Defaults[] = {"1", "4", "3", "5"};
    for (size_t i = 0; i < contextMenu.kinds.size(); ++i) {
        std::string key = "Rmenu" + std::to_string(i + 1);
        contextMenu.kinds[i] = platform::TextToInt(
            platform::ProfileGetText(Condition, key, Defaults[i], ShortTextSize));
    }
}

void SaveContextMenuSettings(const ContextMenuSettings& contextMenu) {
    for (size_t i = 0; i < contextMenu.kinds.size(); ++i) {
        // Must build the same key as the loader: "Rmenu1" belongs to kinds[0].
        std::string key = "Rmenu" + std::to_string(i + 1);
        platform::ProfilePutTextIfChanged(Condition, key, std::to_string(contextMenu.kinds[i]));
    }
}

namespace {

// Like FlagKey, but the members are numbers, so each entry carries its own default text in place
// of a choice of reader.
struct ZoomKey {
    std::string_view key;
    int16_t MouseZoomSettings::*value;
    std::string_view defaultText;
};

constexpr ZoomKey ZoomKeys[] = {
    {"Bzoom", &MouseZoomSettings::bzoom, "1"},
    {"Szoom", &MouseZoomSettings::szoom, "1"},
    {"Bzoombai", &MouseZoomSettings::bzoombai, "0"},
    {"Szoombai", &MouseZoomSettings::szoombai, "0"},
};

} // namespace

void LoadMouseZoomSettings(MouseZoomSettings& mouseZoom) {
    for (const ZoomKey& entry : ZoomKeys) {
        int value = platform::TextToInt(
            platform::ProfileGetText(Condition, entry.key, entry.defaultText, ShortTextSize));
        mouseZoom.*entry.value = static_cast<int16_t>(value);
    }
}

void SaveMouseZoomSettings(const MouseZoomSettings& mouseZoom) {
    for (const ZoomKey& entry : ZoomKeys) {
        platform::ProfilePutTextIfChanged(Condition, entry.key,
                                          std::to_string(mouseZoom.*entry.value));
    }
}

void SaveDirectorySettings(const DirectorySettings& directories, const SettingsRegistry& registry) {
    // The switch is read from the profile at the moment of saving, not from a record, so a change
    // made to the file during the run counts. A missing key reads as empty and does not block the
    // save.
    if (UpperAscii(platform::ProfileGetText(Condition, "Directory", "", TextSize)) == "OFF") {
        return;
    }
    for (const DirectoryKey& entry : DirectoryKeys) {
        if (entry.written) {
            platform::ProfilePutText(Directory, entry.key, directories.*entry.value);
        }
    }
    // These two are absent from SaveAllOrder, so this is where they run; being after the early
    // return, they are skipped along with the folders.
    registry.Save(SettingsModule::SymbolFiles);
    registry.Save(SettingsModule::SymbolPaths);
}

void SaveConditionDefaults(double fontSpace) {
    // Only missing or empty switches are filled in, so an "Off" set by the user survives. In
    // SaveAllOrder this runs after the Directory saver, which has by then already treated the
    // missing switch as on.
    for (std::string_view key : {"Toolbar", "Directory", "Attribute"}) {
        if (platform::ProfileGetText(Condition, key, "", TextSize).empty()) {
            platform::ProfilePutText(Condition, key, "On");
        }
    }
    platform::ProfilePutText(Condition, "FontSpace", FormatFixed6(fontSpace));
}

CopyOutSettings LoadCopyOutSettings() {
    CopyOutSettings copyOut;
    platform::ProfileGetNotOff(copyOut.monochrome, "CopyOut", "Monochrome");
    std::string widths =
        platform::ProfileGetText("CopyOut", "Width", "0,0,0,0,0,0,0,0,0,0,0,0", LongTextSize);
    std::vector<std::string_view> parts = SplitAtCommas(widths);
    // Fills all twelve widths whatever the length of the list: "0.1,0.2" gives 0.1 and 0.2
    // followed by ten zeros, and parts beyond the twelfth are ignored.
    for (size_t i = 0; i < copyOut.penWidths.size(); ++i) {
        copyOut.penWidths[i] = i < parts.size() ? platform::TextToReal(parts[i]) : 0.0;
    }
    return copyOut;
}

// The lambdas hold references, so the loaders write straight into settings and the savers see its
// values as they are at shut-down.
void RegisterShellSettings(SettingsRegistry& registry, ShellSettings& settings) {
    registry.Register(
        SettingsModule::MouseZoom, [&settings] { LoadMouseZoomSettings(settings.mouseZoom); },
        [&settings] { SaveMouseZoomSettings(settings.mouseZoom); });
    registry.Register(
        SettingsModule::ContextMenu, [&settings] { LoadContextMenuSettings(settings.contextMenu); },
        [&settings] { SaveContextMenuSettings(settings.contextMenu); });
    registry.Register(
        SettingsModule::Search, [&settings] { LoadSearchSettings(settings.search); },
        [&settings] { SaveSearchSettings(settings.search); });
    // Has no saver because SaveSearchSettings, in the Search slot, writes the box size as well.
    registry.Register(SettingsModule::SearchBox,
                      [&settings] { LoadSearchBoxSetting(settings.search); }, {});
    // Captures the registry itself, since the saver calls back into it for the symbol slots. A
    // copy of the registry would still go to this original one.
    registry.Register(SettingsModule::Directory, {}, [&settings, &registry] {
        SaveDirectorySettings(settings.directories, registry);
    });
    registry.Register(SettingsModule::ConditionDefaults, {},
                      [&settings] { SaveConditionDefaults(settings.fontSpace); });
}

void LoadAllSettings(ShellSettings& settings, const SettingsRegistry& registry,
                     const platform::AppFolders& folders) {
    // When the file is not found the path is still set, here to the user folder and for the
    // machine list to the share folder, so neither member stays empty.
    settings.symbolIndexFile = platform::FindShareFile(folders, "KESTREL10.KIG")
                                   .value_or(folders.userFolder / "KESTREL10.KIG");
    settings.machineListFile =
        platform::FindShareFile(folders, "CORVEX.PCT").value_or(folders.shareFolder / "CORVEX.PCT");
    // A named string, because the default text below is only a view of it.
    std::string userFolder = folders.userFolder.string();
    for (const DirectoryKey& entry : DirectoryKeys) {
        std::string_view defaultText = entry.key == "PctName" ? "CORVEX.TXT"
                                       : entry.key == "FontDirectory"
                                           ? ""
                                           : std::string_view(userFolder);
        settings.directories.*entry.value = WithoutTrailingSlash(
            platform::ProfileGetText(Directory, entry.key, defaultText, PathSize));
    }
    // Has to follow the loop above, which fills directories.font, and comes before the loaders, so
    // those that run next find the data folder set.
    settings.dataFolder = platform::ResolveDataFolder(folders, settings.directories.font);
    for (SettingsModule module : LoadAllOrder) {
        registry.Load(module);
    }
    // Not part of a registered loader, although its saver sits in the ConditionDefaults slot. A
    // key that exists but is empty also gives 0.3, not whatever an empty text converts to.
    std::string fontSpace = platform::ProfileGetText(Condition, "FontSpace", "0.3", TextSize);
    settings.fontSpace = fontSpace.empty() ? 0.3 : platform::TextToReal(fontSpace);
}

// The batch spans all the savers; returning before Commit would leave their puts uncommitted.
// False from the commit is the caller's only sign of failure.
bool SaveAllSettings(const SettingsRegistry& registry) {
    platform::ProfileWriteBatch batch;
    for (SettingsModule module : SaveAllOrder) {
        registry.Save(module);
    }
    return batch.Commit();
}

} // namespace settings
