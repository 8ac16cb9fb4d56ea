/*
 * Turns a status code into a string id and a text through one constant table, which the three
 * public functions search by way of FindMessage. An unknown code gives 0, an empty text or no box.
 */
#include "viewer/viewer_error.h"

#include <array>

namespace viewer {
namespace {

struct ErrorMessage {
    int code;
    int stringId;
    std::string_view text;
};

// Each id is 25500 minus its code, so -9 goes with 25509 and -22 with 25522. A further row needs
// the array size raised too.
constexpr std::array<ErrorMessage, 8> ErrorMessages = {{
    {ViewerFileError, 25509, "ファイル操作中に異常が発生しました。\n作業を中断します。"},
    {ViewerReadMemoryError, 25511, "メモリーが足りません。\n読み込みを中止します。"},
    {ViewerReadError, 25513,
     "読み込み操作に失敗しました。デイスクを確認してください。\n作業を中断します。"},
    {ViewerDiskFullError, 25514, "ディスクの残り容量が足りません。\n作業を中断します。"},
    {ViewerTooMuchDataError, 25515, "これ以上のデータは扱えません。\n作業を中断します。"},
    {ViewerFileMissingError, 25520, "ファイルが存在しません。\n処理を中止します。"},
    {ViewerMemoryError, 25521, "メモリーが足りません。\n処理を中止します。"},
    {ViewerIncompatibleFileError, 25522, "互換性のないファイルです。\n処理を中止します。"},
}};

// The pointer leads into the constant table and stays valid; null means that the code has no row.
const ErrorMessage* FindMessage(int code) {
    for (const ErrorMessage& message : ErrorMessages) {
        if (message.code == code) {
            return &message;
        }
    }
    return nullptr;
}

} // namespace

int ViewerErrorStringId(int code) {
    const ErrorMessage* message = FindMessage(code);
    return message != nullptr ? message->stringId : 0;
}

std::string_view ViewerErrorText(int code) {
    const ErrorMessage* message = FindMessage(code);
    return message != nullptr ? message->text : std::string_view();
}

void ViewerShowErrorCode(ViewerErrorSink& sink, int code) {
    const ErrorMessage* message = FindMessage(code);
    if (message != nullptr) {
        sink.ShowErrorMessage(code, message->stringId, message->text);
    }
}

} // namespace viewer
