// A DXF file written by ezdxf (R2000) with a hatch of a polyline and an edge path, an IMAGE with
// its definition, and two paper-space layouts with a viewport each: the objects read agree with
// what the script wrote.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/hatches.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/objects/dxf_fixture_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg_test::AllOf;

namespace {

// The file gives angles in degrees and the objects hold radians, so expected angles are multiplied
// by this.
constexpr double Degree = std::numbers::pi / 180.0;

// The script runs and its file is read once for the whole suite, and the tests share the resulting
// database. They must therefore only read it, or the result would depend on their order.
class PaperSpaceDxfFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_database = dwg_test::ReadScriptFixture("make_paper_space_dxf.py");
    }
    // Frees the database when the suite ends instead of leaving it to the destruction of statics
    // at program exit.
    static void TearDownTestSuite() { s_database.reset(); }

    static std::unique_ptr<CDwgDatabase> s_database;
};

std::unique_ptr<CDwgDatabase> PaperSpaceDxfFixture::s_database;

TEST_F(PaperSpaceDxfFixture, TheHatchAgreesWithTheScript) {
    const auto hatches = AllOf<dwg::CDwgHatch>(*s_database, dwg::DwgTypeHatch);
    ASSERT_EQ(hatches.size(), 1u);
    const dwg::CDwgHatch& hatch = *hatches[0];
    EXPECT_EQ(hatch.elevation, 1.5);
    EXPECT_EQ(hatch.patternName, "ANSI31");
    EXPECT_EQ(hatch.solidFill, 0);
    EXPECT_DOUBLE_EQ(hatch.patternAngle, 30 * Degree);
    EXPECT_EQ(hatch.patternScale, 2.0);
    ASSERT_EQ(hatch.GetPathCount(), 2);

    const dwg::CDwgHatchPath& polylinePath = *hatch.GetPath(0);
    EXPECT_EQ(polylinePath.flags, 3);
    ASSERT_EQ(polylinePath.GetCount(), 1);
    // A polyline path holds its whole outline as a single edge object. The casts in this test are
    // not checked at run time, so they have to follow the order in which the script adds the
    // edges.
    const auto& polyline = static_cast<const dwg::CDwgHatchPolylineEdge&>(*polylinePath.GetAt(0));
    EXPECT_EQ(polyline.closed, 1);
    EXPECT_EQ(polyline.pointCount, 4);
    EXPECT_EQ(polyline.xValues, (std::vector<double>{0, 10, 10, 0}));
    // A bulge belongs to the segment that starts at its point and is the tangent of a quarter of
    // the arc's angle. The 0.5 at the second point makes the next segment an arc of about 106
    // degrees; the other segments are straight.
    EXPECT_EQ(polyline.bulges, (std::vector<double>{0, 0.5, 0, 0}));

    const dwg::CDwgHatchPath& edgePath = *hatch.GetPath(1);
    EXPECT_EQ(edgePath.flags, 16);
    ASSERT_EQ(edgePath.GetCount(), 4);
    const auto& line = static_cast<const dwg::CDwgHatchLineEdge&>(*edgePath.GetAt(0));
    EXPECT_EQ(line.startX, 20.0);
    EXPECT_EQ(line.endX, 30.0);
    // The edges follow one another around the outline. The arc about y = 5 with radius 5 climbs
    // from y = 0 at 270 degrees to y = 10 at 90 degrees, and the ellipse about x = 25 ends at pi,
    // on x = 20.
    const auto& arc = static_cast<const dwg::CDwgHatchArcEdge&>(*edgePath.GetAt(1));
    EXPECT_EQ(arc.centreY, 5.0);
    EXPECT_EQ(arc.radius, 5.0);
    EXPECT_DOUBLE_EQ(arc.startAngle, 270 * Degree);
    EXPECT_DOUBLE_EQ(arc.endAngle, 90 * Degree);
    EXPECT_EQ(arc.counterClockwise, 1);
    const auto& ellipse = static_cast<const dwg::CDwgHatchEllipseEdge&>(*edgePath.GetAt(2));
    EXPECT_EQ(ellipse.centreX, 25.0);
    EXPECT_EQ(ellipse.majorEndX, 5.0);
    EXPECT_EQ(ellipse.ratio, 0.5);
    EXPECT_DOUBLE_EQ(ellipse.endAngle, std::numbers::pi);
    const auto& spline = static_cast<const dwg::CDwgHatchSplineEdge&>(*edgePath.GetAt(3));
    EXPECT_EQ(spline.degree, 2);
    // A spline needs as many knots as control points plus degree plus one: 3 + 2 + 1 = 6. Three
    // equal knots at each end make the curve start and end on its outer control points.
    EXPECT_EQ(spline.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(spline.controlY, (std::vector<double>{10, 5, 0}));
    EXPECT_EQ(spline.weights, (std::vector<double>{1, 1, 1}));

    ASSERT_EQ(hatch.GetPatternLineCount(), 2);
    const dwg::CDwgHatchPatternLine& dashed = *hatch.GetPatternLine(1);
    EXPECT_EQ(dashed.baseX, std::vector<double>{0.5});
    EXPECT_EQ(dashed.offsetY, std::vector<double>{2.0});
    EXPECT_EQ(dashed.dashCount, 2);
    // A positive length is drawn and a negative one is a gap, so this line repeats 1.5 drawn and
    // 0.5 empty.
    EXPECT_EQ(dashed.dashes, (std::vector<double>{1.5, -0.5}));
    EXPECT_EQ(hatch.seedX, std::vector<double>{5.0});
    EXPECT_EQ(hatch.seedY, std::vector<double>{5.0});
}

TEST_F(PaperSpaceDxfFixture, TheImageAndItsDefinitionAgreeWithTheScript) {
    const auto images = AllOf<dwg::CDwgImage>(*s_database, dwg::DwgTypeImage);
    ASSERT_EQ(images.size(), 1u);
    const dwg::CDwgImage& image = *images[0];
    EXPECT_EQ(image.insertionPoint.x, 100.0);
    EXPECT_EQ(image.insertionPoint.y, 50.0);
    // The vector spans one pixel, so 640 pixels of 0.1 make the image 64 units wide.
    EXPECT_DOUBLE_EQ(image.uVector.x, 0.1);
    EXPECT_EQ(image.sizeU, 640.0);
    EXPECT_EQ(image.brightness, 60);
    EXPECT_EQ(image.clipBoundaryType, 2);
    EXPECT_EQ(image.clipVertexCount, 4);
    // The clip outline is a triangle that repeats its first point at the end, which is why three
    // corners give four vertices.
    EXPECT_EQ(image.clipX, (std::vector<double>{0, 640, 320, 0}));
    EXPECT_EQ(image.clipY, (std::vector<double>{0, 0, 480, 0}));

    const auto* definition =
        dynamic_cast<const dwg::CDwgImageDef*>(s_database->FindByHandle(image.imageDefRef));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->filePath, "photo.png");
    EXPECT_EQ(definition->sizeV, 480.0);
    EXPECT_EQ(definition->loaded, 1);
    const auto* reactor = dynamic_cast<const dwg::CDwgImageDefReactor*>(
        s_database->FindByHandle(image.imageDefReactorRef));
    ASSERT_NE(reactor, nullptr);
    // The link runs both ways: the image refers to the reactor, and the reactor's owner is the
    // image. Compare gives 0 for equal handles.
    EXPECT_EQ(reactor->GetOwnerHandle().Compare(image.ownHandle), 0);
    EXPECT_EQ(AllOf<dwg::CDwgRasterVariables>(*s_database, dwg::DwgTypeRasterVariables).size(), 1u);
}

TEST_F(PaperSpaceDxfFixture, LayoutsAndViewportsAgreeWithTheScript) {
    std::vector<std::string> names;
    const dwg::CDwgLayout* sheetB = nullptr;
    for (const dwg::CDwgLayout* layout : AllOf<dwg::CDwgLayout>(*s_database, dwg::DwgTypeLayout)) {
        names.push_back(layout->layoutName);
        EXPECT_EQ(layout->plotSettings, 0);
        EXPECT_EQ(layout->paperWidth, 420.0);
        EXPECT_EQ(layout->plotType, 5);
        EXPECT_EQ(layout->limitsMaxY, 297.0);
        EXPECT_NE(layout->paperSpaceBlockRef.GetByteCount(), 0);
        // Keeps the layout found so far unless this one is Sheet B, so a single pass serves both
        // the common checks and the closer look below.
        sheetB = layout->layoutName == "Sheet B" ? layout : sheetB;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Model", "Layout1", "Sheet A", "Sheet B"}));
    ASSERT_NE(sheetB, nullptr);
    // Sheet B is at index 3 of the list but has tab order 4, so the value comes from the file and
    // not from the position.
    EXPECT_EQ(sheetB->tabOrder, 4);
    EXPECT_EQ(sheetB->pageSetupName, "");
    EXPECT_EQ(sheetB->printerName, "Adobe PDF");
    // A layout writes both its owner and its paper-space block as group 330, in different subclass
    // parts. Were one taken for the other, the two handles would be equal.
    EXPECT_NE(sheetB->GetOwnerHandle().Compare(sheetB->paperSpaceBlockRef), 0);

    const auto viewports = AllOf<dwg::CDwgViewport>(*s_database, dwg::DwgTypeViewport);
    ASSERT_EQ(viewports.size(), 2u);
    // The two viewports are told apart by their centres, in the order read; the values in the loop
    // are the same for both.
    EXPECT_EQ(viewports[0]->centre.x, 100.0);
    EXPECT_EQ(viewports[1]->centre.y, 90.0);
    for (const dwg::CDwgViewport* viewport : viewports) {
        EXPECT_EQ(viewport->entityMode, dwg::EntityModePaperSpace);
        EXPECT_EQ(viewport->width, 120.0);
        EXPECT_EQ(viewport->viewHeight, 40.0);
        EXPECT_EQ(viewport->viewCentreX, 5.0);
        EXPECT_EQ(viewport->viewDirection.z, 1.0);
        EXPECT_EQ(viewport->circleZoom, 100);
    }
}

} // namespace
