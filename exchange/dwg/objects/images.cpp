// The raster image family (IMAGE, IMAGEDEF, IMAGEDEF_REACTOR, RASTERVARIABLES) and OLE2FRAME:
// each record's DWG fields described once for the decoder and the encoder, and its DXF groups
// once for the reader and the writer. The image family reaches DXF files from R14 on.

#include "exchange/dwg/objects/images.h"

#include "exchange/dwg/database/dwg_xdata.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

constexpr int ClipVertexBits = 128;

// A rectangle is its two corners; any other type a counted list of vertices. A rectangle's
// count is 2 whatever the record held.
constexpr auto ClipBoundaryFields = [](auto& v, CDwgImage& e) {
    if (e.clipBoundaryType == ImageClipRectangle) {
        v.OnRead([&] { e.clipVertexCount = 2; });
        return v.RD2List(e.clipX, e.clipY, 2);
    }
    return v.BLCount(e.clipVertexCount, ClipVertexBits) &&
           v.RD2List(e.clipX, e.clipY, e.clipVertexCount);
};

constexpr auto ImageFields = [](auto& v, CDwgImage& e) {
    return v.BL(e.classVersion) && v.BD3(e.insertionPoint) && v.BD3(e.uVector) &&
           v.BD3(e.vVector) && v.RD(e.sizeU) && v.RD(e.sizeV) && v.BS(e.displayProperties) &&
           v.B(e.clipping) && v.RC(e.brightness) && v.RC(e.contrast) && v.RC(e.fade) &&
           v.BS(e.clipBoundaryType) && ClipBoundaryFields(v, e);
};

constexpr auto ImageHandles = [](auto& v, CDwgImage& e) {
    return v.H(e.imageDefRef) && v.H(e.imageDefReactorRef);
};

// Sizes and pixel sizes are raw doubles, unlike the IMAGE's vectors.
constexpr auto ImageDefFields = [](auto& v, CDwgImageDef& e) {
    return v.BL(e.classVersion) && v.RD(e.sizeU) && v.RD(e.sizeV) && v.TV(e.filePath) &&
           v.B(e.loaded) && v.RC(e.resolutionUnits) && v.RD(e.pixelSizeU) && v.RD(e.pixelSizeV);
};

constexpr auto ImageDefReactorFields = [](auto& v, CDwgImageDefReactor& e) {
    return v.BL(e.classVersion);
};

constexpr auto RasterVariablesFields = [](auto& v, CDwgRasterVariables& e) {
    return v.BL(e.classVersion) && v.BS(e.displayFrame) && v.BS(e.displayQuality) &&
           v.BS(e.units);
};

// R13 and R14 records have neither the mode nor the trailing byte; a data length above the bytes
// held is refused.
constexpr auto Ole2FrameFields = [](auto& v, CDwgOle2Frame& e) {
    const bool r2000 = v.IsR2000();
    return v.BS(e.flags) && (!r2000 || v.BS(e.mode)) && v.BL(e.dataLength) &&
           v.Bytes(e.data, e.dataLength) && (!r2000 || v.RC(e.trailingByte));
};

template <typename R> using G = DxfGroups<R>;

// The image's references to its definition and its reactor go to the file as the image holds
// them, not resolved against the image's own handle.
template <int Code, CDwgHandle CDwgImage::*Field>
void WriteImageHandleAsStored(DxfRecordWriter& w, CDwgImage& image) {
    w.Handle(Code, image.*Field);
}

// The clip boundary (91, then 14 and 24 per vertex) follows the table.
constexpr auto ImageGroups = std::to_array({
    G<CDwgImage>::Marker("AcDbRasterImage"),
    G<CDwgImage>::Long(90, &CDwgImage::classVersion),
    G<CDwgImage>::Point(10, &CDwgImage::insertionPoint),
    G<CDwgImage>::Point(11, &CDwgImage::uVector),
    G<CDwgImage>::Point(12, &CDwgImage::vVector),
    G<CDwgImage>::Real(13, &CDwgImage::sizeU),
    G<CDwgImage>::Real(23, &CDwgImage::sizeV),
    G<CDwgImage>::WrittenBy(G<CDwgImage>::Handle(340, &CDwgImage::imageDefRef),
                            WriteImageHandleAsStored<340, &CDwgImage::imageDefRef>),
    G<CDwgImage>::Short(70, &CDwgImage::displayProperties),
    G<CDwgImage>::Short(280, &CDwgImage::clipping),
    G<CDwgImage>::Short(281, &CDwgImage::brightness),
    G<CDwgImage>::Short(282, &CDwgImage::contrast),
    G<CDwgImage>::Short(283, &CDwgImage::fade),
    G<CDwgImage>::WrittenBy(
        G<CDwgImage>::HandleAs(360, &CDwgImage::imageDefReactorRef, HandleCodeHardOwner),
        WriteImageHandleAsStored<360, &CDwgImage::imageDefReactorRef>),
    G<CDwgImage>::Short(71, &CDwgImage::clipBoundaryType),
});

// The owner (330) of the family's objects comes first, which every release that has them names.
using Def = CDwgImageDef;
constexpr auto ImageDefGroups = std::to_array({
    G<Def>::HandleAs(330, &Def::parentRef, HandleCodeSoftPointer),
    G<Def>::Marker("AcDbRasterImageDef"),
    G<Def>::Long(90, &Def::classVersion),
    G<Def>::Text(1, &Def::filePath),
    G<Def>::Real(10, &Def::sizeU),
    G<Def>::Real(20, &Def::sizeV),
    G<Def>::Real(11, &Def::pixelSizeU),
    G<Def>::Real(21, &Def::pixelSizeV),
    G<Def>::Short(280, &Def::loaded),
    G<Def>::Short(281, &Def::resolutionUnits),
});

using Reactor = CDwgImageDefReactor;
constexpr auto ImageDefReactorGroups = std::to_array({
    G<Reactor>::HandleAs(330, &Reactor::parentRef, HandleCodeSoftPointer),
    G<Reactor>::Marker("AcDbRasterImageDefReactor"),
    G<Reactor>::Long(90, &Reactor::classVersion),
});

using Raster = CDwgRasterVariables;
constexpr auto RasterVariablesGroups = std::to_array({
    G<Raster>::HandleAs(330, &Raster::parentRef, HandleCodeSoftPointer),
    G<Raster>::Marker("AcDbRasterVariables"),
    G<Raster>::Long(90, &Raster::classVersion),
    G<Raster>::Short(70, &Raster::displayFrame),
    G<Raster>::Short(71, &Raster::displayQuality),
    G<Raster>::Short(72, &Raster::units),
});

// The data (90 its length, 310 its chunks) and the "OLE" end (1) follow the table.
constexpr auto Ole2FrameGroups = std::to_array({
    G<CDwgOle2Frame>::Marker("AcDbOleFrame"),
    G<CDwgOle2Frame>::Short(70, &CDwgOle2Frame::flags),
});

// Group 91 states the vertex count, each 14 and 24 adds a coordinate to its list.
bool TakeClipBoundaryGroup(CDwgImage& image, const CDxfGroup& group) {
    switch (group.code) {
    case 14:
        image.clipX.push_back(group.real);
        return true;
    case 24:
        image.clipY.push_back(group.real);
        return true;
    case 91:
        image.clipVertexCount = group.integer;
        return true;
    default:
        return false;
    }
}

// The count written is that of the vertices both lists hold, never more than the count held.
void WriteClipBoundaryGroups(DxfRecordWriter& w, const CDwgImage& image) {
    const int32_t vertices =
        std::clamp(image.clipVertexCount, 0,
                   static_cast<int32_t>(std::min(image.clipX.size(), image.clipY.size())));
    w.Int(91, vertices);
    for (size_t i = 0; i < static_cast<size_t>(vertices); ++i) {
        w.Point(14, image.clipX[i], image.clipY[i]);
    }
}

} // namespace

bool CDwgRasterObject::HasDwgRecord(DwgVersion version) const {
    return version == DwgVersion::R14 || version == DwgVersion::R2000;
}

// The DXF output versions number the releases as the DWG versions do.
bool CDwgRasterObject::HasDxfRecord(int version) const {
    return HasDwgRecord(static_cast<DwgVersion>(version));
}

CDwgImage::CDwgImage() {
    SetEntityType(*this, DwgTypeImage);
}

int CDwgImage::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, ImageFields, ImageHandles);
}

// The bitmap held goes beside the file once the record reached it.
int CDwgImage::WriteDwg(CDwgBitWriter& writer) {
    if (!HasDwgRecord(writer.GetVersion())) {
        return 0;
    }
    if (WriteEntityFields(writer, *this, ImageFields, ImageHandles) != 0) {
        return -1;
    }
    WriteEmbeddedBitmap();
    return 0;
}

bool CDwgImage::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ImageFields, ImageHandles);
}

int CDwgImage::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakeClipBoundaryGroup(*this, group) || TakeGroupOfTable(*this, group, ImageGroups);
    });
}

int CDwgImage::WriteDxf(CDxfStream& stream) {
    if (!HasDxfRecord(stream.GetVersion())) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "IMAGE");
    WriteDxfGroups(w, *this, ImageGroups);
    WriteClipBoundaryGroups(w, *this);
    w.XData(*this);
    if (w.Ok()) {
        WriteEmbeddedBitmap();
    }
    return w.Result();
}

CDwgImageDef::CDwgImageDef() {
    typeNumber = DwgTypeImageDef;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgImageDef::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, ImageDefFields);
}

int CDwgImageDef::WriteDwg(CDwgBitWriter& writer) {
    return !HasDwgRecord(writer.GetVersion())
               ? 0
               : WriteObjectFields(writer, *this, parentRef, ImageDefFields);
}

bool CDwgImageDef::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ImageDefFields);
}

int CDwgImageDef::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, ImageDefGroups);
}

int CDwgImageDef::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "IMAGEDEF", ImageDefGroups)
               : 0;
}

CDwgImageDefReactor::CDwgImageDefReactor() {
    typeNumber = DwgTypeImageDefReactor;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgImageDefReactor::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, ImageDefReactorFields);
}

int CDwgImageDefReactor::WriteDwg(CDwgBitWriter& writer) {
    return !HasDwgRecord(writer.GetVersion())
               ? 0
               : WriteObjectFields(writer, *this, parentRef, ImageDefReactorFields);
}

bool CDwgImageDefReactor::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ImageDefReactorFields);
}

int CDwgImageDefReactor::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, ImageDefReactorGroups);
}

int CDwgImageDefReactor::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "IMAGEDEF_REACTOR", ImageDefReactorGroups)
               : 0;
}

CDwgRasterVariables::CDwgRasterVariables() {
    typeNumber = DwgTypeRasterVariables;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgRasterVariables::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, RasterVariablesFields);
}

int CDwgRasterVariables::WriteDwg(CDwgBitWriter& writer) {
    return !HasDwgRecord(writer.GetVersion())
               ? 0
               : WriteObjectFields(writer, *this, parentRef, RasterVariablesFields);
}

bool CDwgRasterVariables::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, RasterVariablesFields);
}

int CDwgRasterVariables::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroupTable(*this, stream, RasterVariablesGroups);
}

int CDwgRasterVariables::WriteDxf(CDxfStream& stream) {
    return HasDxfRecord(stream.GetVersion())
               ? WriteObjectGroupTable(stream, *this, "RASTERVARIABLES", RasterVariablesGroups)
               : 0;
}

CDwgOle2Frame::CDwgOle2Frame() {
    SetEntityType(*this, DwgTypeOle2Frame);
}

int CDwgOle2Frame::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, Ole2FrameFields);
}

int CDwgOle2Frame::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, Ole2FrameFields);
}

bool CDwgOle2Frame::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, Ole2FrameFields);
}

// Group 1 ("OLE") closes the data and is not kept.
int CDwgOle2Frame::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 1:
            return true;
        case 310: {
            const std::vector<uint8_t> chunk = ChunkFromHex(group.text);
            data.insert(data.end(), chunk.begin(), chunk.end());
            return true;
        }
        case 90:
            dataLength = group.integer;
            return true;
        default:
            return TakeGroupOfTable(*this, group, Ole2FrameGroups);
        }
    });
}

// The length group counts the written bytes, the data held padded to whole lines, never a
// length the object merely states.
int CDwgOle2Frame::WriteDxf(CDxfStream& stream) {
    constexpr size_t LineBytes = 64;
    const size_t padded = (data.size() + LineBytes - 1) / LineBytes * LineBytes;
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "OLEFRAME");
    return WriteDxfGroups(w, *this, Ole2FrameGroups)
        .Int(90, static_cast<int32_t>(padded))
        .Then([&] { return stream.WriteBinaryGroupsPadded(data, static_cast<int>(LineBytes)); })
        .Text(1, "OLE")
        .XData(*this)
        .Result();
}

} // namespace dwg
