#pragma once
// What the two file panels show and do, without their windows: the read panel describes a
// drawing file before it is opened (its icon, name, paper, scale, unit, dates, author and memo);
// the save panel describes the drawing about to be saved and takes a memo for it. Both lay out
// the same way and share this content.
//
// Texts of files (names in headers, dates, memos) stay code page 932 bytes here; the windows turn
// them into their own form when they show them. Labels are the program's own texts in UTF-8.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/drawing_header.h"

namespace files {

// Everything a panel shows.
struct FilePanelContent {
    std::filesystem::path path;     // the file shown, its extension "VKT" or "VUZ"
    std::filesystem::path memoPath; // "MKT" beside a "VKT", "MET" beside a "VUZ"
    std::string fileName;           // without folder
    std::string creationDate;       // as stored: "%m/%d/%Y %H:%M:%S"
    std::string updateDate;
    model::DrawingHeader header;
    std::vector<uint8_t> icon; // decoded small icon
    std::string memo;          // code page 932, without a trailing Ctrl-Z
};

// The file a panel shows for a chosen name: its extension "VUZ" when it was "VUZ" in any case,
// else "VKT"; an existing file whose name differs only in case is taken.
std::filesystem::path PanelFilePath(std::string_view chosen);

// The read panel's content for the chosen name; nullopt when the file cannot be opened, ends
// before its dates and header are complete or has no readable icon.
std::optional<FilePanelContent> ReadFilePanelContent(std::string_view chosen);

// The save panel's content for the target path with the drawing's header and icon: both dates
// now, the creation date taken from an existing target; the memo of the target when the document
// already has a file.
FilePanelContent MakeSavePanelContent(std::string_view target, const model::DrawingHeader& header,
                                      std::vector<uint8_t> icon, bool documentHasFile,
                                      std::time_t now);

// A date field as the files keep it.
std::string FormatPanelDate(std::time_t time);

// One text of a panel: its column (0 beside the icon, 1 the second) and line (in dialog base
// units from the top), a label of the program's own and a value from the file.
struct PanelText {
    int column = 0;
    int line = 0;
    std::string label; // UTF-8
    std::string value; // code page 932
};
std::vector<PanelText> PanelTexts(const FilePanelContent& content);

// The captions: the dialog's title, " - [" and the path; "保存-[" and the path.
std::string ReadPanelTitle(std::string_view dialogTitle, const std::filesystem::path& path);
std::string SavePanelTitle(const std::filesystem::path& path);

// Where the children and pictures of a panel go, from its client width and the dialog base
// units (bx horizontal, by vertical).
struct PanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
struct PanelLayout {
    PanelRect memoEdit;
    PanelRect okButton;
    PanelRect cancelButton;
    PanelRect icon; // inside a black frame one pixel larger
    int memoLabelX = 0;
    int memoLabelY = 0;
    int columnX[2] = {0, 0};
    int ruleY = 0; // the black line across the panel
};
PanelLayout LayoutPanel(int clientWidth, int clientHeight, int bx, int by);

// The memo as its edit takes it and back, both in code page 932: line breaks "\r\n" in the
// file, "\n" in the edit.
std::string MemoForEdit(std::string_view memo);
std::string MemoFromEdit(std::string_view editText);

// What the save panel's OK does with the memo typed: asks overwrite (Yes/No) when the target
// exists, then writes a non-empty memo beside it with the writer of its format.
struct SavePanelOutcome {
    bool save = false;        // false: the owner is told not to save
    bool memoWritten = false; // the memo file was written
};
SavePanelOutcome AcceptSavePanel(const std::filesystem::path& target, std::string_view memo,
                                 const std::function<bool()>& askOverwrite);

} // namespace files
