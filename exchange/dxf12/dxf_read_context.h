#pragma once
// The state that the section readers of one DXF R12 read share: the group stream with its
// current group, the work tables, the options, the results of the last table look-ups, and the
// origin and paper the imported points are taken against. One read owns one context from its
// first group to its exit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/window_clip.h"
#include "exchange/dxf12/dxf_group_reader.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "exchange/dxf12/dxf_work_buffers.h"

namespace exchange {

struct DxfSkippedKind;

// What the look-ups of the last layer and line type left behind.
struct DxfLookupResults {
    uint8_t lineType = 0;   // drawing line type of the last line type applied
    double pitch = 0;       // its pattern length
    bool byBlock = false;   // the last line-type name applied was "BYBLOCK"
    bool layerZero = false; // the last layer applied was "0", under the compatibility mapping
};

// The drawing attributes an entity's layer, line-type and colour groups give.
struct DxfAttributes {
    uint16_t layer = 0;
    uint8_t pen = 0;
    uint8_t lineType = 0;
    double pitch = 0; // dash pitch of lines and arcs
    // The line type is "BYBLOCK": inside a block copy it is the block reference's.
    bool byBlockLineType = false;
};

struct DxfReadContext {
    DxfReadContext(DxfGroupReader& groupReader, DxfWorkBuffers& workTables,
                   const DxfReadOptions& readOptions)
        : reader(groupReader), tables(workTables), options(readOptions) {}

    // Reads the next group into `group`; false when the reader stopped (end of the file, a read
    // error or the user's cancel).
    bool Next() {
        lastStatus = reader.ReadDxfGroup(group);
        return lastStatus == DxfGroupStatus::Read;
    }
    bool At(int16_t code, std::string_view text) const {
        return group.code == code && group.text == text;
    }
    // Counts one unit of work (an element made, or an entity read again for a block copy);
    // false, and the read's work error, once the budget is spent.
    bool SpendWork() {
        if (--workLeft >= 0 && (blockDepth == 0 || --copyWorkLeft >= 0)) {
            return true;
        }
        tooMuchWork = true;
        return false;
    }

    DxfGroupReader& reader;
    DxfGroup group;
    DxfGroupStatus lastStatus = DxfGroupStatus::Read; // of the latest group read
    DxfWorkBuffers& tables;
    const DxfReadOptions& options;

    double lineTypeScale = 1.0; // every pattern length of the file is scaled by it
    double originX = 0;         // subtracted from every imported point
    double originY = 0;
    model::WindowRect paper; // the drawing's paper, for lines without ends
    DxfLookupResults lookup;
    int32_t nextLayerNumber = 1; // given to the next layer numbered on first use
    bool drawingFull = false;    // the element list took no more elements
    int32_t blockDepth = 0;      // block copies being read, one inside the other
    int32_t blockCopies = 0;     // block copies made so far, bounded to keep the read finite
    bool nestingTooDeep = false; // blocks inserted too deep or too often
    // Work the read may still do; block copies and arrays can multiply a small file into more
    // elements than memory holds.
    int64_t workLeft = 0;
    // The part of it block copies may still spend (model::CopyWorkAllowance).
    int64_t copyWorkLeft = 0;
    bool tooMuchWork = false;    // the budget ran out
    bool textSpacingInZ = false; // our own file: a text's group 30 is its character spacing
    // What tells our own writer's files from others', also without its comment: the HEADER's
    // variable names with the version and code page, and the TABLES' table names, in order.
    std::vector<std::string> headerGroups;
    std::vector<std::string> tableNames;
    bool sectionSeen = false; // a SECTION group was met: the file is DXF
    // The entity of the ENTITIES section being read belongs to a paper-space layout (group 67):
    // only model space is drawn, so it and the block copies it places add nothing.
    bool paperSpace = false;
    // Entity kinds of the ENTITIES section passed over, or null when nobody asked.
    std::vector<DxfSkippedKind>* skipped = nullptr;
};

} // namespace exchange
