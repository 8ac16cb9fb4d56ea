/*
 * Maps module error codes to string ids and string ids to message texts, through two constant
 * tables searched from the front. A caller with an error code goes through both steps, for example
 * -20 to 25520 to its text; an unlisted code gives 0, which in turn has no text and yields an
 * empty view.
 */
#include "engine/settings/dialog_texts.h"

#include <array>
#include <utility>

namespace settings {
namespace {

// The size is part of the type: an added entry needs it raised, or the table does not compile.
constexpr std::array<std::pair<int, std::string_view>, 18> DialogTextTable = {{
    {ModuleErrorCaptionText, "KESTREL CAM"},
    {ExpressionErrorText, "計算式が間違いです。"},
    {ExpressionErrorCaptionText, "計算エラー"},
    {25507, "現在の権限では、このコマンドは実行できません。\n\n管理者の権限で削除してください。\n\n"
            "作業を中止します。"},
    {25508, "現在の権限では、このコマンドは実行できません。\n\n管理者の権限で保存してください。\n\n"
            "作業を中止します。"},
    {25509, "ファイル操作中に異常が発生しました。\n作業を中断します。"},
    {25510,
     "現在の権限では、このコマンドは実行できません。\n\n管理者の権限で【stock.sbs】ファイルを"
     "削除してください。\n\n作業を中止します。"},
    {25511, "メモリーが足りません。\n読み込みを中止します。"},
    {25512, "書き込み操作に失敗しました。デイスクを確認してください。\n作業を中止します。"},
    {25513, "読み込み操作に失敗しました。デイスクを確認してください。\n作業を中止します。"},
    {25514, "ファイル名が適切でないか、ディスクの残り容量が足りません。確認をしてください。\n"
            "作業を中止します。"},
    {25515, "これ以上のデータは扱えません。\n作業を中止します。"},
    {25520, "ファイルが存在しません。\n処理を中止します。"},
    {25521, "メモリーが足りません。\n処理を中止します。"},
    {25522, "サポートされていないファイルバージョンです。"},
    {25524, "パスワード付きのPDFはサポートしていません。"},
    {25525, "サポート外のPDFヘッダーです。"},
    {25526, "サポート外のPDFヘッダーです。\n強制的に読み込みを行います。"},
}};

// Module error codes and the string ids of their messages.
constexpr std::array<std::pair<int, int>, 15> ErrorCodes = {{
    {-7, 25507},
    {-8, 25508},
    {-9, 25509},
    {-10, 25510},
    {-11, 25511},
    {-12, 25512},
    {-13, 25513},
    {-14, 25514},
    {-15, 25515},
    {-20, 25520},
    {-21, 25521},
    {-22, 25522},
    {-23, 25524},
    {-24, 25525},
    {-25, 25526},
}};

} // namespace

std::string_view DialogText(int id) {
    for (const auto& [textId, text] : DialogTextTable) {
        if (textId == id) {
            return text;
        }
    }
    return {};
}

int ErrorCodeTextId(int code) {
    for (const auto& [errorCode, textId] : ErrorCodes) {
        if (errorCode == code) {
            return textId;
        }
    }
    return 0;
}

} // namespace settings
