/*
 * Supplies the file dialogs with their filters, enabling rules and stored settings, without
 * touching a window. Each filter builder first makes sure that the extension strings it relies on
 * can be looked up and gives nullopt otherwise, so the patterns can then be put together
 * unchecked. The enabling rules depend on their arguments alone, chiefly the default extension and
 * the one-based filter index, so the order of a filter's entries and its default extension carry
 * meaning beyond the list shown. Settings go straight to and from the profile, and no copy is kept
 * here.
 */
#include "engine/files/file_dialog_rules.h"

#include <array>
#include <span>

#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/input/command_frame.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/document_context.h"
#include "platform/profile.h"

namespace files {

namespace {

// These ids are only a precondition for the filter. DrawingFilter shows the native type alone, so
// an id added here adds a check and no entry to the dialog.
constexpr std::array DocumentFilterExtensions = {
    StandardExtensionText, OlderDrawingText, TextDrawingText,     DxfExtensionText,
    DwgExtensionText,      V3ExtensionText,  SfcExtensionText,    P21ExtensionText,
    JwwExtensionText,      IllustrationText, BitmapExtensionText, DocumentExtensionText};
constexpr std::array SaveFilterExtensions = {
    StandardExtensionText, OlderDrawingText,     TextDrawingText,     DxfExtensionText,
    DwgExtensionText,      V3ExtensionText,      SfcExtensionText,    P21ExtensionText,
    JwwExtensionText,      IllustrationText,     BitmapExtensionText, DocumentExtensionText,
    JpegExtensionText,     NcOutputExtensionText};
constexpr std::array DxfFilterExtensions = {DxfExtensionText, DwgExtensionText};

// The section and key names are the stored form of the settings. Loader and store function share
// each constant, and a changed spelling would no longer find values saved before.
constexpr std::string_view ConditionSection = "Condition";
constexpr std::string_view DisplayedDataKey = "DataSaveLeya";
constexpr std::string_view DxfTextOptionKey = "DataSaveAutocadOP";
constexpr std::string_view WriteLayerKey = "DataSetWLeya";

// Guards the unchecked dereference in ExtensionEntry. An empty list passes.
bool AllExtensionsKnown(std::span<const int> stringIds) {
    for (int id : stringIds) {
        if (!LoadExtensionText(id)) {
            return false;
        }
    }
    return true;
}

// A type whose pattern is "*." and the text of an extension string.
FileFilterEntry ExtensionEntry(std::string_view description, int extensionId) {
    // The id must have been checked before, because an unknown one would dereference an empty
    // optional. DocumentExtensionText gives "*.VKT".
    return {std::string(description), "*." + std::string(*LoadExtensionText(extensionId))};
}

// The default extension need not agree with the one entry: BuildDocumentFilter passes "ZMN" while
// the list shows "*.VKT".
std::optional<FileDialogFilter> DrawingFilter(std::span<const int> extensions,
                                              std::string_view defaultExtension) {
    if (!AllExtensionsKnown(extensions)) {
        return std::nullopt;
    }
    return FileDialogFilter{{ExtensionEntry(NativeDrawingTypeText, DocumentExtensionText)},
                            std::string(defaultExtension)};
}

// The comparison is exact, so the extension has to come in upper case and without its dot, as
// GetUpperExtension gives it.
bool IsMemoExtension(std::string_view upperExtension) {
    return upperExtension == "VUZ" || upperExtension == "ZMN" || upperExtension == "VKT";
}

} // namespace

std::optional<FileDialogFilter> BuildDocumentFilter() {
    return DrawingFilter(DocumentFilterExtensions, "ZMN");
}

std::optional<FileDialogFilter> BuildSaveFilter() {
    return DrawingFilter(SaveFilterExtensions, "VKT");
}

std::optional<FileDialogFilter> BuildDxfFilter() {
    if (!AllExtensionsKnown(DxfFilterExtensions)) {
        return std::nullopt;
    }
    // The order must stay that of ExportDialogType. The three DWG entries share the pattern
    // "*.DWG", so only the filter index (2, 3 or 4) tells the releases apart.
    return FileDialogFilter{{ExtensionEntry("DXFﾌｧｲﾙ R14/LT98 (*.dxf)", DxfExtensionText),
                             ExtensionEntry("DWGﾌｧｲﾙ LT2000 (*.dwg)", DwgExtensionText),
                             ExtensionEntry("DWGﾌｧｲﾙ R14 (*.dwg)", DwgExtensionText),
                             ExtensionEntry("DWGﾌｧｲﾙ R13 (*.dwg)", DwgExtensionText)},
                            "DWG"};
}

std::optional<FileDialogFilter> BuildImportFilter() {
    // Only the DXF text is looked up, since the other two entries carry the literal pattern "*.*".
    if (!LoadExtensionText(DxfExtensionText)) {
        return std::nullopt;
    }
    return FileDialogFilter{{{"ｶﾞｰﾊﾞｰﾌｧｲﾙ (*.*)", "*.*"},
                             ExtensionEntry("DXFﾌｧｲﾙ (*.dxf)", DxfExtensionText),
                             {"NKL-1ファイル(*.*)", "*.*"}},
                            "DXF"};
}

std::optional<std::string> CheckMemoName(std::string_view path, int filterIndex) {
    const std::string extension = GetUpperExtension(path);
    if (path.find('*') == std::string_view::npos && IsMemoExtension(extension)) {
        return std::string(path);
    }
    // A path that ends in a folder has no name to give an extension to and is refused.
    if (SplitPathAtLastSeparator(path).name.empty()) {
        return std::nullopt;
    }
    std::string renamed(path);
    ReplaceExtensionWithDot(renamed);
    // With "plan.dxf" the first type gives "plan.ZMN" and the second "plan.VUZ". From index 3 on
    // there is no memo extension to choose, so the name is refused.
    switch (filterIndex) {
    case 1:
        return renamed + "ZMN";
    case 2:
        return renamed + "VUZ";
    default:
        return std::nullopt;
    }
}

bool OpenDialogMemoEnabled(const OpenDialogOptions& options, std::string_view defaultExtension,
                           int filterIndex, int lastOpenFileType) {
    // The limit of 2 agrees with CheckMemoName, which can rename only for the first two types. All
    // four conditions must hold, so the caller's memoEnabled can only take the button away.
    return options.memoEnabled && defaultExtension != "DXF" && filterIndex <= 2 &&
           lastOpenFileType != 4;
}

bool SaveDialogMemoEnabled(std::string_view defaultExtension, int filterIndex) {
    // BuildDxfFilter carries the default "DWG", so with that filter the button stays disabled at
    // every index, even 1 and 2.
    return defaultExtension != "DXF" && defaultExtension != "DWG" && filterIndex <= 2;
}

bool ReadDialogMemoEnabled(std::string_view defaultExtension, int filterIndex) {
    return defaultExtension != "DXF" && defaultExtension != "BMP" && filterIndex <= 2;
}

bool SaveDialogDxfOptionsEnabled(std::string_view filterDescription) {
    // The search is case-sensitive and finds the lower-case pattern in the description, as in
    // "(*.dxf)". A description that names only "DXF" in capitals would leave the options disabled.
    return filterDescription.find("dxf") != std::string_view::npos ||
           filterDescription.find("dwg") != std::string_view::npos;
}

int DxfTextOptionOfIndex(int radioIndex) {
    return radioIndex == 1 || radioIndex == 2 ? radioIndex : 0;
}

int DxfTextRadioIndex(int option) {
    // Unknown values fall to different ends in the two directions: option 7 selects button 2,
    // while DxfTextOptionOfIndex turns index 7 into 0. The values 0 to 2 pass both ways unchanged.
    return option == 0 || option == 1 ? option : 2;
}

SaveDialogOptions LoadSaveDialogOptions() {
    SaveDialogOptions options;
    int16_t displayedDataOnly = 0;
    platform::ProfileGetOnOff(displayedDataOnly, ConditionSection, DisplayedDataKey);
    options.displayedDataOnly = displayedDataOnly != 0;
    // The number is taken as stored, without a range check; DxfTextRadioIndex maps whatever comes
    // to one of the three buttons.
    options.dxfTextOption = platform::ProfileGetInt(ConditionSection, DxfTextOptionKey, 0);
    return options;
}

void StoreDisplayedDataOnly(bool displayedDataOnly) {
    // Mind the argument order: ProfilePutOnOff takes the value first, ProfilePutInt takes it last.
    platform::ProfilePutOnOff(displayedDataOnly ? 1 : 0, ConditionSection, DisplayedDataKey);
}

void StoreDxfTextOption(int option) {
    platform::ProfilePutInt(ConditionSection, DxfTextOptionKey, option);
}

ReadDialogOptions LoadReadDialogOptions() {
    ReadDialogOptions options;
    int16_t writeLayer = 0;
    platform::ProfileGetOnOff(writeLayer, ConditionSection, WriteLayerKey);
    options.writeLayer = writeLayer != 0;
    return options;
}

void StoreWriteLayer(bool writeLayer) {
    platform::ProfilePutOnOff(writeLayer ? 1 : 0, ConditionSection, WriteLayerKey);
}

bool PreviewShowsDrawingIcon(std::string_view path) {
    // Only "VKT" in any case counts; a "VUZ" drawing gives false.
    return IsExtensionText(GetUpperExtension(path), DocumentExtensionText);
}

void BeginFileDialogPrompts(const PromptSink& prompt, int commandId) {
    input::ShowDialogPrompts(prompt, commandId);
    model::RecallSavedMode();
}

void EndFileDialogPrompts(const PromptSink& prompt) {
    prompt(input::RestorePromptState, 0);
    model::SaveCurrentMode();
}

} // namespace files
