// The records of MLINE and MLINESTYLE: one description of each DWG record's fields that the
// decoder and the encoder both run, and one DXF group table of each that the reader and the
// writer both run. A multiline's vertices and a style's lines are lists behind counts: their
// groups are taken by hooks beside the tables, and the single-byte line counts refuse more than
// 255 lines on write, as they refuse a vertex holding fewer parameter records than its style's
// lines, since the counts would disagree with what follows them.

#include "exchange/dwg/objects/multilines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/table_controls.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace dwg {
namespace {

// The fewest bits of a BD and of a BS.
constexpr int MLineRealBits = 2;
constexpr int MLineShortBits = 2;
// A vertex record without parameters: nine BD.
constexpr int MLineVertexBits = 9 * MLineRealBits;
// What a single-byte line count can state.
constexpr int MaxLines = 255;

// DXF group 70 bits of a multiline style and the bits they stand for in DWG records.
constexpr std::array<std::pair<int32_t, int16_t>, 8> StyleFlagBits = {{
    {1, 2},
    {2, 1},
    {16, 16},
    {32, 64},
    {64, 32},
    {256, 256},
    {512, 1024},
    {1024, 512},
}};

bool LineCountFits(int count) {
    return count >= 0 && count <= MaxLines;
}

// A BS count, checked against the bits left, then that many BD; the writer's count is the
// list's size.
template <typename V> bool MLineReals(V& v, std::vector<double>& values) {
    int16_t count = static_cast<int16_t>(values.size());
    if (!v.OnWrite([&] { return values.size() <= static_cast<size_t>(INT16_MAX); }) ||
        !v.BS(count) || !v.Fits(count, MLineRealBits)) {
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        if (!v.BDAt(values, i)) {
            return false;
        }
    }
    return true;
}

constexpr auto MLineParamsFields = [](auto& v, CDwgMLineParams& parameters) {
    return MLineReals(v, parameters.segmentParameters) &&
           MLineReals(v, parameters.areaFillParameters);
};

template <typename V> bool MLineVertexFields(V& v, CDwgMLineVertex& vertex, int lines) {
    if (!v.BD3(vertex.point) || !v.BD3(vertex.vertexDirection) || !v.BD3(vertex.miterDirection)) {
        return false;
    }
    for (int i = 0; i < lines; ++i) {
        if (!v.ItemAt(vertex.lines, i, MLineParamsFields)) {
            return false;
        }
    }
    return true;
}

// A vertex count larger than the bits left can hold fails before any vertex is read.
template <typename V> bool MLineVertices(V& v, CDwgMLine& e) {
    const int lines = std::max<int>(e.linesInStyle, 0);
    if (e.vertexCountRead > 0 &&
        !v.Fits(e.vertexCountRead, MLineVertexBits + lines * 2 * MLineShortBits)) {
        return false;
    }
    for (int i = 0; i < e.vertexCountRead; ++i) {
        if (!v.ItemAt(e.vertices, i, [lines](auto& w, CDwgMLineVertex& vertex) {
                return MLineVertexFields(w, vertex, lines);
            })) {
            return false;
        }
    }
    return true;
}

constexpr auto MLineFields = [](auto& v, CDwgMLine& e) {
    return v.BD(e.scale) && v.RC(e.justification) && v.BD3(e.basePoint) && v.BD3(e.extrusion) &&
           v.BS(e.openClosed) && v.OnWrite([&] { return LineCountFits(e.linesInStyle); }) &&
           v.RCU(e.linesInStyle) &&
           v.OnWrite([&] { return CountFits(e.vertexCountRead, e.GetVertexCount()); }) &&
           v.BS(e.vertexCountRead) && MLineVertices(v, e);
};

constexpr auto MLineHandles = [](auto& v, CDwgMLine& e) { return v.H(e.styleHandle); };

// The writer refuses a style whose lists hold fewer lines than its count.
bool StyleLinesHeld(const CDwgMLineStyle& e) {
    const auto held = [&](size_t size) {
        return CountFits(e.lineCount, static_cast<int64_t>(size));
    };
    return LineCountFits(e.lineCount) && held(e.lineOffsets.size()) && held(e.lineColours.size()) &&
           held(e.lineLinetypes.size());
}

constexpr auto MLineStyleFields = [](auto& v, CDwgMLineStyle& e) {
    if (!v.OnWrite([&] { return StyleLinesHeld(e); }) || !v.TV(e.name) || !v.TV(e.description) ||
        !v.BS(e.flags) || !v.BS(e.fillColour) || !v.BD(e.startAngle) || !v.BD(e.endAngle) ||
        !v.RCU(e.lineCount)) {
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(e.lineCount); ++i) {
        if (!v.BDAt(e.lineOffsets, i) || !v.BSAt(e.lineColours, i) || !v.BSAt(e.lineLinetypes, i)) {
            return false;
        }
    }
    return true;
};

// A count group and one 41 per parameter.
void WriteMLineParameters(DxfRecordWriter& w, int countCode, const std::vector<double>& values) {
    w.Int(countCode, static_cast<int32_t>(values.size()));
    for (const double value : values) {
        w.Real(41, value);
    }
}

// A vertex's point and directions, then per line the segment and the area-fill parameters, the
// area-fill ones in 41 too: the reader takes the 41 groups after a 75 as area-fill parameters.
void WriteMLineVertices(DxfRecordWriter& w, CDwgMLine& e) {
    for (int32_t i = 0; i < e.GetVertexCount(); ++i) {
        const CDwgMLineVertex& vertex = *e.GetVertex(i);
        w.Point(11, vertex.point)
            .Point(12, vertex.vertexDirection)
            .Point(13, vertex.miterDirection);
        for (int line = 0; line < vertex.lines.GetCount(); ++line) {
            const CDwgMLineParams& parameters = *vertex.lines.GetAt(line);
            WriteMLineParameters(w, 74, parameters.segmentParameters);
            WriteMLineParameters(w, 75, parameters.areaFillParameters);
        }
    }
}

// Without a linetype control every line's linetype goes out as "ByLayer".
void WriteStyleLines(DxfRecordWriter& w, CDwgMLineStyle& e) {
    const CDwgDatabase* database = e.GetDatabase();
    const auto* linetypes =
        database != nullptr
            ? dynamic_cast<const CDwgLinetypeControl*>(database->GetLinetypeControl())
            : nullptr;
    const size_t count =
        std::min({static_cast<size_t>(std::max<int16_t>(e.lineCount, 0)), e.lineOffsets.size(),
                  e.lineColours.size(), e.lineLinetypes.size()});
    w.Int(71, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        w.Real(49, e.lineOffsets[i])
            .Int(62, e.lineColours[i])
            .Text(6, linetypes != nullptr ? linetypes->GetLinetypeName(e.lineLinetypes[i])
                                          : std::string("ByLayer"));
    }
}

using MLineRows = DxfGroups<CDwgMLine>;
using StyleRows = DxfGroups<CDwgMLineStyle>;

// The style's name goes out when the style is found, its handle always (as held); 71 and 72
// follow from the vertices held. The reader's hooks take the name, 71 and the vertices.
constexpr auto MLineGroups = std::to_array({
    MLineRows::Marker("AcDbMline"),
    MLineRows::Written(2,
                       [](DxfRecordWriter& w, CDwgMLine& e) {
                           if (const CDwgObject* style =
                                   FindReferencedRecord(e, e.styleHandle, DwgTypeMLineStyle)) {
                               w.Text(2, style->GetRecordName());
                           }
                       }),
    MLineRows::WrittenBy(MLineRows::Handle(340, &CDwgMLine::styleHandle),
                         [](DxfRecordWriter& w, CDwgMLine& e) { w.Handle(340, e.styleHandle); }),
    MLineRows::Real(40, &CDwgMLine::scale),
    MLineRows::Short(70, &CDwgMLine::justification),
    MLineRows::Written(71,
                       [](DxfRecordWriter& w, CDwgMLine& e) {
                           w.Int(71, (e.GetVertexCount() > 0 ? 1 : 0) +
                                         (e.openClosed == MLineClosed ? 2 : 0));
                       }),
    MLineRows::WrittenBy(MLineRows::Short(72, &CDwgMLine::vertexCountRead),
                         [](DxfRecordWriter& w, CDwgMLine& e) { w.Int(72, e.GetVertexCount()); }),
    MLineRows::Short(73, &CDwgMLine::linesInStyle),
    MLineRows::Point(10, &CDwgMLine::basePoint),
    MLineRows::Point(210, &CDwgMLine::extrusion),
    MLineRows::Written(11, WriteMLineVertices),
});

// Only whole lines go out, 71 counting them; a linetype index goes out as its name. The reader's
// hook takes the flags, the fill colour and the lines.
constexpr auto StyleGroups = std::to_array({
    StyleRows::HandleAs(330, &CDwgMLineStyle::parentHandle, HandleCodeSoftPointer),
    StyleRows::Marker("AcDbMlineStyle"),
    StyleRows::Text(2, &CDwgMLineStyle::name),
    StyleRows::Written(70, [](DxfRecordWriter& w,
                              CDwgMLineStyle& e) { w.Int(70, SwapMLineStyleFlagLayout(e.flags)); }),
    StyleRows::Text(3, &CDwgMLineStyle::description),
    StyleRows::Written(62, [](DxfRecordWriter& w, CDwgMLineStyle& e) { w.Int(62, e.fillColour); }),
    StyleRows::Angle(51, &CDwgMLineStyle::startAngle),
    StyleRows::Angle(52, &CDwgMLineStyle::endAngle),
    StyleRows::Written(71, WriteStyleLines),
});

// What the MLINE parser keeps between groups.
struct MLineDxfState {
    CDwgMLineVertex* vertex = nullptr;
    CDwgMLineParams* parameters = nullptr;
    int32_t areaFillCount = 0;
};

enum class GroupUse { Taken, NotOwn, Misplaced };

// Groups 11 to 13, 21 to 23 and 31 to 33: the point, the direction and the miter direction of
// the current vertex; 11 opens a new vertex.
GroupUse TakeVertexGroup(const CDxfGroup& group, CDwgMLine& mline, MLineDxfState& state) {
    const int axis = group.code / 10 - 1;
    const int which = group.code % 10;
    if (axis < 0 || axis > 2 || which < 1 || which > 3) {
        return GroupUse::NotOwn;
    }
    if (group.code == 11) {
        auto vertex = std::make_unique<CDwgMLineVertex>();
        state.vertex = vertex.get();
        state.parameters = nullptr;
        mline.AddVertex(std::move(vertex));
    }
    if (state.vertex == nullptr) {
        return GroupUse::Misplaced;
    }
    DwgPoint3& point = which == 1   ? state.vertex->point
                       : which == 2 ? state.vertex->vertexDirection
                                    : state.vertex->miterDirection;
    (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = group.real;
    return GroupUse::Taken;
}

// 74 opens a parameter record of the current vertex; 75 gives the count of area-fill values
// that follow as groups 41, which before it are segment parameters.
GroupUse TakeParameterGroup(const CDxfGroup& group, MLineDxfState& state) {
    switch (group.code) {
    case 74: {
        if (state.vertex == nullptr) {
            return GroupUse::Misplaced;
        }
        auto parameters = std::make_unique<CDwgMLineParams>();
        state.parameters = parameters.get();
        state.vertex->lines.Add(std::move(parameters));
        state.areaFillCount = 0;
        return GroupUse::Taken;
    }
    case 75:
        if (state.parameters == nullptr) {
            return GroupUse::Misplaced;
        }
        state.areaFillCount = group.integer;
        return GroupUse::Taken;
    case 41:
        if (state.parameters == nullptr) {
            return GroupUse::Misplaced;
        }
        (state.areaFillCount > 0 ? state.parameters->areaFillParameters
                                 : state.parameters->segmentParameters)
            .push_back(group.real);
        return GroupUse::Taken;
    default:
        return GroupUse::NotOwn;
    }
}

} // namespace

CDwgMLine::CDwgMLine() {
    SetEntityType(*this, DwgTypeMLine);
}

int CDwgMLine::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, MLineFields, MLineHandles);
}

int CDwgMLine::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, MLineFields, MLineHandles);
}

bool CDwgMLine::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, MLineFields, MLineHandles);
}

// A vertex group before the 11 that opens a vertex, or a parameter group before the 74 that
// opens a parameter record, fails the object.
int CDwgMLine::ReadDxf(CDxfStream& stream) {
    MLineDxfState state;
    return ReadDxfGroupLoop(*this, stream, stream.ReadGroup(), [&](const CDxfGroup& group) {
        GroupUse use = TakeVertexGroup(group, *this, state);
        if (use == GroupUse::NotOwn) {
            use = TakeParameterGroup(group, state);
        }
        if (use != GroupUse::NotOwn) {
            return use == GroupUse::Taken;
        }
        return TakeMLineGroup(group) || TakeGroupOfTable(*this, group, MLineGroups) ||
               ReadDxfCommonEntityGroup(stream) != -1;
    });
}

bool CDwgMLine::TakeMLineGroup(const CDxfGroup& group) {
    if (group.code == 2) {
        if (const CDwgObject* style = GetDatabase() != nullptr ? GetDatabase()->FindTableRecord(
                                                                     DwgTypeMLineStyle, group.text)
                                                               : nullptr) {
            styleHandle = WithCode(style->ownHandle, HandleCodeHardPointer);
        }
        return true;
    }
    if (group.code == 71) {
        openClosed = (group.integer & 2) != 0 ? MLineClosed : MLineOpen;
        return true;
    }
    return false;
}

int CDwgMLine::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "MLINE", MLineGroups);
}

CDwgMLineStyle::CDwgMLineStyle() {
    typeNumber = DwgTypeMLineStyle;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgMLineStyle::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentHandle, MLineStyleFields);
}

int CDwgMLineStyle::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectFields(writer, *this, parentHandle, MLineStyleFields);
}

bool CDwgMLineStyle::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, MLineStyleFields);
}

int CDwgMLineStyle::ReadDxf(CDxfStream& stream) {
    m_linesBegun = false;
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakeStyleGroup(group) || TakeGroupOfTable(*this, group, StyleGroups);
    });
}

// A group 62 before the 71 that opens the lines is the fill colour, after it a line's colour.
bool CDwgMLineStyle::TakeStyleGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 6:
        TakeLinetypeName(group.text);
        return true;
    case 49:
        lineOffsets.push_back(group.real);
        return true;
    case 62:
        if (m_linesBegun) {
            lineColours.push_back(static_cast<int16_t>(group.integer));
        } else {
            fillColour = static_cast<int16_t>(group.integer);
        }
        return true;
    case 70:
        flags = SwapMLineStyleFlagLayout(group.integer);
        return true;
    case 71:
        lineCount = static_cast<int16_t>(group.integer);
        m_linesBegun = true;
        return true;
    default:
        return false;
    }
}

int CDwgMLineStyle::WriteDxf(CDxfStream& stream) {
    return WriteObjectGroupTable(stream, *this, "MLINESTYLE", StyleGroups);
}

// Without a linetype control the name cannot become an index and is dropped.
void CDwgMLineStyle::TakeLinetypeName(const std::string& linetype) {
    const CDwgDatabase* database = GetDatabase();
    const auto* control =
        database != nullptr
            ? dynamic_cast<const CDwgLinetypeControl*>(database->GetLinetypeControl())
            : nullptr;
    if (control != nullptr) {
        lineLinetypes.push_back(static_cast<int16_t>(control->GetLinetypeIndex(linetype)));
    }
}

int16_t SwapMLineStyleFlagLayout(int32_t value) {
    int16_t flags = 0;
    for (const auto& [dxfBit, dwgBit] : StyleFlagBits) {
        if ((value & dxfBit) != 0) {
            flags = static_cast<int16_t>(flags | dwgBit);
        }
    }
    return flags;
}

} // namespace dwg
