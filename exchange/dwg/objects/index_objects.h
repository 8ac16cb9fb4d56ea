#pragma once
// The bookkeeping objects a drawing carries beside its geometry: the layer and spatial indexes
// (time-stamped), the clip filter of a block reference and the draw order of a block's entities.
// They are read so that they reach the writers whole; none of them
// makes drawing elements.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

// The time stamp of an index: a Julian day and the milliseconds into it.
struct DwgIndexTimeStamp {
    int32_t day = 0;
    int32_t milliseconds = 0;

    // DXF group 40: the whole part is the day, the fraction becomes milliseconds.
    void TakeJulianDate(double date);
};

class CDwgLayerIndex : public CDwgObject {
public:
    CDwgLayerIndex();
    int ReadDwg(CDwgBitReader& reader) override;
    // The same record in every version.
    int WriteDwg(CDwgBitWriter& writer) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    DwgIndexTimeStamp timeStamp;
    int32_t entryCount = 0;
    std::vector<int32_t> indexValues;
    std::vector<std::string> names;
    CDwgHandle parentRef{HandleCodeSoftPointer};
    CDwgHandleList entryHandles;
};

// DWG records are read up to the time stamp; the rest of the data is passed over.
class CDwgSpatialIndex : public CDwgObject {
public:
    CDwgSpatialIndex();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    DwgIndexTimeStamp timeStamp;
    CDwgHandle parentRef{HandleCodeSoftPointer};
};

class CDwgSpatialFilter : public CDwgObject {
public:
    static constexpr size_t TransformSize = 12;

    CDwgSpatialFilter();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int WriteDxf(CDxfStream& stream) override;
    bool HasDxfRecord(int version) const override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int16_t pointCount = 0;
    std::vector<double> boundaryX;
    std::vector<double> boundaryY;
    DwgPoint3 extrusion = DefaultExtrusion;
    DwgPoint3 clipOrigin;
    int16_t displayBoundary = 0;
    int16_t frontClip = 0;
    double frontDistance = 0.0;
    int16_t backClip = 0;
    double backDistance = 0.0;
    std::array<double, TransformSize> inverseBlockTransform{};
    std::array<double, TransformSize> clipBoundTransform{};
    CDwgHandle parentRef{HandleCodeSoftPointer};

private:
    // The 40 groups in file order, shared out when the object ends.
    void AssignDxfReals(const std::vector<double>& reals);
};

// Sort handle i and entity handle i belong together.
class CDwgSortEntsTable : public CDwgObject {
public:
    CDwgSortEntsTable();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    int WriteDxf(CDxfStream& stream) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int32_t entryCount = 0;
    CDwgHandleList sortHandles;
    CDwgHandle parentRef{HandleCodeSoftPointer};
    CDwgHandle blockOwnerRef{HandleCodeSoftPointer};
    CDwgHandleList entityHandles;
};

} // namespace dwg
