// Corpus drawings of one entity kind each: the elements our conversion makes from the DWG file
// agree with the entities LibreDWG reads from it (dwg_peer.mjs), and the DXF twin that ezdxf
// writes from those entities gives the same elements.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "tests/exchange/dwg/convert/peer_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dwg_test::PeerEntities;
using dwg_test::PeerEntity;
using model::ElementRecord;
using model::ElementType;

// Relative for expected values above 1 in size and absolute below, as ExpectNear applies it.
constexpr double Tolerance = 1e-6;
constexpr double Degrees = 180.0 / std::numbers::pi;

// An angle difference brought into (0, 360].
double PositiveTurn(double degrees) {
    // fmod keeps the sign, so an arc from 350 to 10 degrees gives -340 and then 20. Zero becomes
    // 360, because equal start and end angles mean a full turn.
    double turn = std::fmod(degrees, 360.0);
    return turn <= 0.0 ? turn + 360.0 : turn;
}

void ExpectNear(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, Tolerance * std::max(1.0, std::fabs(expected))) << what;
}

// The element against the peer's values of the entity.
void ExpectAgrees(const ElementRecord& r, const PeerEntity& e) {
    // What each index holds depends on the entity type, so every case below reads the list in its
    // own layout. Angles in it are in radians, those of the element in degrees.
    const std::vector<double>& v = e.values;
    SCOPED_TRACE("type " + std::to_string(e.type) + " handle " + e.handle);
    switch (e.type) {
    case 19: {
        ASSERT_EQ(r.type, ElementType::Line);
        // Values 7 to 9 are the extrusion; only the exact (0, 0, -1) mirrors x, the same rule the
        // conversion follows.
        const double sign = v[9] == -1.0 && v[7] == 0.0 && v[8] == 0.0 ? -1.0 : 1.0;
        ExpectNear(r.line.x1, sign * v[0], "x1");
        ExpectNear(r.line.y1, v[1], "y1");
        ExpectNear(r.line.x2, sign * v[3], "x2");
        ExpectNear(r.line.y2, v[4], "y2");
        return;
    }
    // A point becomes a line of no length, with both ends on the point.
    case 27:
        ASSERT_EQ(r.type, ElementType::Line);
        ExpectNear(r.line.x1, v[0], "x");
        ExpectNear(r.line.y1, v[1], "y");
        ExpectNear(r.line.x2, v[0], "x");
        ExpectNear(r.line.y2, v[1], "y");
        return;
    case 17:
    case 18:
        ASSERT_EQ(r.type, ElementType::Arc);
        ExpectNear(r.arc.cx, v[0], "cx");
        ExpectNear(r.arc.cy, v[1], "cy");
        ExpectNear(r.arc.ra, v[3], "radius");
        ExpectNear(r.arc.rb, v[3], "radius");
        // A circle has no angles among its values and must come out as an arc from 0 through 360
        // degrees.
        ExpectNear(r.arc.start, e.type == 18 ? 0.0 : v[8] * Degrees, "start");
        ExpectNear(r.arc.sweep, e.type == 18 ? 360.0 : PositiveTurn((v[9] - v[8]) * Degrees),
                   "sweep");
        return;
    case 35: {
        ASSERT_EQ(r.type, ElementType::Arc);
        // Values 3 and 4 are the major axis as a vector from the centre, and value 9 is the ratio
        // of minor to major axis.
        const double major = std::hypot(v[3], v[4]);
        ExpectNear(r.arc.cx, v[0], "cx");
        ExpectNear(r.arc.cy, v[1], "cy");
        ExpectNear(r.arc.ra, major, "major");
        ExpectNear(r.arc.rb, major * v[9], "minor");
        const double rotation = std::atan2(v[4], v[3]) * Degrees;
        // atan2 gives -180 to 180 degrees, while the element's rotation is expected from 0 up to
        // 360.
        ExpectNear(r.arc.rotation, rotation < 0 ? rotation + 360.0 : rotation, "rotation");
        ExpectNear(r.arc.start, v[10] * Degrees, "start");
        ExpectNear(r.arc.sweep, PositiveTurn((v[11] - v[10]) * Degrees), "sweep");
        return;
    }
    case 40:
    // These entities have no end, so the converted ends depend on where the line is cut and can't
    // be compared. Direction and position are checked instead.
    case 41: {
        ASSERT_EQ(r.type, ElementType::Line);
        const double dx = r.line.x2 - r.line.x1;
        const double dy = r.line.y2 - r.line.y1;
        const double length = std::hypot(dx, dy);
        const double vector = std::hypot(v[3], v[4]);
        ExpectNear(dx / length, v[3] / vector, "direction x");
        ExpectNear(dy / length, v[4] / vector, "direction y");
        // Cut to the sheet, the line still runs through the base point.
        const double offLine = ((v[0] - r.line.x1) * dy - (v[1] - r.line.y1) * dx) / length;
        ExpectNear(offLine, 0.0, "base point off the line");
        return;
    }
    default:
        FAIL() << "no comparison for this type";
    }
}

// Every element the database's walk gives, in order.
std::vector<ElementRecord> Elements(dwg::CDwgDatabase& database) {
    std::vector<ElementRecord> elements;
    ElementRecord record;
    // A negative code ends the walk. Codes 0 and 5 bring no element, but the walk goes on after
    // them.
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        if (code > 0 && code != 5) {
            elements.push_back(record);
        }
        // The same record serves every call, so it is emptied to keep values of one element out of
        // the next.
        record = ElementRecord();
    }
    return elements;
}

// The parameter is the name of a corpus drawing without its extension.
class CorpusConversion : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusConversion, ElementsAgreeWithLibreDwgAndTheDxfTwin) {
    const fs::path dwgFile = dwg_test::CorpusDir / (GetParam() + ".dwg");
    // The text is kept as well as the parsed entities, because the DXF twin is made from it
    // further down.
    const std::string peer = dwg_test::PeerOutput(dwgFile);
    const std::vector<PeerEntity> entities = PeerEntities(peer);
    // With no entities the comparison loops would have nothing to check and the test would pass.
    ASSERT_FALSE(entities.empty()) << "the peer read no entity";

    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(dwgFile.string()), 0);
    const std::vector<ElementRecord> fromDwg = Elements(database);
    // One element for each entity is what lets the elements of the twin be matched by position
    // later.
    ASSERT_EQ(fromDwg.size(), entities.size());
    for (const PeerEntity& entity : entities) {
        // Each entity is looked up by its handle, written in hexadecimal, so this comparison
        // doesn't depend on the order of the walk.
        dwg::CDwgObject* object =
            database.FindByHandle(dwg::CDwgDatabase::MakeHandle(std::stoull(entity.handle, nullptr, 16)));
        ASSERT_NE(object, nullptr) << entity.handle;
        ElementRecord record;
        dwg::CDwgConvertContext context;
        context.target = &record;
        ASSERT_EQ(object->ConvertToDrawing(context), 1);
        ExpectAgrees(record, entity);
    }

    const fs::path folder = fs::path(test_support::BinaryFolder()) / "corpus_conversion";
    fs::create_directories(folder);
    const fs::path peerFile = folder / (GetParam() + ".json");
    const fs::path twin = folder / (GetParam() + ".dxf");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // script reads it.
    std::ofstream(peerFile) << peer;
    const std::string command = "/usr/bin/python3 '" + test_support::SourceFolder() +
                                "/tests/data/exchange/dwg/make_twin_dxf.py' '" +
                                peerFile.string() + "' '" + twin.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    dwg::CDwgDatabase twinDatabase;
    ASSERT_EQ(twinDatabase.LoadDxf(twin.string()), 0);
    const std::vector<ElementRecord> fromDxf = Elements(twinDatabase);
    ASSERT_EQ(fromDxf.size(), entities.size());
    // Here the order does matter: element i of the twin is held against entity i and against
    // element i from the DWG file. The line type is compared between the two conversions only,
    // since ExpectAgrees looks at geometry.
    for (size_t i = 0; i < entities.size(); ++i) {
        ExpectAgrees(fromDxf[i], entities[i]);
        EXPECT_EQ(fromDxf[i].type, fromDwg[i].type);
        EXPECT_EQ(fromDxf[i].lineType, fromDwg[i].lineType);
    }
}

// A drawing added here must give exactly one element per entity, and ExpectAgrees needs a case for
// its entity type, or it fails.
INSTANTIATE_TEST_SUITE_P(OneKindDrawings, CorpusConversion,
                         ::testing::Values("2000_Line", "2000_Arc", "2000_circle", "2000_Ellipse",
                                           "2000_Point", "2000_RAY", "2000_ConstructionLine"));

} // namespace
