#pragma once
// The viewer's print command (1020): the active view's drawing frozen, section "Print" of the
// viewer's profile (eleven keys) loaded, the print dialog, the settings stored as the user left
// them and the job started on the print job of the main program with the viewer's own page
// renderer and title. A path prints as the active view shows it: its vertex chains projected with
// the view's direction onto the view's fitted paper, drawn by the viewer's own loops.

#include <cstdint>
#include <string>
#include <string_view>

#include "print/print_command.h"
#include "print/print_job.h"
#include "print/print_settings.h"

namespace model {
class DrawingView;
}

namespace viewer {

inline constexpr std::string_view ViewerJobTitlePrefix = "KESTREL CAD - ";

// The viewer's renderer and its title: the prefix and the document's whole path.
print::PrintJobStyle ViewerPrintJobStyle();

// Section "Print": PaperNo, Size, Offset, Magnification, SelectSize, Division, Monochrome
// (on unless it says off), Width, Rotate, PenSort and PaperSet. Missing numbers read as 0.
void LoadViewerPrintSettings(print::PrintSettings& settings);
bool SaveViewerPrintSettings(const print::PrintSettings& settings);

// The paper window of a print: the view's fitted paper, a square about the path, widened on one
// axis to the shape of the drawing's paper about the same centre, so that the job, which lays the
// paper window out on the drawing's paper, does not stretch the print. The window as it is when
// either has no size.
print::PrintWindow ViewerPaperWindow(const print::PrintWindow& paper, double paperWidth,
                                     double paperHeight);

// The printed size in millimetres of the print state's job: the drawing's paper turned and
// scaled as the job takes it, times the magnification.
struct PrintedSize {
    double width = 0;
    double height = 0;
};
PrintedSize ViewerPrintedSize(const print::PrintState& frozen,
                              const print::PrintSettings& settings);

// True when a print of the size shows more of itself on the page turned a quarter (its printable
// width and height exchanged) than on the page as it is: a print that fits stays as it is.
bool PrintFitsTurnedPage(const PrintedSize& print, double pageWidth, double pageHeight);

// The viewer's print state: the frozen drawing, the view it was frozen from and the settings of
// the last command.
struct ViewerPrintStateRecord {
    print::PrintState frozen;
    model::DrawingView* view = nullptr;
    print::PrintSettings settings;
};
ViewerPrintStateRecord& ViewerPrintState();

// Draws the tile of the frozen state with the viewer's loops on the job's device (a dry run
// only finds out whether anything reaches the tile), in the context of the view the drawing was
// frozen from (the loaded one when none is recorded). -1 for an empty tile, a cancel and content
// found in a dry run, else 0. The viewer has no PDF output: a PDF page gets nothing.
int16_t RenderViewerPage(const print::PrintState& print, print::PrintJobState& job,
                         print::CPdfDocument* pdf);

// What the command needs of the windows besides the job's own needs.
class ViewerPrintHost : public print::PrintJobHost {
public:
    virtual std::string PrinterText() = 0;
    virtual int PrintCopies() = 0;
    virtual void SetPrintCopies(int copies) = 0;
    // Runs the print dialog on the model; true for OK (also through its preview button).
    virtual bool RunPrintDialog(print::PrintOptionsDialogModel& dialog) = 0;
    // The whole path of the active document; empty for an untitled one.
    virtual std::string DocumentPath() = 0;
};

// On the loaded context of view, the active one: print::DialogOk or print::DialogCancel. A drawing
// without records runs the dialog and stores the settings but starts no job.
int ViewerPrintCommand(ViewerPrintHost& host, model::DrawingView* view);

} // namespace viewer
