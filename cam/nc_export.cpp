/*
 * Turns the current element list of the global drawing state into an NC program on disk.
 * ExportNcFile opens the replacement file and stacks the layers on it: NcDrawingExport picks the
 * elements, NcProgramWriter formats and buffers their lines, and FileOutput passes the buffered
 * bytes to the file. Lines and arcs go straight to the program writer, while texts pass through
 * NcTextWriter first; both share that one writer, so its last position carries over from element
 * to element. A write failure comes back as a result code and stops the export before the commit.
 */
#include "cam/nc_export.h"

#include <cmath>
#include <new>

#include "cam/machine_reach.h"
#include "cam/nc_program_writer.h"
#include "cam/nc_text_writer.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/missing_glyphs.h"
#include "platform/file_replacement.h"

namespace cam {
namespace {

// NcExportFailed, the errno of the file's failure given to failure where it is asked for.
uint16_t FailedWith(const platform::FileReplacement& file, int* failure) {
    if (failure != nullptr) {
        *failure = file.Error();
    }
    return NcExportFailed;
}

// Holds the file by reference only, so the FileReplacement must outlive it; ExportNcFile declares
// the file first, which destroys it last.
class FileOutput final : public NcOutput {
public:
    explicit FileOutput(platform::FileReplacement& file) : m_file(file) {}
    bool Write(std::string_view bytes) override { return m_file.Write(bytes); }

private:
    platform::FileReplacement& m_file;
};

// The data range of the save dialog: displayed data needs a shown layer and, for pens 1 to 12, a
// shown pen; all data needs the third layer flag.
bool IsInDataRange(const model::ElementRecord& record, const model::LayerDisplayTable& display,
                   bool displayedDataOnly) {
    // The layer number must be checked before it indexes layerFlags below.
    if ((record.state & model::StateDeletedBit) != 0 || record.layer >= model::LayerCount) {
        return false;
    }
    const uint8_t layerMask = displayedDataOnly ? model::LayerShown : model::LayerThirdFlag;
    if ((display.layerFlags[record.layer] & layerMask) == 0) {
        return false;
    }
    // penFlags counts from 0, so pen 12 reads entry 11. The range tests come first because pen 0
    // or 13 has no entry; such an element passes on its layer alone.
    return !displayedDataOnly || record.pen < 1 || record.pen > model::PenCount ||
           (display.penFlags[record.pen - 1] & model::PenShown) != 0;
}

// The drawing's scale (drawing part over paper part); 1 when the header holds none.
double DrawingScale(const model::DrawingHeader& header) {
    // The text writer multiplies glyph radii by this value to choose its chord step, so a zero,
    // infinite or NaN quotient must not get through.
    const double scale = header.scaleNumerator / header.scaleDenominator;
    return model::IsPositiveFinite(scale) ? scale : 1.0;
}

class NcDrawingExport {
public:
    NcDrawingExport(NcProgramWriter& program, const model::DocumentState& document,
                    const NcExportSettings& settings, LeftOutElements& leftOut,
                    model::MissingGlyphs& missingGlyphs)
        : m_program(program), m_document(document), m_settings(settings), m_leftOut(leftOut),
          m_missingGlyphs(missingGlyphs),
          m_texts(program, model::GlobalStrokeFont(), settings.strokeTextLayout,
                  DrawingScale(document.header)) {}

    // NcWriteDone when every selected element was written.
    int WriteElements(const model::ElementList& list) {
        model::ElementRecord record;
        for (int32_t n = 0; n < list.recordCount; ++n) {
            // A record that cannot be read is passed over like one outside the data range: it
            // neither ends the export nor enters leftOut.
            if (model::ReadElement(list, n, record) != model::ListDone ||
                !IsInDataRange(record, m_document.layerDisplay, m_settings.displayedDataOnly)) {
                continue;
            }
            if (!Exported(record)) {
                continue;
            }
            // Tested after Exported, so that leftOut names only elements that would have been cut,
            // and before NoteText, so that a left-out text adds no characters to the missing
            // glyphs.
            if (!ElementWithinWindow(record, m_window)) {
                m_leftOut.Add(record);
                continue;
            }
            m_missingGlyphs.NoteText(model::GlobalStrokeFont(), record);
            if (WriteElement(record) != NcWriteDone) {
                return NcWriteFailed;
            }
        }
        return NcWriteDone;
    }

private:
    // Lines, arcs and stroke-font texts; every other kind has nothing to cut.
    static bool Exported(const model::ElementRecord& r) {
        return r.type == model::ElementType::Line || r.type == model::ElementType::Arc ||
               (r.type == model::ElementType::Text && r.text.font == 0);
    }

    int WriteElement(const model::ElementRecord& r) {
        switch (r.type) {
        case model::ElementType::Line:
            // The move vanishes when the tool already stands at the start. Lines (0,0)-(10,0) and
            // (10,0)-(10,5) give G00X0Y0, G01X10000Y0 and G01X10000Y5000, with no second G00.
            if (m_program.WriteNcMove(r.line.x1, r.line.y1) != NcWriteDone) {
                return NcWriteFailed;
            }
            return m_program.WriteNcLine(r.line.x2, r.line.y2);
        case model::ElementType::Arc:
            return m_program.WriteNcArc(r.arc);
        default:
            // Only texts get here, because WriteElements drops the other kinds through Exported; a
            // kind added there needs its own case here.
            return m_texts.WriteNcText(r);
        }
    }

    NcProgramWriter& m_program;
    const model::DocumentState& m_document;
    const NcExportSettings& m_settings;
    LeftOutElements& m_leftOut;
    model::MissingGlyphs& m_missingGlyphs;
    const model::WindowRect m_window = MachineReachWindow(0, 0);
    NcTextWriter m_texts;
};

} // namespace

uint16_t ExportNcFile(const std::string& path, const NcExportSettings& settings,
                      LeftOutElements* leftOut, model::MissingGlyphs* missingGlyphs, int* failure) {
    model::DrawingState& state = model::GlobalDrawingState();
    if (state.currentElementList == nullptr) {
        return NcExportFailed;
    }
    try {
        platform::FileReplacement file(path, settings.access);
        if (!file.IsOpen()) {
            return FailedWith(file, failure);
        }
        FileOutput output(file);
        NcProgramWriter program(output);
        // Local collectors take what the caller does not ask for, so NcDrawingExport can hold
        // plain references; they must outlive it.
        LeftOutElements notWritten;
        model::MissingGlyphs notDrawn;
        NcDrawingExport drawing(program, state.document, settings,
                                leftOut != nullptr ? *leftOut : notWritten,
                                missingGlyphs != nullptr ? *missingGlyphs : notDrawn);
        // The order matters: Flush hands over the last lines, which EndLine keeps back until 64 KB
        // have gathered, and Commit runs only when every step before it succeeded. Any failure
        // skips the commit.
        if (program.WriteProgramLine("%") != NcWriteDone ||
            program.WriteProgramLine("G90") != NcWriteDone ||
            drawing.WriteElements(*state.currentElementList) != NcWriteDone ||
            program.WriteProgramLine("%") != NcWriteDone || !program.Flush() || !file.Commit()) {
            return FailedWith(file, failure);
        }
        return NcExportDone;
    } catch (const std::bad_alloc&) {
        // Unwinding has already destroyed the file object here, so there is no errno to read and
        // failure keeps the caller's value.
        return NcExportFailed;
    }
}

} // namespace cam
