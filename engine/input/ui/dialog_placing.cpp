#include "engine/input/ui/dialog_placing.h"

#include <algorithm>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "engine/input/dialog_placement.h"

namespace input {
namespace {

QWidget* DefaultButton(QWidget* dialog) {
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            return ok;
        }
    }
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            return button;
        }
    }
    return nullptr;
}

// The dialog with its window frame, which is what move() places and what has to stay on the
// screen: where its inside starts in the frame, and the frame's size.
struct FramedDialog {
    QPoint insideAt;
    QSize size;
};

// A dialog not shown yet has no frame of its own; the frame of the window it opens over, which
// the same window manager draws, stands in for it.
FramedDialog FrameOf(const QWidget& dialog) {
    const QWidget* framed = &dialog;
    if (dialog.frameGeometry() == dialog.geometry() &&
        !dialog.windowFlags().testFlag(Qt::FramelessWindowHint) &&
        dialog.parentWidget() != nullptr) {
        framed = dialog.parentWidget()->window();
    }
    const QRect frame = framed->frameGeometry();
    const QRect inside = framed->geometry();
    return {inside.topLeft() - frame.topLeft(), dialog.size() + frame.size() - inside.size()};
}

} // namespace

void PlaceDialog(QWidget* dialog, int mode, QWidget* aim) {
    if (dialog == nullptr) {
        return;
    }
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const FramedDialog framed = FrameOf(*dialog);
    DialogGeometry geometry{framed.size.width(), framed.size.height(), std::nullopt};
    QWidget* button = aim != nullptr ? aim : DefaultButton(dialog);
    if (button != nullptr) {
        const QPoint centre = framed.insideAt + button->mapTo(dialog, button->rect().center());
        geometry.okButtonCentre = PlacementPoint{centre.x(), centre.y()};
    }
    const QRect area = screen->geometry();
    const ScreenGeometry screenGeometry{
        area.width(), area.height(), {cursor.x() - area.x(), cursor.y() - area.y()}};
    const std::optional<PlacementPoint> at =
        ComputeDialogPlacement(DialogPlacement(), mode, geometry, screenGeometry);
    if (at) {
        // Whatever the placement rule gives, the whole dialog stays on the screen the cursor is on.
        const int x = std::clamp(at->x, 0, std::max(area.width() - framed.size.width(), 0));
        const int y = std::clamp(at->y, 0, std::max(area.height() - framed.size.height(), 0));
        dialog->move(area.x() + x, area.y() + y);
    }
}

} // namespace input
