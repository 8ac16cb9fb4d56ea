#include "exchange/dwg/objects/multilines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/table_controls.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dwg {
namespace {

// The fewest bits of a BD and of a BS.
constexpr int MLineRealBits = 2;
constexpr int MLineShortBits = 2;
// A vertex record without parameters: nine BD.
constexpr int MLineVertexBits = 9 * MLineRealBits;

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

// A BS count, checked against the bits left, then that many BD appended to values.
bool ReadDwgReals(CDwgBitReader& reader, std::vector<double>& values) {
    const int16_t count = reader.ReadBitShort();
    if (reader.HasError() || !reader.CheckCount(count, MLineRealBits)) {
        return false;
    }
    for (int16_t i = 0; i < count; ++i) {
        if (!AppendBitDouble(reader, values)) {
            return false;
        }
    }
    return true;
}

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

int CDwgMLineVertex::ReadDwg(CDwgBitReader& reader, int lineCount) {
    if (!TakeBd3(reader, point) || !TakeBd3(reader, vertexDirection) ||
        !TakeBd3(reader, miterDirection)) {
        return -1;
    }
    for (int i = 0; i < lineCount; ++i) {
        auto parameters = std::make_unique<CDwgMLineParams>();
        if (!ReadDwgReals(reader, parameters->segmentParameters) ||
            !ReadDwgReals(reader, parameters->areaFillParameters)) {
            return -1;
        }
        lines.Add(std::move(parameters));
    }
    return 0;
}

CDwgMLine::CDwgMLine() {
    SetEntityType(*this, DwgTypeMLine);
}

int CDwgMLine::ReadDwg(CDwgBitReader& reader) {
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    Take(reader, scale, reader.ReadBitDouble()) &&
                    Take(reader, justification, SignExtendedChar(reader.ReadRawChar())) &&
                    TakeBd3(reader, basePoint) && TakeBd3(reader, extrusion) &&
                    Take(reader, openClosed, reader.ReadBitShort()) &&
                    Take(reader, linesInStyle, int16_t{reader.ReadRawChar()}) &&
                    Take(reader, vertexCountRead, reader.ReadBitShort()) && ReadDwgVertices(reader);
    if (!ok || ReadCommonEntityHandles(reader) != 0) {
        return -1;
    }
    return styleHandle.ReadDwg(reader);
}

// A vertex count larger than the bits left can hold fails before any vertex is read.
bool CDwgMLine::ReadDwgVertices(CDwgBitReader& reader) {
    const int lines = std::max<int>(linesInStyle, 0);
    if (vertexCountRead > 0 &&
        !reader.CheckCount(vertexCountRead, MLineVertexBits + lines * 2 * MLineShortBits)) {
        return false;
    }
    for (int i = 0; i < vertexCountRead; ++i) {
        auto vertex = std::make_unique<CDwgMLineVertex>();
        if (vertex->ReadDwg(reader, lines) != 0) {
            return false;
        }
        AddVertex(std::move(vertex));
    }
    return true;
}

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
        return TakeMLineGroup(group) || ReadDxfCommonEntityGroup(stream) != -1;
    });
}

bool CDwgMLine::TakeMLineGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        if (const CDwgObject* style = GetDatabase() != nullptr ? GetDatabase()->FindTableRecord(
                                                                     DwgTypeMLineStyle, group.text)
                                                               : nullptr) {
            styleHandle = WithCode(style->ownHandle, HandleCodeHardPointer);
        }
        return true;
    case 71:
        openClosed = (group.integer & 2) != 0 ? MLineClosed : MLineOpen;
        return true;
    case 340:
        styleHandle = HandleFromDxf(group.text, HandleCodeHardPointer);
        return true;
    default:
        return TakePointGroup(group, 10, basePoint) || TakeReal(group, 40, scale) ||
               TakeShort(group, 70, justification) || TakeShort(group, 72, vertexCountRead) ||
               TakeShort(group, 73, linesInStyle) || TakeExtrusionGroup(group, extrusion);
    }
}

CDwgMLineStyle::CDwgMLineStyle() {
    typeNumber = DwgTypeMLineStyle;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgMLineStyle::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentHandle, [&] {
        const bool ok = Take(reader, name, reader.ReadText()) &&
                        Take(reader, description, reader.ReadText()) &&
                        Take(reader, flags, reader.ReadBitShort()) &&
                        Take(reader, fillColour, reader.ReadBitShort()) &&
                        Take(reader, startAngle, reader.ReadBitDouble()) &&
                        Take(reader, endAngle, reader.ReadBitDouble()) &&
                        Take(reader, lineCount, int16_t{reader.ReadRawChar()});
        return ok ? ReadDwgLines(reader) : -1;
    });
}

int CDwgMLineStyle::ReadDwgLines(CDwgBitReader& reader) {
    for (int i = 0; i < lineCount; ++i) {
        const double offset = reader.ReadBitDouble();
        const int16_t lineColour = reader.ReadBitShort();
        const int16_t linetype = reader.ReadBitShort();
        if (reader.HasError()) {
            return -1;
        }
        lineOffsets.push_back(offset);
        lineColours.push_back(lineColour);
        lineLinetypes.push_back(linetype);
    }
    return 0;
}

int CDwgMLineStyle::ReadDxf(CDxfStream& stream) {
    m_linesBegun = false;
    return ReadObjectGroups(*this, stream,
                            [this](const CDxfGroup& group) { return TakeStyleGroup(group); });
}

bool CDwgMLineStyle::TakeStyleGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        name = group.text;
        return true;
    case 3:
        description = group.text;
        return true;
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
    case 330:
        parentHandle = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        return TakeAngle(group, 51, startAngle) || TakeAngle(group, 52, endAngle);
    }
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
