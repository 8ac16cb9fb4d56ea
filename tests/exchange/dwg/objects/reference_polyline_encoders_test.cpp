// The DWG encoders of INSERT and MINSERT and of the 3-D polyline, mesh and polyface headers with
// their vertices: records for R13, R14 and R2000 decoded again field by field, the scale forms by
// version, the attribute and vertex handle lists, and the fields' forms.

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/polylines.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using dwg::DwgPoint3;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::ExpectPoint;
using dwg_test::HandleRef;
using dwg_test::RoundTrip;

namespace {

// First ATTRIB, last ATTRIB, SEQEND; or first VERTEX, last VERTEX, SEQEND.
void AddOwnedList(dwg::CDwgHandleList& list) {
    // One helper serves both attribute and vertex lists because the order is the same: two soft
    // pointers to the ends, then the owned SEQEND. The list names only the ends of the chain, so
    // 0x82 is absent. Each value fits in one byte, which the size arithmetic of the INSERT test
    // depends on.
    list.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x81));
    list.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, 0x83));
    list.AppendCopy(HandleRef(dwg::HandleCodeHardOwner, 0x84));
}

// Fills the part that INSERT and MINSERT share. The three scales differ from each other, so
// swapped axes would show. Call it once for each object: the handles are appended, and a second
// call would leave six.
void FillReference(dwg::CDwgBlockReference& reference, bool attributes) {
    dwg_test::PlaceEntity(reference, 0x80);
    reference.insertionPoint = {10.0, 20.0, 0.5};
    reference.scale = {2.0, 3.0, 4.0};
    reference.rotation = 0.75;
    reference.extrusion = {0.0, 0.0, -1.0};
    reference.blockHeaderHandle = HandleRef(dwg::HandleCodeHardPointer, 0x30);
    // The handle list is filled even when this flag is 0. The encoder therefore has to go by the
    // flag and not by the length of the list, which is what the test without attributes checks.
    reference.hasAttributes = attributes ? 1 : 0;
    AddOwnedList(reference.attributeHandles);
}

TEST(DwgReferenceEncoders, InsertComesBackWithItsAttributesInEveryVersion) {
    dwg::CDwgInsert insert;
    FillReference(insert, true);
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgInsert>(insert, version);
        ASSERT_NE(decoded, nullptr);
        ExpectPoint(decoded->insertionPoint, insert.insertionPoint, "insertion");
        ExpectPoint(decoded->scale, insert.scale, "scale");
        EXPECT_EQ(decoded->rotation, 0.75);
        ExpectPoint(decoded->extrusion, insert.extrusion, "extrusion");
        EXPECT_EQ(decoded->hasAttributes, 1);
        EXPECT_EQ(decoded->blockHeaderHandle.Compare(insert.blockHeaderHandle), 0);
        dwg_test::ExpectHandles(decoded->attributeHandles, insert.attributeHandles, "attributes");
    }
}

// Without attributes the block record's handle is the only one of the INSERT's own.
TEST(DwgReferenceEncoders, InsertWithoutAttributesWritesTheBlockHandleAlone) {
    dwg::CDwgInsert insert;
    FillReference(insert, false);
    auto decoded = RoundTrip<dwg::CDwgInsert>(insert, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->hasAttributes, 0);
    EXPECT_EQ(decoded->attributeHandles.GetCount(), 0);
    // The two encodings differ only in the flag's value, since the list was in place from the
    // start. The flag takes the same space either way. A handle here is one byte for code and
    // length plus one for the value, so three handles add 48 bits; that is a whole number of
    // bytes, and padding can't blur the result.
    const size_t without = dwg_test::Encode(insert, DwgVersion::R2000).size();
    insert.hasAttributes = 1;
    // Three one-byte handles of two bytes each.
    EXPECT_EQ(dwg_test::Encode(insert, DwgVersion::R2000).size(), without + 6);
}

TEST(DwgReferenceEncoders, MInsertComesBackWithItsArrayInEveryVersion) {
    dwg::CDwgMInsert insert;
    FillReference(insert, true);
    // Counts and spacings all differ, so an exchange of columns and rows would be noticed, and the
    // negative row spacing shows that the sign survives.
    insert.columnCount = 3;
    insert.rowCount = 2;
    insert.columnSpacing = 12.5;
    insert.rowSpacing = -4.0;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgMInsert>(insert, version);
        ASSERT_NE(decoded, nullptr);
        ExpectPoint(decoded->scale, insert.scale, "scale");
        EXPECT_EQ(decoded->columnCount, 3);
        EXPECT_EQ(decoded->rowCount, 2);
        EXPECT_EQ(decoded->columnSpacing, 12.5);
        EXPECT_EQ(decoded->rowSpacing, -4.0);
        dwg_test::ExpectHandles(decoded->attributeHandles, insert.attributeHandles, "attributes");
    }
}

// R2000 takes the flags from the scales, whatever flags are stored; R13 and R14 always write
// three BD. The scale fields' bits beyond those of (1, 1, 1) in R2000: BB 2 and one RD for a
// uniform scale.
TEST(DwgReferenceEncoders, ScaleFormsByFlagsAndVersion) {
    // The stored flags are what the entity holds before encoding; the written flags are what an
    // R2000 record must give back. They differ only in the rows where the stored value contradicts
    // the scale.
    struct Case {
        DwgPoint3 scale;
        int16_t storedFlags;
        int16_t writtenFlags;
    };
    // The first four rows cover each form with matching flags. In the last row x is 5 while y and
    // z are 1, so the scale is neither uniform nor one with x equal to 1, and only the form with
    // all three values can hold it.
    const Case cases[] = {
        {{2.0, 2.0, 2.0}, dwg::ScaleFlagsUniform, dwg::ScaleFlagsUniform},
        {{1.0, 1.0, 1.0}, dwg::ScaleFlagsUnit, dwg::ScaleFlagsUnit},
        {{1.0, 3.0, 4.0}, dwg::ScaleFlagsUnitX, dwg::ScaleFlagsUnitX},
        {{2.0, 3.0, 4.0}, dwg::ScaleFlagsAll, dwg::ScaleFlagsAll},
        // Flags that disagree with the scales would drop y and z, or all three.
        {{1.0, 3.0, 4.0}, dwg::ScaleFlagsUniform, dwg::ScaleFlagsUnitX},
        {{5.0, 1.0, 1.0}, dwg::ScaleFlagsUnit, dwg::ScaleFlagsAll},
    };
    for (const Case& c : cases) {
        dwg::CDwgInsert insert;
        FillReference(insert, false);
        insert.scale = c.scale;
        insert.scaleFlags = c.storedFlags;
        for (DwgVersion version : AllVersions) {
            auto decoded = RoundTrip<dwg::CDwgInsert>(insert, version);
            ASSERT_NE(decoded, nullptr);
            ExpectPoint(decoded->scale, c.scale, "scale");
            // The scale itself has to survive in every version, but the flags are compared for
            // R2000 alone, because the older records carry three plain values and no flags.
            if (version == DwgVersion::R2000) {
                EXPECT_EQ(decoded->scaleFlags, c.writtenFlags) << c.scale.x << " " << c.scale.y;
            }
        }
    }
    // Both inserts keep the default stored flags and differ only in scale, so subtracting the
    // sizes cancels the common data and every other field. In R2000 both write the two flag bits,
    // and the uniform one adds a single 64-bit double for x. In R14 each of the three values grows
    // from 2 bits to 2 + 64.
    dwg::CDwgInsert unit;
    FillReference(unit, false);
    unit.scale = {1.0, 1.0, 1.0};
    dwg::CDwgInsert twice;
    FillReference(twice, false);
    twice.scale = {2.0, 2.0, 2.0};
    EXPECT_EQ(dwg_test::DataBits(twice, DwgVersion::R2000) -
                  dwg_test::DataBits(unit, DwgVersion::R2000),
              64);
    // BD 2.0 is a full double, BD 1.0 two bits.
    EXPECT_EQ(dwg_test::DataBits(twice, DwgVersion::R14) -
                  dwg_test::DataBits(unit, DwgVersion::R14),
              3 * 64);
}

// The three headers share the handle 0x80 without a clash, since each is encoded in a record of
// its own. The mesh gets a different value in each field, so that fields read in the wrong order
// can't pass.
TEST(DwgPolylineEncoders, HeadersComeBackWithTheirVertexListsInEveryVersion) {
    dwg::CDwgPolyline3d polyline;
    dwg_test::PlaceEntity(polyline, 0x80);
    polyline.splineFlags = 2;
    polyline.closedFlags = 1;
    AddOwnedList(polyline.vertexHandles);
    dwg::CDwgPolylineMesh mesh;
    dwg_test::PlaceEntity(mesh, 0x80);
    mesh.flags = 16;
    mesh.curveType = 6;
    mesh.mVertexCount = 4;
    mesh.nVertexCount = 5;
    mesh.mDensity = 6;
    mesh.nDensity = 7;
    AddOwnedList(mesh.vertexHandles);
    dwg::CDwgPolylinePface pface;
    dwg_test::PlaceEntity(pface, 0x80);
    pface.vertexCount = 8;
    pface.faceCount = 6;
    AddOwnedList(pface.vertexHandles);
    for (DwgVersion version : AllVersions) {
        auto p = RoundTrip<dwg::CDwgPolyline3d>(polyline, version);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->splineFlags, 2);
        EXPECT_EQ(p->closedFlags, 1);
        dwg_test::ExpectHandles(p->vertexHandles, polyline.vertexHandles, "3-D vertices");
        auto m = RoundTrip<dwg::CDwgPolylineMesh>(mesh, version);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->flags, 16);
        EXPECT_EQ(m->curveType, 6);
        EXPECT_EQ(m->mVertexCount, 4);
        EXPECT_EQ(m->nVertexCount, 5);
        EXPECT_EQ(m->mDensity, 6);
        EXPECT_EQ(m->nDensity, 7);
        dwg_test::ExpectHandles(m->vertexHandles, mesh.vertexHandles, "mesh vertices");
        auto f = RoundTrip<dwg::CDwgPolylinePface>(pface, version);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->vertexCount, 8);
        EXPECT_EQ(f->faceCount, 6);
        dwg_test::ExpectHandles(f->vertexHandles, pface.vertexHandles, "face vertices");
    }
}

TEST(DwgPolylineEncoders, ThreeDPolylineWithOnlyItsSeqEnd) {
    dwg::CDwgPolyline3d polyline;
    dwg_test::PlaceEntity(polyline, 0x80);
    // A polyline without vertices has no first or last handle to write. The encoder must take the
    // list as it is and not count on three entries; the single owned handle has to come back as
    // the whole list.
    polyline.vertexHandles.AppendCopy(HandleRef(dwg::HandleCodeHardOwner, 0x84));
    auto decoded = RoundTrip<dwg::CDwgPolyline3d>(polyline, DwgVersion::R14);
    ASSERT_NE(decoded, nullptr);
    dwg_test::ExpectHandles(decoded->vertexHandles, polyline.vertexHandles, "SEQEND alone");
}

// A negative start width stands for both, so no end width follows it.
TEST(DwgPolylineEncoders, VertexWidths) {
    dwg::CDwgVertex2d vertex;
    dwg_test::PlaceEntity(vertex, 0x81);
    vertex.flags = 1;
    vertex.point = {1.0, 2.0, 3.0};
    // Zero is not negative, so this start width doesn't stand for both, and the end width of 3.0
    // must be written separately.
    vertex.startWidth = 0.0;
    vertex.endWidth = 3.0;
    vertex.bulge = 0.5;
    vertex.tangentDirection = 1.25;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgVertex2d>(vertex, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->flags, 1);
        ExpectPoint(decoded->point, vertex.point, "point");
        EXPECT_EQ(decoded->startWidth, 0.0);
        EXPECT_EQ(decoded->endWidth, 3.0);
        EXPECT_EQ(decoded->bulge, 0.5);
        EXPECT_EQ(decoded->tangentDirection, 1.25);
    }
    // The end width of 5.0 is lost on purpose: only -2.0 goes into the record, and the decoder
    // copies it to both members with its sign kept.
    vertex.startWidth = -2.0;
    vertex.endWidth = 5.0;
    auto decoded = RoundTrip<dwg::CDwgVertex2d>(vertex, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->startWidth, -2.0);
    EXPECT_EQ(decoded->endWidth, -2.0);
}

// One encoder for three vertex kinds, each record with its own type code.
TEST(DwgPolylineEncoders, SharedVertexEncoderKeepsEachType) {
    dwg::CDwgVertex3d vertex3d;
    dwg::CDwgVertexMesh mesh;
    dwg::CDwgVertexPface pface;
    // The vector holds plain pointers to the three local vertices and owns none of them. Going
    // through the base class proves that the encoder takes the type code from the object and not
    // from its static type.
    for (dwg::CDwgVertexPoint* vertex :
         std::vector<dwg::CDwgVertexPoint*>{&vertex3d, &mesh, &pface}) {
        dwg_test::PlaceEntity(*vertex, 0x82);
        vertex->flags = 64;
        vertex->point = {4.0, -5.0, 6.0};
        for (DwgVersion version : AllVersions) {
            auto decoded = RoundTrip<dwg::CDwgVertexPoint>(*vertex, version);
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->typeNumber, vertex->typeNumber);
            EXPECT_EQ(decoded->flags, 64);
            ExpectPoint(decoded->point, vertex->point, "point");
        }
    }
    // The loop only compares a decoded type with its source. These two lines pin the source types
    // themselves, so the comparison couldn't pass with one code shared by mesh and polyface
    // vertices.
    EXPECT_EQ(mesh.typeNumber, dwg::DwgTypeVertexMesh);
    EXPECT_EQ(pface.typeNumber, dwg::DwgTypeVertexPface);
}

// 1 and 2 take ten bits each, 0 two, -3 its full form of eighteen.
TEST(DwgPolylineEncoders, FaceIndicesWithZeroAndNegatives) {
    dwg::CDwgVertexPfaceFace face;
    dwg_test::PlaceEntity(face, 0x85);
    // Measured before the indices are set, when all four are 0 and take 4 * 2 = 8 bits. The last
    // line subtracts those 8 from the new total of 40, leaving a growth of 32 bits.
    const int32_t zeros = dwg_test::DataBits(face, DwgVersion::R14);
    face.vertexIndex[0] = 1;
    face.vertexIndex[1] = 2;
    face.vertexIndex[2] = -3;
    face.vertexIndex[3] = 0;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgVertexPfaceFace>(face, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->vertexIndex[0], 1);
        EXPECT_EQ(decoded->vertexIndex[1], 2);
        EXPECT_EQ(decoded->vertexIndex[2], -3);
        EXPECT_EQ(decoded->vertexIndex[3], 0);
    }
    EXPECT_EQ(dwg_test::DataBits(face, DwgVersion::R14) - zeros, 10 + 10 + 18 + 2 - 8);
}

} // namespace
