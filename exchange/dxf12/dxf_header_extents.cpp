#include "exchange/dxf12/dxf_header_extents.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/model/drawing_state.h"
#include "engine/model/paper_table.h"
#include "exchange/dxf12/dxf_byte_source.h"
#include "exchange/dxf12/dxf_group_reader.h"
#include "exchange/text/own_application.h"

namespace exchange {
namespace {

// The sheet that stands in for missing extents: an A3 sheet in hundredths of a millimetre.
constexpr DxfSheetRecord DefaultExtents{0, 0, 42000, 29700, 42000, 29700};
// Extents of a new drawing opened as such, written by some programs instead of zeros.
constexpr double HugeExtent = 1e9;
constexpr DxfSheetRecord HugeDefaultExtents{0, 0, 10000000, 10000000, 10000000, 10000000};
// The value with which a writer marks the extents of an empty drawing.
constexpr double EmptyExtent = 1e20;

// ISO A papers by index (A0 to A4); a paper type is its index + 1.
struct IsoPaper {
    double width;
    double height;
};
constexpr std::array<IsoPaper, 5> IsoAPapers = {IsoPaper{1189, 841}, IsoPaper{841, 594},
                                                IsoPaper{594, 420}, IsoPaper{420, 297},
                                                IsoPaper{297, 210}};

DxfSheetRecord FromLimits(const model::WindowLimits& limits) {
    return {limits.x0, limits.y0, limits.x1, limits.y1, limits.width, limits.height};
}

model::WindowLimits ToLimits(const DxfSheetRecord& sheet) {
    return {sheet.x0, sheet.y0, sheet.x1, sheet.y1, sheet.width, sheet.height};
}

double UnitFactorOf(uint16_t unitCode) {
    switch (unitCode) {
    case model::UnitMetre:
        return 1000.0;
    case model::UnitInch:
        return 25.4;
    default:
        return 1.0;
    }
}

// The drawing scale of a header: drawing units of its unit per millimetre of paper.
double DrawingScaleOf(const model::DrawingHeader& header) {
    double scale = header.scaleNumerator / header.scaleDenominator;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// Extents beyond this size are no drawing's: a hostile or broken header.
constexpr double MaxHeaderExtent = 1e12;

bool IsEmptyMark(double x, double y) {
    return (x == EmptyExtent && y == EmptyExtent) || (x == -EmptyExtent && y == -EmptyExtent);
}

bool IsUsableExtent(double value) {
    return std::isfinite(value) && std::fabs(value) <= MaxHeaderExtent;
}

// Extents that are not finite or lie beyond any drawing's size would move every element out of
// reach; unless they are the writer's empty mark, which has its own rule. Corners given the
// wrong way round are usable: they are put in order.
bool AreBrokenExtents(const DxfSheetRecord& s) {
    if (IsEmptyMark(s.x0, s.y0) || IsEmptyMark(s.x1, s.y1)) {
        return false;
    }
    return !IsUsableExtent(s.x0) || !IsUsableExtent(s.y0) || !IsUsableExtent(s.x1) ||
           !IsUsableExtent(s.y1);
}

void SetLineTypeScale(DxfImportSheet& state, double scale) {
    state.lineTypeScale = scale;
    state.lineTypeScaleCopy = scale;
}

void SetSheet(DxfImportSheet& state, const DxfSheetRecord& sheet) {
    state.sheet = sheet;
    state.sheetCopy = sheet;
}

// Values of the variable named by the current code-9 group, up to the next code 0 or 9.
bool ReadVariable(DxfGroupReader& reader, DxfGroup& group, DxfImportSheet& state) {
    std::string name = group.text;
    for (;;) {
        if (reader.ReadDxfGroup(group) != DxfGroupStatus::Read) {
            return false;
        }
        if (group.code == 0 || group.code == 9) {
            return true;
        }
        bool coordinate = group.code == 10 || group.code == 20;
        if (name == "$EXTMIN" && coordinate) {
            (group.code == 10 ? state.sheet.x0 : state.sheet.y0) = group.real;
        } else if (name == "$EXTMAX" && coordinate) {
            (group.code == 10 ? state.sheet.x1 : state.sheet.y1) = group.real;
        } else if (name == "$LIMMIN" && coordinate && IsUsableExtent(group.real)) {
            (group.code == 10 ? state.limitsX0 : state.limitsY0) = group.real;
        } else if (name == "$LTSCALE" && group.code == 40) {
            SetLineTypeScale(state, group.real);
        }
    }
}

// Corners the wrong way round (as some writers leave a drawing they did not measure) or beyond
// any real drawing (a library file's 1e10) say nothing of where the entities lie.
bool AreUnsetExtents(const DxfSheetRecord& s) {
    if (IsEmptyMark(s.x0, s.y0) || IsEmptyMark(s.x1, s.y1)) {
        return false;
    }
    const bool absurd = std::fabs(s.x0) > HugeExtent || std::fabs(s.y0) > HugeExtent ||
                        std::fabs(s.x1) > HugeExtent || std::fabs(s.y1) > HugeExtent;
    return absurd || s.x0 > s.x1 || s.y0 > s.y1;
}

// Extents that a writer left empty, that a new drawing carries, or that are broken give way to
// defaults; the fit to the drawing then takes the extents of the entities. Extents that cannot
// be the drawing's count as left empty.
void ReplaceMissingExtents(bool fitToDrawing, DxfImportSheet& state) {
    DxfSheetRecord& s = state.sheet;
    if (AreBrokenExtents(s)) {
        SetSheet(state, DefaultExtents);
        state.extentsReplaced = true;
        return;
    }
    if (AreUnsetExtents(s)) {
        SetSheet(state, DefaultExtents);
        state.extentsReplaced = true;
        state.extentsEmpty = true;
        return;
    }
    if (fitToDrawing && s.x0 == 0) {
        const DxfSheetRecord* replacement = nullptr;
        if (s.y0 == 0 && s.x1 == 0 && s.y1 == 0) {
            replacement = &DefaultExtents;
        } else if (s.y0 == 0 && s.x1 == HugeExtent && s.y1 == HugeExtent) {
            replacement = &HugeDefaultExtents;
        }
        if (replacement != nullptr) {
            SetSheet(state, *replacement);
            SetLineTypeScale(state, 1.0);
            state.extentsReplaced = true;
            return;
        }
    }
    state.extentsEmpty = IsEmptyMark(s.x0, s.y0) || IsEmptyMark(s.x1, s.y1);
    if (IsEmptyMark(s.x0, s.y0)) {
        s.x0 = 0;
        s.y0 = 0;
        state.extentsReplaced = true;
    }
    if (IsEmptyMark(s.x1, s.y1)) {
        s.x1 = DefaultExtents.x1;
        s.y1 = DefaultExtents.y1;
        state.extentsReplaced = true;
    }
}

// The smallest of A4, A3, A2 and A1 that holds the extents at the drawing's scale, else A0.
void ChoosePaper(DxfImportSheet& state) {
    double unit = UnitFactorOf(state.header.unitCode);
    double scale = DrawingScaleOf(state.header);
    double w = state.sheet.width * unit / scale;
    double h = state.sheet.height * unit / scale;
    size_t index = 0;
    for (size_t i = IsoAPapers.size() - 1; i >= 1; --i) {
        if (IsoAPapers[i].width >= w && IsoAPapers[i].height >= h) {
            index = i;
            break;
        }
    }
    const IsoPaper& paper = IsoAPapers[index];
    state.header.paperType = static_cast<uint16_t>(index + 1);
    state.unitFactor = unit;
    double width = scale * paper.width / unit;
    double height = scale * paper.height / unit;
    state.paperLimits = {0, 0, width, height, width, height};
}

// Width and height made positive by exchanging the corners.
void OrderCorners(DxfSheetRecord& s) {
    if (s.width < 0) {
        s.width = -s.width;
        std::swap(s.x0, s.x1);
    }
    if (s.height < 0) {
        s.height = -s.height;
        std::swap(s.y0, s.y1);
    }
}

double FitScale(const DxfSheetRecord& sheet, const model::WindowLimits& paper) {
    double scale =
        sheet.width > sheet.height ? paper.width / sheet.width : paper.height / sheet.height;
    // A sheet without size has no scale; the file is then taken as it is.
    return std::isfinite(scale) && scale != 0 ? scale : 1.0;
}

// Reads up to the first code-2 group; false on a read failure or when the file ends first.
bool FindFirstName(DxfGroupReader& reader, DxfGroup& group) {
    do {
        if (reader.ReadDxfGroup(group) != DxfGroupStatus::Read) {
            return false;
        }
    } while (group.code != 2);
    return true;
}

// Reads on from the end of the HEADER section through the CLASSES and TABLES sections: true when
// a record of the APPID table names our own application. Any other section ends the search, as
// does a group that cannot be read.
bool NamesOwnApplication(DxfGroupReader& reader, DxfGroup& group) {
    bool sectionStarts = false;
    bool tableStarts = false;
    std::string table;
    while (reader.ReadDxfGroup(group) == DxfGroupStatus::Read) {
        if (group.code == 0) {
            if (group.text == "EOF") {
                return false;
            }
            sectionStarts = group.text == "SECTION";
            tableStarts = group.text == "TABLE";
            if (group.text == "ENDTAB") {
                table.clear();
            }
        } else if (group.code == 2 && sectionStarts) {
            if (group.text != "CLASSES" && group.text != "TABLES") {
                return false;
            }
            sectionStarts = false;
        } else if (group.code == 2 && tableStarts) {
            table = group.text;
            tableStarts = false;
        } else if (group.code == 2 && table == "APPID" && group.text == OwnApplicationName) {
            return true;
        }
    }
    return false;
}

} // namespace

int16_t ReadDxfHeaderExtents(DxfGroupReader& reader, DxfGroup& group, bool fitToDrawing,
                             DxfImportSheet& state) {
    SetSheet(state, DefaultExtents);
    state.extentsReplaced = false;
    state.extentsEmpty = false;
    state.limitsX0 = 0;
    state.limitsY0 = 0;
    SetLineTypeScale(state, 1.0);
    if (reader.ReadDxfGroup(group) != DxfGroupStatus::Read) {
        return 1;
    }
    while (group.code != 0 || group.text != "ENDSEC") {
        bool read = group.code == 9 ? ReadVariable(reader, group, state)
                                    : reader.ReadDxfGroup(group) == DxfGroupStatus::Read;
        if (!read) {
            return 1;
        }
    }
    ReplaceMissingExtents(fitToDrawing, state);
    DxfSheetRecord& s = state.sheet;
    s.width = s.x1 - s.x0;
    s.height = s.y1 - s.y0;
    state.sheetCopy = s;
    if (state.extentsReplaced) {
        model::GlobalDrawingState().document.paperLimits = ToLimits(s);
    }
    ChoosePaper(state);
    return 0;
}

int16_t ReadDxfExtents(const std::string& path, bool fitToDrawing, DxfExtentsResult& result,
                       DxfImportSheet& state) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 && !error) {
        return DxfExtentsDone;
    }
    model::DocumentState& document = model::GlobalDrawingState().document;
    state.header = document.header;
    SetSheet(state, FromLimits(document.paperLimits));
    SetLineTypeScale(state, 1.0);

    DxfFileSource source;
    if (!source.Open(path)) {
        return DxfExtentsFailed;
    }
    if (IsBinaryDxf(source)) {
        return DxfExtentsBinary;
    }
    DxfGroupReader reader(source);
    DxfGroup group;
    if (!FindFirstName(reader, group)) {
        return reader.InputFailed() ? DxfExtentsFailed : DxfExtentsNotDxf;
    }
    // Our writers start with the HEADER section; the tables of a file that does not are not
    // searched.
    const bool header = group.text == "HEADER";
    if (header && ReadDxfHeaderExtents(reader, group, fitToDrawing, state) != 0) {
        return reader.InputFailed() ? DxfExtentsFailed : DxfExtentsCutOff;
    }
    state.ownWriter = header && NamesOwnApplication(reader, group);
    source.Close();

    DxfSheetRecord& s = state.sheet;
    OrderCorners(s);
    double scale = FitScale(s, document.paperLimits);
    s.width = s.x1 - s.x0;
    s.height = s.y1 - s.y0;
    state.lineTypeScaleCopy = state.lineTypeScale;
    state.sheetCopy = s;
    result = {s.x0, s.y0, scale, 0};
    return DxfExtentsDone;
}

} // namespace exchange
