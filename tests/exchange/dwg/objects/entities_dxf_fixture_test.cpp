// A DXF file written by ezdxf (R2000) with texts, a block with attributes and two INSERTs, an
// LWPOLYLINE, 2D and 3D POLYLINEs and SPLINEs: the objects read agree with what the script wrote.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/splines.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/objects/dxf_fixture_support.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgObject;

namespace {

using dwg_test::AllOf;

// The suite shares one database, so a test that changed it would alter what the next one sees; the
// tests here only read. Each of them first asserts that the pointer is not null, which turns a
// failed read into a plain failure instead of a crash.
class EntitiesDxfFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Ownership passes from the smart pointer to the static raw one, so TearDownTestSuite has
        // to delete it.
        s_database = dwg_test::ReadScriptFixture("make_entities_dxf.py").release();
    }
    static void TearDownTestSuite() {
        delete s_database;
        s_database = nullptr;
    }

    static CDwgDatabase* s_database;
};

CDwgDatabase* EntitiesDxfFixture::s_database = nullptr;

TEST_F(EntitiesDxfFixture, TextsAgreeWithTheScript) {
    ASSERT_NE(s_database, nullptr);
    const auto texts = AllOf<dwg::CDwgText>(*s_database, dwg::DwgTypeText);
    ASSERT_EQ(texts.size(), 1u);
    const dwg::CDwgText& text = *texts[0];
    EXPECT_EQ(text.text, "Hello");
    EXPECT_EQ(text.insertionX, 1.0);
    EXPECT_EQ(text.insertionY, 2.0);
    EXPECT_EQ(text.height, 2.5);
    // The database holds angles in radians: 30 degrees is pi / 6. The conversion may round in the
    // last bits, hence the comparison within a few units of precision, while the plain coordinates
    // must match exactly.
    EXPECT_DOUBLE_EQ(text.rotation, std::numbers::pi / 6);
    EXPECT_EQ(text.horizontalAlignment, 1);
    EXPECT_EQ(text.alignmentX, 5.0);
    // Each of these bits marks a value as left out of the DWG record. This text is rotated and
    // aligned, so a bit left set would lose those values when the object is encoded.
    EXPECT_EQ(text.dataFlags & (dwg::TextDataNoAlignment | dwg::TextDataNoRotation |
                                dwg::TextDataNoHorizontal | dwg::TextDataNoElevation),
              0);
    EXPECT_EQ(text.styleHandle.ToUInt64(),
              s_database->FindTableRecord(dwg::DwgTypeStyle, "Standard")->ownHandle.ToUInt64());

    const auto mtexts = AllOf<dwg::CDwgMText>(*s_database, dwg::DwgTypeMText);
    ASSERT_EQ(mtexts.size(), 1u);
    // The contents are 332 bytes, 32 of markup and 300 of filler, more than the 250 that one DXF
    // string group of an MTEXT takes, so the reader must join the pieces in order. The format
    // codes and the %%d stay as written.
    EXPECT_EQ(mtexts[0]->contents, "{\\fArial|b1;Bold} 50% at 20%%d\\P" + std::string(300, 'x'));
    EXPECT_EQ(mtexts[0]->textHeight, 1.5);
    EXPECT_EQ(mtexts[0]->rectangleWidth, 40.0);
    EXPECT_EQ(mtexts[0]->insertionPoint.y, 4.0);
}

TEST_F(EntitiesDxfFixture, TheBlockAndItsInsertsAgreeWithTheScript) {
    ASSERT_NE(s_database, nullptr);
    // The cast gives null both for a missing record and for one of another class, and the
    // assertion below stops the test in either case.
    auto* record = dynamic_cast<dwg::CDwgBlockHeader*>(
        s_database->FindTableRecord(dwg::DwgTypeBlockHeaderByDxfName, "B1"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->baseX, 0.5);
    EXPECT_EQ(record->hasAttributes, 1);
    const auto attdefs = AllOf<dwg::CDwgAttDef>(*s_database, dwg::DwgTypeAttDef);
    ASSERT_EQ(attdefs.size(), 1u);
    EXPECT_EQ(attdefs[0]->tag, "TAG1");
    EXPECT_EQ(attdefs[0]->prompt, "Enter a value");

    const auto inserts = AllOf<dwg::CDwgInsert>(*s_database, dwg::DwgTypeInsert);
    ASSERT_EQ(inserts.size(), 2u);
    for (const dwg::CDwgInsert* insert : inserts) {
        EXPECT_EQ(insert->blockHeaderHandle.ToUInt64(), record->ownHandle.ToUInt64());
    }
    EXPECT_EQ(inserts[0]->insertionPoint.x, 10.0);
    EXPECT_EQ(inserts[0]->scaleFlags, dwg::ScaleFlagsUnit);
    // The list does not hold one handle per attribute: it names the first attribute, the last one
    // and the SEQEND. With a single attribute the first two are the same, so three handles go with
    // one child.
    ASSERT_EQ(inserts[0]->attributeHandles.GetCount(), 3);
    ASSERT_EQ(inserts[0]->GetChildren().size(), 1u);
    const auto* attrib = dynamic_cast<const dwg::CDwgAttrib*>(inserts[0]->GetChildren().front());
    ASSERT_NE(attrib, nullptr);
    EXPECT_EQ(attrib->text, "value one");
    EXPECT_EQ(attrib->tag, "TAG1");
    EXPECT_EQ(inserts[1]->insertionPoint.y, 40.0);
    EXPECT_EQ(inserts[1]->scale.z, 2.0);
    EXPECT_EQ(inserts[1]->scaleFlags, dwg::ScaleFlagsUniform);
    EXPECT_DOUBLE_EQ(inserts[1]->rotation, std::numbers::pi / 2);
    EXPECT_EQ(inserts[1]->attributeHandles.GetCount(), 0);
}

TEST_F(EntitiesDxfFixture, PolylinesAgreeWithTheScript) {
    ASSERT_NE(s_database, nullptr);
    const auto lws = AllOf<dwg::CDwgLwPolyline>(*s_database, dwg::DwgTypeLwPolyline);
    ASSERT_EQ(lws.size(), 1u);
    const dwg::CDwgLwPolyline& lw = *lws[0];
    EXPECT_EQ(lw.pointCount, 3);
    EXPECT_EQ(lw.xValues, (std::vector<double>{0, 10, 10}));
    EXPECT_EQ(lw.yValues, (std::vector<double>{0, 0, 10}));
    EXPECT_EQ(lw.startWidths, (std::vector<double>{0.1, 0, 0}));
    EXPECT_EQ(lw.endWidths, (std::vector<double>{0.2, 0, 0}));
    // A bulge belongs to the segment that starts at its vertex and is the tangent of a quarter of
    // the arc's angle. The 0.5 here bends the segment from (10, 0) to (10, 10) by about 106
    // degrees.
    EXPECT_EQ(lw.bulges, (std::vector<double>{0, 0.5, 0}));
    // One vertex with a width or a bulge is enough for a full list: the others hold 0, so index i
    // means the same vertex in all the lists.
    EXPECT_EQ(lw.widthCount, 3);
    EXPECT_EQ(lw.bulgeCount, 3);

    const auto flat = AllOf<dwg::CDwgPolyline2d>(*s_database, dwg::DwgTypePolyline2d);
    ASSERT_EQ(flat.size(), 1u);
    std::vector<double> xs;
    for (const CDwgObject* child : flat[0]->GetChildren()) {
        // Children of another class, such as a SEQEND, are passed over.
        if (const auto* vertex = dynamic_cast<const dwg::CDwgVertex2d*>(child)) {
            xs.push_back(vertex->point.x);
        }
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2}));
    // These are the first vertex, the last vertex and the SEQEND; that the number equals the
    // vertex count is chance.
    EXPECT_EQ(flat[0]->vertexHandles.GetCount(), 3);

    const auto spatial = AllOf<dwg::CDwgPolyline3d>(*s_database, dwg::DwgTypePolyline3d);
    ASSERT_EQ(spatial.size(), 1u);
    EXPECT_EQ(spatial[0]->closedFlags, 1);
    std::vector<double> zs;
    for (const CDwgObject* child : spatial[0]->GetChildren()) {
        if (const auto* vertex = dynamic_cast<const dwg::CDwgVertex3d*>(child)) {
            zs.push_back(vertex->point.z);
        }
    }
    // The heights differ, so the list shows both that each vertex keeps its own z and that the
    // children stand in file order.
    EXPECT_EQ(zs, (std::vector<double>{0, 1, 3}));
}

// Degree and scenario of splines given by fit points (group 70 = 0) and by control points (a
// planar one with group 70 = 8, a rational one with weights).
TEST_F(EntitiesDxfFixture, SplinesAgreeWithTheScript) {
    ASSERT_NE(s_database, nullptr);
    const auto splines = AllOf<dwg::CDwgSpline>(*s_database, dwg::DwgTypeSpline);
    // The splines are told apart by their place in the file: fit points first, then the planar
    // one, then the rational one.
    ASSERT_EQ(splines.size(), 3u);
    const std::vector<double> xs = {0, 1, 3, 5};
    const std::vector<double> ys = {0, 2, 1, 3};

    const dwg::CDwgSpline& byFit = *splines[0];
    EXPECT_EQ(byFit.scenario, dwg::SplineByFitPoints);
    EXPECT_EQ(byFit.degree, 3);
    ASSERT_EQ(byFit.GetFitPointCount(), 4);
    // The stated count and the list are separate members and must agree, as the encoder works from
    // both.
    EXPECT_EQ(byFit.fitPointCount, 4);
    EXPECT_EQ(byFit.controlPoints.GetCount(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(byFit.GetFitPointX(i), xs[static_cast<size_t>(i)]);
        EXPECT_EQ(byFit.GetFitPointY(i), ys[static_cast<size_t>(i)]);
    }

    const dwg::CDwgSpline& planar = *splines[1];
    EXPECT_EQ(planar.scenario, dwg::SplineByControlPoints);
    EXPECT_EQ(planar.degree, 2);
    EXPECT_EQ(planar.controlPointCount, 4);
    // A spline has as many knots as control points plus degree plus one: 4 + 2 + 1 = 7. The end
    // values stand three times, so the curve starts and ends on its outer control points.
    EXPECT_EQ(planar.knots, (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(planar.weighted, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(planar.GetControlPointX(i), xs[static_cast<size_t>(i)]);
        EXPECT_EQ(planar.GetControlPointY(i), ys[static_cast<size_t>(i)]);
    }

    const dwg::CDwgSpline& rational = *splines[2];
    EXPECT_EQ(rational.scenario, dwg::SplineByControlPoints);
    EXPECT_EQ(rational.degree, 3);
    EXPECT_EQ(rational.rational, 1);
    EXPECT_EQ(rational.weighted, 1);
    EXPECT_EQ(rational.weights, (std::vector<double>{1, 2, 2, 1}));
    // By the same sum, 4 + 3 + 1 = 8 knots, and one weight for each of the four control points.
    EXPECT_EQ(rational.knotCount, 8);
    EXPECT_EQ(rational.GetControlPointX(3), 5.0);
}

} // namespace
