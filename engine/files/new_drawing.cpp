/*
 * Turns a sheet size in millimetres into a paper type and builds the starting state of a new
 * drawing from it. The dialog model tracks the machine and size choices; its Accept parses both
 * texts, calls SetUpNewDrawing and then adds the author to the result. A template reaches a
 * document through ApplyNewDrawingTemplate, which also changes the global drawing state. The store
 * holds one template for the whole program, and the dialog model itself does not write to it.
 */
#include "engine/files/new_drawing.h"

#include <array>
#include <cmath>

#include "engine/model/paper_table.h"
#include "platform/number_text.h"

namespace files {
namespace {

// The papers of the older paper-type field, smallest first.
constexpr std::array<int, 5> APapersSmallestFirst = {5, 4, 3, 2, 1};
constexpr int LastAOrBPaperType = 10;
constexpr int A0PaperType = 1;
// The spare a paper must undercut to be taken first.
constexpr double NoSpare = 1000000;

} // namespace

std::optional<double> ParseSheetSize(std::string_view text) {
    const std::optional<double> value = platform::ParseReal(text);
    // The finite test is needed beside the comparison: infinity is above 0, and a NaN makes <= 0
    // false, so both would pass as sizes.
    if (!value || !std::isfinite(*value) || *value <= 0) {
        return std::nullopt;
    }
    return value;
}

int ChoosePaperType(double width, double height) {
    double bestWidthSpare = NoSpare;
    double bestHeightSpare = NoSpare;
    int best = model::LastPaperType;
    for (int type = model::FirstPaperType; type <= model::LastPaperType; ++type) {
        // The paper table must have an entry for every type in the range, as the pointer is used
        // directly.
        const model::PaperSize& paper = *model::FindPaperSize(type);
        const double widthSpare = paper.width - width;
        const double heightSpare = paper.height - height;
        // Both spares must shrink together. With a best of 10 wide and 50 high, a paper with
        // spares 5 and 60 is passed over although it is narrower; equal spares keep the earlier
        // type.
        if (widthSpare >= 0 && widthSpare < bestWidthSpare && heightSpare >= 0 &&
            heightSpare < bestHeightSpare) {
            bestWidthSpare = widthSpare;
            bestHeightSpare = heightSpare;
            best = type;
        }
    }
    return best;
}

int DrawingPaperType(int paperType, double width, double height) {
    if (paperType >= model::FirstPaperType && paperType <= LastAOrBPaperType) {
        return paperType;
    }
    // A type such as 12 comes here. The papers are tried from small to large, so the first that
    // holds the size is the answer.
    for (int type : APapersSmallestFirst) {
        const model::PaperSize& paper = *model::FindPaperSize(type);
        if (paper.width >= width && paper.height >= height) {
            return type;
        }
    }
    return A0PaperType;
}

std::string CutAuthor(std::string_view author) {
    return std::string(author.substr(0, model::ShiftJisCutLength(author, AuthorBytes)));
}

std::optional<NewDrawingTemplate>& NewDrawingTemplateStore() {
    static std::optional<NewDrawingTemplate> store;
    return store;
}

void ApplyNewDrawingTemplate(const NewDrawingTemplate& from, model::DrawingDocument& document) {
    // The document takes the global state first, so whatever the template copy leaves alone is
    // current when it is loaded back.
    model::SaveStateToDocument(&document);
    model::CopyDocumentState(document, from.block);
    model::LoadStateFromDocument(&document);
    model::DrawingState& s = model::GlobalDrawingState();
    s.defaultDrawRequest = from.viewDrawRequest;
    s.pickDrawRequest = from.elementDrawRequest;
    s.currentAttributes = from.attributes;
    // Must follow the line above, which overwrites the layer along with the other attributes.
    s.currentAttributes.layer = from.block.currentLayer;
}

NewDrawingTemplate SetUpNewDrawing(const model::DrawingHeader& prepared, double width,
                                   double height, const model::LayerNameTable& baseLayerNames) {
    NewDrawingTemplate result;
    model::DocumentState& d = result.block.state;
    // Both names refer into the result, so the writes below fill the template directly.
    model::DrawingHeader& h = d.header;
    h = prepared;
    h.paperWidth = width;
    h.paperHeight = height;
    h.paperType = static_cast<uint16_t>(ChoosePaperType(width, height));
    h.formatTag.Set(model::DrawingFormatTag);
    for (auto& face : h.fontSlots.faces) {
        face.Clear();
    }
    d.layerNames = baseLayerNames;
    for (auto& title : d.titles) {
        title.Set(model::NewDrawingTitle);
    }
    h.strokeFontFile.Set(model::StrokeFontFileName);
    h.reservedWord = 0;
    // Reads the paper type chosen above, so that must be set first.
    h.oldPaperType = static_cast<uint16_t>(DrawingPaperType(h.paperType, width, height));
    h.unitCode = model::UnitMillimetre;
    h.oldScaleDenominator = 1;
    h.oldScaleNumerator = 1;
    // The saved header is a copy, so it comes after the last header change here.
    d.savedHeader = h;
    d.unitValue = h.unitValue;

    result.viewDrawRequest = model::StartDefaultDrawRequest();
    result.elementDrawRequest = model::StartPickDrawRequest();
    result.attributes = model::CurrentAttributes{};
    result.block.currentLayer = 0;

    // Needs a nonzero scaleDenominator and unitValue in the prepared header. A scale of 2 to 1
    // with unit value 1 gives 2, so a 420 x 297 sheet gets limits of 840 x 594.
    d.unitFactor = h.scaleNumerator / h.scaleDenominator / h.unitValue;
    const double sheetWidth = width * d.unitFactor;
    const double sheetHeight = height * d.unitFactor;
    d.paperLimits = {0, 0, sheetWidth, sheetHeight, sheetWidth, sheetHeight};
    return result;
}

NewDrawingDialogModel::NewDrawingDialogModel(MachineList& machines,
                                             const model::DrawingHeader& header, int machineIndex,
                                             std::string title,
                                             const model::LayerNameTable& baseLayerNames)
    : m_machines(machines), m_header(header), m_title(std::move(title)),
      m_baseLayerNames(baseLayerNames), m_entries(machines.Names()), m_width(header.paperWidth),
      m_height(header.paperHeight), m_author(header.workTableModel.View()) {
    m_entries.emplace_back(AnySizeMachineText);
    const int last = static_cast<int>(m_entries.size()) - 1;
    // With three machines, last is 3: positions 0 to 2 pick a machine, while -1, 3 and beyond pick
    // the any-size entry, which keeps the header's paper size.
    m_selection = machineIndex >= 0 && machineIndex < last ? machineIndex : last;
    if (!IsAnySize(m_selection)) {
        Select(m_selection);
    }
}

void NewDrawingDialogModel::Select(int position) {
    if (position < 0 || position >= static_cast<int>(m_entries.size())) {
        return;
    }
    m_selection = position;
    // Locking depends on the position alone, so a machine whose work area cannot be read still
    // locks the fields.
    m_fieldsEnabled = IsAnySize(position);
    if (m_fieldsEnabled) {
        return;
    }
    if (const std::optional<MachineWorkArea> area = m_machines.WorkArea(position)) {
        m_width = area->width;
        m_height = area->height;
    }
}

NewDrawingField NewDrawingDialogModel::Accept(std::string_view widthText,
                                              std::string_view heightText) {
    // The width is reported first when both texts are bad, and no member changes until both have
    // parsed.
    const std::optional<double> width = ParseSheetSize(widthText);
    if (!width) {
        return NewDrawingField::Width;
    }
    const std::optional<double> height = ParseSheetSize(heightText);
    if (!height) {
        return NewDrawingField::Height;
    }
    m_width = *width;
    m_height = *height;
    m_result = SetUpNewDrawing(m_header, m_width, m_height, m_baseLayerNames);
    m_result.block.state.header.workTableModel.Set(CutAuthor(m_author));
    // SetUpNewDrawing saved the header before the author was set; without this second copy the two
    // headers would differ in the author.
    m_result.block.state.savedHeader = m_result.block.state.header;
    return NewDrawingField::None;
}

} // namespace files
