/*
 * The readers walk the group stream record by record and fill the work tables; the look-ups later
 * search these by name to set an entity's attributes. A record reader leaves the next code-0 group
 * current, so the section loops can act on it without reading again. The line-type scale must be
 * in the context before TABLES is read, because pattern lengths are scaled as they arrive. Without
 * the compatibility mapping, layer numbers and dash forms are settled during reading; with it,
 * layer numbers wait for the first look-up.
 */
#include "exchange/dxf12/dxf_tables.h"

#include <array>

#include "engine/model/layer_display_table.h"
#include "exchange/dxf12/dxf_read_context.h"

namespace exchange {
namespace {

constexpr uint8_t OtherColorPen = 12;
constexpr std::array<uint8_t, 14> CompatPens = {1, 2, 6, 1, 5, 4, 3, 1, 1, 2, 6, 1, 5, 1};

// The drawing's line types: 0 continuous, 1 to 3 dashed with one to three dash-gap pairs, 4 to 7
// the dotted, long-dash and chain forms that the dash analysis picks out.
constexpr int16_t LastPlainLineType = 3;
constexpr int16_t LastLineType = 7;
constexpr int16_t DottedLineType = 4;
constexpr int16_t LongDashLineType = 5;
constexpr int16_t ChainLineType = 6;
constexpr int16_t DoubleChainLineType = 7;

// Calls apply for each group of the current record, up to the next code-0 group, which stays the
// current group. False when the group reader stopped first.
template <typename Apply> bool ForEachRecordGroup(DxfReadContext& context, Apply&& apply) {
    for (;;) {
        // The record's own code-0 group is still current on entry, so the first read moves past it
        // and apply never sees it.
        if (!context.Next()) {
            return false;
        }
        if (context.group.code == 0) {
            return true;
        }
        apply(context.group);
    }
}

bool SkipRecord(DxfReadContext& context) {
    return ForEachRecordGroup(context, [](const DxfGroup&) {});
}

// The dash analysis: a pattern's first dash, as a share of the pattern, tells dots, long dashes
// and chains from plain dashes.
int16_t ClassifyDashes(int16_t lineType, double dash, double patternLength) {
    // Pair counts above 3 are cut first, because 4 to 7 are the numbers of the special forms
    // below.
    if (lineType > LastPlainLineType) {
        lineType = LastPlainLineType;
    }
    // Guards the division; without a pattern length the pair count alone decides.
    if (patternLength == 0) {
        return lineType;
    }
    // With one pair, a dash of 9 in a pattern of 10 gives 0.9 and so the long-dash form; a dash of
    // 0, a dot in DXF, gives 0 and so the dotted form. With 5 of 10 the type stays 1.
    double ratio = dash / patternLength;
    if (lineType == 1 && ratio <= 0.1) {
        return DottedLineType;
    }
    if (lineType == 1 && ratio >= 0.75) {
        return LongDashLineType;
    }
    if (lineType == 2 && ratio >= 0.8) {
        return ChainLineType;
    }
    if (lineType == 3 && ratio >= 0.85) {
        return DoubleChainLineType;
    }
    return lineType;
}

bool ReadLineTypeRecord(DxfReadContext& context) {
    DxfLineTypeRecord dropped;
    DxfLineTypeRecord* record = context.tables.lineTypes.Append();
    // When the table is full the groups still have to be read to reach the next record, so they go
    // into a local record that is thrown away.
    if (record == nullptr) {
        record = &dropped;
    }
    bool firstDash = true;
    return ForEachRecordGroup(context, [&](const DxfGroup& group) {
        switch (group.code) {
        case 2:
            record->name.Assign(group.text);
            break;
        // An odd count rounds down: 5 elements make 2 pairs, and a single element gives 0,
        // continuous.
        case 73:
            // Dash elements come in dash-gap pairs.
            record->lineType = group.integer > 0 ? static_cast<int16_t>(group.integer >> 1) : 0;
            break;
        case 40:
            record->patternLength = group.real * context.lineTypeScale;
            break;
        case 49:
            // Only the first group 49 is classified. It relies on groups 73 and 40 having come
            // before it, as they do in an LTYPE record, since it uses the pair count and the
            // pattern length.
            if (firstDash && !context.options.compatMapping) {
                double dash = context.lineTypeScale * group.real;
                record->lineType = ClassifyDashes(record->lineType, dash, record->patternLength);
            }
            firstDash = false;
            break;
        default:
            break;
        }
    });
}

bool ReadLayerRecord(DxfReadContext& context) {
    DxfLayerTable& layers = context.tables.layers;
    DxfLayerRecord dropped;
    int32_t index = static_cast<int32_t>(layers.Count());
    // The index doubles as the drawing layer number in the direct mapping, so records at or past
    // LayerCount must not enter the table.
    DxfLayerRecord* record = index < model::LayerCount ? layers.Append() : nullptr;
    if (record == nullptr) {
        record = &dropped;
    }
    bool read = ForEachRecordGroup(context, [&](const DxfGroup& group) {
        if (group.code == 2) {
            record->name.Assign(group.text);
        } else if (group.code == 62) {
            record->color = group.integer;
        } else if (group.code == 6) {
            record->lineTypeName.Assign(group.text);
        }
    });
    // -1 marks a layer without a number yet; DxfLayerNumber gives it one on first use. In the
    // direct mapping the third LAYER record gets 2.
    record->layerNumber = context.options.compatMapping ? -1 : index;
    return read;
}

// STYLE records that leave out a size take it from the record before them.
struct StyleSizes {
    double height = 1.0;
    double widthFactor = 1.0;
    double slant = 0.0;
};

bool ReadStyleRecord(DxfReadContext& context, StyleSizes& sizes) {
    DxfStyleRecord dropped;
    DxfStyleRecord* record = context.tables.styles.Append();
    if (record == nullptr) {
        record = &dropped;
    }
    bool read = ForEachRecordGroup(context, [&](const DxfGroup& group) {
        switch (group.code) {
        case 2:
            record->name.Assign(group.text);
            break;
        case 70:
            // The vertical-text flag 4 becomes bit 0.
            record->flags = static_cast<int16_t>(group.integer >> 2);
            break;
        case 40:
            // A height of 0 means in DXF that the style fixes none; 1 then stands until a group 42
            // replaces it.
            sizes.height = group.real == 0 ? 1.0 : group.real;
            break;
        case 41:
            sizes.widthFactor = group.real;
            break;
        case 50:
            sizes.slant = group.real;
            break;
        case 42:
            // The last height used, written after the fixed height.
            sizes.height = group.real;
            break;
        default:
            break;
        }
    });
    // Computed after the last group, so the order of height and width factor does not matter: a
    // factor of 0.8 and a height of 2.5 give a width of 2. The sizes live in the caller and carry
    // over to the next record.
    record->height = sizes.height;
    record->width = sizes.widthFactor * sizes.height;
    record->slant = sizes.slant;
    return read;
}

// Notes a block definition at the offset from which it is read again.
bool IndexBlock(DxfReadContext& context, uint64_t offset) {
    DxfBlockRecord* record = context.tables.blocks.Append();
    if (record != nullptr) {
        record->fileOffset = offset;
    }
    // Stops at the first code-0 group after the block's header, usually its first entity;
    // ReadDxfBlocks then steps over the contents.
    return ForEachRecordGroup(context, [&](const DxfGroup& group) {
        if (group.code == 2 && record != nullptr) {
            record->name.Assign(group.text);
        }
    });
}

} // namespace

int16_t ReadDxfTables(DxfReadContext& context) {
    DxfWorkBuffers& tables = context.tables;
    tables.lineTypes.Clear();
    tables.layers.Clear();
    tables.styles.Clear();
    // Declared outside the loop so that one STYLE record can hand its sizes to the next; each
    // TABLES section starts from the defaults.
    StyleSizes styleSizes;
    if (!context.Next()) {
        return 1;
    }
    for (;;) {
        // Only groups ahead of the first code-0 group come here, since the record readers stop at
        // one.
        if (context.group.code != 0) {
            if (!context.Next()) {
                return 1;
            }
            continue;
        }
        // A reference into the current group, whose text changes as soon as a record reader reads
        // on; compare it before reading, not after.
        const std::string& name = context.group.text;
        bool read = true;
        if (name == "LTYPE") {
            read = ReadLineTypeRecord(context);
        } else if (name == "LAYER") {
            read = ReadLayerRecord(context);
        } else if (name == "STYLE") {
            read = ReadStyleRecord(context, styleSizes);
        } else if (name == "ENDSEC") {
            return 0;
        } else if (name == "TABLE") {
            read = ForEachRecordGroup(context, [&context](const DxfGroup& group) {
                if (group.code == 2) {
                    context.tableNames.push_back(group.text);
                }
            });
        } else {
            // Records of other tables and ENDTAB pass through here.
            read = SkipRecord(context);
        }
        if (!read) {
            return 1;
        }
    }
}

int16_t ReadDxfBlocks(DxfReadContext& context) {
    context.tables.blocks.Clear();
    context.tables.blockElements.Clear();
    // A definition is read again from where reading resumed after the ENDBLK before it.
    uint64_t offset = context.reader.Position();
    if (!context.Next()) {
        return 1;
    }
    for (;;) {
        bool read = true;
        if (context.At(0, "ENDSEC")) {
            return 0;
        }
        if (context.At(0, "BLOCK")) {
            read = IndexBlock(context, offset);
        } else {
            if (context.At(0, "ENDBLK")) {
                // Taken before the next group is read, so the offset lies ahead of the next BLOCK
                // group and a second read meets that group again.
                offset = context.reader.Position();
            }
            read = context.Next();
        }
        if (!read) {
            return 1;
        }
    }
}

int32_t DxfLayerNumber(DxfReadContext& context, std::string_view name) {
    if (name == "0") {
        return 0;
    }
    DxfLayerRecord* record = context.tables.layers.Find(name);
    if (record == nullptr) {
        return 0;
    }
    if (record->layerNumber != -1) {
        return record->layerNumber;
    }
    // Numbers start at 1 because 0 belongs to layer "0" and to unknown names. If the first two
    // layers used stand fifth and second in the table, they get 1 and 2.
    if (context.nextLayerNumber < model::LayerCount) {
        record->layerNumber = context.nextLayerNumber++;
    } else {
        // Stored in the record as well, so later look-ups of this name return 0 at once.
        record->layerNumber = 0;
        context.nextLayerNumber = model::LayerCount;
    }
    return record->layerNumber;
}

void ApplyDxfLayer(DxfReadContext& context, DxfAttributes& attributes, std::string_view name) {
    attributes.layer = static_cast<uint16_t>(DxfLayerNumber(context, name));
    context.lookup.layerZero = false;
    const DxfLayerRecord* record = context.tables.layers.Find(name);
    if (record == nullptr) {
        attributes.pen = 1;
        ApplyDxfLineType(context, attributes, "");
        return;
    }
    if (context.options.compatMapping) {
        context.lookup.layerZero = name == "0";
        attributes.pen = DxfColorToPenCompat(record->color);
    } else {
        attributes.pen = DxfColorToPenDirect(record->color);
    }
    // Replaces the line type, pitch and by-block mark in attributes, so a line type of the
    // entity's own has to be applied after its layer.
    ApplyDxfLineType(context, attributes, record->lineTypeName.View());
}

void ApplyDxfLineType(DxfReadContext& context, DxfAttributes& attributes, std::string_view name) {
    DxfLookupResults& lookup = context.lookup;
    lookup.byBlock = false;
    const DxfLineTypeRecord* record = context.tables.lineTypes.Find(name);
    if (record == nullptr) {
        // Tested only when the table holds no record of that name.
        lookup.byBlock = name == "BYBLOCK";
        lookup.lineType = 0;
        lookup.pitch = 0;
    } else {
        int16_t lineType = record->lineType;
        if (context.options.compatMapping) {
            // A pattern of 5 pairs becomes continuous here, while the direct mapping below accepts
            // numbers up to 7 and turns higher ones into type 3.
            lineType = lineType > LastPlainLineType ? 0 : lineType;
        } else {
            lineType = lineType <= LastLineType ? lineType : LastPlainLineType;
        }
        lookup.lineType = static_cast<uint8_t>(lineType);
        lookup.pitch = record->patternLength;
    }
    attributes.lineType = lookup.lineType;
    attributes.pitch = lookup.pitch;
    attributes.byBlockLineType = lookup.byBlock;
}

void ApplyDxfTextStyle(const DxfReadContext& context, DxfTextStyleValues& values,
                       std::string_view name) {
    const DxfStyleRecord* record = context.tables.styles.Find(name);
    if (record == nullptr) {
        values.flags = 0;
        values.width = 3.0;
        values.height = 3.0;
        values.spacing = 0;
        values.slant = 0;
        return;
    }
    // A style that is found leaves values.spacing as the caller set it; only an unknown name
    // resets it.
    values.flags = static_cast<uint8_t>(record->flags);
    values.width = record->width;
    values.height = record->height;
    values.slant = record->slant;
}

uint8_t DxfColorToPenCompat(int16_t color) {
    // The lower bound is tested first, so a negative colour cannot index the table.
    return color >= 0 && color < static_cast<int16_t>(CompatPens.size()) ? CompatPens[color]
                                                                         : OtherColorPen;
}

uint8_t DxfColorToPenCompatBlock(int16_t color) {
    // Colour 0 has to be caught before the table, whose entry for it is pen 1.
    return color == 0 ? 0 : DxfColorToPenCompat(color);
}

uint8_t DxfColorToPenDirect(int16_t color) {
    // Colour 13 gives pen 13, while 14 and 256 both give pen 12.
    return color >= 0 && color <= 13 ? static_cast<uint8_t>(color) : OtherColorPen;
}

} // namespace exchange
