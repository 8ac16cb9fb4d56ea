#pragma once
// The settings the shell itself owns, with their defaults, and the loaders and savers that
// start-up and shut-down call. Values live in these records between the two.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {
struct AppFolders;
class MenuCheckState;
} // namespace platform

namespace settings {

class SettingsRegistry;

inline constexpr int LayerNameCount = 128;
// Menu command of the coordinate readout window, checked by "Infomation".
inline constexpr int CoordinateWindowMenuId = 1160;

// Section "Directory"; folders are kept without a trailing "/".
struct DirectorySettings {
    std::string dataLoad;
    std::string dataSave;
    std::string font; // as stored; empty when unset ("FontDirectory" is never written)
    std::string symbolLoad;
    std::string symbolSave;
    std::string dxf;
    std::string dxfSave;
    std::string tuika;
    std::string gousei;
    std::string bmp;
    std::string pct;
    std::string pctName = "CORVEX.TXT";
    std::string pdfSave;
    std::string pdfLoad;
    std::string excelLoad;
};

// Section "SaveOption": flags at their initial values, which a text other than "ON" or "OFF"
// keeps.
struct SaveOptions {
    int16_t resaveho = 0;
    int16_t dxfsavemw = 0;
    int16_t dxfsave5 = 0;
    int16_t dxfsave8 = 0;
    int16_t backup = 0;
    int16_t upsavecm = 0;
    int16_t timer = 1;
    int16_t dxfsave9 = 1;
    int timeOut = 10; // auto-save interval
    int figure = 9;
};

std::array<std::string, LayerNameCount> DefaultLayerNames();

// Section "Condition" switches, the layer names of "LeyaName" and the coordinate readout window.
struct ConditionSettings {
    int16_t itemHelp = 1;
    int16_t messageBox = 1;
    int16_t mousePointer = 1; // on: the views use the standard arrow cursor
    int16_t confirmElement = 0;
    int16_t doubleClickGetAttribute = 0;
    int scale = 3;
    int16_t simpleCharView = 0;
    int16_t boxCharView = 0;
    int16_t fullPathTitle = 0;
    int16_t autoScroll = 0;
    int16_t dropScroll = 1;
    int16_t symbolGraf = 1;
    int16_t dispMode = 0;
    int16_t dispMode2 = 0;
    int16_t undoFlg = 1;
    int16_t dispClean = 1;
    // The coordinate readout window: shown, and its screen position (-1: default position).
    int16_t infomation = 0;
    int infomationLeft = -1;
    int infomationTop = -1;
    int16_t fastDraw = 0;
    std::array<std::string, LayerNameCount> layerNames = DefaultLayerNames();
    int16_t rotKeepCopy = 1;
    int16_t recAbcMode = 0;
    int16_t presetPos = 0;
    int16_t flashWriteLeya = 0;
    int stFont = 0;
};

// Snap switches of "Condition" and the snap search box of "SearchBtnType".
struct SearchSettings {
    int16_t crossCursor = 0; // only bit 0 is a setting
    int16_t edgeSearch = 1;
    int16_t crossSearch = 1;
    int16_t centerSearch = 0;
    int16_t circleSearch = 1;
    int16_t searchBtn = 1;
    double searchBoxSize = 8.0;
    int16_t searchBoxFlag = 0; // the narrow search box
};

// The menu kinds of the view's four context-menu situations ("Rmenu1".."Rmenu4").
struct ContextMenuSettings {
    std::array<int, 4> kinds = {1, 4, 3, 5};
};

struct MouseZoomSettings {
    int16_t bzoom = 1;
    int16_t szoom = 1;
    int16_t bzoombai = 0;
    int16_t szoombai = 0;
};

// Section "CopyOut", which the program only reads.
struct CopyOutSettings {
    int16_t monochrome = 1;
    std::array<double, 12> penWidths{}; // output line widths of pens 1 to 12
};

struct ShellSettings {
    std::filesystem::path symbolIndexFile; // "KESTREL10.KIG"
    std::filesystem::path machineListFile; // "CORVEX.PCT"
    std::filesystem::path dataFolder;      // "FontDirectory" when set, else the per-user folder
    DirectorySettings directories;
    SaveOptions saveOptions;
    ConditionSettings condition;
    SearchSettings search;
    ContextMenuSettings contextMenu;
    MouseZoomSettings mouseZoom;
    double fontSpace = 0.3;
};

void LoadSaveOptions(SaveOptions& options);

// menu may be null (no main menu yet, or a program without the readout command).
void LoadConditionSettings(ConditionSettings& condition, platform::MenuCheckState* menu);
bool SaveConditionSettings(const ConditionSettings& condition);
void LoadEditConditionFlags(ConditionSettings& condition);
void SaveEditConditionFlags(const ConditionSettings& condition);

void LoadSearchSettings(SearchSettings& search);
void SaveSearchSettings(const SearchSettings& search);
void LoadSearchBoxSetting(SearchSettings& search);

void LoadContextMenuSettings(ContextMenuSettings& contextMenu);
void SaveContextMenuSettings(const ContextMenuSettings& contextMenu);
void LoadMouseZoomSettings(MouseZoomSettings& mouseZoom);
void SaveMouseZoomSettings(const MouseZoomSettings& mouseZoom);

// Skipped entirely, the symbol savers of the registry included, when [Condition] "Directory" is
// "OFF" in any case.
void SaveDirectorySettings(const DirectorySettings& directories, const SettingsRegistry& registry);
void SaveConditionDefaults(double fontSpace);

CopyOutSettings LoadCopyOutSettings();

// Puts the shell's own loaders and savers into their slots; settings and registry must outlive
// the registry's use.
void RegisterShellSettings(SettingsRegistry& registry, ShellSettings& settings);

// Start-up: the data-file paths, [Directory], every registered loader in order, "FontSpace".
void LoadAllSettings(ShellSettings& settings, const SettingsRegistry& registry,
                     const platform::AppFolders& folders);
// Shut-down: every registered saver in order, in one write of the settings file.
bool SaveAllSettings(const SettingsRegistry& registry);

} // namespace settings
