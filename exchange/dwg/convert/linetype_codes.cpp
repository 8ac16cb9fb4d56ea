// Which of the drawing's eight line types a linetype record of a DWG or DXF file becomes.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/table_records.h"

namespace dwg {
namespace {

constexpr int SolidLine = 0;
constexpr int Dashed = 1;
constexpr int DashDot = 2;
constexpr int DashDoubleDot = 3;
constexpr int Dotted = 4;
constexpr int LongDashed = 5;
constexpr int DashDotA = 6;
constexpr int DashDoubleDotA = 7;
// The legacy mapping knows the first four line types only.
constexpr int HighestLegacyType = DashDoubleDot;

// By the number of dash pairs and the share of the pattern that the first dash takes.
int CodeOfPattern(int pairs, double firstShare) {
    switch (pairs) {
    case 0:
        return SolidLine;
    case 1:
        return firstShare <= 0.1 ? Dotted : firstShare >= 0.75 ? LongDashed : Dashed;
    case 2:
        return firstShare >= 0.8 ? DashDotA : DashDot;
    default:
        return firstShare >= 0.85 ? DashDoubleDotA : DashDoubleDot;
    }
}

} // namespace

int CDwgLinetypeTableRecord::GetLineTypeCode() const {
    const int dashLengths = static_cast<int>(dashes.size());
    if (patternLength <= 0.0 || dashLengths <= 0) {
        return SolidLine;
    }
    const CDwgDatabase* database = GetDatabase();
    const bool legacy = database != nullptr && database->dxfsave5Mode != 0;
    int code = presetLineType;
    if (code == 0) {
        const double scale = database != nullptr ? database->GetLtScale() : 1.0;
        code = legacy ? dashLengths / 2
                      : CodeOfPattern(dashLengths / 2,
                                      (scale * dashes.front().length) / (scale * patternLength));
    }
    if (legacy) {
        return code > HighestLegacyType ? SolidLine : code;
    }
    return code > DashDoubleDotA ? DashDoubleDot : code;
}

double CDwgLinetypeTableRecord::GetScaledPatternLength() const {
    const CDwgDatabase* database = GetDatabase();
    return patternLength * (database != nullptr ? database->GetLtScale() : 1.0);
}

} // namespace dwg
