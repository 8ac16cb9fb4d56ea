// The index objects (LAYER_INDEX, SPATIAL_INDEX, SPATIAL_FILTER, SORTENTSTABLE): each record's DWG
// fields described once for the decoder and the encoder, and its DXF groups once for the reader
// and the writer. Every version has their DWG records and SORTENTSTABLE's DXF groups; only R2000
// DXF files carry the others (older versions write nothing for them).

#include "exchange/dwg/objects/index_objects.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace dwg {
namespace {

constexpr std::string_view SortEntsMarker = "AcDbSortentsTable";
// A layer-index entry holds at least a BL and a text.
constexpr int LayerIndexEntryMinBits = 4;
constexpr int RawPointPairBits = 128;
// The 40 groups of a filter written with its front distance: the distance and two transforms.
constexpr size_t FilterRealsWithFront = 1 + 2 * CDwgSpatialFilter::TransformSize;

constexpr auto TimeStampFields = [](auto& v, DwgIndexTimeStamp& stamp) {
    return v.BL(stamp.day) && v.BL(stamp.milliseconds);
};

// count handles of an index; a count below 0, which files may hold, reads nothing.
constexpr auto IndexHandles = [](auto& v, CDwgHandleList& handles, int32_t count) {
    return count < 0 || v.HRun(handles, count);
};

// Per layer the size of its IDBUFFER and its name; the IDBUFFER handles after the extension
// dictionary.
constexpr auto LayerIndexFields = [](auto& v, CDwgLayerIndex& e) {
    if (!TimeStampFields(v, e.timeStamp) || !v.BLCount(e.entryCount, LayerIndexEntryMinBits)) {
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(std::max(e.entryCount, 0)); ++i) {
        if (!v.BLAt(e.indexValues, i) || !v.TVAt(e.names, i)) {
            return false;
        }
    }
    return true;
};

constexpr auto LayerIndexHandles = [](auto& v, CDwgLayerIndex& e) {
    return IndexHandles(v, e.entryHandles, e.entryCount);
};

// The extents and the other data after the time stamp are passed over: the handles are found
// through the record's bit size.
constexpr auto SpatialIndexFields = [](auto& v, CDwgSpatialIndex& e) {
    return TimeStampFields(v, e.timeStamp) && v.ToHandles(e);
};

// A distance follows its clip flag only when the flag is 1.
constexpr auto SpatialFilterFields = [](auto& v, CDwgSpatialFilter& e) {
    bool ok = v.BSCount(e.pointCount, RawPointPairBits) &&
              v.RD2List(e.boundaryX, e.boundaryY, e.pointCount) && v.BD3(e.extrusion) &&
              v.BD3(e.clipOrigin) && v.BS(e.displayBoundary) && v.BS(e.frontClip) &&
              (e.frontClip != 1 || v.BD(e.frontDistance)) && v.BS(e.backClip) &&
              (e.backClip != 1 || v.BD(e.backDistance));
    for (auto* transform : {&e.inverseBlockTransform, &e.clipBoundTransform}) {
        for (double& value : *transform) {
            ok = ok && v.BD(value);
        }
    }
    return ok;
};

// The sort handles belong to the data part; the entity handles follow the block owner.
constexpr auto SortEntsFields = [](auto& v, CDwgSortEntsTable& e) {
    return v.BL(e.entryCount) && IndexHandles(v, e.sortHandles, e.entryCount);
};

constexpr auto SortEntsHandles = [](auto& v, CDwgSortEntsTable& e) {
    return v.H(e.blockOwnerRef) && IndexHandles(v, e.entityHandles, e.entryCount);
};

// Whether the lists hold the entries the count names, which the encoder needs.
bool LayerIndexListsFit(const CDwgLayerIndex& e) {
    return CountFits(e.entryCount, static_cast<int64_t>(e.indexValues.size())) &&
           CountFits(e.entryCount, static_cast<int64_t>(e.names.size())) &&
           CountFits(e.entryCount, e.entryHandles.GetCount());
}

bool SpatialFilterListsFit(const CDwgSpatialFilter& e) {
    return CountFits(e.pointCount, static_cast<int64_t>(e.boundaryX.size())) &&
           CountFits(e.pointCount, static_cast<int64_t>(e.boundaryY.size()));
}

bool SortEntsListsFit(const CDwgSortEntsTable& e) {
    return CountFits(e.entryCount, e.sortHandles.GetCount()) &&
           CountFits(e.entryCount, e.entityHandles.GetCount());
}

void SetNonGraphical(CDwgObject& object, int16_t type) {
    object.typeNumber = type;
    object.classObjectFlag = ClassObjectNonGraphical;
}

// A whole number of days that fits the field; NaN and values beyond the range give the nearest
// that fits.
int32_t WholeDays(double date) {
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(date)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(std::trunc(date), Lowest, Highest));
}

// The time stamp as one real, group 40: the Julian day and the fraction of it.
template <typename R> void WriteJulianDate(DxfRecordWriter& w, R& e) {
    w.Real(40, e.timeStamp.day + CDxfStream::MillisecondsToDayFraction(e.timeStamp.milliseconds));
}

// An entry is written whole: name, buffer and count, as far as all three lists go.
void WriteLayerIndexEntries(DxfRecordWriter& w, CDwgLayerIndex& e) {
    const size_t entries =
        std::min({static_cast<size_t>(std::max(e.entryCount, 0)), e.names.size(),
                  e.indexValues.size(), static_cast<size_t>(e.entryHandles.GetCount())});
    for (size_t i = 0; i < entries; ++i) {
        w.Text(8, e.names[i])
            .Handle(360, *e.entryHandles.GetAt(static_cast<int>(i)))
            .Int(90, e.indexValues[i]);
    }
}

// The count written is that of the points both lists hold.
void WriteFilterBoundary(DxfRecordWriter& w, CDwgSpatialFilter& e) {
    const size_t points = std::min({static_cast<size_t>(std::max<int16_t>(e.pointCount, 0)),
                                    e.boundaryX.size(), e.boundaryY.size()});
    w.Int(70, static_cast<int32_t>(points));
    for (size_t i = 0; i < points; ++i) {
        w.Point(10, e.boundaryX[i], e.boundaryY[i]);
    }
}

// The distances only with their clipping on, the standard form: a reader tells the front
// distance from the transforms by the flag.
void WriteFrontDistance(DxfRecordWriter& w, CDwgSpatialFilter& e) {
    if (e.frontClip == 1) {
        w.Real(40, e.frontDistance);
    }
}

void WriteBackDistance(DxfRecordWriter& w, CDwgSpatialFilter& e) {
    if (e.backClip == 1) {
        w.Real(41, e.backDistance);
    }
}

void WriteFilterTransforms(DxfRecordWriter& w, CDwgSpatialFilter& e) {
    for (const auto* transform : {&e.inverseBlockTransform, &e.clipBoundTransform}) {
        for (const double value : *transform) {
            w.Real(40, value);
        }
    }
}

// The block owner only when there is one.
void WriteSortEntsBlockOwner(DxfRecordWriter& w, CDwgSortEntsTable& e) {
    if (const CDwgHandle block = e.blockOwnerRef.Resolve(e.ownHandle); block.GetByteCount() > 0) {
        w.Handle(330, block);
    }
}

void WriteSortEntsPairs(DxfRecordWriter& w, CDwgSortEntsTable& e) {
    const int entries =
        std::min({e.entryCount, e.sortHandles.GetCount(), e.entityHandles.GetCount()});
    for (int i = 0; i < entries; ++i) {
        w.Handle(331, *e.entityHandles.GetAt(i)).Handle(5, *e.sortHandles.GetAt(i));
    }
}

using LayerIndexRows = DxfGroups<CDwgLayerIndex>;
using SpatialIndexRows = DxfGroups<CDwgSpatialIndex>;
using SpatialFilterRows = DxfGroups<CDwgSpatialFilter>;
using SortEntsRows = DxfGroups<CDwgSortEntsTable>;

// The time stamp (40) and the entries (8, 360, 90) go to the reader's hook.
constexpr auto LayerIndexGroups = std::to_array({
    LayerIndexRows::HandleAs(330, &CDwgLayerIndex::parentRef, HandleCodeSoftPointer),
    LayerIndexRows::Marker("AcDbIndex"),
    LayerIndexRows::Written(40, WriteJulianDate<CDwgLayerIndex>),
    LayerIndexRows::Marker("AcDbLayerIndex"),
    LayerIndexRows::Written(8, WriteLayerIndexEntries),
});

constexpr auto SpatialIndexGroups = std::to_array({
    SpatialIndexRows::HandleAs(330, &CDwgSpatialIndex::parentRef, HandleCodeSoftPointer),
    SpatialIndexRows::Marker("AcDbIndex"),
    SpatialIndexRows::Written(40, WriteJulianDate<CDwgSpatialIndex>),
    SpatialIndexRows::Marker("AcDbSpatialIndex"),
});

// The boundary points (10, 20) and the reals of group 40 go to the reader's hook.
constexpr auto SpatialFilterGroups = std::to_array({
    SpatialFilterRows::HandleAs(330, &CDwgSpatialFilter::parentRef, HandleCodeSoftPointer),
    SpatialFilterRows::Marker("AcDbFilter"),
    SpatialFilterRows::Marker("AcDbSpatialFilter"),
    SpatialFilterRows::WrittenBy(SpatialFilterRows::Short(70, &CDwgSpatialFilter::pointCount),
                                 WriteFilterBoundary),
    SpatialFilterRows::Point(210, &CDwgSpatialFilter::extrusion),
    SpatialFilterRows::Point(11, &CDwgSpatialFilter::clipOrigin),
    SpatialFilterRows::Short(71, &CDwgSpatialFilter::displayBoundary),
    SpatialFilterRows::Short(72, &CDwgSpatialFilter::frontClip),
    SpatialFilterRows::Written(40, WriteFrontDistance),
    SpatialFilterRows::Short(73, &CDwgSpatialFilter::backClip),
    SpatialFilterRows::WrittenBy(SpatialFilterRows::Real(41, &CDwgSpatialFilter::backDistance),
                                 WriteBackDistance),
    SpatialFilterRows::Written(40, WriteFilterTransforms),
});

// Every group after the marker goes to the reader's hook.
constexpr auto SortEntsGroups = std::to_array({
    SortEntsRows::HandleAs(330, &CDwgSortEntsTable::parentRef, HandleCodeSoftPointer),
    SortEntsRows::Marker("AcDbSortentsTable"),
    SortEntsRows::Written(330, WriteSortEntsBlockOwner),
    SortEntsRows::Written(331, WriteSortEntsPairs),
});

} // namespace

void DwgIndexTimeStamp::TakeJulianDate(double date) {
    day = WholeDays(date);
    const double fraction = std::isfinite(date) ? date - std::trunc(date) : 0.0;
    milliseconds = CDxfStream::DayFractionToMilliseconds(fraction);
}

CDwgLayerIndex::CDwgLayerIndex() {
    SetNonGraphical(*this, DwgTypeLayerIndex);
}

int CDwgLayerIndex::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, LayerIndexFields, LayerIndexHandles);
}

int CDwgLayerIndex::WriteDwg(CDwgBitWriter& writer) {
    return LayerIndexListsFit(*this)
               ? WriteObjectFields(writer, *this, parentRef, LayerIndexFields, LayerIndexHandles)
               : -1;
}

bool CDwgLayerIndex::ListDwgFields(DwgFieldLister& lister) {
    return LayerIndexListsFit(*this) &&
           ListFields(lister, *this, LayerIndexFields, LayerIndexHandles);
}

int CDwgLayerIndex::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, LayerIndexGroups, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 40:
            timeStamp.TakeJulianDate(group.real);
            return true;
        case 8:
            names.push_back(group.text);
            entryCount = static_cast<int32_t>(names.size());
            return true;
        case 90:
            indexValues.push_back(group.integer);
            return true;
        case 360:
            entryHandles.AppendCopy(HandleFromDxf(group.text, HandleCodePlain));
            return true;
        default:
            return false;
        }
    });
}

bool CDwgLayerIndex::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

int CDwgLayerIndex::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "LAYER_INDEX", LayerIndexGroups)
               : 0;
}

CDwgSpatialIndex::CDwgSpatialIndex() {
    SetNonGraphical(*this, DwgTypeSpatialIndex);
}

int CDwgSpatialIndex::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, SpatialIndexFields);
}

int CDwgSpatialIndex::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectFields(writer, *this, parentRef, SpatialIndexFields);
}

bool CDwgSpatialIndex::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, SpatialIndexFields);
}

int CDwgSpatialIndex::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, SpatialIndexGroups, [this](const CDxfGroup& group) {
        if (group.code != 40) {
            return false;
        }
        timeStamp.TakeJulianDate(group.real);
        return true;
    });
}

bool CDwgSpatialIndex::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

int CDwgSpatialIndex::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "SPATIAL_INDEX", SpatialIndexGroups)
               : 0;
}

CDwgSpatialFilter::CDwgSpatialFilter() {
    SetNonGraphical(*this, DwgTypeSpatialFilter);
}

int CDwgSpatialFilter::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, SpatialFilterFields);
}

int CDwgSpatialFilter::WriteDwg(CDwgBitWriter& writer) {
    return SpatialFilterListsFit(*this)
               ? WriteObjectFields(writer, *this, parentRef, SpatialFilterFields)
               : -1;
}

bool CDwgSpatialFilter::ListDwgFields(DwgFieldLister& lister) {
    return SpatialFilterListsFit(*this) && ListFields(lister, *this, SpatialFilterFields);
}

// The 40 groups are shared out at the end, when the front-clip flag is known whatever the
// order of the groups: with front clipping on, or with all 25 of them, the first is the front
// distance; otherwise every one belongs to the transforms. Reals beyond the transforms are
// ignored.
int CDwgSpatialFilter::ReadDxf(CDxfStream& stream) {
    std::vector<double> reals;
    const int result =
        ReadObjectGroupTable(*this, stream, SpatialFilterGroups, [&](const CDxfGroup& group) {
            switch (group.code) {
            case 10:
                boundaryX.push_back(group.real);
                return true;
            case 20:
                boundaryY.push_back(group.real);
                return true;
            case 40:
                reals.push_back(group.real);
                return true;
            default:
                return false;
            }
        });
    AssignDxfReals(reals);
    return result;
}

void CDwgSpatialFilter::AssignDxfReals(const std::vector<double>& reals) {
    size_t next = 0;
    if (!reals.empty() && (frontClip == 1 || reals.size() >= FilterRealsWithFront)) {
        frontDistance = reals[next++];
    }
    for (double& value : inverseBlockTransform) {
        if (next < reals.size()) {
            value = reals[next++];
        }
    }
    for (double& value : clipBoundTransform) {
        if (next < reals.size()) {
            value = reals[next++];
        }
    }
}

bool CDwgSpatialFilter::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

int CDwgSpatialFilter::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "SPATIAL_FILTER", SpatialFilterGroups)
               : 0;
}

CDwgSortEntsTable::CDwgSortEntsTable() {
    SetNonGraphical(*this, DwgTypeSortEntsTable);
}

int CDwgSortEntsTable::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, SortEntsFields, SortEntsHandles);
}

int CDwgSortEntsTable::WriteDwg(CDwgBitWriter& writer) {
    return SortEntsListsFit(*this)
               ? WriteObjectFields(writer, *this, parentRef, SortEntsFields, SortEntsHandles)
               : -1;
}

bool CDwgSortEntsTable::ListDwgFields(DwgFieldLister& lister) {
    return SortEntsListsFit(*this) && ListFields(lister, *this, SortEntsFields, SortEntsHandles);
}

// Before the "AcDbSortentsTable" marker a group 5 is the own handle and a 330 the parent; after
// it they are sort handles and the block owner. The two handle lists and the count must agree.
int CDwgSortEntsTable::ReadDxf(CDxfStream& stream) {
    blockOwnerRef.SetCode(HandleCodeSoftPointer);
    bool tableMode = false;
    const int result =
        ReadObjectGroupTable(*this, stream, SortEntsGroups, [&](const CDxfGroup& group) {
            if (group.code == 100 && group.text == SortEntsMarker) {
                tableMode = true;
                return true;
            }
            if (group.code == 331) {
                entityHandles.AppendCopy(HandleFromDxf(group.text, HandleCodePlain));
                return true;
            }
            if (!tableMode) {
                return false;
            }
            if (group.code == 5) {
                entryCount = sortHandles.AppendCopy(HandleFromDxf(group.text, HandleCodePlain));
                return true;
            }
            if (group.code == 330) {
                blockOwnerRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
                return true;
            }
            return false;
        });
    const bool agree =
        entryCount == sortHandles.GetCount() && entryCount == entityHandles.GetCount();
    return agree ? result : -1;
}

int CDwgSortEntsTable::WriteDxf(CDxfStream& stream) {
    return WriteObjectGroupTable(stream, *this, "SORTENTSTABLE", SortEntsGroups);
}

} // namespace dwg
