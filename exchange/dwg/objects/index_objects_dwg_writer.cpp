// The DWG encoders of the index objects. LAYER_INDEX: the time stamp and, per layer, the size of
// its IDBUFFER and its name; the IDBUFFER handles after the extension dictionary. It and
// SPATIAL_INDEX, SPATIAL_FILTER and SORTENTSTABLE are written in every version.

#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {

int CDwgLayerIndex::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(entryCount, static_cast<int64_t>(indexValues.size())) ||
        !CountFits(entryCount, static_cast<int64_t>(names.size())) ||
        !CountFits(entryCount, entryHandles.GetCount())) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitLong(timeStamp.day);
            writer.WriteBitLong(timeStamp.milliseconds);
            writer.WriteBitLong(entryCount);
            for (int32_t i = 0; i < entryCount; ++i) {
                writer.WriteBitLong(indexValues[static_cast<size_t>(i)]);
                if (writer.WriteText(names[static_cast<size_t>(i)]) != 0) {
                    return -1;
                }
            }
            return 0;
        },
        [&] { return WriteHandleRun(writer, entryHandles, entryCount); });
}

int CDwgSpatialIndex::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitLong(timeStamp.day);
            return writer.WriteBitLong(timeStamp.milliseconds);
        },
        [] { return 0; });
}

// A distance follows its clip flag only when the flag is 1.
int CDwgSpatialFilter::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(pointCount, static_cast<int64_t>(boundaryX.size())) ||
        !CountFits(pointCount, static_cast<int64_t>(boundaryY.size()))) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitShort(pointCount);
            for (int16_t i = 0; i < pointCount; ++i) {
                WriteRd2(writer, boundaryX[static_cast<size_t>(i)],
                         boundaryY[static_cast<size_t>(i)]);
            }
            WriteBd3(writer, extrusion);
            WriteBd3(writer, clipOrigin);
            writer.WriteBitShort(displayBoundary);
            writer.WriteBitShort(frontClip);
            if (frontClip == 1) {
                writer.WriteBitDouble(frontDistance);
            }
            writer.WriteBitShort(backClip);
            if (backClip == 1) {
                writer.WriteBitDouble(backDistance);
            }
            for (const auto* transform : {&inverseBlockTransform, &clipBoundTransform}) {
                for (double value : *transform) {
                    writer.WriteBitDouble(value);
                }
            }
            return 0;
        },
        [] { return 0; });
}

// The sort handles belong to the data part; the entity handles follow the block owner.
int CDwgSortEntsTable::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(entryCount, sortHandles.GetCount()) ||
        !CountFits(entryCount, entityHandles.GetCount())) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitLong(entryCount);
            return WriteHandleRun(writer, sortHandles, entryCount);
        },
        [&] {
            writer.WriteHandle(blockOwnerRef);
            return WriteHandleRun(writer, entityHandles, entryCount);
        });
}

} // namespace dwg
