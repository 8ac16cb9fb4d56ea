/*
 * Gives dialogs their common behaviour: modal runs that keep the view's context, message boxes,
 * calculating number fields, input-method switching and check boxes that enable fields. The
 * functions keep no state between calls. The signal handlers connected here hold the bare pointers
 * and references passed in, so those objects must live as long as the signal can fire.
 */
#include "shell/ui/dialog_support.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QMessageBox>

#include "engine/input/calculator.h"
#include "engine/model/document_context.h"
#include "platform/cp932.h"

namespace shell {
namespace {

// Fields hold at most this many characters when the calculator reads them.
constexpr qsizetype CalculatorFieldChars = 300;

} // namespace

int RunModalDialog(QDialog& dialog, model::DrawingView* activeView) {
    // Must stay a named local: its scope spans exec(), so the context is loaded again only after
    // the dialog has closed.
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
                         // Replaces the whole field, so anything past the first 300 characters is
                         // dropped. setText emits textChanged again and re-enters this handler
                         // with the result; that nested run ends when EvaluateFieldText returns
                         // false for it.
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
    // Has the platform query the enabled state again, since the field may already have the focus.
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
    // clicked fires for user clicks but not for setChecked, and apply is not run here, so the
    // fields' initial enabled state is left to the caller.
    QObject::connect(checkBox, &QAbstractButton::clicked, checkBox, apply);
}

QString Cp932Text(std::string_view text) {
    return QString::fromStdString(platform::Cp932ToUtf8Lossy(text));
}

} // namespace shell
