/*
 * Supplies the texts of the busy dialogs and tracks whether one is open or cancelled. A cancel
 * outlasts its dialog: End reports 1 until the next Open clears the flag.
 */
#include "engine/input/busy_dialogs.h"

namespace input {

BusyDialogTemplate BusyDialogTemplateOf(BusyDialogKind kind) {
    switch (kind) {
    case BusyDialogKind::FileRead:
        return {"CORVEX", "ファイルの読み込み中", true};
    case BusyDialogKind::PlotterOutput:
        return {"プロッタ出力", "出力ファイル名", true};
    default:
        return {"CORVEX", "データ処理中", false};
    }
}

void BusyDialogState::Open(BusyDialogKind kind) {
    m_open = true;
    m_cancelled = false;
    m_kind = kind;
}

void BusyDialogState::Cancel() {
    m_cancelled = true;
    m_open = false;
}

int BusyDialogState::End() {
    if (m_cancelled) {
        return 1;
    }
    m_open = false;
    return 0;
}

} // namespace input
