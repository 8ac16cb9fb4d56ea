#pragma once
// The new drawing dialog's logic and the template new documents start from. The dialog asks for
// the sheet of a new drawing: the work area of a machine of the machine list, or a free size in
// millimetres, and the author's name. Its OK turns the size into a paper type and sets up the
// header, layer names and dates of a new drawing in its own copy of the document's part of the
// drawing state; the work table copies that copy into the template, and a new document takes the
// template's sheet, header and layer names.
//
// Texts are Shift-JIS, as the drawing keeps them; the windows convert what they show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/document_context.h"

namespace files {

// "任意" (any size): the last entry of the machine combo.
inline constexpr std::string_view AnySizeMachineText = "\x94\x43\x88\xd3";
// The spin buttons step the size fields by 1 mm between these limits; typed values are not
// limited by them.
constexpr double SheetSpinMinimum = 1;
constexpr double SheetSpinMaximum = 999;
constexpr double SheetSpinStep = 1;
// The author's name: the drawing file's 80-byte field with its terminating NUL.
constexpr size_t AuthorBytes = 79;

// The paper type (1 to 15) whose sheet holds width x height with the least spare in both
// directions, walking the standard papers in type order; the largest type, 15, when no paper
// holds it. Papers are not turned: a portrait size needs a paper as high as it.
int ChoosePaperType(double width, double height);
// The paper type the drawing keeps in its older field: the type itself for the A and B papers
// (1 to 10); otherwise the smallest A paper that holds the size, A0 when none does.
int DrawingPaperType(int paperType, double width, double height);
// A size typed or stored as text: a finite number above 0, nullopt for anything else.
std::optional<double> ParseSheetSize(std::string_view text);
// The text cut to the author field on a character boundary.
std::string CutAuthor(std::string_view author);

// The work area of a machine, which becomes the sheet.
struct MachineWorkArea {
    double width = 0;
    double height = 0;
};

// The machines the dialog offers, from the machine list; implemented over the CAM subsystem's
// machine file.
class MachineList {
public:
    virtual ~MachineList() = default;
    // The names of the machines in list order.
    virtual std::vector<std::string> Names() = 0;
    // The work area of the machine at a position of Names(); nullopt when the machine cannot be
    // read.
    virtual std::optional<MachineWorkArea> WorkArea(int position) = 0;
};

// The parts of a drawing's state that a new drawing starts from, with the draw requests and
// current attributes the dialog's OK resets.
struct NewDrawingTemplate {
    model::DocumentBlock block;
    model::DrawRequest viewDrawRequest;
    model::DrawRequest elementDrawRequest;
    model::CurrentAttributes attributes;
};

// The template of new documents; empty until a new drawing dialog was confirmed, and then the
// last confirmed dialog's drawing.
std::optional<NewDrawingTemplate>& NewDrawingTemplateStore();

// Sets up a new document's drawing state from the template (the document's part loaded in the
// global state): sheet, header, layer names, titles, unit factor, paper and current layer, and the
// draw requests and current attributes. The caller then sets up the sheet.
void ApplyNewDrawingTemplate(const NewDrawingTemplate& from, model::DrawingDocument& document);

enum class NewDrawingField { None, Width, Height };

// Dialog 842: the combo of machines ending in "任意", the width and height fields, which a machine
// fills and locks, and the author's name.
class NewDrawingDialogModel {
public:
    // header: the sheet the work table prepared (unit, scale, author and the paper size shown when
    // no machine is chosen). machineIndex: the position chosen last; -1 or one beyond the
    // machines means "任意". title: the caption (UTF-8, as the command's name). baseLayerNames:
    // the names the new drawing's layers take.
    NewDrawingDialogModel(MachineList& machines, const model::DrawingHeader& header,
                          int machineIndex, std::string title,
                          const model::LayerNameTable& baseLayerNames);

    const std::string& Title() const { return m_title; }
    // The combo's entries: the machines, then "任意".
    const std::vector<std::string>& ComboEntries() const { return m_entries; }
    int Selection() const { return m_selection; }
    bool SizeFieldsEnabled() const { return m_fieldsEnabled; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    const std::string& Author() const { return m_author; }

    // The combo's selection changed: "任意" frees the size fields, a machine fills them with its
    // work area and locks them (a machine that cannot be read leaves the values).
    void Select(int position);
    void SetAuthor(std::string author) { m_author = std::move(author); }

    // OK with the fields' texts: the field that is not a number above 0, which keeps the dialog
    // open; None when the drawing was set up and the dialog closes.
    NewDrawingField Accept(std::string_view widthText, std::string_view heightText);

    // After an accepted OK: the dialog's drawing, the chosen position and the combo's text.
    const NewDrawingTemplate& Result() const { return m_result; }
    int MachineIndex() const { return m_selection; }
    const std::string& MachineText() const { return m_entries[static_cast<size_t>(m_selection)]; }

private:
    bool IsAnySize(int position) const {
        return position == static_cast<int>(m_entries.size()) - 1;
    }

    MachineList& m_machines;
    model::DrawingHeader m_header;
    std::string m_title;
    model::LayerNameTable m_baseLayerNames;
    std::vector<std::string> m_entries;
    int m_selection = 0;
    bool m_fieldsEnabled = true;
    double m_width = 0;
    double m_height = 0;
    std::string m_author;
    NewDrawingTemplate m_result;
};

// OK's set-up of a new drawing of width x height millimetres on the prepared header, into the
// template's parts.
NewDrawingTemplate SetUpNewDrawing(const model::DrawingHeader& prepared, double width,
                                   double height, const model::LayerNameTable& baseLayerNames);

} // namespace files
