/*
 * Asks the user the viewer's questions through Qt's message boxes and file dialogs. Opening and
 * saving share one routine that runs a prepared dialog and returns the path with the chosen filter
 * row, or nothing when it is cancelled. Saving also adds a choice of data range, which is read
 * from the profile, written back on a click and returned with the file name. Filter rows count
 * from 1 on the way in and out, while Qt's lists count from 0.
 */
#include "viewer/ui/viewer_dialogs.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QRadioButton>
#include <QStringList>

#include "engine/files/ui/file_dialogs.h"
#include "engine/settings/dialog_texts.h"
#include "platform/profile.h"
#include "viewer/viewer_file_types.h"

namespace viewer {

namespace {

QString ToQString(std::string_view text) {
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList QtFilters(const std::vector<std::string>& filters) {
    QStringList list;
    for (const std::string& filter : filters) {
        list.append(QString::fromStdString(filter));
    }
    return list;
}

// The result of a dialog that was accepted with a file; a cancelled one yields no answer at all.
struct DialogAnswer {
    std::filesystem::path path;
    int filterIndex = 1;
};

// Runs the dialog on the filters with row firstIndex (1 ...) selected.
std::optional<DialogAnswer> RunFileDialog(QFileDialog& dialog, const QStringList& filters,
                                          int firstIndex) {
    dialog.setNameFilters(filters);
    // A row outside the list is not an error: the dialog then keeps the filter it selects by
    // itself.
    if (firstIndex >= 1 && firstIndex <= filters.size()) {
        dialog.selectNameFilter(filters[firstIndex - 1]);
    }
    // An accepted dialog without a selected file is treated like a cancelled one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The position of the filter is turned back into a row: the third filter has index 2 and gives
    // 3. A filter that is not in the list has index -1 and gives 0.
    return DialogAnswer{dialog.selectedFiles().first().toStdString(),
                        static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

} // namespace

std::optional<ChosenOpenFile> WindowDialogs::ChooseOpenFile(std::string_view title, int firstIndex,
                                                            const std::filesystem::path& folder) {
    files::CFileDialogIME dialog(m_owner, ToQString(title),
                                 QString::fromStdString(folder.string()));
    // Only a single file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const std::optional<DialogAnswer> answer =
        RunFileDialog(dialog, QtFilters(ViewerBuildOpenFilter()), firstIndex);
    if (!answer) {
        return std::nullopt;
    }
    return ChosenOpenFile{answer->path, answer->filterIndex};
}

QButtonGroup* AddSaveDataChoice(QFileDialog& dialog) {
    // The group can only be added to a grid layout. Without one nothing is added, and the caller
    // has to cope with a null result.
    auto* layout = qobject_cast<QGridLayout*>(dialog.layout());
    if (layout == nullptr) {
        return nullptr;
    }
    // The dialog owns the box, and the box owns the buttons and their group, so all of them go
    // when the dialog does. The returned pointer must not be used after that.
    auto* box = new QGroupBox(QStringLiteral("保存データ"), &dialog);
    auto* row = new QHBoxLayout(box);
    auto* buttons = new QButtonGroup(box);
    auto* displayed = new QRadioButton(QStringLiteral("表示データ"), box);
    auto* all = new QRadioButton(QStringLiteral("全データ"), box);
    buttons->addButton(displayed, DisplayedDataRadio);
    buttons->addButton(all, AllDataRadio);
    row->addWidget(displayed);
    row->addWidget(all);
    // Starts as off, so the full data range is preselected unless the profile call turns it on.
    int16_t on = 0;
    platform::ProfileGetOnOff(on, "Condition", "DataSaveLeya");
    (on != 0 ? displayed : all)->setChecked(true);
    // The idClicked signal comes from clicks by the user and not from setChecked, so the
    // preselection above is not written back. A click is stored even if the dialog is cancelled
    // afterwards.
    QObject::connect(buttons, &QButtonGroup::idClicked, box, [](int id) {
        platform::ProfilePutOnOff(id == DisplayedDataRadio ? 1 : 0, "Condition", "DataSaveLeya");
    });
    // Takes the first row below the existing ones and spans all columns.
    layout->addWidget(box, layout->rowCount(), 0, 1, layout->columnCount());
    return buttons;
}

std::optional<ChosenSaveName>
WindowDialogs::ChooseSaveName(std::string_view title, int firstIndex,
                              const std::filesystem::path& suggested) {
    files::CFileDialogIME dialog(m_owner, ToQString(title),
                                 QString::fromStdString(suggested.string()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The save asks about an existing file itself, after its own checks; the data range needs
    // the dialog's own layout.
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    // This has to follow the options: once the native dialog is turned off, Qt builds its own
    // widgets with a layout that can be extended.
    const QButtonGroup* data = AddSaveDataChoice(dialog);
    const std::optional<DialogAnswer> answer =
        RunFileDialog(dialog, QtFilters(ViewerBuildSaveFilter()), firstIndex);
    if (!answer) {
        return std::nullopt;
    }
    // The last value is true for displayed data only. If the group could not be added it is false,
    // and the save covers all data.
    return ChosenSaveName{answer->path, answer->filterIndex,
                          data != nullptr && data->checkedId() == DisplayedDataRadio};
}

bool WindowDialogs::AskYesNo(std::string_view text) {
    // Only the Yes button gives true; any other way of ending the box counts as no.
    return QMessageBox::question(m_owner, ToQString(ViewerTitle), ToQString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

shell::SaveAnswer WindowDialogs::AskYesNoCancel(std::string_view text, std::string_view caption) {
    switch (QMessageBox::question(m_owner, ToQString(caption), ToQString(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return shell::SaveAnswer::Yes;
    case QMessageBox::No:
        return shell::SaveAnswer::No;
    // Any result other than Yes or No counts as Cancel, so an undecided user does not trigger a
    // save or lose data by a No.
    default:
        return shell::SaveAnswer::Cancel;
    }
}

void WindowDialogs::ShowMessage(std::string_view text, std::string_view caption) {
    // An empty caption is replaced by the program title.
    QMessageBox::information(m_owner, ToQString(caption.empty() ? ViewerTitle : caption),
                             ToQString(text));
}

// The code and the string id are not used, since the text arrives ready to show.
void MessageBoxErrorSink::ShowErrorMessage(int, int, std::string_view text) {
    QMessageBox::critical(m_owner,
                          ToQString(settings::DialogText(settings::ModuleErrorCaptionText)),
                          ToQString(text));
}

} // namespace viewer
