// The polyline headers, their vertices and LWPOLYLINE decode their DWG records and parse their
// DXF groups; a DXF header reads the vertices and the SEQEND that follow it and chains them, and
// the DXF factory picks the vertex and polyline kinds by looking ahead.

#include "exchange/dwg/objects/polylines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgHandleList;
using dwg::DwgVersion;

namespace {

// Decodes a single record and hands it over as the class the test expects. The result is null when
// decoding fails and also when the record built another class, so tests of bad records can simply
// expect null.
template <typename T>
std::unique_ptr<T> Decode(int type, DwgVersion version, const dwg_test::FieldWriter& fields,
                          const dwg_test::FieldWriter& handles = nullptr) {
    auto object = dwg_test::DecodeEntity(type, version, fields, handles);
    return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

TEST(VertexDwg, ANegativeStartWidthStandsForBothWidths) {
    auto vertex =
        Decode<dwg::CDwgVertex2d>(dwg::DwgTypeVertex2d, DwgVersion::R14, [](CDwgBitWriter& w) {
            // The flag byte is read as a signed number, so 0x81 becomes 129 - 256 = -127.
            w.WriteRawChar(0x81);
            // The values are x, y, z, start width, bulge and tangent direction. Because the start
            // width is negative, the record has no end width; a reader that expected one would
            // take the bulge 0.5 for it and shift everything after it. Both widths keep the
            // negative value as it stands.
            for (double v : {1.0, 2.0, 0.0, -2.5, 0.5, 0.25}) {
                w.WriteBitDouble(v);
            }
        });
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->flags, -127) << "sign-extended";
    EXPECT_EQ(vertex->point.y, 2.0);
    EXPECT_EQ(vertex->startWidth, -2.5);
    EXPECT_EQ(vertex->endWidth, -2.5);
    EXPECT_EQ(vertex->bulge, 0.5);
    EXPECT_EQ(vertex->tangentDirection, 0.25);
    EXPECT_EQ(vertex->classObjectFlag, 0);
}

TEST(VertexDwg, PointVerticesAndFaces) {
    auto vertex =
        Decode<dwg::CDwgVertex3d>(dwg::DwgTypeVertex3d, DwgVersion::R2000, [](CDwgBitWriter& w) {
            w.WriteRawChar(0x20);
            for (double v : {1.0, 2.0, 3.0}) {
                w.WriteBitDouble(v);
            }
        });
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->flags, 0x20);
    EXPECT_EQ(vertex->point.z, 3.0);
    // A face record has no flag byte or point, only four vertex numbers. They are signed, since a
    // negative number marks the edge that starts there as invisible, so -2 has to survive
    // unchanged.
    auto face = Decode<dwg::CDwgVertexPfaceFace>(dwg::DwgTypeVertexPfaceFace, DwgVersion::R13,
                                                 [](CDwgBitWriter& w) {
                                                     for (int16_t i : {1, -2, 3, 4}) {
                                                         w.WriteBitShort(i);
                                                     }
                                                 });
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->vertexIndex[1], -2);
    EXPECT_EQ(face->vertexIndex[3], 4);
}

// Writes the list that closes a polyline header: first vertex, last vertex, then the SEQEND. The
// vertices are soft pointers and the SEQEND a hard owner, and that change of code is what tells
// the reader where the list ends.
void WriteVertexHandles(CDwgBitWriter& w) {
    dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x41);
    dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x44);
    dwg_test::WriteRef(w, dwg::HandleCodeHardOwner, 0x45);
}

TEST(PolylineDwg, HeadersReadTheirVertexHandlesUpToTheSeqEnd) {
    auto polyline = Decode<dwg::CDwgPolyline2d>(
        dwg::DwgTypePolyline2d, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            // The fields come in a fixed order: flags, curve type, start width, end width,
            // thickness, elevation and extrusion. Since the record stores no names or tags,
            // swapping two reads of the same kind would go unnoticed except through the differing
            // values used here.
            w.WriteBitShort(1);
            w.WriteBitShort(5);
            w.WriteBitDouble(0.5);
            w.WriteBitDouble(0.75);
            w.WriteBitThickness(0.0);
            w.WriteBitDouble(2.0);
            w.WriteBitExtrusion(0, 0, 1);
        },
        WriteVertexHandles);
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->flags, 1);
    EXPECT_EQ(polyline->curveType, 5);
    EXPECT_EQ(polyline->endWidth, 0.75);
    EXPECT_EQ(polyline->elevation, 2.0);
    ASSERT_EQ(polyline->vertexHandles.GetCount(), 3);
    EXPECT_EQ(polyline->vertexHandles.GetAt(2)->ToUInt64(), 0x45u);

    // The 3D header goes on past a code-3 handle without bytes.
    auto polyline3d = Decode<dwg::CDwgPolyline3d>(
        dwg::DwgTypePolyline3d, DwgVersion::R14,
        [](CDwgBitWriter& w) {
            w.WriteRawChar(2);
            w.WriteRawChar(1);
        },
        [](CDwgBitWriter& w) {
            w.WriteHandle(dwg::HandleCodeHardOwner, std::vector<uint8_t>{});
            WriteVertexHandles(w);
        });
    ASSERT_NE(polyline3d, nullptr);
    EXPECT_EQ(polyline3d->splineFlags, 2);
    EXPECT_EQ(polyline3d->closedFlags, 1);
    // Four handles are the empty one and the three that follow it. Stopping at the first hard
    // owner code, whether or not it has bytes, would leave just one.
    EXPECT_EQ(polyline3d->vertexHandles.GetCount(), 4);
}

// The handle list has one soft pointer and no hard owner to end it. The reader runs into the end
// of the record while looking for the closing handle, and the whole object is given up instead of
// being kept with a partial list.
TEST(PolylineDwg, AListThatNeverClosesFailsAtTheEndOfTheRecord) {
    auto polyline = Decode<dwg::CDwgPolylinePface>(
        dwg::DwgTypePolylinePface, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            w.WriteBitShort(4);
            w.WriteBitShort(1);
        },
        [](CDwgBitWriter& w) { dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x41); });
    EXPECT_EQ(polyline, nullptr);
}

TEST(LwPolylineDwg, R2000PointsAfterTheFirstAreDifferences) {
    auto lw = Decode<dwg::CDwgLwPolyline>(dwg::DwgTypeLwPolyline, DwgVersion::R2000,
                                          [](CDwgBitWriter& w) {
                                              // The bits announce which optional parts follow: 0x4
                                              // the constant width, 0x10 the bulges and 0x20 the
                                              // widths. After the width come the number of points,
                                              // 3, and then one count of 1 each for bulges and
                                              // widths.
                                              w.WriteBitShort(0x10 | 0x20 | 0x4);
                                              w.WriteBitDouble(0.5); // constant width
                                              w.WriteBitLong(3);
                                              w.WriteBitLong(1);
                                              w.WriteBitLong(1);
                                              w.WriteRawDouble(1.0);
                                              w.WriteRawDouble(2.0);
                                              // From the second point on, a coordinate is coded
                                              // against the same coordinate of the point before
                                              // it. The first point is (1, 2), so x = 1 is
                                              // unchanged and takes just two bits, while y goes
                                              // from 2 to 5. The third point changes x from 1 to 7
                                              // and keeps y = 5, which gives (1, 2), (1, 5) and
                                              // (7, 5).
                                              w.WriteBitDoubleDefault(1.0, 1.0); // the 00 form
                                              w.WriteBitDoubleDefault(5.0, 2.0);
                                              w.WriteBitDoubleDefault(7.0, 1.0);
                                              w.WriteBitDoubleDefault(5.0, 5.0);
                                              w.WriteBitDouble(0.25);
                                              w.WriteBitDouble(0.1);
                                              w.WriteBitDouble(0.2);
                                          });
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->constantWidth, 0.5);
    EXPECT_EQ(lw->xValues, (std::vector<double>{1.0, 1.0, 7.0}));
    EXPECT_EQ(lw->yValues, (std::vector<double>{2.0, 5.0, 5.0}));
    EXPECT_EQ(lw->bulges, (std::vector<double>{0.25}));
    EXPECT_EQ(lw->startWidths, (std::vector<double>{0.1}));
    EXPECT_EQ(lw->endWidths, (std::vector<double>{0.2}));
}

TEST(LwPolylineDwg, CountsBeyondTheRecordFailBeforeAnythingIsAllocated) {
    // A single point of 16 bytes follows the count. A hundred million points would need 1.6 GB, so
    // the count has to be held against what is left of the record before the lists are sized, and
    // a negative count has to be refused before it is used as a size.
    for (int32_t count : {-1, 100000000}) {
        auto lw = Decode<dwg::CDwgLwPolyline>(dwg::DwgTypeLwPolyline, DwgVersion::R14,
                                              [count](CDwgBitWriter& w) {
                                                  w.WriteBitShort(0);
                                                  w.WriteBitLong(count);
                                                  w.WriteRawDouble(1.0);
                                                  w.WriteRawDouble(2.0);
                                              });
        EXPECT_EQ(lw, nullptr) << count;
    }
}

// A database whose objects are parsed as the DXF ENTITIES reader builds them.
struct EntityDatabase {
    // Parses the groups as one entity of the database, expects success and keeps the text of the
    // group where reading stopped. With that a test can see whether a header took in its vertices
    // and SEQEND or stopped short of them. The returned pointer is not the caller's to free.
    template <typename T> T* Parse(const char* name, const dwg_test::DxfGroups& groups) {
        dwg_test::DxfParseEnd end;
        T* object = dwg_test::ParseEntity<T>(database, name, groups, 2, &end);
        EXPECT_EQ(end.result, 0);
        lastGroup = end.current;
        return object;
    }

    dwg::CDwgObject* Find(uint64_t handle) const {
        return database.FindByHandle(CDwgDatabase::MakeHandle(handle));
    }

    CDwgDatabase database;
    std::string lastGroup;
};

TEST(LwPolylineDxf, WidthsAndBulgesBelongToTheLastPoint) {
    EntityDatabase fixture;
    // The 40 with value 9 comes before the first point and has no point to belong to, so it is
    // dropped. The next 40 and 41 follow the first point and give it widths 1 and 2, and the 42
    // follows the second point.
    const auto* lw = fixture.Parse<dwg::CDwgLwPolyline>("LWPOLYLINE", {{90, "4"},
                                                                       {43, "1.5"},
                                                                       {40, "9"},
                                                                       {10, "0"},
                                                                       {20, "0"},
                                                                       {40, "1"},
                                                                       {41, "2"},
                                                                       {10, "1"},
                                                                       {20, "0"},
                                                                       {42, "0.5"},
                                                                       {10, "1"},
                                                                       {20, "1"},
                                                                       {10, "0"},
                                                                       {20, "1"},
                                                                       {70, "129"},
                                                                       {38, "3"},
                                                                       {220, "0"}});
    EXPECT_EQ(lw->pointCount, 4);
    // The lists are filled up with zeros to one value per point, so an index into the points is
    // valid in all of them and the counts become 4 although just one point had a width.
    EXPECT_EQ(lw->startWidths, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(lw->endWidths, (std::vector<double>{2, 0, 0, 0}));
    EXPECT_EQ(lw->bulges, (std::vector<double>{0, 0.5, 0, 0}));
    EXPECT_EQ(lw->widthCount, 4);
    EXPECT_EQ(lw->bulgeCount, 4);
    EXPECT_EQ(lw->constantWidth, 1.5);
    // Group 70 holds 129 = 128 + 1, the continued linetype pattern and the closed bit. The other
    // bits come from the groups that were present; the 220 sets the extrusion bit even with a
    // value of 0. No bit for the constant width is expected, although its value of 1.5 is kept
    // beside the widths of the points.
    EXPECT_EQ(lw->flags, dwg::LwPolylineHasWidths | dwg::LwPolylineHasBulges |
                             dwg::LwPolylineHasElevation | dwg::LwPolylineHasExtrusion |
                             dwg::LwPolylineClosed | dwg::LwPolylinePlinegen);
}

// Group 90 is just a promise, and the counts follow the points that were completed. A point counts
// once its y has arrived, so the lone x at the end adds nothing and 1000 shrinks to 1. Without any
// point the width has no place to go, and the width count stays 0.
TEST(LwPolylineDxf, CountsNeverExceedThePointsRead) {
    EntityDatabase fixture;
    const auto* promised = fixture.Parse<dwg::CDwgLwPolyline>(
        "LWPOLYLINE", {{90, "1000"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "1"}});
    EXPECT_EQ(promised->pointCount, 1) << "the second point has no y";
    EXPECT_EQ(promised->bulgeCount, 1);
    const auto* none = fixture.Parse<dwg::CDwgLwPolyline>("LWPOLYLINE", {{90, "5"}, {40, "1"}});
    EXPECT_EQ(none->pointCount, 0);
    EXPECT_EQ(none->widthCount, 0);
}

TEST(PolylineDxf, Polyline2dReadsItsVerticesAndChainsThem) {
    EntityDatabase fixture;
    auto* polyline = fixture.Parse<dwg::CDwgPolyline2d>(
        "POLYLINE", {{5, "40"},     {66, "1"}, {10, "0"}, {70, "1"},     {40, "0.5"},
                     {0, "VERTEX"}, {5, "41"}, {10, "1"}, {20, "2"},     {42, "0.5"},
                     {0, "VERTEX"}, {5, "42"}, {10, "3"}, {40, "1"},     {50, "90"},
                     {0, "VERTEX"}, {5, "43"}, {10, "5"}, {0, "SEQEND"}, {5, "44"}});
    // Reading ends on the group after the SEQEND, so the header has used up its vertices and the
    // caller can go on with the next entity.
    EXPECT_EQ(fixture.lastGroup, "ENDSEC");
    EXPECT_EQ(polyline->flags, 1);
    EXPECT_EQ(polyline->startWidth, 0.5);
    const CDwgHandleList& handles = polyline->vertexHandles;
    // The list has the form a DWG header uses: first vertex, last vertex and SEQEND. Vertex 0x42
    // is in the middle and is reached through the links between the vertices, while the children
    // hold all four objects.
    ASSERT_EQ(handles.GetCount(), 3);
    EXPECT_EQ(handles.GetAt(0)->ToUInt64(), 0x41u);
    EXPECT_EQ(handles.GetAt(0)->GetCode(), dwg::HandleCodeSoftPointer);
    EXPECT_EQ(handles.GetAt(1)->ToUInt64(), 0x43u);
    EXPECT_EQ(handles.GetAt(2)->ToUInt64(), 0x44u);
    EXPECT_EQ(handles.GetAt(2)->GetCode(), dwg::HandleCodeHardOwner);
    EXPECT_EQ(polyline->GetChildren().size(), 4u);

    const auto* first = dynamic_cast<const dwg::CDwgVertex2d*>(fixture.Find(0x41));
    const auto* second = dynamic_cast<const dwg::CDwgVertex2d*>(fixture.Find(0x42));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->bulge, 0.5);
    EXPECT_DOUBLE_EQ(second->tangentDirection, std::numbers::pi / 2);
    // Each vertex names its neighbours: 0x41 leads to 0x42, which leads back to 0x41 and on to
    // 0x43. As these links are set, noLinks has to be 0, and the owner is the header itself.
    EXPECT_EQ(first->nextEntityRef.ToUInt64(), 0x42u);
    EXPECT_EQ(second->prevEntityRef.ToUInt64(), 0x41u);
    EXPECT_EQ(second->nextEntityRef.ToUInt64(), 0x43u);
    EXPECT_EQ(second->ownerRef.ToUInt64(), 0x40u);
    EXPECT_EQ(second->noLinks, 0);
    EXPECT_EQ(second->entityMode, 0);
    auto* seqEnd = fixture.Find(0x44);
    ASSERT_NE(seqEnd, nullptr);
    EXPECT_EQ(seqEnd->prevEntityRef.GetByteCount(), 0) << "the SEQEND is not chained";
    EXPECT_EQ(seqEnd->FindOwner(), polyline);
}

TEST(PolylineDxf, Polyline3dSplineFlagsFollowTheLastGroup75) {
    EntityDatabase fixture;
    // Group 75 names the curve in DXF, while the flags hold a bit for it: 6, cubic, becomes 2, and
    // 5, quadratic, becomes 1. Of the 9 in group 70, the 8 just marks a 3D polyline and the 1 is
    // the closed bit.
    const auto* cubic = fixture.Parse<dwg::CDwgPolyline3d>("POLYLINE", {{75, "6"}, {70, "9"}});
    EXPECT_EQ(cubic->splineFlags, 2);
    EXPECT_EQ(cubic->closedFlags, 1);
    // A second group 75 replaces the first. Were the bits merged, 2 and 1 would give 3 here.
    const auto* quadratic = fixture.Parse<dwg::CDwgPolyline3d>("POLYLINE", {{75, "6"}, {75, "5"}});
    EXPECT_EQ(quadratic->splineFlags, 1);
}

TEST(PolylineDxf, AVertexOfAnotherKindEndsTheListAsItsSeqEnd) {
    EntityDatabase fixture;
    const auto* polyline = fixture.Parse<dwg::CDwgPolyline3d>(
        "POLYLINE", {{5, "40"}, {0, "VERTEX"}, {5, "41"}, {70, "32"}, {0, "VERTEX"}, {5, "42"}});
    ASSERT_EQ(polyline->vertexHandles.GetCount(), 3);
    EXPECT_EQ(polyline->vertexHandles.GetAt(2)->ToUInt64(), 0x42u);
    EXPECT_EQ(polyline->GetChildren().size(), 2u);
}

TEST(PolylineDxf, MeshAndPolyfaceHeaders) {
    EntityDatabase fixture;
    const auto* mesh = fixture.Parse<dwg::CDwgPolylineMesh>("POLYLINE", {{70, "16"},
                                                                         {71, "3"},
                                                                         {72, "4"},
                                                                         {73, "5"},
                                                                         {74, "6"},
                                                                         {75, "8"},
                                                                         {0, "VERTEX"},
                                                                         {70, "64"},
                                                                         {10, "1"},
                                                                         {0, "SEQEND"}});
    EXPECT_EQ(mesh->nDensity, 6);
    EXPECT_EQ(mesh->curveType, 8);
    // The two children are the vertex and the SEQEND.
    EXPECT_EQ(mesh->GetChildren().size(), 2u);
    // In a polyface the vertex flags tell points from faces: 192 = 128 + 64 is a point, and 128
    // alone is a face that refers to points by number. The header's counts come from its groups 71
    // and 72 and not from what follows, so vertexCount is 2 although a single point is listed.
    const auto* pface = fixture.Parse<dwg::CDwgPolylinePface>("POLYLINE", {{71, "2"},
                                                                           {72, "1"},
                                                                           {0, "VERTEX"},
                                                                           {70, "192"},
                                                                           {0, "VERTEX"},
                                                                           {70, "128"},
                                                                           {71, "1"},
                                                                           {72, "-2"},
                                                                           {0, "SEQEND"}});
    EXPECT_EQ(pface->vertexCount, 2);
    EXPECT_EQ(pface->faceCount, 1);
    ASSERT_EQ(pface->GetChildren().size(), 3u);
    const auto* face =
        dynamic_cast<const dwg::CDwgVertexPfaceFace*>(*std::next(pface->GetChildren().begin()));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->vertexIndex[1], -2);
}

// The groups run out inside the vertex, with no SEQEND or other entity after it. The failure of
// the vertex becomes the failure of the header, and the one object left in the database is the
// header that the test added itself.
TEST(PolylineDxf, AVertexCutByTheEndOfTheFileFailsTheHeader) {
    EntityDatabase fixture;
    dwg_test::GroupStream stream({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}});
    auto* polyline = fixture.database.AddObject(std::make_unique<dwg::CDwgPolyline2d>());
    EXPECT_EQ(polyline->ReadDxf(stream.stream), -1);
    EXPECT_EQ(fixture.database.GetObjectCount(), 1) << "the vertex is not stored";
}

TEST(DxfObjectFactory, LooksAheadAtVerticesPolylinesAndDimensions) {
    struct Case {
        const char* name;
        dwg_test::DxfGroups groups;
        int type; // 0: no object
    };
    // For a vertex the bits of group 70 decide, and a missing group means a 2D vertex. For a
    // polyline the subclass name decides, but counts in groups 71 and 72 that are not zero turn a
    // 2D or unnamed polyline into a polyface; a polygon mesh stays a mesh. With neither a name nor
    // counts no object is built. The dimension's 33 is 32 + 1, where 1 is the aligned kind.
    const std::vector<Case> cases = {
        {"VERTEX", {{10, "1"}, {70, "192"}}, dwg::DwgTypeVertexPface},
        {"VERTEX", {{70, "128"}}, dwg::DwgTypeVertexPfaceFace},
        {"VERTEX", {{70, "64"}}, dwg::DwgTypeVertexMesh},
        {"VERTEX", {{70, "32"}, {70, "0"}}, dwg::DwgTypeVertex3d},
        {"VERTEX", {{70, "0"}}, dwg::DwgTypeVertex2d},
        {"VERTEX", {{10, "0"}}, dwg::DwgTypeVertex2d},
        {"POLYLINE", {{100, "AcDb2dPolyline"}}, dwg::DwgTypePolyline2d},
        {"POLYLINE",
         {{100, "AcDb2dPolyline"}, {70, "64"}, {71, "4"}, {72, "2"}},
         dwg::DwgTypePolylinePface},
        {"POLYLINE",
         {{100, "AcDb2dPolyline"}, {70, "0"}, {71, "0"}, {72, "0"}},
         dwg::DwgTypePolyline2d},
        {"POLYLINE", {{100, "AcDbPolyFaceMesh"}}, dwg::DwgTypePolylinePface},
        {"POLYLINE", {{71, "4"}, {72, "2"}}, dwg::DwgTypePolylinePface},
        {"POLYLINE", {{100, "AcDb3dPolyline"}}, dwg::DwgTypePolyline3d},
        {"POLYLINE", {{100, "AcDbPolygonMesh"}, {71, "4"}, {72, "2"}}, dwg::DwgTypePolylineMesh},
        {"POLYLINE", {{70, "1"}}, 0},
        {"DIMENSION", {{70, "33"}}, dwg::DwgTypeDimAligned},
        {"LINE", {{10, "1"}}, dwg::DwgTypeLine},
    };
    for (const Case& c : cases) {
        dwg_test::DxfGroups all = {{0, c.name}};
        all.insert(all.end(), c.groups.begin(), c.groups.end());
        // Looking ahead goes on to the next group 0, so each case needs one after its own groups.
        all.emplace_back(0, "EOF");
        dwg_test::GroupStream stream(all);
        auto object = dwg::CreateDxfObject(stream.stream);
        EXPECT_EQ(object != nullptr ? object->typeNumber : 0, c.type) << c.name;
        // The look ahead must leave no trace: the current group is still the entity's name and the
        // next read gives its first group. The object built here reads the same groups again and
        // would miss those that were not given back.
        EXPECT_EQ(stream.stream.Group().text, c.name) << "the current group stays";
        ASSERT_EQ(stream.stream.ReadGroup(), 0);
        EXPECT_EQ(stream.stream.Group().code, c.groups.front().first) << "the stream is back";
    }
}

// The flags needed to choose a 3D vertex are there, but the stream ends before a further group 0
// closes the entity. A cut file therefore gives no object, even when the kind could already be
// told.
TEST(DxfObjectFactory, AVertexAtTheEndOfTheFileGivesNoObject) {
    dwg_test::GroupStream stream({{0, "VERTEX"}, {70, "32"}});
    EXPECT_EQ(dwg::CreateDxfObject(stream.stream), nullptr);
}

} // namespace
