// The records of LEADER and TOLERANCE: one description of each DWG record's fields that the
// decoder and the encoder both run, and one DXF group table of each that the reader and the
// writer both run.

#include "exchange/dwg/objects/leaders.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

// Three BD of the shortest form.
constexpr int LeaderVertexBits = 6;

// A count larger than the bits left can hold fails before anything is read for it.
template <typename V> bool LeaderVertices(V& v, CDwgLeader& e, int32_t count) {
    if (count <= 0) {
        return true;
    }
    if (!v.Fits(count, LeaderVertexBits)) {
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        if (!v.BDAt(e.vertexX, i) || !v.BDAt(e.vertexY, i) || !v.BDAt(e.vertexZ, i)) {
            return false;
        }
    }
    return true;
}

// The path goes out with as many vertices as the shortest of the three coordinate lists, with
// that number as its count (vertices); the reader takes the count the file states.
template <typename V> bool LeaderFields(V& v, CDwgLeader& e, int32_t vertices) {
    auto&& count = v.WriteAs(e.pointCount, vertices);
    if (!v.B(e.unnamedBit) || !v.BS(e.annotationType) || !v.BS(e.pathType) || !v.BL(count) ||
        !LeaderVertices(v, e, count)) {
        return false;
    }
    const bool ok = v.BD3(e.origin) && v.BD3(e.extrusion) && v.BD3(e.xDirection) &&
                    v.BD3(e.blockInsertionOffset) && (v.IsR13() || v.BD3(e.endPointProjection)) &&
                    (v.IsR2000() || v.BD(e.dimensionGap)) && v.BD(e.boxHeight) &&
                    v.BD(e.boxWidth) && v.B(e.hookLineDirection) && v.B(e.arrowheadOn);
    if (!ok) {
        return false;
    }
    if (!v.IsR2000()) {
        return v.BS(e.arrowheadType) && v.BD(e.arrowSize) && v.B(e.unnamedBitA) &&
               v.B(e.unnamedBitB) && v.BS(e.unnamedShort) && v.BS(e.byBlockColour) &&
               v.B(e.hookLineFlag) && v.B(e.unnamedBitC);
    }
    return v.BS(e.unnamedShort) && v.B(e.hookLineFlag) && v.B(e.unnamedBitC);
}

constexpr auto LeaderHandles = [](auto& v, CDwgLeader& e) {
    return v.H(e.annotationHandle) && v.H(e.dimStyleHandle);
};

// R13 and R14 carry the kept short, the height and the gap before the insertion point; R2000
// has none of them.
constexpr auto ToleranceFields = [](auto& v, CDwgTolerance& e) {
    return (v.IsR2000() || (v.BS(e.unnamedShort) && v.BD(e.height) && v.BD(e.dimensionGap))) &&
           v.BD3(e.insertionPoint) && v.BD3(e.xDirection) && v.BD3(e.extrusion) &&
           v.TV(e.frameText);
};

constexpr auto ToleranceHandles = [](auto& v, CDwgTolerance& e) { return v.H(e.dimStyleHandle); };

using LeaderRows = DxfGroups<CDwgLeader>;
using ToleranceRows = DxfGroups<CDwgTolerance>;

// The lists may be shorter than the count a file stated: only whole vertices are written, and 76
// counts what follows. The reader hook takes the vertices, the count, the style's name, the
// arrowhead switch and the annotation.
constexpr auto LeaderGroups = std::to_array({
    LeaderRows::Marker("AcDbLeader"),
    LeaderRows::Written(3,
                        [](DxfRecordWriter& w, CDwgLeader& e) { e.WriteDxfStyleName(w, false); }),
    LeaderRows::Short(71, &CDwgLeader::arrowheadOn),
    LeaderRows::Short(72, &CDwgLeader::pathType),
    LeaderRows::Short(73, &CDwgLeader::annotationType),
    LeaderRows::Short(74, &CDwgLeader::hookLineDirection),
    LeaderRows::Real(40, &CDwgLeader::boxHeight),
    LeaderRows::Real(41, &CDwgLeader::boxWidth),
    LeaderRows::Written(76,
                        [](DxfRecordWriter& w, CDwgLeader& e) {
                            const int vertices = e.GetUsableVertexCount();
                            w.Int(76, vertices);
                            for (size_t i = 0; i < static_cast<size_t>(vertices); ++i) {
                                w.Point(10, e.vertexX[i], e.vertexY[i], e.vertexZ[i]);
                            }
                        }),
    LeaderRows::Written(340,
                        [](DxfRecordWriter& w, CDwgLeader& e) {
                            if (e.annotationHandle.GetByteCount() > 0) {
                                w.Handle(340, e.annotationHandle);
                            }
                        }),
    LeaderRows::Extrusion(&CDwgLeader::extrusion),
    LeaderRows::Point(211, &CDwgLeader::xDirection),
    LeaderRows::Point(212, &CDwgLeader::blockInsertionOffset),
});

// The frame text's carriage returns and line feeds go out as "^M" and "^J"; the reader hook
// takes them back, and the style's name.
constexpr auto ToleranceGroups = std::to_array({
    ToleranceRows::Marker("AcDbFcf"),
    ToleranceRows::Written(
        3, [](DxfRecordWriter& w, CDwgTolerance& e) { e.WriteDxfStyleName(w, true); }),
    ToleranceRows::Point(10, &CDwgTolerance::insertionPoint),
    ToleranceRows::Extrusion(&CDwgTolerance::extrusion),
    ToleranceRows::Point(11, &CDwgTolerance::xDirection),
    ToleranceRows::Written(1,
                           [](DxfRecordWriter& w, CDwgTolerance& e) {
                               if (!e.frameText.empty()) {
                                   w.Text(1, CDxfStream::EscapeLineBreaks(e.frameText));
                               }
                           }),
});

} // namespace

CDwgLeader::CDwgLeader() {
    SetEntityType(*this, DwgTypeLeader);
}

int CDwgLeader::GetUsableVertexCount() const {
    const size_t shortest = std::min({vertexX.size(), vertexY.size(), vertexZ.size()});
    return static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(shortest), std::max(pointCount, 0)));
}

int CDwgLeader::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(
        *this, reader, [](auto& v, CDwgLeader& e) { return LeaderFields(v, e, 0); }, LeaderHandles);
}

int CDwgLeader::WriteDwg(CDwgBitWriter& writer) {
    const int32_t vertices = GetUsableVertexCount();
    return WriteEntityFields(
        writer, *this, [&](auto& v, CDwgLeader& e) { return LeaderFields(v, e, vertices); },
        LeaderHandles);
}

bool CDwgLeader::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(
        lister, *this,
        [this](auto& v, CDwgLeader& e) { return LeaderFields(v, e, GetUsableVertexCount()); },
        LeaderHandles);
}

int CDwgLeader::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, LeaderGroups,
                                [this](const CDxfGroup& group) { return TakeLeaderGroup(group); });
}

bool CDwgLeader::TakeLeaderGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 3:
        TakeDimStyleName(group.text);
        return true;
    case 10:
        vertexX.push_back(group.real);
        pointCount = static_cast<int32_t>(vertexX.size());
        return true;
    case 20:
        vertexY.push_back(group.real);
        return true;
    case 30:
        vertexZ.push_back(group.real);
        return true;
    case 71:
        arrowheadOn = group.integer == 1 ? 1 : 0;
        return true;
    case 76:
        pointCount = group.integer;
        return true;
    case 340:
        annotationHandle = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    default:
        return false;
    }
}

int CDwgLeader::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "LEADER", LeaderGroups);
}

CDwgTolerance::CDwgTolerance() {
    SetEntityType(*this, DwgTypeTolerance);
}

int CDwgTolerance::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, ToleranceFields, ToleranceHandles);
}

int CDwgTolerance::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, ToleranceFields, ToleranceHandles);
}

bool CDwgTolerance::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ToleranceFields, ToleranceHandles);
}

int CDwgTolerance::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroupTable(*this, stream, ToleranceGroups, [this](const CDxfGroup& group) {
        if (group.code == 1) {
            frameText = CDxfStream::UnescapeLineBreaks(group.text);
            return true;
        }
        if (group.code == 3) {
            TakeDimStyleName(group.text);
            return true;
        }
        return false;
    });
}

int CDwgTolerance::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "TOLERANCE", ToleranceGroups);
}

} // namespace dwg
