/*
 * Runs one R12 export from start to finish and holds the selection and lookup rules its passes
 * share. WriteDxfR12 stacks a stream on a writer thread, a sink and a replacement file, then
 * passes a context over them through the sections. That context carries the collected line types
 * and styles to the code that looks them up by index. Failures travel up as non-zero or false and
 * end as DxfWriteFailed.
 */
#include "exchange/dxf12/dxf_r12_writer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/model/drawing_state.h"
#include "engine/settings/shell_settings.h"
#include "exchange/dxf12/dxf_r12_write_context.h"
#include "exchange/dxf12/dxf_r12_writer_thread.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/file_replacement.h"

namespace exchange {
namespace {

class FileSink final : public DxfR12Sink {
public:
    // Keeps only a reference, so the file has to outlive the sink.
    explicit FileSink(platform::FileReplacement& file) : m_file(file) {}
    bool Write(std::string_view bytes) override { return m_file.Write(bytes); }

private:
    platform::FileReplacement& m_file;
};

// The sections in file order; the collection pass runs after the header, as the tables need it.
int WriteSections(DxfR12WriteContext& context) {
    if (WriteDxfR12Header(context) != 0) {
        return 1;
    }
    // Fixes the numbering: an entry's index becomes the number in its LTYPE or KANJI name, so the
    // lists must not change after this.
    CollectDxfR12Tables(context);
    if (WriteDxfR12Tables(context) != 0 || WriteDxfR12Blocks(context) != 0) {
        return 1;
    }
    return WriteDxfR12Entities(context);
}

} // namespace

int16_t DxfR12LineTypeOf(uint8_t lineTypeByte) {
    constexpr uint8_t LastLineType = 7;
    // Byte 7 stays 7 while 8 becomes 0, which keeps the result a valid index into the eight
    // line-type patterns.
    return lineTypeByte <= LastLineType ? lineTypeByte : 0;
}

int16_t DxfR12LineTypeOf(const model::ElementRecord& record) {
    return DxfR12LineTypeOf(record.lineType);
}

DxfR12WriteContext::DxfR12WriteContext(DxfR12Stream& out, const model::DocumentState& drawing,
                                       const model::ElementList& elements)
    : stream(out), document(drawing), list(elements),
      smallestSize(model::SmallestWrittenSize(out.Figure())) {}

double DxfR12WriteContext::ScaleFactor() const {
    const model::DrawingHeader& header = document.header;
    double factor = header.scaleNumerator / header.scaleDenominator;
    // The header writes this 0 as it is, while DxfR12PatternOf divides by 1 instead.
    return std::isfinite(factor) ? factor : 0.0;
}

bool DxfR12WriteContext::Selects(const model::ElementRecord& record) const {
    return SelectsHead(record.state, record.layer, record.pen);
}

bool DxfR12WriteContext::Selects(const model::StoredElementRecord& record) const {
    return SelectsHead(record.State(), record.Layer(), record.Pen());
}

bool DxfR12WriteContext::SelectsHead(uint16_t state, uint16_t layer, uint8_t pen) const {
    // The layer bound is tested here because the next check uses the layer as an array index.
    if ((state & model::StateDeletedBit) != 0 || layer >= model::LayerCount) {
        return false;
    }
    if ((document.layerDisplay.layerFlags[layer] & layerMask) == 0) {
        return false;
    }
    // A pen outside 1 to PenCount has no flag and passes even with the filter on; pen 1 reads
    // penFlags[0].
    return !penFilter || pen < 1 || pen > model::PenCount ||
           (document.layerDisplay.penFlags[pen - 1] & model::PenShown) != 0;
}

// Pitches are compared exactly, so 2.5 and 2.5001 are two entries. Solid lines are collected with
// pitch 0, so a lookup for line type 0 must pass 0 too.
int DxfR12WriteContext::FindLineType(int16_t lineType, double pitch) const {
    auto it = std::find_if(lineTypes.begin(), lineTypes.end(), [&](const DxfR12LineTypeEntry& e) {
        return e.lineType == lineType && e.pitch == pitch;
    });
    return it == lineTypes.end() ? -1 : static_cast<int>(it - lineTypes.begin());
}

int DxfR12WriteContext::FindStyle(const DxfR12StyleEntry& key) const {
    auto it = std::find(styles.begin(), styles.end(), key);
    return it == styles.end() ? -1 : static_cast<int>(it - styles.begin());
}

bool DxfR12TextHasDoubleByte(std::string_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return IsExchangeLeadByte(static_cast<unsigned char>(c)); });
}

std::string WidenDxfR12Text(std::string_view text, bool& hasDoubleByte) {
    // Asked before widening, since full-width characters are themselves double-byte and would make
    // the answer true for plain ASCII.
    hasDoubleByte = DxfR12TextHasDoubleByte(text);
    return ExchangeTextConverter::Widen(text);
}

DxfWriteSettings DxfWriteSettingsFrom(const settings::SaveOptions& saveOptions,
                                      std::span<const double> dashPercentages) {
    DxfWriteSettings settings;
    settings.compatMapping = saveOptions.dxfsave5 != 0;
    settings.keepSingleByte = saveOptions.dxfsave8 != 0;
    settings.narrowTextWidth = saveOptions.dxfsavemw != 0;
    settings.figure = saveOptions.figure;
    // The smaller size bounds the copy on both sides: 10 values replace slots 0 to 9, and 40
    // values are cut at 30.
    size_t count = std::min(dashPercentages.size(), settings.dashPercentages.size());
    std::copy_n(dashPercentages.begin(), count, settings.dashPercentages.begin());
    return settings;
}

int16_t WriteDxfR12(const std::string& path, uint16_t layerMask, bool penFilter,
                    DxfTextOption textOption, const DxfWriteSettings& settings,
                    DxfR12WriteReport* report, const platform::FileAccess& access) {
    model::DrawingState& state = model::GlobalDrawingState();
    if (state.currentElementList == nullptr) {
        return DxfWriteFailed;
    }
    try {
        // Each object below refers to one above it, so the declaration order matters: destruction
        // runs backwards and the file goes last.
        platform::FileReplacement file(path, access);
        if (!file.IsOpen()) {
            return DxfWriteFailed;
        }
        FileSink sink(file);
        DxfR12WriterThread writer(sink);
        DxfR12Stream stream(writer, settings.figure);
        DxfR12WriteContext context(stream, state.document, *state.currentElementList);
        context.layerMask = layerMask;
        context.penFilter = penFilter;
        context.textOption = textOption;
        context.settings = settings;
        // Collection stops at these capacities and holds a place for CONTINUOUS, so neither list
        // has to reallocate.
        context.lineTypes.reserve(DxfR12LineTypeCapacity);
        context.styles.reserve(DxfR12StyleCapacity);
        // Each step runs only if the one before succeeded. The stream is flushed before its writer
        // is finished, and Commit comes last, so an earlier failure leaves the target as it was.
        if (WriteSections(context) != 0 || !stream.Flush() || !writer.Finish() || !file.Commit()) {
            return DxfWriteFailed;
        }
        if (report != nullptr) {
            report->bitmapsLeftOut = context.bitmapsLeftOut;
            report->unwritableElements = context.unwritableElements;
        }
        return DxfWriteDone;
    } catch (const std::bad_alloc&) {
        // Only exhausted memory becomes a result code here; other exceptions pass to the caller.
        return DxfWriteFailed;
    }
}

} // namespace exchange
