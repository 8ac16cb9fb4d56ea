#pragma once
// What the drawing file dialogs decide without showing themselves: their filters and default
// extensions, the check of a name before its memo is shown, which of their controls are enabled,
// and the "Condition" settings their radio buttons keep. The dialogs in ui/ hold a model of each
// kind and ask these rules at every change.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// One type of a filter: the description shown and the pattern it stands for ("*.VKT").
struct FileFilterEntry {
    std::string description; // UTF-8
    std::string pattern;
};

// A dialog's list of types and the default extension that goes with it: the import dialog adds
// it to a name typed without one, and the memo button of every drawing dialog looks at it.
struct FileDialogFilter {
    std::vector<FileFilterEntry> entries;
    std::string defaultExtension;
};

// The description of the engine's own drawings in a filter (string 12028).
inline constexpr std::string_view NativeDrawingTypeText = "標準データ (*.vkt)";

// The open and delete dialogs' filter (default extension "ZMN"), the save dialogs' ("VKT"), the
// export dialog's ("DWG": DXF R14 and the three DWG releases, in the order of ExportDialogType)
// and the import dialog's ("DXF"); nullopt when an extension text the dialog relies on is missing.
std::optional<FileDialogFilter> BuildDocumentFilter();
std::optional<FileDialogFilter> BuildSaveFilter();
std::optional<FileDialogFilter> BuildDxfFilter();
std::optional<FileDialogFilter> BuildImportFilter();

// The types of the export dialog by their filter index.
enum ExportDialogType {
    ExportDxfType = 1,
    ExportDwg2000Type = 2,
    ExportDwgR14Type = 3,
    ExportDwgR13Type = 4,
};

// The path whose memo the memo button shows, or nullopt when the typed name is refused. A name
// whose extension is "VUZ", "ZMN" or "VKT" (any case) and that holds no "*" is taken as it is;
// any other non-empty name is taken with its extension replaced by "ZMN" when the dialog shows
// its first type and by "VUZ" with its second (filterIndex counts from 1).
std::optional<std::string> CheckMemoName(std::string_view path, int filterIndex);

// The members of the drawing open dialog, with their initial values.
struct OpenDialogOptions {
    bool showSheetOption = false;    // show "アクティブ・シートだけ読み込む(&A)"
    bool memoEnabled = true;         // the caller lets the memo button be used at all
    bool sheetOptionChecked = false; // the check box's state, in and out
    bool showPreview = true;
    bool graphicListChosen = false; // the dialog was left through "表示(&G) >>"
};

// The members of the save dialogs.
struct SaveDialogOptions {
    int dxfTextOption = 0;          // [Condition] "DataSaveAutocadOP": 0, 1 or 2
    bool displayedDataOnly = false; // [Condition] "DataSaveLeya": "表示データ" chosen
    bool showPreview = true;
    bool graphicListChosen = false;
    bool memoWritten = false; // the save panel wrote the memo and asked about overwriting
};

// The members of the import dialog.
struct ReadDialogOptions {
    bool showPreview = true;
    bool showFullSizeOption = false; // show the check box as "原寸で読み込む(&A)"
    bool fullSizeChecked = false;
    bool showLayerOption = true;
    bool writeLayer = false; // [Condition] "DataSetWLeya": "書き込み(&W)" chosen
    bool graphicListChosen = false;
};

// Whether the memo button is enabled after a change of type. lastOpenFileType is the open type
// the user last chose (4 has no memo); memoEnabled is the caller's member.
bool OpenDialogMemoEnabled(const OpenDialogOptions& options, std::string_view defaultExtension,
                           int filterIndex, int lastOpenFileType);
bool SaveDialogMemoEnabled(std::string_view defaultExtension, int filterIndex);
bool ReadDialogMemoEnabled(std::string_view defaultExtension, int filterIndex);
// The DXF text options are enabled for a type whose description names "dxf" or "dwg".
bool SaveDialogDxfOptionsEnabled(std::string_view filterDescription);

// The three radio buttons of the DXF text option, as the option's numbers (0 for any unknown).
int DxfTextOptionOfIndex(int radioIndex);
int DxfTextRadioIndex(int option);

// The settings of section "Condition" the dialogs start from and write at once when a radio
// button changes.
SaveDialogOptions LoadSaveDialogOptions();
void StoreDisplayedDataOnly(bool displayedDataOnly);
void StoreDxfTextOption(int option);
ReadDialogOptions LoadReadDialogOptions();
void StoreWriteLayer(bool writeLayer);

// The dialog's file name in the form the file type of a preview is judged by: the extension in
// upper case without the dot; true when the preview shows the drawing's icon.
bool PreviewShowsDrawingIcon(std::string_view path);

// The prompt bar's messages (message id, argument).
using PromptSink = std::function<void(int message, long argument)>;

// While a command's file dialog is up the prompt bar remembers its texts and shows the command's
// name, an empty step and "ダイアログ内の項目を入力してください。", and the mode word is put aside;
// EndFileDialogPrompts brings the texts and the mode word back, whether the dialog was confirmed
// or cancelled.
void BeginFileDialogPrompts(const PromptSink& prompt, int commandId);
void EndFileDialogPrompts(const PromptSink& prompt);

} // namespace files
