#pragma once
// What the sections of one DXF R12 write share: the stream, the settings, the drawing being
// written, and the writer's own tables that the collection pass fills (the line types and text
// styles the written elements use) and the LAYER table fills (the name written for each layer).
// These tables belong to one write: their numbering changes from one export to the next.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/element_record.h"
#include "exchange/dxf12/dxf_r12_group_writer.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "exchange/dxf12/dxf_work_buffers.h"

namespace exchange {

// One line type of the written elements: the drawing line type 0 to 7 and the pitch of the
// elements that use it. Entry n is the LTYPE record "LTYPE" n, or "CONTINUOUS" for line type 0.
struct DxfR12LineTypeEntry {
    int16_t lineType = 0;
    double pitch = 0.0;
};

// One text style of the written texts, keyed by all of its fields. Entry n is the STYLE record
// "KANJI" n.
struct DxfR12StyleEntry {
    bool hasDoubleByte = false;
    uint8_t writingMode = 0; // the text's flag byte; 1 = vertical writing
    double width = 0.0;
    double height = 0.0;
    double spacing = 0.0;
    double slant = 0.0;

    bool operator==(const DxfR12StyleEntry&) const = default;
};

// The values the writer derives from an element's own, which must be numbers as much as the
// element's: no reader takes "inf" or "nan".
// An LTYPE record's pattern length (group 40) and its count dash and gap lengths (groups 49).
struct DxfR12LinePattern {
    double length = 0.0;
    int count = 0;
    std::array<double, 6> lengths{};
};
// A text's height (group 40, and 42 of a STYLE record) and width factor (group 41).
struct DxfR12TextSizes {
    double height = 0.0;
    double widthFactor = 0.0;
};

// The lists have the capacities of the shared DXF work tables; a value met when a list is full
// is not entered, and the elements that use it are written without a line type or style name.
constexpr size_t DxfR12LineTypeCapacity = DxfLineTypeTable::MaxRecords;
constexpr size_t DxfR12StyleCapacity = DxfStyleTable::MaxRecords;

// The line type 0 to 7 the writer takes for a record's line-type byte; bytes it has no pattern
// for are written as solid lines.
int16_t DxfR12LineTypeOf(uint8_t lineTypeByte);
int16_t DxfR12LineTypeOf(const model::ElementRecord& record);

struct DxfR12WriteContext {
    DxfR12WriteContext(DxfR12Stream& out, const model::DocumentState& drawing,
                       const model::ElementList& elements);

    DxfR12Stream& stream;
    const model::DocumentState& document;
    const model::ElementList& list;

    uint16_t layerMask = model::LayerThirdFlag;
    bool penFilter = false;
    DxfTextOption textOption = DxfTextOption::AsDrawn;
    DxfWriteSettings settings;

    std::vector<DxfR12LineTypeEntry> lineTypes;
    std::vector<DxfR12StyleEntry> styles;
    std::array<std::string, model::LayerCount> layerNames; // DxfR12LayerNameTable
    // The bitmaps the ENTITIES section would have written, had R12 a way to hold them.
    int32_t bitmapsLeftOut = 0;
    // The elements left out because a value of theirs, a point they reach or a value the writer
    // derives from them is no number, or a size of theirs is finer than the file's reals.
    int32_t unwritableElements = 0;
    // The finest size the file's reals carry: one unit of their last decimal.
    double smallestSize;

    // The drawing's line-type scale, as its header stores it (0 when that is not a number).
    double ScaleFactor() const;
    // Not deleted, on a layer that passes the layer mask, and passing the pen filter.
    bool Selects(const model::ElementRecord& record) const;
    bool Selects(const model::StoredElementRecord& record) const;
    // Calls visit(element number, stored record) for every record Selects takes, in order, so
    // that a pass reads in full only the records it needs.
    template <class Visit> void ForEachSelected(Visit&& visit) const {
        if (!model::ActiveElementListContext().ElementListReady()) {
            return;
        }
        const model::CElementIterator records(list);
        for (int32_t n = 0; n < list.recordCount; ++n) {
            const model::StoredElementRecord stored = records.GetRecord(n);
            if (Selects(stored)) {
                visit(n, stored);
            }
        }
    }
    // Index of the first line-type entry with exactly this line type and pitch, or -1.
    int FindLineType(int16_t lineType, double pitch) const;
    // Index of the first style entry equal to key, or -1.
    int FindStyle(const DxfR12StyleEntry& key) const;

    bool SelectsHead(uint16_t state, uint16_t layer, uint8_t pen) const;

    // Writes one group; false once the stream has failed.
    bool Group(int code, const DxfR12Value& value) {
        return WriteDxfR12Group(stream, code, value) == 0;
    }
    // Writes the groups in order up to the first that fails.
    bool Groups(std::initializer_list<DxfR12Group> groups) {
        for (const DxfR12Group& group : groups) {
            if (!Group(group.code, group.value)) {
                return false;
            }
        }
        return true;
    }
};

// The drawing text with every single-byte character replaced by its full-width form;
// hasDoubleByte says whether the text held a double-byte character.
std::string WidenDxfR12Text(std::string_view text, bool& hasDoubleByte);

// Whether the text (up to its first NUL) holds a double-byte character, as every conversion of
// the entity writer reports it, whatever the text option and the "keep single-byte" setting: the
// first lead byte always starts a character. The collection pass needs only this, not the text.
bool DxfR12TextHasDoubleByte(std::string_view text);

// The style entry of a text, as the collection pass enters it.
DxfR12StyleEntry DxfR12StyleOf(const model::ElementRecord& text);
// The LTYPE record of a line-type entry, scaled by the drawing's line-type scale.
DxfR12LinePattern DxfR12PatternOf(const DxfR12WriteContext& context,
                                  const DxfR12LineTypeEntry& entry);
// The STYLE record of a style entry.
DxfR12TextSizes DxfR12StyleSizes(const DxfR12WriteContext& context, const DxfR12StyleEntry& style);
// The TEXT entity of a text whose converted string has a double-byte character or not.
DxfR12TextSizes DxfR12TextEntitySizes(const DxfR12WriteContext& context,
                                      const model::ElementRecord& text, bool hasDoubleByte);
// Whether the element reaches the file: its values and the points it reaches are numbers, its
// sizes are not finer than the file's reals, and the values the writer derives from it (its line
// type's pattern, the sizes of its TEXT entity and of its STYLE record) are numbers too. The
// collection pass enters nothing of an element that is left out, and the chain pass takes it for
// an end of a chain.
bool DxfR12ElementWritable(const DxfR12WriteContext& context, const model::ElementRecord& record);

// Section writers, in the order the file holds them. Each returns 0, or 1 on a write error.
int WriteDxfR12Header(DxfR12WriteContext& context);
// Fills the line-type and style lists from the records that will be written; the line types
// hold CONTINUOUS, which every layer names, also when no written record is solid.
void CollectDxfR12Tables(DxfR12WriteContext& context);
int WriteDxfR12Tables(DxfR12WriteContext& context);
int WriteDxfR12Blocks(DxfR12WriteContext& context);
// The ENTITIES section and the end-of-file group.
int WriteDxfR12Entities(DxfR12WriteContext& context);

} // namespace exchange
