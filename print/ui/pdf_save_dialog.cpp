/*
 * Builds the save-as-PDF dialog and turns OK into an output path. Pressing OK copies the controls
 * into the model, lets the model judge them, and then asks the chooser for a file; the dialog
 * closes once all three steps succeed. The chooser is a replaceable function that starts out as
 * the real save-file dialog.
 */
#include "print/ui/pdf_save_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace print {

// The model and the folder string are held by reference, so both must outlive the dialog.
CPdfSaveDialog::CPdfSaveDialog(PdfSaveDialogModel& model, std::string& pdfSaveFolder,
                               QWidget* parent)
    : OutputDialog(model, PdfDialogPresetIndex(), parent), m_model(model),
      m_pdfSaveFolder(pdfSaveFolder),
      m_chooser([this](const std::string& folder) { return ChoosePdfFile(this, folder); }) {
    setWindowTitle(QString::fromUtf8("ＰＤＦで保存"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(BuildPaperGroup(this));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QString::fromUtf8("了解"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    left->addLayout(buttons);
    left->addStretch();
    layout->addLayout(left);
    layout->addWidget(BuildPenGroup(this));
    // The button is looked up by id and cast without a check, so both groups have to be built
    // before this line.
    connect(static_cast<QPushButton*>(Control(InitializeButton)), &QPushButton::clicked, this,
            [this] { Run([this] { m_model.OnInitializeSettings(); }); });
}

// A negative width or a cancelled file dialog keeps the dialog open.
void CPdfSaveDialog::accept() {
    CollectControls();
    if (!m_model.AcceptValues()) {
        return;
    }
    // An empty chooser counts as a cancelled one, because calling an empty std::function would
    // throw.
    const std::optional<std::string> path = m_chooser ? m_chooser(m_pdfSaveFolder) : std::nullopt;
    if (!path) {
        return;
    }
    // Reached with a chosen path only, so a cancelled choice leaves the remembered folder as it
    // was.
    m_model.TakeOutputPath(*path, m_pdfSaveFolder);
    QDialog::accept();
}

std::optional<std::string> ChoosePdfFile(QWidget* parent, const std::string& folder) {
    QFileDialog dialog(parent, QString(), QString::fromStdString(folder),
                       QString::fromUtf8("PDFﾌｧｲﾙ (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "plan" becomes "plan.PDF".
    dialog.setDefaultSuffix(QStringLiteral("PDF"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

} // namespace print
