/*
 * Asks for a symbol's name before a slot is overwritten, and shows the symbol messages as message
 * boxes. AskSymbolOverwrite builds its dialog on the stack around a model that judges the typed
 * name, runs it modally and hands back the model's name with an OK or cancel code. QtSymbolPrompts
 * forwards to it with the stored environment. The same name rule serves the validator here and the
 * symbol dialogs' name field.
 */
#include "shell/ui/symbol_overwrite_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/files/icon_drawing.h"
#include "engine/files/icon_image.h"
#include "engine/input/dialog_inputs.h"
#include "engine/input/symbol_overwrite_dialog.h"
#include "platform/raster_device.h"
#include "shell/ui/dialog_support.h"

namespace shell {
namespace {

constexpr std::string_view CancelButtonText = "取消";
constexpr std::string_view NameKeyHint = "(&N)";

// The length is passed explicitly because a string_view need not end in a NUL character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The slot's icon, read from the library on every paint, inside a black frame one pixel wide.
class SymbolIconView final : public QWidget {
public:
    SymbolIconView(std::filesystem::path library, int16_t slot, QWidget* parent)
        : QWidget(parent), m_library(std::move(library)), m_slot(slot) {
        setObjectName("symbolIcon");
        // One extra pixel on each side leaves room for the frame, which is the part of the black
        // fill that the icon drawn at (1, 1) does not cover.
        setFixedSize(files::SmallIcon.width + 2, files::SmallIcon.height + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        platform::RasterDevice device(files::SmallIcon.width, files::SmallIcon.height,
                                      platform::Black);
        files::LoadSymbolIcon(device, m_library, m_slot, 0, 0);
        const auto pixels = device.Pixels();
        // The image borrows the device's pixels without copying them, so the device must live
        // until drawImage is done. Each pixel takes four bytes, which makes a row Width() * 4
        // bytes long.
        const QImage image(reinterpret_cast<const uchar*>(pixels.data()), device.Width(),
                           device.Height(), device.Width() * 4, QImage::Format_RGB32);
        painter.drawImage(1, 1, image);
    }

private:
    std::filesystem::path m_library;
    int16_t m_slot;
};

QMessageBox::StandardButton Box(QWidget* parent, QMessageBox::Icon icon,
                                const files::SymbolMessage& message,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, FromUtf8(message.caption), FromUtf8(message.text), buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

// Returning Invalid rather than Intermediate makes the line edit refuse the keystroke or paste
// that would make the name too long to fit.
QValidator::State SymbolNameValidator::validate(QString& text, int&) const {
    return input::SymbolOverwriteDialogModel::FitsName(text.toStdString()) ? Acceptable : Invalid;
}

// The name serves as input and output: it fills the model at the start and is replaced by the
// model's name at the end. The call blocks until the dialog closes.
int AskSymbolOverwrite(const DialogEnvironment& environment, const std::filesystem::path& library,
                       std::string& name, int16_t slot) {
    input::SymbolOverwriteDialogModel model(library.string(), name, slot);
    QDialog dialog(environment.parent);
    dialog.setWindowTitle(FromUtf8(input::SymbolOverwriteTitle));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new SymbolIconView(library, slot, &dialog));
    layout->addWidget(new QLabel(FromUtf8(model.LibraryPath()), &dialog));
    auto* label = new QLabel(
        FromUtf8(std::string(input::SymbolOverwriteLabel) + std::string(NameKeyHint)), &dialog);
    auto* edit = new QLineEdit(FromUtf8(model.FieldText()), &dialog);
    edit->setValidator(new SymbolNameValidator(edit));
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(FromUtf8(CancelButtonText), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    // The lambda refers to locals of this function, which works because the modal loop below ends
    // before they go out of scope.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // A name the model refuses keeps the dialog open for another try.
        if (model.Accept(edit->text().toStdString())) {
            dialog.accept();
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.adjustSize();
    PlaceDialog(&dialog, 0);
    OpenIme(edit);
    const int result = RunModalDialog(dialog, environment.activeView) == QDialog::Accepted
                           ? input::DialogOk
                           : input::DialogCancel;
    CloseIme(edit);
    // This runs after cancelling too, so the caller must go by the returned code to tell whether
    // the name was confirmed.
    name = model.Name();
    return result;
}

int QtSymbolPrompts::AskSymbolOverwrite(const std::filesystem::path& library, std::string& name,
                                        int16_t slot) {
    // The shell:: prefix is needed because the member's own name hides the free function inside
    // the class.
    return shell::AskSymbolOverwrite(m_environment, library, name, slot);
}

void QtSymbolPrompts::ShowError(const files::SymbolMessage& message) {
    Box(nullptr, QMessageBox::Critical, message, QMessageBox::Ok);
}

void QtSymbolPrompts::ShowWarning(const files::SymbolMessage& message) {
    Box(m_environment.parent, QMessageBox::Warning, message, QMessageBox::Ok);
}

// Yes alone gives true; Escape counts as No, the box's only button with a refusing role.
bool QtSymbolPrompts::AskYesNo(const files::SymbolMessage& message) {
    return Box(m_environment.parent, QMessageBox::Question, message,
               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace shell
