/*
 * Holds the shell's user-visible texts in one table and builds finished messages from them.
 * ShellText finds a text by its id; the FormatShellText overloads pass it to FillIn, which
 * replaces "%s" slots with arguments in order, while FormatPromptText handles the one text with a
 * number slot. Nothing here keeps state, and the formatting functions return new strings, so calls
 * can come in any order.
 */
#include "engine/settings/shell_texts.h"

#include <utility>

#include "platform/cp932.h"

namespace settings {

namespace {

// Pairs of id and text, searched from the top, so a repeated id would be hidden by its first
// entry. The number and order of the "%s" slots are a contract with the callers, who pass
// arguments by position. "%d" is replaced only in the ProcessingPercentText entry. The percent
// sign after it there is the full-width character, not part of a slot.
constexpr std::pair<int, std::string_view> ShellTextTable[] = {
    {ProgramTitleText, "CORVEX Version 1.02"},
    {UntitledText, "無題"},
    {UnsupportedSystemText, "このＯＳでは起動不可能です。\nWindows 2000、XP、Vista Windows7 "
                            "を使用して下さい。"},
    {AlreadyRunningText,
     "他の関連プログラムが実行中です。\n\n他の関連プログラムを終了してから、実行して下さい。"},
    {ReinstallText, "CORVEX は正常に動作できません。\n\n再インストールをしてください。"},
    {ProcessingPercentText, "データ処理中 %d％"},
    {NewDrawingCommandText, "新規作成"},
    {OpenDrawingCommandText, "図面を開く"},
    {OpenDwgDxfCommandText, "DWG・DXFファイルを開く"},
    {OpenDwgDxfFullScaleCommandText, "DWG・DXFファイルを現尺で開く"},
    {OpenExcelCommandText, "EXCELファイルを開く"},
    {OpenPdfCommandText, "PDFファイルを開く"},
    {DeleteDrawingCommandText, "図面削除"},
    {DeleteDrawingQuestionText, "%sを削除します。\n\n削除を行いますか？"},
    {DialogInputPromptText, "ダイアログ内の項目を入力してください。"},
    {SaveText, "上書き保存"},
    {SaveAsText, "名前を付けて保存"},
    {NewSymbolCommandText, "シンボルの新規作成"},
    {OpenSymbolCommandText, "シンボルを開く"},
    {FormatNotYetOpenableText, "このファイル形式はまだ開くことができません。"},
    {SpreadsheetNotSupportedText, "EXCELファイルを開く機能はサポートされていません。"},
    {BackupMovedAsideText, "自動保存ファイルを読み込めませんでした。\n名前の後ろに \".unreadable\" "
                           "を付けて残しました:\n"},
    {OpenFailedText, "ファイルを開くことができませんでした。"},
    {PicturesNotWrittenText, "図面の画像ファイルを書き込めませんでした。図面は保存していません。\n"
                             "%s"},
    {ExportBitmapsLeftOutText,
     "%s 形式のファイルには画像を保存できないため、画像 %s 個を省きました。"},
    {ExportElementsLeftOutText, "座標、大きさ、角度のいずれかがファイルに書ける数値でないため、"
                                "要素 %s 個を省きました。"},
    {ExportNotWrittenText, "%s を書き込めませんでした。"},
    {ExportNotReadBackText, "書き込んだ %s を読み直したところ、内容がそろっていませんでした。"},
    {ExportNotPlacedText, "書き込んだファイルで %s を置き換えられませんでした。"},
    {CoordinateWindowCaptionText, "座標表示"},
    {26058, "ＭＳ ゴシック"},
    {SaveChangesText, " への変更を保存しますか?"},
    {CannotSaveFormatText, "この形式のファイルには保存できません。\n保存できるのは図面ファイル "
                           "(*.vkt) と DXFファイル (*.dxf) です。"},
    {ProgramMissingText, "プログラム %s が見つかりません。"},
    {NotDxfFileText, "DXFファイルではありません。"},
    {DxfCutOffText, "ファイルが途中で切れています(ファイルの終わりがありません)。"},
    {DxfNestingTooDeepText, "ブロックの入れ子が深すぎるか、ブロックがそれ自身を挿入しています。"},
    {DxfDrawingFullText, "図面がいっぱいになり、これ以上読み込めません。"},
    {DxfKindsNotReadText, "%s は読み込まれませんでした"},
    {DwgReleaseNotReadText, "このファイルは %s 形式の DWG ファイルです。\n読み込めるのは R13、"
                            "R14、2000 形式の DWG ファイルです。"},
    {PdfObjectsUnreadableText, "この PDF ファイルは、読み込めない圧縮形式のストリームに"
                               "オブジェクトを格納しています。"},
    {BinaryDxfText, "バイナリ形式の DXF ファイルです。\n読み込めるのはテキスト (ASCII) "
                    "形式の DXF ファイルです。"},
    {DwgRecordsLeftOutText, "読み込めなかったレコード %s 個を省きました"},
    {DwgBlocksCutText, "ブロックの入れ子が深すぎるか、ブロックがそれ自身を挿入しているか、"
                       "挿入で作られる要素が多すぎるため、図面の一部を省きました"},
    {DwgReferencesNotLoadedText, "外部参照 %s を読み込めませんでした"},
    {DwgImagesNotLoadedText, "次の画像ファイルを読み込めなかったため、その画像を省きました。\n%s"},
    {ReadOnlyTargetText, "%s は、書き込み禁止属性のファイルです。\n上書きできません。"},
    {PdfTooMuchContentText,
     "ページの内容（描画命令）がファイルの大きさに比べて多すぎるため、読み込みを中止しました。"
     "同じ内容を何度も使っているか、内容が極端に圧縮されています。"},
    {PdfTooManyElementsText, "ページで作られる要素が多すぎるため、読み込みを中止しました。"},
    {SaveFolderNotWritableText,
     "%s を保存できませんでした。\nこのフォルダーに書き込む権限がありません。"},
    {SaveOverlapText, "%s を保存できませんでした。\n同じファイルへの別の保存が同時に行われ、"
                      "そちらの内容が残っています。"},
    {AccessNotKeptText,
     "保存できませんでした。\nこのフォルダーのファイルシステムでは、ファイルのアクセス権 "
     "(アクセス許可とアクセス制御リスト) を保てません。\nファイルには何も書き込んでいません。"
     "図面は保存前のまま残っています。"},
    {DxfTooMuchWorkText,
     "ブロックの挿入や配列で作られる要素が多すぎるため、読み込みを中止しました。"},
    {AutoSaveSuffixText, "(自動保存されたファイル)"},
    {OverwriteQuestionText, "%sは存在します。\n\nファイルに上書き保存しますか?"},
    {BackupRenameFailedText,
     "書き込み禁止のファイルです。\n\n保存ができません。\n\n名前を変更して保存を"
     "してください。"},
    {BackupErrorCaptionText, "KESTREL CAD:ﾌｧｲﾙﾊﾞｯｸｱｯﾌﾟｴﾗｰ"},
    {NoBackupNameText, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが作れません。\n上書きします。"},
    {WriteErrorCaptionText, "KESTREL CAD:ファイル書き込みエラー"},
    {InvalidSaveNameText, "ファイル名が無効です。\n\n? * \\ . : \" < > / |"},
    {SaveNameLineBreakText, "ファイル名に改行が含まれています。\nこの名前は使えません。"
                            "別の名前を付けて保存してください。"},
    {TargetHeldText,
     "%s は、\n他のアプリケーションまたはユーザーが\n使用しています。\n\n新しい名前を"
     "付けて保存してください。"},
    {OverwriteOtherEditText,
     "%s は、\nCORVEXを使った他の作業で編集されています。\n元の名前で保存をすると他の作業での変更に"
     "上書きをしてしまいます。\n\n上書きをしますか？"},
    {TargetOpenFailedText,
     "ファイル名が適切でないか、ファイルが見つからないか、\n\nファイルが使われて"
     "いる可能性があります。\n\n新しい名前を付けて保存してください。"},
    {RecentFileGoneText, "%s が見つかりません。\n最近使ったファイルの一覧から外しました。"},
    {ExportText, "エクスポート"},
    {ReadingText, "読み込み中"},
    {VectorizingToolMissingText,
     "ベクトル化ツールがインストールされていないため、起動できません。\n\n"
     "管理者がプログラムのフォルダに quillon を置くか、programs.ini の [Programs] "
     "VectorizingTool にその絶対パスを書くと使えるようになります。"},
    {StrokeGlyphsMissingText, "ストロークフォントに字形のない文字 %s は出力されませんでした"},
};

} // namespace

// The view points at a string literal and stays valid for the whole run. An unknown id gives an
// empty view, which the formatting functions turn into an empty string, so a missing entry shows
// up as a blank message and not as an error.
std::string_view ShellText(int id) {
    for (const auto& [textId, text] : ShellTextTable) {
        if (textId == id) {
            return text;
        }
    }
    return {};
}

// Drops everything from the first "(" on, text after the closing one included: "Save(S)..."
// becomes "Save". Without a "(" find returns npos and the whole text is kept. A space before the
// parenthesis stays, and the full-width parenthesis does not count.
std::string CutAtParenthesis(std::string_view text) {
    return std::string(text.substr(0, text.find('(')));
}

std::string FormatPromptText(int id, long argument) {
    std::string text(ShellText(id));
    // Other ids ignore the argument and return their text unchanged, so a caller can pass a number
    // with any prompt.
    if (id != ProcessingPercentText) {
        return text;
    }
    // The text must contain "%d", because slot is used unchecked. The + 2 steps over those two
    // characters: with 40 the slot becomes "40" and the full-width percent sign after it remains.
    size_t slot = text.find("%d");
    return text.substr(0, slot) + std::to_string(argument) + text.substr(slot + 2);
}

std::string FormatShellText(int id, std::string_view argument) {
    // Naming the list type selects the overload below; bare braces could also be taken as a
    // string_view, which is this function again. The list lives until the call returns.
    return FormatShellText(id, std::initializer_list<std::string_view>{argument});
}

std::string FormatShellText(int id, std::initializer_list<std::string_view> arguments) {
    return FillIn(ShellText(id), arguments);
}

// Only the format is looked through for slots: a "%s" in an argument (a path) stays as it is.
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> arguments) {
    std::string out;
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // At the last character substr yields one character, so the test fails without reading
        // past the end. Once the arguments run out, further "%s" are copied as they stand; surplus
        // arguments are ignored. "%s: %s" with "a" alone gives "a: %s".
        if (format.substr(i, 2) == "%s" && next != arguments.end()) {
            out += *next++;
            // Skips the "s"; the loop's own step has only the "%" to pass.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// An empty result means there is nothing to warn about. The characters arrive in code page 932 and
// are converted to UTF-8 before they go into the message. The converted text is a temporary that
// lasts to the end of the full expression, by which time FillIn has copied it.
std::string StrokeGlyphsMissingWarning(std::string_view cp932Characters) {
    return cp932Characters.empty() ? std::string()
                                   : FormatShellText(StrokeGlyphsMissingText,
                                                     platform::Cp932ToUtf8Lossy(cp932Characters));
}

} // namespace settings
