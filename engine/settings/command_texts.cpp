/*
 * Looks up interface texts by string id in a fixed order: the run of pen items by index, then the
 * table by linear search, then the shell's texts. The views handed out for the pens and the table
 * point at string literals and stay valid for the whole run, while the prompt look-up copies its
 * text into a string of its own.
 */
#include "engine/settings/command_texts.h"

#include <array>
#include <utility>

#include "engine/settings/shell_texts.h"

namespace settings {

namespace {

// The ids are grouped by use and not sorted, so a binary search would miss entries. The first
// match wins: a repeated id further down would never be reached, and an id listed here hides the
// shell's text for it.
constexpr std::pair<int, std::string_view> CommandTextTable[] = {
    // Commands.
    {1102, "拡大"},
    {1109, "任意倍率"},
    {1154, "カスタムメニューの設定"},
    {1030, "CAM出力"},
    {1003, "インポート"},
    {2011, "連続線"},
    {2012, "単線"},
    {2015, "角度線"},
    {3021, "中心・半径円弧"},
    {3045, "３点円弧"},
    {4078, "入力完了SWの設定"},
    {4205, "座標取得"},
    {4206, "加工順変更"},
    {4207, "加工順反転"},
    {4208, "加工順最適化"},
    {4209, "延長・短縮"},
    {5000, "削除"},
    {5010, "複写"},
    {5040, "移動"},
    {5041, "拡縮・回転・移動"},
    {5091, "線分カット"},
    {5092, "線分延長"},
    {5101, "パラメータ一括変更"},
    {5102, "パラメータ変更"},
    {5521, "オフセット"},
    {5556, "ポリライン化"},
    {5557, "ポリライン結合"},
    {5631, "２点間距離"},
    {1590, "パラメータリスト"},
    // Prompts.
    {20005, " "},
    {20123, "X"},
    {20124, "Y"},
    {20125, "座標入力"},
    {22006, "範囲枠角点を指定してください。"},
    {22007, "範囲枠対角点を指定してください。"},
    {22070, "拡大表示の中心をクリックしてください。"},
    {22100, "ダイアログ内の項目を入力してください。"},
    {22148, "倍率"},
    // The cut-order commands.
    {5499, "加工"},
    {22038, "データ処理中"},
    {22122, "開始する座標点を指定してください。"},
    {22219, "要素を指定してください。[ Ctrl+：開始指示 Alt+：要素反転 ]"},
    {22220, "要素を指定してください。右クリックで指定終了。[ Ctrl+：開始指示 Alt+：要素反転 ]"},
    {26541, "有効な要素が見つかりません。\n\n"},
    {26542, "カット順の変更反転"},
    {26543, "カット順を反転します。\n\nよろしいですか？"},
    {26544, "カット順の反転"},
    {26545, "データの最適化が終了しました。"},
    {26546,
     "データの最適化が終了しました。\n\n時間内に最短の順序であることは確かめられませんでした。"},
    // The input column of the context menu and the two-way choice of 4078.
    {8000, "アンドゥ"},
    {8001, "指定終了"},
    {8002, "前戻り"},
    {8003, "リドゥ"},
    {8004, "端点スナップ"},
    {8005, "交点スナップ"},
    {8006, "円中心スナップ"},
    {8007, "中点スナップ"},
    {8085, "完了SWの初期をONにする"},
    {8086, "完了SWの初期をOFFにする"},
    // The pen and line-type column.
    {6021, "線ピッチ"},
    {6022, "線種パターン設定"},
    {6023, "ペン線幅設定"},
    {8041, "実線"},
    {8042, "破線"},
    {8043, "１点鎖線"},
    {8044, "２点鎖線"},
    {8045, "点線"},
    {8046, "長破線"},
    {8047, "１点鎖線A"},
    {8048, "２点鎖線B"},
    {26122, "未設定"},
};

constexpr std::array<std::string_view, 12> PenTexts = {
    "ペン 1", "ペン 2", "ペン 3", "ペン 4", "ペン 5", "ペン 6",
    "ペン 7", "ペン 8", "ペン 9", "ペン10", "ペン11", "ペン12",
};

// Pens take the ids 8029 to 8040, directly before the line types at 8041, so a thirteenth pen text
// would hide the entry 8041.
constexpr int FirstPenItem = 8029;

} // namespace

std::string_view CommandText(int id) {
    if (id >= FirstPenItem && id < FirstPenItem + static_cast<int>(PenTexts.size())) {
        // The range test above keeps the index within the array: 8031 gives index 2, the third
        // pen.
        return PenTexts[id - FirstPenItem];
    }
    for (const auto& [textId, text] : CommandTextTable) {
        if (textId == id) {
            return text;
        }
    }
    return ShellText(id);
}

std::string CommandPromptText(int id) {
    return std::string(CommandText(id));
}

} // namespace settings
