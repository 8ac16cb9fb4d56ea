#include "exchange/dxf12/dxf_r12_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "exchange/dxf12/dxf_byte_source.h"
#include "exchange/dxf12/dxf_entity_reader.h"
#include "exchange/dxf12/dxf_group_codes.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_read_context.h"
#include "exchange/dxf12/dxf_sheet_fit.h"
#include "exchange/dxf12/dxf_tables.h"

namespace exchange {
namespace {

// Passes on one report in every ProgressInterval + 1, so that a dialog is not redrawn for every
// group.
class ThinnedProgress : public DxfProgressReporter {
public:
    static constexpr int ProgressInterval = 20;

    explicit ThinnedProgress(DxfProgressReporter& target) : m_target(target) {}

    bool ReportProgress(uint64_t position, uint64_t fileSize) override {
        if (++m_ticks <= ProgressInterval) {
            return true;
        }
        m_ticks = 0;
        return m_target.ReportProgress(position, fileSize);
    }

private:
    DxfProgressReporter& m_target;
    int m_ticks = 0;
};

// Reads groups up to the section's ENDSEC group: 0, or 1 when the group reader stopped first.
int16_t SkipDxfSection(DxfReadContext& context) {
    do {
        if (!context.Next()) {
            return 1;
        }
    } while (!context.At(0, "ENDSEC"));
    return 0;
}

struct SectionRow {
    std::string_view name;
    int16_t (*read)(DxfReadContext&);
};
// The HEADER section is not among them: its values come from the extents read.
constexpr std::array<SectionRow, 5> SectionRows = {{
    {"CLASSES", SkipDxfSection},
    {"TABLES", ReadDxfTables},
    {"BLOCKS", ReadDxfBlocks},
    {"ENTITIES", ReadDxfEntities},
    {"OBJECTS", SkipDxfSection},
}};

// The HEADER and the tables our writer has always written, and no other program writes so: its
// files keep a text's character spacing in group 30, with or without the comment that says so.
constexpr std::array<std::string_view, 10> OwnWriterHeader = {
    "$ACADVER", "AC1009",  "$DWGCODEPAGE", "dos932",   "$EXTMIN",
    "$EXTMAX",  "$LIMMIN", "$LIMMAX",      "$LTSCALE", "$PDMODE"};
constexpr std::array<std::string_view, 5> OwnWriterTables = {"VPORT", "LTYPE", "LAYER", "STYLE",
                                                             "VIEW"};

bool WrittenByOwnWriter(const DxfReadContext& context) {
    return std::ranges::equal(context.headerGroups, OwnWriterHeader) &&
           std::ranges::equal(context.tableNames, OwnWriterTables);
}

// The HEADER's variable names and its version and code page texts; the rest of a value's groups
// is no part of the layout.
void NoteHeaderGroup(DxfReadContext& context, bool inHeader) {
    const int code = context.group.code;
    if (inHeader && (code == 9 || code == 1 || code == 3)) {
        context.headerGroups.push_back(context.group.text);
    }
}

// Walks the file group by group and reads each section named by a code-2 group, wherever that
// group turns up between sections. True when the EOF group was reached.
bool ReadToEndOfFile(DxfReadContext& context) {
    if (!context.Next()) {
        return false;
    }
    bool inHeader = false;
    for (;;) {
        NoteHeaderGroup(context, inHeader);
        if (context.group.code == 2) {
            inHeader = context.group.text == "HEADER";
            for (const SectionRow& row : SectionRows) {
                if (context.group.text != row.name) {
                    continue;
                }
                if (row.read == ReadDxfEntities && WrittenByOwnWriter(context)) {
                    context.textSpacingInZ = true;
                }
                if (row.read(context) != 0) {
                    return false;
                }
            }
        }
        if (context.At(0, "SECTION")) {
            context.sectionSeen = true;
        }
        if (context.group.code == 999 && context.group.text == DxfTextSpacingComment) {
            context.textSpacingInZ = true;
        }
        if (context.At(0, "ENDSEC")) {
            inHeader = false;
        }
        if (context.group.code == 0 && context.group.text.starts_with("EOF")) {
            return true;
        }
        if (!context.Next()) {
            return false;
        }
    }
}

// Why the read stopped, for the message the user is shown.
int16_t Outcome(const DxfReadContext& context, bool reachedEnd) {
    if (reachedEnd) {
        return DxfReadDone;
    }
    if (context.reader.Cancelled()) {
        return DxfReadCancelled;
    }
    if (context.nestingTooDeep) {
        return DxfReadNestingTooDeep;
    }
    if (context.tooMuchWork) {
        return DxfReadTooMuchWork;
    }
    if (context.drawingFull) {
        return DxfReadDrawingFull;
    }
    if (context.lastStatus == DxfGroupStatus::EndOrCancel) {
        return context.sectionSeen ? DxfReadCutOff : DxfReadNotDxf;
    }
    return DxfReadFailed;
}

int16_t ReadOpenFile(DxfGroupReader& reader, DxfWorkBuffers& tables, const DxfReadOptions& options,
                     const DxfImportSheet& sheet, DxfSkippedKinds* skipped, int64_t workBudget,
                     uint64_t inputBytes) {
    DxfReadContext context(reader, tables, options);
    context.workLeft = workBudget;
    context.copyWorkLeft = model::CopyWorkAllowance(inputBytes);
    context.skipped = skipped;
    context.lineTypeScale = sheet.lineTypeScale;
    context.originX = sheet.sheet.x0;
    context.originY = sheet.sheet.y0;
    const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
    context.paper = {paper.x0, paper.y0, paper.x1, paper.y1};
    return Outcome(context, ReadToEndOfFile(context));
}

} // namespace

int16_t ReadDxfR12(DxfProgressReporter* progress, const std::string& path,
                   const DxfReadOptions& options, const DxfImportSheet& sheet,
                   DxfSkippedKinds* skipped) {
    model::ElementList* list = model::GlobalDrawingState().currentElementList;
    if (list == nullptr || !model::ActiveElementListContext().ElementListReady()) {
        return DxfReadFailed;
    }
    DxfWorkBuffers tables;
    if (!AllocDxfWorkBuffers(tables)) {
        return DxfReadFailed;
    }
    // The import becomes a step of its own.
    model::CommitStep(*list);
    int32_t stepStart = list->recordCount;
    DxfFileSource source;
    int16_t result = DxfReadFailed;
    int64_t budget = 0;
    const bool opened = source.Open(path);
    if (opened && IsBinaryDxf(source)) {
        result = DxfReadBinaryDxf;
    } else if (opened) {
        budget = model::ReadWorkBudget(*list, source.Size());
        DxfGroupReader reader(source);
        reader.SetDxfInEucOnly(options.eucText);
        reader.SetViewerTextDecoding(options.viewerTextDecoding, options.unicodeEscapes);
        std::optional<ThinnedProgress> thinned;
        if (progress != nullptr) {
            reader.SetProgressReporter(&thinned.emplace(*progress));
        }
        result = ReadOpenFile(reader, tables, options, sheet, skipped, budget, source.Size());
    }
    FreeDxfWorkBuffers(tables);
    // A budget the list's room cut short ran out because the drawing is full.
    if (result == DxfReadTooMuchWork && budget < model::ReadWorkAllowance(source.Size())) {
        result = DxfReadDrawingFull;
    }
    if (result != DxfReadDone && list->recordCount > stepStart) {
        model::TakeBackReadStep(*list, stepStart);
    }
    // Extents marked empty left a stand-in sheet far larger than the drawing, whose corners the
    // CAM output would move the tool to: the elements read give the sheet instead.
    if (result == DxfReadDone && sheet.extentsEmpty) {
        FitSheetToElementsRead();
    }
    return result;
}

} // namespace exchange
