#pragma once
// The save-as-PDF dialog (730 "ＰＤＦで保存"): the paper controls, the colour radios and the
// twelve pen rows. OK asks for the output file, starting in the remembered PDF folder, which
// then becomes the chosen file's folder.

#include <functional>
#include <optional>
#include <string>

#include "print/ui/output_dialog.h"

namespace print {

inline constexpr int PdfDialogTemplate = 730;

class CPdfSaveDialog final : public OutputDialog {
    Q_OBJECT
public:
    // pdfSaveFolder is the remembered PDF folder ([Directory] "PDFSaveDirectory").
    CPdfSaveDialog(PdfSaveDialogModel& model, std::string& pdfSaveFolder,
                   QWidget* parent = nullptr);

    // Asks for the file to write, starting in the folder; nothing when cancelled. The program
    // asks with a save-file dialog; tests put their own in.
    using FileChooser = std::function<std::optional<std::string>(const std::string& folder)>;
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    void accept() override;

protected:
    void InitModel() override { m_model.OnInitDialog(); }

private:
    PdfSaveDialogModel& m_model;
    std::string& m_pdfSaveFolder;
    FileChooser m_chooser;
};

// The save-file dialog of a PDF: filter "PDFﾌｧｲﾙ (*.pdf)", default extension "PDF", asking
// before it overwrites.
std::optional<std::string> ChoosePdfFile(QWidget* parent, const std::string& folder);

} // namespace print
