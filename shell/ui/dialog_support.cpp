#include "shell/ui/dialog_support.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "engine/input/calculator.h"
#include "engine/input/dialog_placement.h"
#include "engine/model/document_context.h"
#include "platform/cp932.h"

namespace shell {
namespace {

// Fields hold at most this many characters when the calculator reads them.
constexpr qsizetype CalculatorFieldChars = 300;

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
    input::DialogGeometry geometry{dialog->width(), dialog->height(), std::nullopt};
    QWidget* button = aim != nullptr ? aim : DefaultButton(dialog);
    if (button != nullptr) {
        const QPoint centre = button->mapTo(dialog, button->rect().center());
        geometry.okButtonCentre = input::PlacementPoint{centre.x(), centre.y()};
    }
    const QRect area = screen->geometry();
    const input::ScreenGeometry screenGeometry{
        area.width(), area.height(), {cursor.x() - area.x(), cursor.y() - area.y()}};
    const std::optional<input::PlacementPoint> at =
        input::ComputeDialogPlacement(input::DialogPlacement(), mode, geometry, screenGeometry);
    if (at) {
        // Whatever the placement rule gives, the whole dialog stays on the screen the cursor is on.
        const int x = std::clamp(at->x, 0, std::max(area.width() - dialog->width(), 0));
        const int y = std::clamp(at->y, 0, std::max(area.height() - dialog->height(), 0));
        dialog->move(area.x() + x, area.y() + y);
    }
}

int RunModalDialog(QDialog& dialog, model::DrawingView* activeView) {
    model::KeptViewContext kept(activeView);
    return dialog.exec();
}

int QtMessageBoxes::Show(const input::MessageBoxRequest& request) {
    QMessageBox box(request.icon == input::MessageIcon::Error ? QMessageBox::Critical
                                                              : QMessageBox::Information,
                    QString::fromStdString(request.caption), QString::fromStdString(request.text),
                    QMessageBox::Ok, request.ownedByMainWindow ? m_mainWindow : nullptr);
    return box.exec();
}

void AttachFieldCalculator(QLineEdit* field, input::MessageBoxes& boxes,
                           std::function<void()> onEvaluated) {
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [field, &boxes, onEvaluated = std::move(onEvaluated)](const QString& now) {
                         std::string text = now.left(CalculatorFieldChars).toStdString();
                         if (!input::EvaluateFieldText(text, boxes)) {
                             return;
                         }
                         field->setText(QString::fromStdString(text));
                         field->setCursorPosition(static_cast<int>(field->text().size()));
                         if (onEvaluated) {
                             onEvaluated();
                         }
                     });
}

void OpenIme(QWidget* field) {
    if (field == nullptr || field->testAttribute(Qt::WA_InputMethodEnabled)) {
        return;
    }
    field->setAttribute(Qt::WA_InputMethodEnabled, true);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void CloseIme(QWidget* field) {
    if (field == nullptr || !field->testAttribute(Qt::WA_InputMethodEnabled)) {
        return;
    }
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void EnableFieldsFromCheckBox(QAbstractButton* checkBox, QWidget* first, QWidget* second) {
    const auto apply = [checkBox, first, second] {
        const bool on = checkBox->isChecked();
        first->setEnabled(on);
        second->setEnabled(on);
        if (on) {
            first->setFocus();
        }
    };
    QObject::connect(checkBox, &QAbstractButton::clicked, checkBox, apply);
}

QString Cp932Text(std::string_view text) {
    return QString::fromStdString(platform::Cp932ToUtf8Lossy(text));
}

} // namespace shell
