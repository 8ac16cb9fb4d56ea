// The DXF writers of the objects that index entities: SORTENTSTABLE, which every version has, and
// LAYER_INDEX, SPATIAL_FILTER and SPATIAL_INDEX, which only R2000 files carry (older versions
// write nothing for them).

#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/index_objects.h"

#include <algorithm>

namespace dwg {
namespace {

// 330, the owner, as R2000 files carry it.
void WriteIndexOwner(DxfRecordWriter& w, const CDwgObject& object, const CDwgHandle& parent) {
    if (w.IsR2000()) {
        w.Handle(330, parent.Resolve(object.ownHandle));
    }
}

// A time stamp as one real: the Julian day and the fraction of it.
double IndexJulianDate(const DwgIndexTimeStamp& stamp) {
    return stamp.day + CDxfStream::MillisecondsToDayFraction(stamp.milliseconds);
}

} // namespace

int CDwgLayerIndex::WriteDxf(CDxfStream& stream) {
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    // An entry is written whole: name, buffer and count, as far as all three lists go.
    const size_t entries =
        std::min({static_cast<size_t>(std::max(entryCount, 0)), names.size(), indexValues.size(),
                  static_cast<size_t>(entryHandles.GetCount())});
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "LAYER_INDEX")
        .Handle(330, parentRef.Resolve(ownHandle))
        .Text(100, "AcDbIndex")
        .Real(40, IndexJulianDate(timeStamp))
        .Text(100, "AcDbLayerIndex");
    for (size_t i = 0; i < entries; ++i) {
        w.Text(8, names[i])
            .Handle(360, *entryHandles.GetAt(static_cast<int>(i)))
            .Int(90, indexValues[i]);
    }
    return w.XData(*this).Result();
}

int CDwgSortEntsTable::WriteDxf(CDxfStream& stream) {
    const int entries = std::min({entryCount, sortHandles.GetCount(), entityHandles.GetCount()});
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "SORTENTSTABLE");
    WriteIndexOwner(w, *this, parentRef);
    w.Text(100, "AcDbSortentsTable");
    if (const CDwgHandle block = blockOwnerRef.Resolve(ownHandle); block.GetByteCount() > 0) {
        w.Handle(330, block);
    }
    for (int i = 0; i < entries; ++i) {
        w.Handle(331, *entityHandles.GetAt(i)).Handle(5, *sortHandles.GetAt(i));
    }
    return w.XData(*this).Result();
}

int CDwgSpatialFilter::WriteDxf(CDxfStream& stream) {
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    const size_t points = std::min({static_cast<size_t>(std::max<int16_t>(pointCount, 0)),
                                    boundaryX.size(), boundaryY.size()});
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "SPATIAL_FILTER")
        .Handle(330, parentRef.Resolve(ownHandle))
        .Text(100, "AcDbFilter")
        .Text(100, "AcDbSpatialFilter")
        .Int(70, static_cast<int32_t>(points));
    for (size_t i = 0; i < points; ++i) {
        w.Point(10, boundaryX[i], boundaryY[i]);
    }
    w.Point(210, extrusion).Point(11, clipOrigin).Int(71, displayBoundary).Int(72, frontClip);
    // The distances only with their clipping on, the standard form: a reader tells the front
    // distance from the transforms by the flag.
    if (frontClip == 1) {
        w.Real(40, frontDistance);
    }
    w.Int(73, backClip);
    if (backClip == 1) {
        w.Real(41, backDistance);
    }
    for (const double value : inverseBlockTransform) {
        w.Real(40, value);
    }
    for (const double value : clipBoundTransform) {
        w.Real(40, value);
    }
    return w.XData(*this).Result();
}

int CDwgSpatialIndex::WriteDxf(CDxfStream& stream) {
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    DxfRecordWriter w(stream);
    return w.ObjectHead(*this, "SPATIAL_INDEX")
        .Handle(330, parentRef.Resolve(ownHandle))
        .Text(100, "AcDbIndex")
        .Real(40, IndexJulianDate(timeStamp))
        .Text(100, "AcDbSpatialIndex")
        .XData(*this)
        .Result();
}

} // namespace dwg
