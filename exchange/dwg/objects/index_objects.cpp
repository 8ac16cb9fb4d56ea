#include "exchange/dwg/objects/index_objects.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>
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

// The parent handle of group 330.
bool TakeParent(const CDxfGroup& group, CDwgHandle& parent) {
    if (group.code != 330) {
        return false;
    }
    parent = HandleFromDxf(group.text, HandleCodeSoftPointer);
    return true;
}

} // namespace

int DwgIndexTimeStamp::ReadDwg(CDwgBitReader& reader) {
    const bool ok =
        Take(reader, day, reader.ReadBitLong()) && Take(reader, milliseconds, reader.ReadBitLong());
    return ok ? 0 : -1;
}

void DwgIndexTimeStamp::TakeJulianDate(double date) {
    day = WholeDays(date);
    const double fraction = std::isfinite(date) ? date - std::trunc(date) : 0.0;
    milliseconds = CDxfStream::DayFractionToMilliseconds(fraction);
}

CDwgLayerIndex::CDwgLayerIndex() {
    SetNonGraphical(*this, DwgTypeLayerIndex);
}

int CDwgLayerIndex::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, parentRef, [&] {
        if (timeStamp.ReadDwg(reader) != 0 || !Take(reader, entryCount, reader.ReadBitLong()) ||
            !FitsCount(reader, entryCount, LayerIndexEntryMinBits)) {
            return -1;
        }
        for (int32_t i = 0; i < entryCount; ++i) {
            const int32_t value = reader.ReadBitLong();
            std::string name = reader.ReadText();
            if (reader.HasError()) {
                return -1;
            }
            indexValues.push_back(value);
            names.push_back(std::move(name));
        }
        return 0;
    });
    return framed != 0 ? -1 : ReadHandleRun(reader, entryCount, entryHandles);
}

int CDwgLayerIndex::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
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
            return TakeParent(group, parentRef);
        }
    });
}

CDwgSpatialIndex::CDwgSpatialIndex() {
    SetNonGraphical(*this, DwgTypeSpatialIndex);
}

// The extents and the other data after the time stamp are passed over: the handles are found
// through the record's bit size.
int CDwgSpatialIndex::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] {
        return timeStamp.ReadDwg(reader) != 0 ? -1 : MoveToHandles(reader);
    });
}

int CDwgSpatialIndex::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 40) {
            timeStamp.TakeJulianDate(group.real);
            return true;
        }
        return TakeParent(group, parentRef);
    });
}

CDwgSpatialFilter::CDwgSpatialFilter() {
    SetNonGraphical(*this, DwgTypeSpatialFilter);
}

int CDwgSpatialFilter::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] {
        if (!Take(reader, pointCount, reader.ReadBitShort()) ||
            !FitsCount(reader, pointCount, RawPointPairBits)) {
            return -1;
        }
        for (int16_t i = 0; i < pointCount; ++i) {
            const double x = reader.ReadRawDouble();
            const double y = reader.ReadRawDouble();
            if (reader.HasError()) {
                return -1;
            }
            boundaryX.push_back(x);
            boundaryY.push_back(y);
        }
        bool ok = TakeBd3(reader, extrusion) && TakeBd3(reader, clipOrigin) &&
                  Take(reader, displayBoundary, reader.ReadBitShort()) &&
                  Take(reader, frontClip, reader.ReadBitShort()) &&
                  (frontClip != 1 || Take(reader, frontDistance, reader.ReadBitDouble())) &&
                  Take(reader, backClip, reader.ReadBitShort()) &&
                  (backClip != 1 || Take(reader, backDistance, reader.ReadBitDouble()));
        for (double& value : inverseBlockTransform) {
            ok = ok && Take(reader, value, reader.ReadBitDouble());
        }
        for (double& value : clipBoundTransform) {
            ok = ok && Take(reader, value, reader.ReadBitDouble());
        }
        return ok ? 0 : -1;
    });
}

// The 40 groups are shared out at the end, when the front-clip flag is known whatever the
// order of the groups: with front clipping on, or with all 25 of them, the first is the front
// distance; otherwise every one belongs to the transforms. Reals beyond the transforms are
// ignored.
int CDwgSpatialFilter::ReadDxf(CDxfStream& stream) {
    std::vector<double> reals;
    const int result = ReadObjectGroups(*this, stream, [&](const CDxfGroup& group) {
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
            break;
        }
        return TakeShort(group, 70, pointCount) || TakeExtrusionGroup(group, extrusion) ||
               TakePointGroup(group, 11, clipOrigin) || TakeShort(group, 71, displayBoundary) ||
               TakeShort(group, 72, frontClip) || TakeShort(group, 73, backClip) ||
               TakeReal(group, 41, backDistance) || TakeParent(group, parentRef);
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

CDwgSortEntsTable::CDwgSortEntsTable() {
    SetNonGraphical(*this, DwgTypeSortEntsTable);
}

int CDwgSortEntsTable::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, parentRef, [&] {
        if (!Take(reader, entryCount, reader.ReadBitLong())) {
            return -1;
        }
        return ReadHandleRun(reader, entryCount, sortHandles);
    });
    if (framed != 0 || blockOwnerRef.ReadDwg(reader) != 0) {
        return -1;
    }
    return ReadHandleRun(reader, entryCount, entityHandles);
}

// Before the "AcDbSortentsTable" marker a group 5 is the own handle and a 330 the parent; after
// it they are sort handles and the block owner. The two handle lists and the count must agree.
int CDwgSortEntsTable::ReadDxf(CDxfStream& stream) {
    blockOwnerRef.SetCode(HandleCodeSoftPointer);
    bool tableMode = false;
    const int result = ReadObjectGroups(*this, stream, [&](const CDxfGroup& group) {
        if (group.code == 100 && group.text == SortEntsMarker) {
            tableMode = true;
            return true;
        }
        if (group.code == 331) {
            entityHandles.AppendCopy(HandleFromDxf(group.text, HandleCodePlain));
            return true;
        }
        if (!tableMode) {
            return TakeParent(group, parentRef);
        }
        if (group.code == 5) {
            entryCount = sortHandles.AppendCopy(HandleFromDxf(group.text, HandleCodePlain));
            return true;
        }
        return TakeParent(group, blockOwnerRef);
    });
    const bool agree =
        entryCount == sortHandles.GetCount() && entryCount == entityHandles.GetCount();
    return agree ? result : -1;
}

} // namespace dwg
