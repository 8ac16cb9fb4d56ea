#pragma once
// Before a DXF file is imported, its HEADER section tells where the drawing lies: the extents
// ($EXTMIN, $EXTMAX) and the line-type scale ($LTSCALE). ReadDxfExtents derives from them the
// scale at which the drawing fits the current sheet and the smallest ISO A paper that holds it,
// and leaves the import sheet that the DXF R12 reader then works with: every imported point is
// taken relative to the sheet's lower-left corner, and every line-type pattern is scaled by its
// line-type scale. The TABLES section tells whether our own writer wrote the file.

#include <cstdint>
#include <string>

#include "engine/model/drawing_header.h"

namespace exchange {

class DxfGroupReader;
struct DxfGroup;

// A rectangle of drawing units with its size.
struct DxfSheetRecord {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width = 0;
    double height = 0;
};

// What an extents read leaves for the import that follows it. A default sheet has its corner at
// (0, 0), so a file imported without an extents read keeps its coordinates.
struct DxfImportSheet {
    DxfSheetRecord sheet; // the file's extents; (x0, y0) is the import origin
    double lineTypeScale = 1.0;
    // The import options dialog starts from these copies and may change the two above.
    DxfSheetRecord sheetCopy;
    double lineTypeScaleCopy = 1.0;
    model::DrawingHeader header;  // the drawing's header with the paper type chosen for the file
    DxfSheetRecord paperLimits;   // that paper in drawing units
    double unitFactor = 1.0;      // millimetres per unit of the header's unit code
    bool extentsReplaced = false; // the file had no usable extents; defaults stand in
    // The header marked its extents as those of an empty drawing (1e20 to -1e20, as writers that
    // do not measure leave them): the elements read give the sheet.
    bool extentsEmpty = false;
    // The lower corner of the file's limits ($LIMMIN; (0, 0) when the header gives none), where
    // our writers put the sheet's corner.
    double limitsX0 = 0;
    double limitsY0 = 0;
    // The file's APPID table names our own application (OwnApplicationName): our writer wrote it.
    bool ownWriter = false;
};

// Where and how large the drawing is placed by default.
struct DxfExtentsResult {
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    double rotation = 0;
};

constexpr int16_t DxfExtentsDone = 0;
constexpr int16_t DxfExtentsFailed = -1;
// The file holds no code-2 group, so no DXF section.
constexpr int16_t DxfExtentsNotDxf = -2;
// The file ends inside its HEADER section.
constexpr int16_t DxfExtentsCutOff = -3;
// The file is a binary DXF file.
constexpr int16_t DxfExtentsBinary = -4;

// Reads the HEADER section of the file at path against the current drawing. An empty file is
// done at once with nothing changed; a missing file or a read error fail, a binary DXF file is
// refused as such, a file without any code-2 group is not DXF, a HEADER section cut short is cut
// off. fitToDrawing is set when the file is opened as a new drawing: extents of all zeros then
// stand for "none". When the file had no usable extents, the current drawing's paper limits take
// the default ones, so that the file is placed at scale 1. A TABLES section that cannot be read
// leaves the file one of another program's; its reader says what is wrong with it.
int16_t ReadDxfExtents(const std::string& path, bool fitToDrawing, DxfExtentsResult& result,
                       DxfImportSheet& sheet);

// Reads the HEADER section after the code-2 group that opens it, up to its ENDSEC group: 0, or 1
// when the group reader stopped first.
int16_t ReadDxfHeaderExtents(DxfGroupReader& reader, DxfGroup& group, bool fitToDrawing,
                             DxfImportSheet& sheet);

} // namespace exchange
