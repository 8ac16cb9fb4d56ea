/*
 * Puts the symbol dialog model on screen and keeps the two in step. Each user action goes to the
 * model first, and ShowModel then writes the model's state back into the controls, with a flag
 * that stops those writes from counting as user input. The icon frame reads the selected slot from
 * the same model whenever it paints. The library can be changed through a file dialog, and a
 * symbol can also be picked from a grid of icons, whose selected position returns to the model.
 */
#include "shell/ui/symbol_dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include "engine/files/icon_drawing.h"
#include "engine/files/icon_image.h"
#include "engine/files/symbol_library.h"
#include "engine/files/ui/file_dialogs.h"
#include "engine/files/ui/raster_image.h"
#include "engine/files/ui/thumbnail_grid_windows.h"
#include "engine/input/symbol_overwrite_dialog.h"
#include "platform/cp932.h"
#include "platform/raster_device.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/symbol_overwrite_dialog.h"

namespace shell {

namespace {

constexpr int IconInset = 8;

QString SymbolText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* DialogButton(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without this a focused button would become the default one, and Enter would press it instead
    // of the OK button.
    button->setAutoDefault(false);
    return button;
}

// The file choice of the symbol dialogs: only libraries; the open dialog takes an existing one,
// the save dialog also a new name, whose library the first store creates.
QString ChooseLibraryFile(QWidget* parent, files::SymbolDialogKind kind, const std::string& folder,
                          std::string_view caption) {
    std::string filter;
    std::string extension;
    if (files::BuildSymbolFileFilter(filter, extension) == 0) {
        return {};
    }
    // The filter holds parts separated by NUL characters; only the first, the readable
    // description, is used as the Qt filter.
    const std::string description = filter.substr(0, filter.find('\0'));
    const QString lower = QStringLiteral("*.") + SymbolText(extension).toLower();
    const QString upper = QStringLiteral("*.") + SymbolText(extension);
    files::CFileDialogIME dialog(parent, SymbolText(caption), SymbolText(folder));
    QString description16 = SymbolText(description);
    // Lists the pattern in both cases for file systems that tell them apart: with the extension
    // "ABC", "*.abc" in the description becomes "*.abc *.ABC".
    description16.replace(lower, lower + QLatin1Char(' ') + upper);
    dialog.setNameFilter(description16);
    dialog.setDefaultSuffix(SymbolText(extension).toLower());
    if (kind == files::SymbolDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Choosing an existing library here only names the place for the symbol, so the file
        // dialog does not ask about replacing it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    PlaceDialog(&dialog, 0);
    // Cancelling gives an empty string, which the caller takes as no change.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

} // namespace

SymbolIconFrame::SymbolIconFrame(const files::SymbolDialogModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("symbolIcon"));
    setFixedSize(files::SmallIcon.width + 2 * IconInset, files::SmallIcon.height + 2 * IconInset);
}

void SymbolIconFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so each is
    // reduced by one to keep the right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
    // Cleared before the early returns, so Icon() does not keep the previous symbol's picture when
    // no slot is selected or loading fails.
    m_icon = QImage();
    const int slot = m_model.IconSlot();
    if (slot < 0) {
        return;
    }
    platform::RasterDevice device(files::SmallIcon.width, files::SmallIcon.height, platform::Black);
    if (files::LoadSymbolIcon(device, m_model.LibraryPath(), static_cast<int16_t>(slot), 0, 0) !=
        files::IconDrawn) {
        return;
    }
    m_icon = files::ImageOfRaster(device);
    painter.drawImage(IconInset, IconInset, m_icon);
}

// Builds the controls and connects them before the model starts. The first ShowModel then fills
// them under the m_showing flag, so the handlers ignore the signals this raises.
SymbolDialog::SymbolDialog(files::SymbolDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(SymbolText(model.Caption()));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ファイル名："), this), 0, 0);
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("libraryPath"));
    m_path->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_path->setMinimumWidth(320);
    layout->addWidget(m_path, 0, 1, 1, 3);
    auto* nameLabel = new QLabel(QStringLiteral("シンボル名(&N)："), this);
    layout->addWidget(nameLabel, 1, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("symbolName"));
    m_name->setValidator(new SymbolNameValidator(m_name));
    nameLabel->setBuddy(m_name);
    layout->addWidget(m_name, 2, 0);
    auto* listLabel = new QLabel(QStringLiteral("シンボル(&S)："), this);
    layout->addWidget(listLabel, 3, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("symbolList"));
    listLabel->setBuddy(m_list);
    layout->addWidget(m_list, 4, 0, 4, 1);
    m_icon = new SymbolIconFrame(model, this);
    layout->addWidget(m_icon, 2, 1, 3, 1, Qt::AlignTop);
    auto* ok = DialogButton(this, QStringLiteral("了解"), "okButton");
    ok->setDefault(true);
    auto* cancel = DialogButton(this, QStringLiteral("取消"), "cancelButton");
    m_thumbnails = DialogButton(this, QStringLiteral("表示(&P)..."), "thumbnailsButton");
    m_file = DialogButton(this, QStringLiteral("ファイル選択(&F)..."), "fileButton");
    int row = 2;
    // The buttons take rows 2 to 5 of the third column, beside the name field, the icon and the
    // list.
    for (QPushButton* button : {ok, cancel, m_thumbnails, m_file}) {
        layout->addWidget(button, row++, 2);
    }
    connect(ok, &QPushButton::clicked, this, &SymbolDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SymbolDialog::reject);
    connect(m_thumbnails, &QPushButton::clicked, this, &SymbolDialog::OnShowSymbolThumbnails);
    connect(m_file, &QPushButton::clicked, this, &SymbolDialog::OnChooseLibraryFile);
    connect(m_list, &QListWidget::currentRowChanged, this, &SymbolDialog::SelectionChanged);
    connect(m_name, &QLineEdit::textChanged, this, &SymbolDialog::NameEdited);
    m_model.Start();
    ShowModel();
    PlaceDialog(this, 1);
    OpenIme(m_name);
}

// Copies the model into the controls. m_showing must be set for the whole copy, because changing
// the row or the text emits the same signals as the user does and would call the model again from
// inside its own update.
void SymbolDialog::ShowModel() {
    m_showing = true;
    m_path->setText(QString::fromStdString(m_model.LibraryPath()));
    // The list is refilled only when its length or its library differs, so an ordinary selection
    // change does not rebuild it. The path of the library last shown is kept as a property on the
    // list itself.
    if (m_list->count() != static_cast<int>(m_model.Entries().size()) ||
        m_list->property("library").toString().toStdString() != m_model.LibraryPath()) {
        m_list->clear();
        for (const files::SymbolListEntry& entry : m_model.Entries()) {
            m_list->addItem(SymbolText(platform::Cp932ToUtf8Lossy(entry.name)));
        }
        m_list->setProperty("library", QString::fromStdString(m_model.LibraryPath()));
    }
    if (m_model.Selection() < 0) {
        m_list->clearSelection();
    }
    // A negative selection leaves the list without a current row.
    m_list->setCurrentRow(m_model.Selection());
    // The text is set only when it differs, since setText moves the cursor to the end and would
    // disturb typing in the middle of a name.
    if (m_name->text().toStdString() != m_model.Name()) {
        m_name->setText(SymbolText(m_model.Name()));
    }
    m_showing = false;
    // The frame takes the slot from the model while painting, so a repaint is enough to show the
    // new icon.
    m_icon->update();
}

void SymbolDialog::SelectionChanged(int row) {
    if (m_showing) {
        return;
    }
    m_model.OnSymbolSelChange(row);
    ShowModel();
}

void SymbolDialog::NameEdited(const QString& text) {
    if (m_showing) {
        return;
    }
    // The model may answer an edited name with another selection, which ShowModel then brings to
    // the list and the icon.
    m_model.OnSymbolNameChange(text.toStdString());
    ShowModel();
}

void SymbolDialog::OnChooseLibraryFile() {
    const QString path =
        ChooseLibraryFile(this, m_model.Kind(), m_model.StartFolder(), m_model.Caption());
    if (path.isEmpty()) {
        return;
    }
    m_model.OnChooseLibraryFile(path.toStdString());
    ShowModel();
}

void SymbolDialog::OnShowSymbolThumbnails() {
    if (m_model.LibraryPath().empty()) {
        return;
    }
    CSymbolGraphicListDialog list(this, parentWidget());
    // The grid needs its library and starting selection before exec, which returns only when the
    // list is closed.
    list.Grid().SetLibrary(m_model.LibraryPath(), m_model.Selection());
    if (list.exec() == QDialog::Accepted) {
        m_model.OnShowSymbolThumbnails(list.Grid().SelectedIndex());
        ShowModel();
    }
}

// A name that does not fit leaves the dialog open. Otherwise the model takes its final state
// before QDialog::accept ends the modal loop, so the caller finds it complete.
void SymbolDialog::accept() {
    if (!input::SymbolOverwriteDialogModel::FitsName(m_name->text().toStdString())) {
        return;
    }
    CloseIme(m_name);
    m_model.Accept();
    QDialog::accept();
}

// Closes the input method as accept does, but leaves the model without its Accept call.
void SymbolDialog::reject() {
    CloseIme(m_name);
    QDialog::reject();
}

CSymbolGraphicListDialog::CSymbolGraphicListDialog(QWidget* parent, const QWidget* mainWindow)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("グラフィック一覧"));
    setSizeGripEnabled(true);
    m_grid = new files::CSymbolIconGrid(this);
    m_ok = DialogButton(this, QStringLiteral("了解"), "okButton");
    m_ok->setDefault(true);
    m_cancel = DialogButton(this, QStringLiteral("取消"), "cancelButton");
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sizes are given in dialog units, quarters of the horizontal and eighths of the vertical base
    // unit. With base units of 8 by 16 pixels the dialog's own size is 206 * 8 / 4 = 412 by 179 *
    // 16 / 8 = 358.
    const files::DialogBaseUnits units = files::BaseUnitsOf(*this);
    if (mainWindow != nullptr) {
        setGeometry(mainWindow->window()->geometry());
    } else {
        resize(206 * units.x / 4, 179 * units.y / 8);
    }
}

// Places the children by hand, as the dialog has no layout. With base units of 8 by 16 and a width
// of 412, the grid gets 412 - 88 = 324 pixels and the 80 by 24 buttons start at x = 328, at y = 8
// and y = 40. Below 11 horizontal units the grid's width stays at zero instead of turning
// negative.
void CSymbolGraphicListDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const files::DialogBaseUnits units = files::BaseUnitsOf(*this);
    const int cx = event->size().width();
    m_grid->setGeometry(0, 0, std::max(cx - 11 * units.x, 0), event->size().height());
    const int left = cx - units.x / 2 - 10 * units.x;
    const int top = units.y / 2;
    m_ok->setGeometry(left, top, 10 * units.x, units.y * 3 / 2);
    m_cancel->setGeometry(left, top + 2 * units.y, 10 * units.x, units.y * 3 / 2);
}

} // namespace shell
