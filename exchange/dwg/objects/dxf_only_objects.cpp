/*
 * Reads DXF-only objects group by group: each ReadDxf hands the common reader a function that
 * takes the groups its class knows and returns whether it took them. One group code can mean
 * different things in different places, so the readers keep state between groups. A table
 * remembers its latest marker and fills its last cell, a table style fills its last cell style,
 * and a multileader keeps a stack of open blocks. The result therefore depends on the groups
 * coming in file order.
 */
#include "exchange/dwg/objects/dxf_only_objects.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dwg {
namespace {

constexpr int32_t Unset = -1;
constexpr std::string_view TableMarker = "ACDBTABLE";
constexpr std::string_view CellValueMarker = "CELL_VALUE";
constexpr std::string_view ContextBlock = "CONTEXT_DATA{";
constexpr std::string_view LeaderBlock = "LEADER{";
constexpr std::string_view LeaderLineBlock = "LEADER_LINE{";

bool TakeLong(const CDxfGroup& group, int code, int32_t& field) {
    if (group.code != code) {
        return false;
    }
    field = group.integer;
    return true;
}

// The groups of one cell style; false for a group that is none of them.
bool TakeCellStyleGroup(const CDxfGroup& group, DwgTableCellStyle& style) {
    const int code = group.code;
    // Each border property has six consecutive codes, and the offset from the first is the index:
    // 276 sets borderLineweights[2]. The range checks keep the index within 0 to 5.
    if (code >= 274 && code <= 279) {
        style.borderLineweights[static_cast<size_t>(code - 274)] =
            static_cast<int16_t>(group.integer);
        return true;
    }
    if (code >= 284 && code <= 289) {
        style.borderVisibility[static_cast<size_t>(code - 284)] =
            static_cast<int16_t>(group.integer);
        return true;
    }
    if (code >= 64 && code <= 69) {
        style.borderColours[static_cast<size_t>(code - 64)] = static_cast<int16_t>(group.integer);
        return true;
    }
    return TakeReal(group, 140, style.textHeight) || TakeShort(group, 170, style.alignment) ||
           TakeShort(group, 62, style.textColour) || TakeShort(group, 63, style.fillColour) ||
           TakeShort(group, 283, style.fillOn) || TakeLong(group, 90, style.dataType) ||
           TakeLong(group, 91, style.unitType);
}

// Tries the code on a throwaway style, so the answer follows TakeCellStyleGroup and needs no
// second list of codes.
bool IsCellStyleCode(int code) {
    DwgTableCellStyle probe;
    CDxfGroup group;
    group.code = code;
    return TakeCellStyleGroup(group, probe);
}

// The point starts from the present values because a group carries one coordinate at a time; the
// other two are written back as they were.
void TakeXyz(const CDxfGroup& group, int xCode, double& x, double& y, double& z) {
    DwgPoint3 point{x, y, z};
    TakePointGroup(group, xCode, point);
    x = point.x;
    y = point.y;
    z = point.z;
}

// Every code that one of the multileader's blocks takes; outside its block such a group is
// dropped.
bool IsMultiLeaderBlockCode(int code) {
    static constexpr std::array<int, 19> Codes = {10, 20, 30, 11, 21,  31,  12,  22,  32, 40,
                                                  41, 45, 90, 91, 140, 145, 171, 340, 342};
    return std::find(Codes.begin(), Codes.end(), code) != Codes.end();
}

// The y and z codes of a point lie 10 and 20 above its x code: for 11 they are 21 and 31.
bool IsPointGroupOf(int code, int xCode) {
    return code == xCode || code == xCode + 10 || code == xCode + 20;
}

} // namespace

CDwgUnknownObject::CDwgUnknownObject() {
    typeNumber = DwgTypeUnknown;
    classObjectFlag = ClassObjectOther;
}

int CDwgUnknownObject::ReadDxf(CDxfStream& stream) {
    // The name has to be taken before the common reader moves the stream on. The function passed
    // below claims no group, so nothing specific to the unknown class is kept.
    if (stream.Group().code == 0) {
        m_dxfName = stream.Group().text;
    }
    return ReadObjectGroups(*this, stream, [](const CDxfGroup&) { return false; });
}

CDwgTable::CDwgTable() {
    SetEntityType(*this, DwgTypeAcadTable);
}

std::string CDwgTable::CellText(const std::string& text) const {
    const CDwgDatabase* database = GetDatabase();
    // Without a database the Unicode escapes stay as they are. The caret codes are undone either
    // way, after any Unicode decoding.
    const bool decode = database != nullptr && database->dxfsave9Mode == 1;
    return CDxfStream::UnescapeCaret(decode ? CDxfStream::DecodeUnicodeEscapes(text) : text);
}

// The groups that belong to the current cell; a cell group before the first 171 is dropped. A
// cell text longer than 250 characters comes in chunks (groups 2 or 3) ended by its group 1.
bool CDwgTable::TakeCellGroup(const CDxfGroup& group, const std::string& marker,
                              std::string& chunks) {
    CDwgTableCell* cell = cells.empty() ? nullptr : cells.back().get();
    // Before the first 171 the values land in this throwaway cell, so the cases below need no null
    // check and still report the group as taken.
    CDwgTableCell ignored;
    CDwgTableCell& target = cell != nullptr ? *cell : ignored;
    switch (group.code) {
    case 172:
        target.cellFlag = group.integer;
        return true;
    case 173:
        target.mergedFlag = group.integer;
        return true;
    case 174:
        target.autofitFlag = group.integer;
        return true;
    case 175:
        target.spanWidth = group.integer;
        return true;
    case 176:
        target.spanHeight = group.integer;
        return true;
    case 177:
        target.overrideFlag = group.integer;
        return true;
    case 178:
        target.virtualEdgeFlag = group.integer;
        return true;
    case 145:
        target.rotation = group.real;
        return true;
    case 140:
        target.alignment = static_cast<int32_t>(group.real);
        return true;
    case 170:
        target.alignment = group.integer;
        return true;
    case 64:
        target.colour = group.integer;
        return true;
    case 1:
        // The chunks are joined before decoding, so an escape split between two of them is decoded
        // whole. Clearing them keeps this text out of the next group 1.
        target.text = CellText(chunks + group.text);
        chunks.clear();
        return true;
    case 91:
        // Inside a cell value the group supplies text. Elsewhere only its lowest bit is kept: 3
        // becomes 1, and 6 becomes 0.
        if (marker == CellValueMarker) {
            target.text = CellText(group.text);
        } else {
            target.overrideFlag = group.integer & 1;
        }
        return true;
    case 302:
        // Files of 2007 and later may hold a cell's text only in its value's formatted string.
        if (marker != CellValueMarker) {
            return false;
        }
        // A text already read for the cell wins over the formatted string, while a group 1 that
        // comes later still overwrites it.
        if (target.text.empty()) {
            target.text = CellText(group.text);
        }
        return true;
    default:
        return false;
    }
}

int CDwgTable::ReadDxf(CDxfStream& stream) {
    // -1 marks a count not read yet; one that is still unset after the reading becomes 0.
    rowCount = Unset;
    columnCount = Unset;
    bool rowCountRead = false;
    std::string marker;
    std::string chunks;
    const int result = ReadEntityGroups(*this, stream, [&](const CDxfGroup& group) {
        switch (group.code) {
        case 100:
        case 301:
        case 304:
            // Upper case makes the comparisons independent of the file's spelling: AcDbTable
            // matches TableMarker. Each of these groups replaces the marker, so CELL_VALUE holds
            // only until the next one.
            marker = CDxfStream::ToUpper(group.text);
            return true;
        case 171:
            cells.push_back(std::make_unique<CDwgTableCell>());
            cells.back()->cellType = group.integer;
            // Chunks that the previous cell did not end with a group 1 must not run into this
            // cell's text.
            chunks.clear();
            return true;
        case 91:
            // The first 91 is the row count, whatever the marker; later ones go to the current
            // cell.
            if (!rowCountRead) {
                rowCountRead = true;
                rowCount = group.integer;
                return true;
            }
            return TakeCellGroup(group, marker, chunks);
        case 92:
            // Only the first 92 under the table's own marker sets the column count; others are
            // taken and dropped, so they cannot change it.
            if (marker == TableMarker && columnCount == Unset) {
                columnCount = group.integer;
            }
            return true;
        case 141:
            rowHeights.push_back(group.real);
            return true;
        case 142:
            columnWidths.push_back(group.real);
            return true;
        case 342:
            tableStyleRef = HandleFromDxf(group.text, HandleCodePlain);
            return true;
        case 343:
            blockRecordRef = HandleFromDxf(group.text, HandleCodePlain);
            return true;
        case 310:
            return true;
        case 2:
            // Group 2 names the table's block until the first cell exists, and from then on
            // carries a piece of cell text.
            if (cells.empty()) {
                blockName = group.text;
            } else {
                chunks += group.text;
            }
            return true;
        case 3:
            if (cells.empty()) {
                return false;
            }
            chunks += group.text;
            return true;
        case 90:
            valueFlag = group.integer;
            return true;
        case 93:
        case 94:
        case 95:
        case 96:
            // The offset from 93 is the index: 95 sets overrideFlags[2].
            overrideFlags[static_cast<size_t>(group.code - 93)] = group.integer;
            return true;
        default:
            break;
        }
        if (IsPointGroupOf(group.code, 10)) {
            TakeXyz(group, 10, insertionX, insertionY, insertionZ);
            return true;
        }
        if (IsPointGroupOf(group.code, 11)) {
            TakeXyz(group, 11, directionX, directionY, directionZ);
            return true;
        }
        return TakeShort(group, 280, value280) || TakeShort(group, 281, value281) ||
               TakeCellGroup(group, marker, chunks);
    });
    rowCount = rowCount == Unset ? 0 : rowCount;
    columnCount = columnCount == Unset ? 0 : columnCount;
    return result;
}

CDwgTableStyle::CDwgTableStyle() {
    SetEntityType(*this, DwgTypeTableStyle);
}

int CDwgTableStyle::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        // Opens a new cell style, which receives the cell style groups up to the next group 7.
        case 7:
            cellStyles.push_back(std::make_unique<DwgTableCellStyle>());
            cellStyles.back()->textStyleName = group.text;
            return true;
        case 3:
            description = group.text;
            return true;
        default:
            break;
        }
        // Tried ahead of the cell styles, so these codes set the table style itself even after a
        // group 7.
        if (TakeShort(group, 70, flowDirection) || TakeShort(group, 71, flags) ||
            TakeReal(group, 40, horizontalMargin) || TakeReal(group, 41, verticalMargin) ||
            TakeShort(group, 280, value280) || TakeShort(group, 281, value281)) {
            return true;
        }
        if (cellStyles.empty()) {
            // There is no style to fill yet: a cell style group is reported as taken but its value
            // is dropped, and other codes return false.
            return IsCellStyleCode(group.code);
        }
        return TakeCellStyleGroup(group, *cellStyles.back());
    });
}

CDwgMultiLeader::CDwgMultiLeader() {
    SetEntityType(*this, DwgTypeMultiLeader);
}

bool CDwgMultiLeader::TakeContextGroup(const CDxfGroup& group) {
    if (IsPointGroupOf(group.code, 10)) {
        TakeXyz(group, 10, contextX, contextY, contextZ);
        return true;
    }
    if (IsPointGroupOf(group.code, 12)) {
        TakeXyz(group, 12, textX, textY, textZ);
        return true;
    }
    if (group.code == 340) {
        textStyleRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    }
    // A 304 arrives here only as annotation text; one that reads LEADER_LINE{ has already opened a
    // block in ReadDxf.
    if (group.code == 304) {
        textContents = group.text;
        return true;
    }
    return TakeReal(group, 40, contextScale) || TakeReal(group, 41, textHeight) ||
           TakeReal(group, 140, arrowheadSize) || TakeReal(group, 145, contextValueC) ||
           TakeShort(group, 171, textAttachment) || TakeLong(group, 90, contextValue90) ||
           TakeReal(group, 45, lineSpacingFactor);
}

bool CDwgMultiLeader::TakeLeaderGroup(const CDxfGroup& group) {
    // leaders is not empty here: Block::Leader comes only from OpenBlock, which adds the root
    // first, and another leader can open only once this one is closed.
    DwgMultiLeaderRoot& root = leaders.back();
    if (IsPointGroupOf(group.code, 10)) {
        TakeXyz(group, 10, root.landingX, root.landingY, root.landingZ);
        return true;
    }
    if (IsPointGroupOf(group.code, 11)) {
        TakeXyz(group, 11, root.doglegDirectionX, root.doglegDirectionY, root.doglegDirectionZ);
        return true;
    }
    return TakeReal(group, 40, root.doglegLength);
}

// A vertex is its groups 10 and 20, each counted against the bound.
bool CDwgMultiLeader::TakeLeaderLineGroup(const CDxfGroup& group) {
    DwgMultiLeaderLine& line = leaders.back().lines.back();
    std::vector<double>* list = group.code == 10 ? &line.x : group.code == 20 ? &line.y : nullptr;
    if (list == nullptr) {
        // The z coordinate is taken but not kept, as a leader line stores x and y only.
        return group.code == 30;
    }
    // The bound covers all leader lines of the object together: 2 * 100000 admits 200000
    // coordinates, x and y counting as one each. Beyond it the groups are still taken, but the
    // lists stop growing.
    if (m_coordinateCount < 2 * MostVertices) {
        list->push_back(group.real);
        ++m_coordinateCount;
    }
    return true;
}

bool CDwgMultiLeader::TakeTopGroup(const CDxfGroup& group) {
    if (group.code == 342) {
        arrowBlockRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    }
    return TakeLong(group, 90, topValue90) || TakeLong(group, 91, leaderLineColour);
}

// A leader opens inside the context block and a leader line inside a leader, each within the
// bounds of their counts; any other block's groups are dropped.
CDwgMultiLeader::Block CDwgMultiLeader::OpenBlock(Block outer, const std::string& name) {
    if (outer == Block::Top && name == ContextBlock) {
        return Block::Context;
    }
    // Once 1000 leaders exist, a further one becomes Other, and since leader lines open only
    // inside a Leader, its lines are dropped with it.
    if (outer == Block::Context && name == LeaderBlock && leaders.size() < MostLeaderRoots) {
        leaders.emplace_back();
        return Block::Leader;
    }
    if (outer == Block::Leader && name == LeaderLineBlock && m_lineCount < MostLeaderLines) {
        ++m_lineCount;
        leaders.back().lines.emplace_back();
        return Block::LeaderLine;
    }
    return Block::Other;
}

bool CDwgMultiLeader::TakeBlockGroup(Block block, const CDxfGroup& group) {
    switch (block) {
    case Block::Top:
        return TakeTopGroup(group);
    case Block::Context:
        return TakeContextGroup(group);
    case Block::Leader:
        return TakeLeaderGroup(group);
    case Block::LeaderLine:
        return TakeLeaderLineGroup(group);
    // ReadDxf afterwards drops the group if IsMultiLeaderBlockCode knows its code.
    case Block::Other:
        break;
    }
    return false;
}

int CDwgMultiLeader::ReadDxf(CDxfStream& stream) {
    if (const CDwgDatabase* database = GetDatabase()) {
        // The default text style has to be set before the reading, so that a group 340 in the
        // context block can replace it.
        textStyleRef = WithCode(database->GetStandardStyleHandle(), HandleCodeHardPointer);
    }
    // The open blocks, innermost last; a block nested deeper than the bound counts only in
    // deeperBlocks, so that its closing does not close its outer block.
    std::vector<Block> blocks;
    size_t deeperBlocks = 0;
    const auto current = [&] {
        return deeperBlocks > 0 ? Block::Other : blocks.empty() ? Block::Top : blocks.back();
    };
    const int result = ReadEntityGroups(*this, stream, [&](const CDxfGroup& group) {
        // 300 and 302 open a block whatever their text. 304 does so only with LEADER_LINE{,
        // because in the context block it otherwise holds the annotation's text.
        const bool opens = group.code == 300 || group.code == 302 ||
                           (group.code == 304 && group.text == LeaderLineBlock);
        if (opens) {
            // With 16 blocks open, a 17th only raises deeperBlocks to 1; its closing lowers that
            // to 0 and leaves the 16 as they were.
            if (deeperBlocks > 0 || blocks.size() >= DeepestBlockNesting) {
                ++deeperBlocks;
            } else {
                // An unrecognised block is pushed too, as Other, so that its closing group removes
                // it and not the block around it.
                blocks.push_back(OpenBlock(current(), group.text));
            }
            return true;
        }
        // Each closing code closes the innermost block without being matched to the code that
        // opened it; with no block open it does nothing.
        if (group.code == 301 || group.code == 303 || group.code == 305) {
            if (deeperBlocks > 0) {
                --deeperBlocks;
            } else if (!blocks.empty()) {
                blocks.pop_back();
            }
            return true;
        }
        // These two are taken in whatever block they stand, ahead of the choice by block.
        if (TakeShort(group, 174, value174) || TakeShort(group, 290, value290)) {
            return true;
        }
        // The open block is asked first. A 45 at the top level is refused by TakeTopGroup, then
        // found in the code list and dropped as taken.
        return TakeBlockGroup(current(), group) || IsMultiLeaderBlockCode(group.code);
    });
    const CDwgDatabase* database = GetDatabase();
    // The text is decoded once, after the reading, and stays undecoded when the reading failed.
    if (result == 0 && database != nullptr && database->dxfsave9Mode == 1) {
        textContents = CDxfStream::DecodeUnicodeEscapes(textContents);
    }
    return result;
}

} // namespace dwg
