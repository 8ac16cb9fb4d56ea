// The DXF writers of the entities: polylines and vertices, lines and curves, TEXT and MTEXT, and
// the light-weight polyline with its R13 form; and built drawings written as DXF R13, R14 and
// R2000 that read back into the elements they were built from.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/splines.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/support/element_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// A 2-D polyline of two vertices and its SEQEND in a database.
struct PolylineFixture {
    CDwgDatabase database;
    // These pointers are borrowed from the database; the fixture never deletes them.
    dwg::CDwgPolyline2d* polyline = nullptr;
    std::vector<dwg::CDwgVertex2d*> vertices;

    PolylineFixture() {
        polyline = AddWithHandle<dwg::CDwgPolyline2d>(database, 0x40);
        polyline->entityMode = dwg::EntityModeModelSpace;
        for (uint64_t handle : {0x41, 0x42}) {
            auto* vertex = AddWithHandle<dwg::CDwgVertex2d>(database, handle);
            // The x is the handle's number, 65.0 for 0x41 and 66.0 for 0x42, so a written
            // coordinate tells which vertex it came from.
            vertex->point = {static_cast<double>(handle), 1.0, 0.0};
            vertex->bulge = 0.5;
            vertices.push_back(vertex);
            polyline->AddChildEntity(vertex);
        }
        polyline->AddChildEntity(AddWithHandle<dwg::CDwgSeqEnd>(database, 0x43));
        // The list names the first vertex, the last vertex and the SEQEND, in that order, and not
        // every vertex. A test that drops index 2 therefore takes away the SEQEND.
        polyline->vertexHandles.AppendCopy(Handle(0x41, dwg::HandleCodeSoftPointer));
        polyline->vertexHandles.AppendCopy(Handle(0x42, dwg::HandleCodeSoftPointer));
        polyline->vertexHandles.AppendCopy(Handle(0x43, dwg::HandleCodeHardOwner));
    }
};

TEST(EntityDxfWriters, Polyline2dFormsByVersionAndFitting) {
    struct Case {
        // The bits of DXF group 70: 1 closed, 2 curve-fit vertices added, 4 spline-fit vertices
        // added.
        int16_t flags;
        int version;
        std::vector<std::string> records;
    };
    const std::vector<std::string> polylineForm = {"POLYLINE", "VERTEX", "VERTEX", "SEQEND"};
    // LWPOLYLINE came with R14, so R13 takes the long form even for a plain polyline. A fitted one
    // (2 or 4) keeps the long form in later versions too, since the light-weight record cannot
    // tell fitted vertices from drawn ones.
    const std::vector<Case> cases = {
        {1, R14, {"LWPOLYLINE"}}, {1, R2000, {"LWPOLYLINE"}}, {1, R13, polylineForm},
        {4, R2000, polylineForm}, {2, R14, polylineForm},
    };
    for (const Case& c : cases) {
        PolylineFixture fixture;
        fixture.polyline->flags = c.flags;
        const DxfGroups groups = Written(*fixture.polyline, c.version);
        EXPECT_EQ(RecordTypes(groups), c.records) << c.flags << " " << c.version;
        // A single record means the light-weight form, where only the closed bit is expected. The
        // long form passes the flags on, so 4 gives "     4": short integers are padded on the
        // left to six characters.
        EXPECT_EQ(First(groups, 70),
                  c.records.size() == 1 ? "     1" : "     " + std::to_string(c.flags));
    }
}

TEST(EntityDxfWriters, LightweightFormWidthsAndBulges) {
    PolylineFixture constant;
    // Equal start and end widths on the header, with none on the vertices, become the one constant
    // width of group 43, and the per-vertex groups 40 and 41 drop out.
    constant.polyline->startWidth = constant.polyline->endWidth = 2.0;
    const DxfGroups wide = Written(*constant.polyline, R14);
    EXPECT_EQ(First(wide, 43), "2.0");
    EXPECT_EQ(First(wide, 90), "     2");
    EXPECT_FALSE(HasCode(wide, 40) || HasCode(wide, 41));
    // A constant width keeps the arcs: every vertex still carries its bulge.
    EXPECT_EQ(Values(wide, 42), (std::vector<std::string>{"0.5", "0.5"}));

    PolylineFixture perVertex;
    // Widths of 1.0 and 2.0 cannot be told by a single constant, so group 43 gives way to widths
    // at each vertex.
    perVertex.polyline->startWidth = 1.0;
    perVertex.polyline->endWidth = 2.0;
    const DxfGroups groups = Written(*perVertex.polyline, R2000);
    EXPECT_FALSE(HasCode(groups, 43));
    EXPECT_EQ(Values(groups, 42), (std::vector<std::string>{"0.5", "0.5"}));
    // The polyline's own widths would become the last vertex's: only the vertices' are written.
    EXPECT_EQ(Values(groups, 40), (std::vector<std::string>{"0.0", "0.0"}));

    PolylineFixture broken;
    // Without the SEQEND handle the list no longer bounds the vertices, and none is written
    // although the children are still there: the light-weight form states 0 points, and the R13
    // form is a header with neither VERTEX nor SEQEND.
    broken.polyline->vertexHandles.RemoveAt(2);
    EXPECT_EQ(First(Written(*broken.polyline, R14), 90), "     0");
    EXPECT_EQ(RecordTypes(Written(*broken.polyline, R13)), (std::vector<std::string>{"POLYLINE"}));
}

TEST(EntityDxfWriters, VerticesAnd3dPolylines) {
    dwg::CDwgVertex2d vertex;
    // The sign of a width is dropped on writing: -0.5 comes out as 0.5 in both groups. The bulge
    // of 0 writes no group 42, and the tangent direction turns from radians into degrees, pi / 2
    // into 90.0.
    vertex.startWidth = -0.5;
    vertex.endWidth = -0.5;
    vertex.tangentDirection = std::numbers::pi / 2;
    vertex.flags = 8;
    EXPECT_EQ(Subclass(Written(vertex, R13), "AcDb2dVertex"), (DxfGroups{{10, "0.0"},
                                                                         {20, "0.0"},
                                                                         {30, "0.0"},
                                                                         {40, "0.5"},
                                                                         {41, "0.5"},
                                                                         {70, "     8"},
                                                                         {50, "90.0"}}));
    dwg::CDwgPolyline3d polyline;
    // The two low bits each write their own group 75, bit 1 as 5 (quadratic) and bit 2 as 6
    // (cubic), so 3 gives both. Group 70 is 9: 1 for closed and 8, the mark of a 3D polyline,
    // which is there whatever the flags say.
    polyline.splineFlags = 3;
    polyline.closedFlags = 1;
    const DxfGroups groups = Written(polyline, R2000);
    EXPECT_EQ(First(groups, 70), "     9");
    EXPECT_EQ(Values(groups, 75), (std::vector<std::string>{"     5", "     6"}));
    dwg::CDwgVertex3d vertex3d;
    EXPECT_EQ(Subclass(Written(vertex3d, R14), "AcDb3dPolylineVertex"),
              (DxfGroups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}));
}

TEST(EntityDxfWriters, LinesAndCurves) {
    dwg::CDwgLine line;
    line.end = {1.0, 2.0, 0.0};
    // The whole record is compared, so the order of the groups counts as well. An object outside a
    // database has handle 0 and writes no layer group, and the default extrusion is left out.
    EXPECT_EQ(Written(line, R14), (DxfGroups{{0, "LINE"},
                                             {5, "0"},
                                             {100, "AcDbEntity"},
                                             {6, "BYLAYER"},
                                             {100, "AcDbLine"},
                                             {10, "0.0"},
                                             {20, "0.0"},
                                             {30, "0.0"},
                                             {11, "1.0"},
                                             {21, "2.0"},
                                             {31, "0.0"}}));
    dwg::CDwgArc arc;
    arc.endAngle = std::numbers::pi / 2;
    arc.extrusion = {0.0, 0.0, -1.0};
    // The arc's own part holds only the angles, in degrees, and the extrusion, which is written
    // because it differs from the default. Centre and radius belong to the circle part before it.
    EXPECT_EQ(Subclass(Written(arc, R2000), "AcDbArc"),
              (DxfGroups{{50, "0.0"}, {51, "90.0"}, {210, "0.0"}, {220, "0.0"}, {230, "-1.0"}}));
    dwg::CDwgShape shape;
    shape.shapeNumber = 132;
    shape.widthFactor = 0.5;
    // Group 2 is a name in DXF; here the shape's number stands in it as text.
    EXPECT_EQ(First(Written(shape, R14), 2), "132");
    EXPECT_EQ(First(Written(shape, R14), 41), "0.5");
    dwg::CDwgSolid solid;
    // A SOLID is flat: the z of every corner comes from the one elevation, so the fourth corner,
    // given with z 0.0, is written with 33 as 3.0.
    solid.elevation = 3.0;
    solid.corners[3] = {4.0, 5.0, 0.0};
    EXPECT_EQ(Values(Written(solid, R13), 33), (std::vector<std::string>{"3.0"}));
    EXPECT_EQ(First(Written(solid, R13), 23), "5.0");
    dwg::CDwgTrace trace;
    EXPECT_EQ(First(Written(trace, R13), 0), "TRACE");
    dwg::CDwgRay ray;
    dwg::CDwgXLine xline;
    // The first marker is the part common to all entities, the last one the class's own.
    EXPECT_EQ(First(Written(ray, R14), 100 + 0), "AcDbEntity");
    EXPECT_EQ(Values(Written(ray, R14), 100).back(), "AcDbRay");
    EXPECT_EQ(Values(Written(xline, R14), 100).back(), "AcDbXline");
    dwg::CDwgPoint point;
    point.xAxisAngle = std::numbers::pi;
    EXPECT_EQ(First(Written(point, R14), 50), "180.0");
}

// Counts of 0 are left out, the polyface mark is always there, a face record writes the corners
// it has and no point, and a header whose list does not name its vertices stands alone.
TEST(EntityDxfWriters, MeshesAndTheirVertices) {
    dwg::CDwgPolylineMesh mesh;
    EXPECT_EQ(Subclass(Written(mesh, R14), "AcDbPolygonMesh"),
              (DxfGroups{{66, "     1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}}));
    // Bit 16 marks a polygon mesh. With flags of 0, as above, group 70 is left out altogether. Of
    // the counts set below, M goes to 71 and the N density to 74, while the N count, still 0,
    // leaves out 72.
    mesh.flags = 16;
    mesh.mVertexCount = 3;
    mesh.nDensity = 2;
    EXPECT_EQ(Values(Written(mesh, R14), 70), std::vector<std::string>{"    16"});
    EXPECT_EQ(Values(Written(mesh, R14), 71), std::vector<std::string>{"     3"});
    EXPECT_EQ(Values(Written(mesh, R14), 74), std::vector<std::string>{"     2"});
    EXPECT_FALSE(HasCode(Written(mesh, R14), 72));

    dwg::CDwgPolylinePface face;
    face.vertexCount = 4;
    // These handles are given a code but no number, so they name no vertex. The header still
    // states its own count of 4 in group 71 but is followed by no VERTEX or SEQEND, and its 64,
    // the polyface mark, is written though the flags were never set.
    face.vertexHandles.AppendCopy(dwg::CDwgHandle(dwg::HandleCodeSoftPointer));
    face.vertexHandles.AppendCopy(dwg::CDwgHandle(dwg::HandleCodeSoftPointer));
    const DxfGroups alone = Written(face, R2000);
    EXPECT_EQ(RecordTypes(alone), std::vector<std::string>{"POLYLINE"});
    EXPECT_EQ(Values(alone, 70), std::vector<std::string>{"    64"});
    EXPECT_EQ(Values(alone, 71), std::vector<std::string>{"     4"});
    EXPECT_FALSE(HasCode(alone, 72));

    dwg::CDwgVertexPfaceFace record;
    record.vertexIndex[0] = 1;
    record.vertexIndex[1] = 2;
    // A negative index names the same vertex, 3, and hides the edge that starts there, so the sign
    // must survive. The fourth index stays 0 and writes no group 74: this face is a triangle.
    record.vertexIndex[2] = -3;
    EXPECT_EQ(Subclass(Written(record, R13), "AcDb3dPolylineVertex"),
              (DxfGroups{{70, "   128"}, {71, "     1"}, {72, "     2"}, {73, "    -3"}}));
    dwg::CDwgVertexPface corner;
    // 192 is 128 + 64, the two bits that mark a corner of a polyface mesh; a face record carries
    // 128 alone.
    corner.flags = 192;
    corner.point = {1.0, 2.0, 3.0};
    EXPECT_EQ(Subclass(Written(corner, R13), "AcDbPolyFaceMeshVertex"),
              (DxfGroups{{10, "1.0"}, {20, "2.0"}, {30, "3.0"}, {70, "   192"}}));
    dwg::CDwgVertexMesh point;
    EXPECT_EQ(Subclass(Written(point, R13), "AcDbPolygonMeshVertex"),
              (DxfGroups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}));
}

// The edge flags stand also when every edge is visible.
TEST(EntityDxfWriters, FaceCornersAndEdgeFlags) {
    dwg::CDwg3dFace face;
    face.corners[1] = {1.0, 0.0, 0.0};
    // Unlike a SOLID, a 3DFACE keeps a z for each corner, so the 2.5 appears in group 32 only.
    face.corners[2] = {1.0, 1.0, 2.5};
    face.corners[3] = {0.0, 1.0, 0.0};
    // 5 is 1 + 4, the first and the third edge hidden.
    for (const int16_t edges : {0, 5}) {
        face.invisibleEdges = edges;
        const DxfGroups groups = Written(face, R13);
        EXPECT_EQ(RecordTypes(groups), std::vector<std::string>{"3DFACE"});
        EXPECT_EQ(Subclass(groups, "AcDbFace"), (DxfGroups{{10, "0.0"},
                                                           {20, "0.0"},
                                                           {30, "0.0"},
                                                           {11, "1.0"},
                                                           {21, "0.0"},
                                                           {31, "0.0"},
                                                           {12, "1.0"},
                                                           {22, "1.0"},
                                                           {32, "2.5"},
                                                           {13, "0.0"},
                                                           {23, "1.0"},
                                                           {33, "0.0"},
                                                           {70, "     " + std::to_string(edges)}}));
    }
}

TEST(EntityDxfWriters, ModelerTextLines) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, size_t>> groups; // code and byte count
    };
    // A line is cut into pieces of at most 255 bytes; the last piece has code 1 and those before
    // it code 3. So 600 bytes give 255 + 255 + 90, and a line of exactly 255 needs no 3. Line
    // ends, "\r\n" included, are not written, an empty line gives no group, and a last line
    // without a line end still counts.
    const std::vector<Case> cases = {
        {std::string(600, 'a') + "\n", {{3, 255}, {3, 255}, {1, 90}}},
        {std::string(256, 'a') + "\r\n", {{3, 255}, {1, 1}}},
        {std::string(255, 'a') + "\n\nb", {{1, 255}, {1, 1}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        dwg::CDwgRegion region;
        region.modelerData.assign(c.text.begin(), c.text.end());
        const DxfGroups groups = Subclass(Written(region, R14), "AcDbModelerGeometry");
        std::vector<std::pair<int, size_t>> lines;
        for (const auto& [code, value] : groups) {
            if (code == 1 || code == 3) {
                lines.emplace_back(code, value.size());
            }
        }
        EXPECT_EQ(lines, c.groups) << c.text.size();
        // The format version is written even when there is no modeler text.
        EXPECT_EQ(First(groups, 70), "     1");
    }
    dwg::CDwg3dSolid solid;
    EXPECT_EQ(First(Written(solid, R14), 0), "3DSOLID");
}

TEST(EntityDxfWriters, SplineFlagsAndLists) {
    dwg::CDwgSpline spline;
    spline.scenario = dwg::SplineByControlPoints;
    spline.rational = 1;
    // Two control points of degree 1 need 2 + 1 + 1 = 4 knots.
    spline.knots = {0, 0, 1, 1};
    spline.knotCount = 4;
    spline.controlPoints.AddPoint(1, 2, 0);
    spline.controlPoints.AddPoint(3, 4, 0);
    spline.controlPointCount = 5; // more than the list holds
    spline.degree = 1;
    DxfGroups groups = Written(spline, R2000);
    // 12 is 8 for planar and 4 for rational.
    EXPECT_EQ(First(groups, 70), "    12");
    EXPECT_EQ(First(groups, 71), "     1");
    // The count written is that of the points held, 2, not the 5 stated, so the count always
    // agrees with the groups that follow it.
    EXPECT_EQ(First(groups, 73), "     2");
    EXPECT_EQ(Values(groups, 40).size(), 4U);
    // No weights are written while weighted is 0, even for a rational spline. The fit tolerance
    // (44) and the start tangent (12) belong to splines given by fit points.
    EXPECT_FALSE(HasCode(groups, 41) || HasCode(groups, 44) || HasCode(groups, 12));
    EXPECT_EQ(First(groups, 230), "1.0");
    spline.weighted = 1;
    spline.weights = {0.5, 2.0};
    // A degree of 0 is written as 3, the cubic default.
    spline.degree = 0;
    groups = Written(spline, R2000);
    EXPECT_EQ(First(groups, 70), "    28");
    EXPECT_EQ(First(groups, 71), "     3");
    EXPECT_EQ(Values(groups, 41), (std::vector<std::string>{"0.5", "2.0"}));
    dwg::CDwgSpline fitted;
    fitted.scenario = dwg::SplineByFitPoints;
    fitted.closed = 1;
    fitted.fitPoints.AddPoint(1, 1, 0);
    fitted.fitPointCount = 1;
    groups = Written(fitted, R14);
    // For a spline given by fit points the flags stay at 8, planar, with closed set.
    EXPECT_EQ(First(groups, 70), "     8");
    // This form carries the fit tolerance, the end tangent and the points themselves in group 11;
    // the knot tolerance (42) goes with the other form.
    EXPECT_TRUE(HasCode(groups, 44) && HasCode(groups, 13) && HasCode(groups, 11));
    EXPECT_FALSE(HasCode(groups, 42));
}

// A TEXT or MTEXT on the style "Narrow" (not vertical) of a database with the default options.
struct TextFixture {
    CDwgDatabase database;
    dwg::CDwgTextStyleTableRecord* style = nullptr;
    TextFixture() {
        database.CreateDefaultObjects();
        style = database.AddTextStyle("Narrow", 0x300);
    }
    template <typename T> T* Add() {
        // The handle is fixed, so call this once for each fixture: a second text would get the
        // same handle.
        auto* text = AddWithHandle<T>(database, 0x301);
        text->styleHandle = style->ownHandle;
        return text;
    }
};

TEST(EntityDxfWriters, TextGroups) {
    TextFixture fixture;
    auto* text = fixture.Add<dwg::CDwgText>();
    text->text = "a^b";
    // An alignment other than the default brings the second alignment point with it, whose z is
    // the text's elevation: 31 is 1.5. The horizontal alignment stays 0 and leaves out group 72.
    text->verticalAlignment = 2;
    text->elevation = 1.5;
    text->height = 3.0;
    text->widthFactor = 0.8;
    const DxfGroups groups = Written(*text, R14);
    // The plain conversion turns the caret into "_" already; the escape finds none left.
    EXPECT_EQ(First(groups, 1), "a_b");
    EXPECT_EQ(First(groups, 41), "0.8");
    // The style name goes out in capitals, though it was added as "Narrow".
    EXPECT_EQ(First(groups, 7), "NARROW");
    EXPECT_EQ(First(groups, 31), "1.5");
    EXPECT_FALSE(HasCode(groups, 72));
    // 73 follows the second AcDbText marker.
    EXPECT_EQ(groups.back(), (std::pair<int, std::string>{73, "     2"}));
    EXPECT_EQ(groups[groups.size() - 2], (std::pair<int, std::string>{100, "AcDbText"}));
}

TEST(EntityDxfWriters, MTextSizeCodesAndFace) {
    struct Case {
        std::string contents;
        double width;
        double spacing;
        std::string face;
        std::string expected;
    };
    // One double-byte character, which takes two bytes in a group and must not be split.
    const std::string kanji = "\x88\x9F";
    // The width factor is the character width over the text height: 4 / 4 gives 1.000, halved to
    // 0.500 for "AB". A spacing of 2 adds a \T code of (4 + 2) / 4 = 1.500. The codes stand in a
    // fixed order, face, spacing, width, and the face code does not depend on the width being
    // known.
    const std::vector<Case> cases = {
        // Single-byte only: the width factor halves, a spacing factor of 1 stays 1.
        {"AB", 4.0, 0.0, "", "\\W0.500;AB"},
        {kanji, 4.0, 0.0, "", "\\W1.000;" + kanji},
        {kanji, 4.0, 2.0, "", "\\T1.500;\\W1.000;" + kanji},
        {kanji, 4.0, 0.0, "Gothic", "\\fGothic|b0|i0|c128|p50;\\W1.000;" + kanji},
        // Read from a file: no drawing's character width, so no size code.
        {"AB", 0.0, 0.0, "", "AB"},
        {kanji, 0.0, 2.0, "Gothic", "\\fGothic|b0|i0|c128|p50;" + kanji},
    };
    for (const Case& c : cases) {
        TextFixture fixture;
        auto* mtext = fixture.Add<dwg::CDwgMText>();
        mtext->contents = c.contents;
        mtext->textHeight = 4.0;
        mtext->characterWidth = c.width;
        mtext->characterSpacing = c.spacing;
        mtext->faceName = c.face;
        const DxfGroups groups = Written(*mtext, R13);
        EXPECT_EQ(First(groups, 1), c.expected);
        EXPECT_EQ(mtext->contents, c.contents) << "the database keeps its text";
        // The codes must go into a copy of the contents; put into the object itself, they would
        // stand twice in the second export.
        EXPECT_EQ(First(Written(*mtext, R13), 1), c.expected) << "a second export writes the same";
        // The line spacing groups 73 and 44 are not part of an R13 record, while MTextPieces finds
        // 73 in R2000.
        EXPECT_FALSE(HasCode(groups, 73) || HasCode(groups, 44) || HasCode(groups, 11));
    }
}

TEST(EntityDxfWriters, MTextPieces) {
    struct Case {
        std::string contents;
        std::vector<std::pair<int, size_t>> pieces;
    };
    const std::string kanji = "\x88\x9F";
    const std::string prefix = "\\W"; // "\W1.000;": 8 bytes
    // The size code counts towards the 250 bytes of a piece: 592 + 8 = 600 gives 250 + 250 + 100,
    // and 242 + 8 fills exactly one piece, which then has code 1. In the last case 8 + 241 = 249
    // leaves room for only half a character, so the piece ends one byte short.
    const std::vector<Case> cases = {
        {std::string(592, 'x'), {{3, 250}, {3, 250}, {1, 100}}},
        {std::string(242, 'x'), {{1, 250}}},
        // A double-byte character across byte 250 moves whole into the next piece.
        {std::string(241, 'x') + kanji, {{3, 249}, {1, 2}}},
    };
    for (const Case& c : cases) {
        TextFixture fixture;
        auto* mtext = fixture.Add<dwg::CDwgMText>();
        mtext->contents = c.contents;
        mtext->characterWidth = 4.0;
        const DxfGroups groups = Subclass(Written(*mtext, R2000), "AcDbMText");
        std::vector<std::pair<int, size_t>> pieces;
        std::string joined;
        for (const auto& [code, value] : groups) {
            if (code == 1 || code == 3) {
                pieces.emplace_back(code, value.size());
                joined += value;
            }
        }
        EXPECT_EQ(pieces, c.pieces) << c.contents.size();
        // Only the letters of the code are compared, as the factor after them depends on the
        // contents.
        EXPECT_EQ(joined.substr(0, prefix.size()), prefix);
        EXPECT_EQ(First(groups, 73), "     1");
    }
}

TEST(EntityDxfWriters, MTextWidenedWholeAndTheStyleGetsTheBigFont) {
    TextFixture fixture;
    fixture.database.dxfsave8Mode = 0;
    // Emptied first, so that the name found at the end can only come from the export.
    fixture.style->bigFontFile.clear();
    auto* mtext = fixture.Add<dwg::CDwgMText>();
    mtext->contents = std::string(300, 'a');
    const DxfGroups groups = Subclass(Written(*mtext, R2000), "AcDbMText");
    size_t written = 0;
    for (const auto& [code, value] : groups) {
        // The condition covers both codes, as || binds tighter than ?:. The text is spread over
        // several pieces, so only their sum can show the full length.
        written += code == 1 || code == 3 ? value.size() : 0;
    }
    // Each of the 300 single-byte letters becomes a double-byte one, 600 bytes in all. No
    // character width is set, so no size code adds to the sum.
    EXPECT_EQ(written, 600U);
    EXPECT_EQ(mtext->contents, std::string(300, 'a')) << "the database keeps its text";
    // The export does change the database here: the style of the widened text gets a big font, the
    // kind of font that draws double-byte characters in a shape-font style.
    EXPECT_EQ(fixture.style->bigFontFile, "extfont.shx");
}

// A light-weight polyline of three points.
struct LwFixture {
    CDwgDatabase database;
    dwg::CDwgLwPolyline* polyline = nullptr;
    LwFixture() {
        database.CreateDefaultObjects();
        polyline = AddWithHandle<dwg::CDwgLwPolyline>(database, 0x50);
        polyline->entityMode = dwg::EntityModePaperSpace;
        polyline->layerRef = database.GetLayerZeroHandle();
        polyline->colour = 3;
        polyline->xValues = {0, 1, 2};
        polyline->yValues = {0, 0, 1};
        polyline->pointCount = 3;
        // The list is shorter than the points on purpose: only the first vertex has a bulge, and
        // the writers must stop at bulgeCount and not read one for each point.
        polyline->bulges = {0.25};
        polyline->bulgeCount = 1;
        polyline->flags = dwg::LwPolylineHasBulges | dwg::LwPolylineClosed;
    }
};

TEST(EntityDxfWriters, LightweightPolylineRecord) {
    LwFixture fixture;
    const DxfGroups groups = Subclass(Written(*fixture.polyline, R14), "AcDbPolyline");
    // Without widths the constant width is written as 0.0. Group 42 follows the first vertex only,
    // and of the flags just the closed bit reaches group 70, not the one for bulges.
    EXPECT_EQ(groups, (DxfGroups{{90, "     3"},
                                 {70, "     1"},
                                 {43, "0.0"},
                                 {10, "0.0"},
                                 {20, "0.0"},
                                 {42, "0.25"},
                                 {10, "1.0"},
                                 {20, "0.0"},
                                 {10, "2.0"},
                                 {20, "1.0"}}));
    // The lists still hold three points; the stated count rules. A single point cannot close, so
    // the closed bit is dropped.
    fixture.polyline->pointCount = 1;
    EXPECT_EQ(First(Written(*fixture.polyline, R2000), 70), "     0");
    // Two widths for three points: the third vertex gets none, and the constant width of group 43
    // is gone.
    fixture.polyline->widthCount = 2;
    fixture.polyline->startWidths = {1.0, 2.0};
    fixture.polyline->endWidths = {1.5, 2.5};
    fixture.polyline->pointCount = 3;
    const DxfGroups widths = Written(*fixture.polyline, R2000);
    EXPECT_FALSE(HasCode(widths, 43));
    EXPECT_EQ(Values(widths, 41), (std::vector<std::string>{"1.5", "2.5"}));
}

TEST(EntityDxfWriters, LightweightPolylineR13FormDrawsHandlesFromTheSeed) {
    LwFixture fixture;
    // This call uses up a handle itself, so the export starts at the one after it.
    const uint64_t next = fixture.database.NewHandle().ToUInt64() + 1;
    const DxfGroups groups = Written(*fixture.polyline, R13);
    EXPECT_EQ(RecordTypes(groups),
              (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    // The POLYLINE keeps the object's own handle, 0x50. The three vertices and the SEQEND are not
    // objects of the database and take four new ones, next to next + 3, in the order they are
    // written.
    std::vector<std::string> handles = {"50"};
    for (uint64_t h = next; h < next + 4; ++h) {
        handles.push_back(CDwgDatabase::MakeHandle(h).ToDxfText());
    }
    EXPECT_EQ(Values(groups, 5), handles);
    // Just one of the five records carries the paper space mark, while the colour and the layer
    // are repeated in each.
    EXPECT_EQ(Values(groups, 67), (std::vector<std::string>{"     1"}));
    EXPECT_EQ(Values(groups, 62).size(), 5U);
    EXPECT_EQ(Values(groups, 42), (std::vector<std::string>{"0.25"}));
    EXPECT_EQ(Values(groups, 8).size(), 5U);
    const DxfGroups head = Subclass(groups, "AcDb2dPolyline");
    EXPECT_EQ(First(head, 70), "     1");
    EXPECT_EQ(First(head, 40), "0.0");
    // A polyline without points still closes its sequence with a SEQEND, so a reader finds its
    // end.
    fixture.polyline->pointCount = 0;
    EXPECT_EQ(RecordTypes(Written(*fixture.polyline, R13)),
              (std::vector<std::string>{"POLYLINE", "SEQEND"}));
}

// The elements a database built from the drawing gives back, converted.
std::vector<model::ElementRecord> Converted(CDwgDatabase& database) {
    std::vector<model::ElementRecord> converted;
    model::ElementRecord record;
    // A negative code ends the walk. Codes 0 and 5 give no element for the list, but the walk goes
    // on past them.
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        if (code != 0 && code != 5) {
            converted.push_back(record);
        }
        // Start each step from an empty record, so that no value of one element is left in the
        // next.
        record = model::ElementRecord();
    }
    return converted;
}

void Build(CDwgDatabase& database) {
    using test_support::ArcRecord;
    using test_support::LineRecord;
    database.CreateDefaultObjects();
    database.AddLayerForDrawingLayer(1, "cut", -1);
    // The first three join end to end: the arc about (10, 15) with radius 5 starts at 270 degrees,
    // which is (10, 10), the end of the second line. The others try a line of no length, a full
    // circle, a turned ellipse with radii 6 and 3, an open arc and a text.
    std::vector<model::ElementRecord> drawn = {
        LineRecord(0, 0, 10, 0, {.layer = 1}),
        LineRecord(10, 0, 10, 10, {.layer = 1}),
        ArcRecord(10, 15, 5, 5, 270, 180, 0, {.layer = 1}),
        LineRecord(7, 7, 7, 7, {.pen = 4}),
        test_support::CircleRecord(20, 20, 4, {.pen = 2}),
        ArcRecord(40, 40, 6, 3, 0, 360, 30, {.pen = 6}),
        ArcRecord(80, 0, 5, 5, 30, 120, 0, {.pen = 5}),
        test_support::TextRecord({.x = 5, .y = 50, .width = 4, .height = 4, .string = "AB"}),
    };
    for (model::ElementRecord& element : drawn) {
        database.AddDrawingElement(&element, 0, 1);
    }
    database.AddDrawingElement(nullptr, 0, 0);
    // A failed assertion leaves only this function; the caller goes on, and its own checks must
    // catch an incomplete drawing.
    ASSERT_EQ(database.FinishBuild(), 0);
}

TEST(EntityDxfWriters, BuiltDrawingsReadBackFromEveryVersion) {
    CDwgDatabase direct;
    // What is expected comes from a database that was never saved, through the same conversion as
    // the one read back. Whatever building and converting change is thus on both sides, and a
    // difference can only come from writing or reading the DXF.
    Build(direct);
    const std::vector<model::ElementRecord> expected = Converted(direct);
    // Without this, a conversion that gave nothing would compare two empty lists and pass.
    ASSERT_GE(expected.size(), 8U);
    for (int version : {R13, R14, R2000}) {
        SCOPED_TRACE(version);
        // A new database for each version, as an export may change the one it writes: the R13 form
        // draws handles from the seed, and widened text changes its style.
        CDwgDatabase built;
        Build(built);
        const std::string path = TestFilePath("built.dxf");
        ASSERT_EQ(built.SaveDxf(path, version), 0) << built.errorText;
        CDwgDatabase read;
        ASSERT_EQ(read.LoadDxf(path), 0) << read.errorText;
        // Removed before the checks, so that a failure below leaves no file behind.
        std::remove(path.c_str());
        // No handle of the file lies above the seed its header gives.
        const dwg::CDwgHandle seed = read.NewHandle();
        for (int i = 0; i < read.GetObjectCount(); ++i) {
            // Strictly below: an object with the same handle as the new one would make two objects
            // answer to one reference.
            EXPECT_LT(read.GetObjectAt(i)->ownHandle.Compare(seed), 0);
        }
        const std::vector<model::ElementRecord> back = Converted(read);
        // This must stop the test, as the loop below uses one index for both lists; it also relies
        // on the elements coming back in the order they were built.
        ASSERT_EQ(back.size(), expected.size());
        for (size_t i = 0; i < back.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back[i].type, expected[i].type);
            EXPECT_EQ(back[i].layer, expected[i].layer);
            EXPECT_EQ(back[i].pen, expected[i].pen);
            if (expected[i].type == model::ElementType::Text) {
                EXPECT_EQ(back[i].text.string, expected[i].text.string);
                // Numbers pass through decimal text, and angles through degrees and radians, so
                // they are compared within a tolerance and not bit by bit.
                EXPECT_NEAR(back[i].text.x, expected[i].text.x, 1e-6);
                EXPECT_NEAR(back[i].text.height, expected[i].text.height, 1e-6);
            } else if (expected[i].type == model::ElementType::Arc) {
                EXPECT_NEAR(back[i].arc.cx, expected[i].arc.cx, 1e-6);
                EXPECT_NEAR(back[i].arc.ra, expected[i].arc.ra, 1e-6);
                EXPECT_NEAR(back[i].arc.rb, expected[i].arc.rb, 1e-6);
                EXPECT_NEAR(back[i].arc.start, expected[i].arc.start, 1e-6);
                EXPECT_NEAR(back[i].arc.sweep, expected[i].arc.sweep, 1e-6);
                EXPECT_NEAR(back[i].arc.rotation, expected[i].arc.rotation, 1e-6);
            } else {
                // Every type other than text and arc is compared as a line, by one coordinate of
                // each end.
                EXPECT_NEAR(back[i].line.x1, expected[i].line.x1, 1e-6);
                EXPECT_NEAR(back[i].line.y2, expected[i].line.y2, 1e-6);
            }
        }
    }
}

} // namespace
