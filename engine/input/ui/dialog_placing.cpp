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

// The room the dialog takes on the screen: move() places its frame, not its inside. A dialog
// not shown yet has no frame of its own; the frame of the window it opens over, which the same
// window manager draws, stands in for it.
QSize FramedSize(const QWidget& dialog) {
    QSize frame = dialog.frameGeometry().size() - dialog.size();
    if (frame.isNull() && !dialog.windowFlags().testFlag(Qt::FramelessWindowHint) &&
        dialog.parentWidget() != nullptr) {
        const QWidget& over = *dialog.parentWidget()->window();
        frame = over.frameGeometry().size() - over.size();
    }
    return dialog.size() + frame;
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
    DialogGeometry geometry{dialog->width(), dialog->height(), std::nullopt};
    QWidget* button = aim != nullptr ? aim : DefaultButton(dialog);
    if (button != nullptr) {
        const QPoint centre = button->mapTo(dialog, button->rect().center());
        geometry.okButtonCentre = PlacementPoint{centre.x(), centre.y()};
    }
    const QRect area = screen->geometry();
    const ScreenGeometry screenGeometry{
        area.width(), area.height(), {cursor.x() - area.x(), cursor.y() - area.y()}};
    const std::optional<PlacementPoint> at =
        ComputeDialogPlacement(DialogPlacement(), mode, geometry, screenGeometry);
    if (at) {
        // Whatever the placement rule gives, the whole dialog stays on the screen the cursor is on.
        const QSize framed = FramedSize(*dialog);
        const int x = std::clamp(at->x, 0, std::max(area.width() - framed.width(), 0));
        const int y = std::clamp(at->y, 0, std::max(area.height() - framed.height(), 0));
        dialog->move(area.x() + x, area.y() + y);
    }
}

} // namespace input
