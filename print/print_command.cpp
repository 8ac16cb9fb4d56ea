/*
 * Sends the active drawing to a printer, a preview or a PDF file. Both commands first freeze the
 * drawing into the global print state and reload the global settings, then fill a dialog model
 * from the two. A cancel returns before any dialog value is taken back. On OK the settings are
 * saved and the pen checks go into the frozen flags, which must happen before PrintDrawing reads
 * them.
 */
#include "print/print_command.h"

#include <utility>

#include "engine/model/drawing_state.h"
#include "print/output_dialog_model.h"
#include "print/pdf_document.h"

namespace print {

namespace {

DrawingPaper PaperOf(const PrintState& print) {
    return {print.header.paperWidth, print.header.paperHeight, DrawingScaleFactor(print.header)};
}

void FreezeDrawing(PrintCommandHost& host) {
    FreezePrintState(GlobalPrintState(), model::GlobalDrawingState(), host.Conditions());
    LoadPrintSettings(GlobalPrintSettings());
}

bool HasRecords() {
    const PrintState& print = GlobalPrintState();
    return print.elementList != nullptr && print.elementList->recordCount > 0;
}

// Copies just the values listed here; the others, rotate and division among them, stay as loaded,
// and the PDF job runs with those.
void TakePdfValues(PrintSettings& pdf, const PrintSettings& dialog) {
    pdf.sizeWidth = dialog.sizeWidth;
    pdf.sizeHeight = dialog.sizeHeight;
    pdf.paperNo = dialog.paperNo;
    pdf.magnification = dialog.magnification;
    pdf.selectSize = dialog.selectSize;
    pdf.monochrome = dialog.monochrome;
    pdf.width = dialog.width;
    pdf.penno = dialog.penno;
}

// The job on a new PDF document, with the PDF settings standing in for the print settings.
PrintJobResult WritePdf(PrintCommandHost& host, const std::string& path) {
    PrintSettingsInstances& settings = GlobalPrintSettings();
    CPdfDocument document;
    document.m_dataFolder = host.DataFolder();
    document.m_path = path;
    document.m_paperWidth = settings.pdf.sizeWidth;
    document.m_paperHeight = settings.pdf.sizeHeight;
    document.m_monochrome = settings.pdf.monochrome;
    // While the job runs, the global print settings hold the PDF values, so the argument below and
    // anything that reads the globals agree. settings.pdf is copied, not emptied.
    const PrintSettings kept = std::exchange(settings.print, settings.pdf);
    const PrintJobResult result =
        PrintDrawing(host, 0, &document, GlobalPrintState(), settings.print, host.DocumentPath());
    settings.print = kept;
    return result;
}

} // namespace

void GiveDialogValues(OutputDialogModel& dialog, const PrintSettings& settings,
                      const PrintState& print) {
    dialog.Settings() = settings;
    for (size_t n = 0; n < OutputPenCount; ++n) {
        dialog.PenChecks()[n] = print.penFlags[n] & 1;
    }
}

void TakePenChecks(const OutputDialogModel& dialog, PrintState& print) {
    for (size_t n = 0; n < OutputPenCount; ++n) {
        // The mask clears bit 0 before the check is put in: flags 6 with a check become 7, and 7
        // without one become 6.
        print.penFlags[n] = static_cast<uint8_t>((print.penFlags[n] & ~1u) |
                                                 (dialog.Controls().printed[n] ? 1u : 0u));
    }
}

int PrintCommand(PrintCommandHost& host, int mode) {
    FreezeDrawing(host);
    PrintSettingsInstances& settings = GlobalPrintSettings();
    PrintOptionsDialogModel dialog(PaperOf(GlobalPrintState()));
    // The dialog opens on the fixed print values; what the user changes in it is printed and
    // kept, and a cancel leaves the stored settings as they were.
    GiveDialogValues(dialog, OfferedPrintValues(settings.print), GlobalPrintState());
    dialog.printerText = host.PrinterText();
    dialog.copies = host.PrintCopies();
    dialog.mode = mode;
    if (!host.RunPrintDialog(dialog)) {
        return DialogCancel;
    }
    settings.print = dialog.Settings();
    host.SetPrintCopies(dialog.copies);
    SavePrintSettings(settings);
    TakePenChecks(dialog, GlobalPrintState());
    if (HasRecords()) {
        // Mode 1 previews whatever the dialog says; otherwise previewRequested decides.
        PrintDrawing(host, mode == 1 ? 1 : dialog.previewRequested, nullptr, GlobalPrintState(),
                     settings.print, host.DocumentPath());
    }
    return DialogOk;
}

int SaveAsPdfCommand(PrintCommandHost& host) {
    FreezeDrawing(host);
    PrintSettingsInstances& settings = GlobalPrintSettings();
    PdfSaveDialogModel dialog(PaperOf(GlobalPrintState()));
    GiveDialogValues(dialog, settings.pdf, GlobalPrintState());
    if (!host.RunPdfDialog(dialog)) {
        return DialogCancel;
    }
    TakePdfValues(settings.pdf, dialog.Settings());
    // Saving comes before WritePdf, so its temporary exchange of the print settings is not stored.
    SavePrintSettings(settings);
    TakePenChecks(dialog, GlobalPrintState());
    // With no records WritePdf is not called and no document is made; other failures are shown by
    // the job itself.
    if (!HasRecords() || WritePdf(host, dialog.outputPath) == PrintJobResult::NothingToPrint) {
        host.ShowMessage(NoPdfWrittenText);
    }
    return DialogOk;
}

} // namespace print
