#pragma once
// The shell's own message and title texts by string id, in UTF-8 for the windows that show them.

#include <initializer_list>
#include <string>
#include <string_view>

namespace settings {

inline constexpr int ProgramTitleText = 128; // the main window's caption
inline constexpr int UntitledText = 26252;   // "無題"
inline constexpr int UnsupportedSystemText = 26205;
inline constexpr int AlreadyRunningText = 26206;
inline constexpr int ReinstallText = 26236;
inline constexpr int ProcessingPercentText = 22218; // "データ処理中 %d％"
inline constexpr int NewDrawingCommandText = 1001;
inline constexpr int OpenDrawingCommandText = 1002;
inline constexpr int OpenDwgDxfCommandText = 1014;
inline constexpr int OpenDwgDxfFullScaleCommandText = 1034;
inline constexpr int OpenExcelCommandText = 1064;
inline constexpr int OpenPdfCommandText = 1065;
inline constexpr int DeleteDrawingCommandText = 1025;
inline constexpr int NewSymbolCommandText = 1011;
inline constexpr int OpenSymbolCommandText = 1012;
inline constexpr int DeleteDrawingQuestionText = 21032; // "%s": the drawing's path
inline constexpr int DialogInputPromptText = 22100;
// Texts of this program's own that say why a file was not opened.
inline constexpr int FormatNotYetOpenableText = 26901;
inline constexpr int SpreadsheetNotSupportedText = 26902;
inline constexpr int BackupMovedAsideText = 26903;
inline constexpr int OpenFailedText = 26904;
inline constexpr int SaveChangesText = 26905; // the title is put before it
inline constexpr int CannotSaveFormatText = 26906;
inline constexpr int ProgramMissingText = 26908;
// Why a DXF file was not opened, and the prompt after an open that passed over entity kinds
// ("%s": the kinds and their counts).
inline constexpr int NotDxfFileText = 26909;
inline constexpr int DxfCutOffText = 26910;
inline constexpr int DxfNestingTooDeepText = 26911;
inline constexpr int DxfDrawingFullText = 26912;
inline constexpr int DxfKindsNotReadText = 26913;
inline constexpr int DxfTooMuchWorkText = 26914;
// The prompt after a DWG open that left damaged records out ("%s": how many).
inline constexpr int DwgRecordsLeftOutText = 26916;
// The prompt after an open whose block references were cut short (a block inside itself,
// nesting too deep, too many copies).
inline constexpr int DwgBlocksCutText = 26917;
// The prompt after an open whose external references could not be loaded ("%s": their files).
inline constexpr int DwgReferencesNotLoadedText = 26918;
// The message after an open whose images could not be loaded ("%s": their files, one a line).
inline constexpr int DwgImagesNotLoadedText = 26919;
// Why a DWG or DXF file was not opened: a DWG file of a release not read ("%s": its release),
// a binary DXF file.
inline constexpr int DwgReleaseNotReadText = 26931;
inline constexpr int BinaryDxfText = 26932;
// Why a PDF file was not opened: its objects lie in streams of a compression the reader lacks.
inline constexpr int PdfObjectsUnreadableText = 26933;
// Why a PDF page was not read: its content streams join to far more than a file of its size
// holds (one stream named many times, or compressed beyond any drawing), or it would make more
// elements than a read of its size may.
inline constexpr int PdfTooMuchContentText = 26951;
inline constexpr int PdfTooManyElementsText = 26952;
// The save commands' questions and boxes ("%s": the target's path).
inline constexpr int OverwriteQuestionText = 21006;
inline constexpr int BackupRenameFailedText = 21025;
inline constexpr int BackupErrorCaptionText = 21026;
inline constexpr int NoBackupNameText = 21027;
inline constexpr int WriteErrorCaptionText = 21036;
inline constexpr int ReadOnlyTargetText = 21037;
inline constexpr int SaveFolderNotWritableText = 26953; // "%s": the file's path
inline constexpr int SaveOverlapText = 26954;           // "%s": the file's path
// A save refused because the file's access (its permissions and access list) cannot be kept on
// its folder's file system: every save road and save-as-PDF show it, the file's name above it.
inline constexpr int AccessNotKeptText = 26955;
inline constexpr int InvalidSaveNameText = 21038;
// A file name with a line break in it, which no save writes under.
inline constexpr int SaveNameLineBreakText = 26956;
inline constexpr int TargetHeldText = 26572;
inline constexpr int OverwriteOtherEditText = 26574;
inline constexpr int TargetOpenFailedText = 26575;
// A recent file that is gone ("%s": its path).
inline constexpr int RecentFileGoneText = 26915;
inline constexpr int AutoSaveSuffixText = 21001; // "(自動保存されたファイル)"
inline constexpr int SaveText = 20008;
inline constexpr int SaveAsText = 20009;
inline constexpr int ExportText = 20094;
inline constexpr int CoordinateWindowCaptionText = 26565; // "座標表示"
inline constexpr int ReadingText = 20150; // the file-read busy dialog while a drawing is read
// The vectorising tool (command 1300) is not installed.
inline constexpr int VectorizingToolMissingText = 26941;
// Characters of stroke-font texts that the stroke font has no glyph for, so that an output (CAM,
// NC export, print) left them out: "%s" the characters.
inline constexpr int StrokeGlyphsMissingText = 26950;
// A DWG or DXF export whose pictures could not all be written beside it ("%s": their files, one
// a line): the export fails whole.
inline constexpr int PicturesNotWrittenText = 26957;
// A DWG or DXF export that left bitmaps out, as a file of its kind holds none ("%s": the kind,
// "DWG R13", then how many), and one that left out elements of a value no number the file holds
// ("%s": how many).
inline constexpr int ExportBitmapsLeftOutText = 26960;
inline constexpr int ExportElementsLeftOutText = 26961;
// Why a DWG or DXF export failed ("%s": the target's path): the writer could not write the file,
// the written file did not read back whole, or it could not take the target's place.
inline constexpr int ExportNotWrittenText = 26962;
inline constexpr int ExportNotReadBackText = 26963;
inline constexpr int ExportNotPlacedText = 26964;

inline constexpr std::string_view ProgramTitle = "CORVEX";

// The text of a string id; empty for an id the shell does not know.
std::string_view ShellText(int id);

// The text shown for a string id: the command and mode names cut at their first "(", the
// prompt 22218 formatted with its number.
std::string CutAtParenthesis(std::string_view text);
std::string FormatPromptText(int id, long argument);
// The text of id with its "%s" replaced by argument (a path), or its "%s" slots in turn by the
// arguments.
std::string FormatShellText(int id, std::string_view argument);
std::string FormatShellText(int id, std::initializer_list<std::string_view> arguments);
// The format with each "%s" in turn replaced by the next argument; a slot past the last argument
// stays as it is.
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> arguments);

// The warning of an output that left out the characters of stroke-font texts (code page 932
// text, each once) that the stroke font has no glyph for; empty when there are none.
std::string StrokeGlyphsMissingWarning(std::string_view cp932Characters);

} // namespace settings
