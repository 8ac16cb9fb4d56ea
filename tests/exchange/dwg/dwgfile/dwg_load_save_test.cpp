// Whole DWG files: the load and the save run their section steps in file order and name the
// step that failed.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/convert/peer_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"
#include "tests/support/element_records.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg_test::CorpusDir;

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(LoadDwg, ADrawingLoadsWithItsFolder) {
    const std::string path = (CorpusDir / "r14_v.dwg").string();
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path), 0);
    EXPECT_EQ(database.errorText, "");
    EXPECT_EQ(database.folder, CorpusDir.string() + "/");
    EXPECT_EQ(database.versionText, "AC1014");
    EXPECT_GT(database.GetObjectCount(), 0);
}

// A file cut after a step ends with that step's error text.
TEST(LoadDwg, EachFailingStepLeavesItsText) {
    const auto original = dwg_test::FileBytes((CorpusDir / "r14_v.dwg").string());
    CDwgDatabase intact;
    ASSERT_EQ(intact.LoadDwg((CorpusDir / "r14_v.dwg").string()), 0);
    const std::string path = dwg_test::TestFilePath("cut.dwg");
    struct Case {
        size_t keep;
        std::string_view text;
    };
    auto notVersion = original;
    notVersion[5] = '8';
    const std::vector<Case> cases = {
        {20, dwg::DwgErrorLoadFileHeader},
        {static_cast<size_t>(intact.locatorSeeker[dwg::DwgLocatorHeader]) + 40,
         dwg::DwgErrorLoadHeader},
        {static_cast<size_t>(intact.locatorSeeker[dwg::DwgLocatorObjectMap]) + 10,
         dwg::DwgErrorLoadObjects},
    };
    for (const Case& c : cases) {
        WriteFile(path, std::vector<uint8_t>(original.begin(),
                                             original.begin() + static_cast<long>(c.keep)));
        CDwgDatabase database;
        EXPECT_EQ(database.LoadDwg(path), -1) << c.keep;
        EXPECT_EQ(database.errorText, c.text) << c.keep;
        EXPECT_EQ(database.folder, "") << "the folder is set by a load that succeeded";
    }
    WriteFile(path, notVersion);
    CDwgDatabase database;
    EXPECT_EQ(database.LoadDwg(path), -1);
    EXPECT_EQ(database.errorText, dwg::DwgErrorNotVersion);
    std::filesystem::remove(path);
}

TEST(LoadDwg, AFileThatCannotBeOpenedSaysSo) {
    CDwgDatabase database;
    EXPECT_EQ(database.LoadDwg(dwg_test::TestFilePath("missing.dwg")), -1);
    EXPECT_EQ(database.errorText, dwg::DwgErrorOpenFile);
}

// Another program's file: its preview locator leads to no preview and its header extents are
// unset (1e20 and -1e20). It opens with its 600 lines, 200 arcs, 100 circles and 100 texts on
// its layers, as LibreDWG reads it.
TEST(LoadDwg, AnotherWritersFileOpensWhole) {
    const std::filesystem::path path = CorpusDir / "other_writers/other_writer_lines_2000.dwg";
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path.string()), 0) << database.errorText;
    EXPECT_EQ(database.damagedRecordCount, 0);
    std::map<int, int> counts;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        ++counts[database.GetObjectAt(slot)->typeNumber];
    }
    EXPECT_EQ(counts[dwg::DwgTypeLine], 600);
    EXPECT_EQ(counts[dwg::DwgTypeArc], 200);
    EXPECT_EQ(counts[dwg::DwgTypeCircle], 100);
    EXPECT_EQ(counts[dwg::DwgTypeText], 100);
    EXPECT_EQ(counts[dwg::DwgTypeLayer], 10);
    EXPECT_TRUE(database.previewBmp.empty());
}

// An R14 file whose LWPOLYLINE records carry the fixed type number 77 (make_r14_lwpolyline_77.py)
// gives its polylines as an R2000 file would, with the R14 form of their points.
TEST(LoadDwg, R14PolylinesUnderTheFixedTypeNumberAreRead) {
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg((CorpusDir / "r14_lwpolyline_77.dwg").string()), 0)
        << database.errorText;
    EXPECT_TRUE(database.passedRecords.empty());
    struct Expected {
        int flags;
        std::vector<double> xy;
        std::vector<double> bulges;
        std::vector<double> startWidths;
    };
    const std::vector<Expected> expected = {
        {dwg::LwPolylineClosed, {0, 0, 10, 0, 10, 5, 0, 5}, {}, {}},
        {dwg::LwPolylineHasBulges, {20, 0, 30, 0, 30, 10}, {0.5, 0, -1}, {}},
        {dwg::LwPolylineHasWidths, {40, 0, 50, 0, 60, 5}, {}, {1, 2, 0}},
    };
    constexpr int Kinds =
        dwg::LwPolylineClosed | dwg::LwPolylineHasBulges | dwg::LwPolylineHasWidths;
    std::vector<const dwg::CDwgLwPolyline*> polylines;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        if (const auto* p = dynamic_cast<const dwg::CDwgLwPolyline*>(database.GetObjectAt(slot))) {
            polylines.push_back(p);
        }
    }
    ASSERT_EQ(polylines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const dwg::CDwgLwPolyline& polyline = *polylines[i];
        EXPECT_EQ(polyline.typeNumber, dwg::DwgTypeLwPolylineFixed);
        EXPECT_EQ(polyline.flags & Kinds, expected[i].flags);
        std::vector<double> xy;
        for (int k = 0; k < polyline.pointCount; ++k) {
            xy.push_back(polyline.xValues[static_cast<size_t>(k)]);
            xy.push_back(polyline.yValues[static_cast<size_t>(k)]);
        }
        EXPECT_EQ(xy, expected[i].xy);
        EXPECT_EQ(polyline.bulges, expected[i].bulges);
        EXPECT_EQ(polyline.startWidths, expected[i].startWidths);
    }
}

// The read system calls the process has made so far, as the kernel counts them.
int64_t ReadSystemCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") {
            return value;
        }
    }
    return -1;
}

// The file comes into memory at once: a small and a large drawing cost the same few reads, not
// a few for every record.
TEST(LoadDwg, ReadsTheFileWithAFixedNumberOfSystemCalls) {
    if (ReadSystemCalls() < 0) {
        GTEST_SKIP() << "the kernel does not count read calls here";
    }
    for (const char* name : {"r14_v.dwg", "example_2000.dwg"}) {
        CDwgDatabase database;
        const int64_t before = ReadSystemCalls();
        ASSERT_EQ(database.LoadDwg((CorpusDir / name).string()), 0) << name;
        const int64_t calls = ReadSystemCalls() - before;
        EXPECT_GT(database.GetObjectCount(), 0) << name;
        // Two for the file, the rest for reading the count itself.
        EXPECT_LE(calls, 6) << name;
    }
}

TEST(LoadDwg, AnEmptyFileFailsAtTheFileHeader) {
    const std::string path = dwg_test::TestFilePath("empty.dwg");
    WriteFile(path, {});
    CDwgDatabase database;
    EXPECT_EQ(database.LoadDwg(path), -1);
    EXPECT_EQ(database.errorText, dwg::DwgErrorLoadFileHeader);
    std::filesystem::remove(path);
}

int CancelAtOnce(void*, int, int, int* cancel) {
    *cancel = 1;
    return 1;
}

// The load asks every 21st tick; the objects tick once each, so a cancel comes among them.
TEST(LoadDwg, ACancelReturnsMinusTwo) {
    CDwgDatabase database;
    database.progressCallback = CancelAtOnce;
    EXPECT_EQ(database.LoadDwg((CorpusDir / "r14_v.dwg").string()), -2);
    EXPECT_EQ(database.progressInterval, 20);
}

TEST(SaveDwg, AnEmptyDrawingSavesAndLoadsBack) {
    for (int version : {0, 1, 2}) {
        const std::string path = dwg_test::TestFilePath("empty.dwg");
        CDwgDatabase saved;
        ASSERT_EQ(saved.SaveDwg(path, version), 0) << saved.errorText;
        EXPECT_EQ(saved.errorText, "");
        CDwgDatabase loaded;
        EXPECT_EQ(loaded.LoadDwg(path), 0) << version << " " << loaded.errorText;
        EXPECT_EQ(loaded.GetObjectCount(), 0);
        EXPECT_EQ(loaded.locatorSeeker, saved.locatorSeeker) << "the header was written again";
        std::filesystem::remove(path);
    }
}

TEST(SaveDwg, AFileThatCannotBeCreatedFailsWithoutText) {
    CDwgDatabase database;
    EXPECT_EQ(database.SaveDwg(testing::TempDir() + "no/such/folder/out.dwg", 2), -1);
    EXPECT_EQ(database.errorText, "");
    EXPECT_EQ(database.SaveDwg(dwg_test::TestFilePath("v.dwg"), 3), -1);
}

// The file a failed save was to replace keeps what it held.
TEST(SaveDwg, AFullDiskFailsWithTheText) {
    CDwgDatabase database;
    const std::string path = dwg_test::TestFilePath("full.dwg");
    std::ofstream(path) << "old";
    {
        test_support::FileSizeLimit disk(64);
        EXPECT_EQ(database.SaveDwg(path, 2), -1);
    }
    EXPECT_FALSE(database.errorText.empty());
    std::ifstream kept(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    std::filesystem::remove(path);
}

std::vector<std::string> LayerNames(CDwgDatabase& database) {
    std::vector<std::string> names;
    dwg::TypeIterator iterator{0, dwg::DwgTypeLayer};
    for (dwg::CDwgObject* object = database.FirstOfType(iterator); object != nullptr;
         object = database.NextOfType(iterator)) {
        names.push_back(static_cast<dwg::CDwgLayerTableRecord*>(object)->head.name);
    }
    return names;
}

// Under the ASCII conversion a name that loses its double-byte character may meet another
// layer's name: the DWG and the DXF save write the same names, each once, and a name is
// converted once ("%" becomes "%%%", not more). The records keep their own names.
TEST(SaveDwg, LayersAreNamedAsTheDxfSaveNamesThemAndNeverTwice) {
    const std::string kanji = "\x95\xC7";
    for (int version : {0, 1, 2}) {
        CDwgDatabase database;
        ASSERT_EQ(database.CreateDefaultObjects(), 0);
        database.textConversion = 0x200;
        database.AddLayerForDrawingLayer(1, "WALL" + kanji, -1);
        database.AddLayerForDrawingLayer(2, "WALL__2", -1);
        database.AddLayerForDrawingLayer(3, "A%", -1);
        const std::vector<std::string> own = LayerNames(database);
        const std::string dwgPath = dwg_test::TestFilePath("layers.dwg");
        const std::string dxfPath = dwg_test::TestFilePath("layers.dxf");
        ASSERT_EQ(database.SaveDwg(dwgPath, version), 0) << database.errorText;
        ASSERT_EQ(database.SaveDxf(dxfPath, version), 0) << database.errorText;
        EXPECT_EQ(LayerNames(database), own);
        CDwgDatabase fromDwg;
        ASSERT_EQ(fromDwg.LoadDwg(dwgPath), 0) << fromDwg.errorText;
        CDwgDatabase fromDxf;
        ASSERT_EQ(fromDxf.LoadDxf(dxfPath), 0) << fromDxf.errorText;
        const std::vector<std::string> written = LayerNames(fromDwg);
        EXPECT_EQ(written, LayerNames(fromDxf)) << version;
        const std::set<std::string> distinct(written.begin(), written.end());
        EXPECT_EQ(distinct.size(), written.size()) << version;
        EXPECT_TRUE(distinct.contains("WALL__2")) << version;
        std::filesystem::remove(dwgPath);
        std::filesystem::remove(dxfPath);
    }
}

// The vertices of the database's 2-D polylines in store order: point, start and end width,
// bulge.
std::vector<std::vector<double>> Vertices(const CDwgDatabase& database) {
    std::vector<std::vector<double>> vertices;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        if (const auto* v = dynamic_cast<const dwg::CDwgVertex2d*>(database.GetObjectAt(slot))) {
            vertices.push_back(
                {v->point.x, v->point.y, v->point.z, v->startWidth, v->endWidth, v->bulge});
        }
    }
    return vertices;
}

void ExpectSameVertices(const std::vector<std::vector<double>>& read,
                        const std::vector<std::vector<double>>& expected) {
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i].size(), expected[i].size());
        for (size_t k = 0; k < read[i].size(); ++k) {
            EXPECT_NEAR(read[i][k], expected[i][k], 1e-9) << "vertex " << i << " value " << k;
        }
    }
}

template <typename T> std::vector<const T*> AllOf(const CDwgDatabase& database) {
    std::vector<const T*> found;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        if (const auto* object = dynamic_cast<const T*>(database.GetObjectAt(slot))) {
            found.push_back(object);
        }
    }
    return found;
}

// R13 has no LWPOLYLINE: a DWG R13 save writes each in the form the DXF R13 save gives it, a
// POLYLINE with a VERTEX a point and a SEQEND. The two files hold the same vertices with their
// bulges and widths (each point's, or the polyline's constant width in the POLYLINE), which our
// load and LibreDWG read back from the DWG file; R14 and R2000 files keep the LWPOLYLINE.
TEST(SaveDwg, AnR13FileHoldsLightweightPolylinesInTheDxfR13Form) {
    struct Case {
        const char* name;
        std::vector<double> startWidths;
        std::vector<double> endWidths;
        double constantWidth;
    };
    const Case cases[] = {
        {"widths of the points", {0.5, 1.0, 1.5}, {0.25, 0.75, 0.0}, 0.0},
        {"constant width", {}, {}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDwgDatabase database;
        ASSERT_EQ(database.CreateDefaultObjects(), 0);
        database.AddLayerForDrawingLayer(0, "0", -1);
        // A line and a half turn: three points, the second with the bulge of 1.
        for (model::ElementRecord element : {test_support::LineRecord(0, 0, 10, 0),
                                             test_support::ArcRecord(10, 5, 5, 5, 270, 180)}) {
            database.AddDrawingElement(&element, 0, 1);
        }
        database.AddDrawingElement(nullptr, 0, 0);
        ASSERT_EQ(database.FinishBuild(), 0);
        const auto polylines = AllOf<dwg::CDwgLwPolyline>(database);
        ASSERT_EQ(polylines.size(), 1U);
        auto& polyline = const_cast<dwg::CDwgLwPolyline&>(*polylines[0]);
        polyline.startWidths = c.startWidths;
        polyline.endWidths = c.endWidths;
        polyline.widthCount = static_cast<int32_t>(c.startWidths.size());
        polyline.constantWidth = c.constantWidth;
        polyline.flags |=
            c.constantWidth != 0.0 ? dwg::LwPolylineHasConstantWidth : dwg::LwPolylineHasWidths;
        ASSERT_EQ(polyline.bulges.size(), 3U);
        EXPECT_NEAR(polyline.bulges[1], 1.0, 1e-12);
        std::vector<std::vector<double>> expected;
        for (size_t i = 0; i < 3; ++i) {
            expected.push_back({polyline.xValues[i], polyline.yValues[i], 0.0,
                                i < c.startWidths.size() ? c.startWidths[i] : 0.0,
                                i < c.endWidths.size() ? c.endWidths[i] : 0.0, polyline.bulges[i]});
        }
        for (int version : {0, 1, 2}) {
            SCOPED_TRACE(version);
            const std::string dwgPath = dwg_test::TestFilePath("polyline.dwg");
            const std::string dxfPath = dwg_test::TestFilePath("polyline.dxf");
            ASSERT_EQ(database.SaveDwg(dwgPath, version), 0) << database.errorText;
            ASSERT_EQ(database.SaveDxf(dxfPath, version), 0) << database.errorText;
            CDwgDatabase fromDwg;
            ASSERT_EQ(fromDwg.LoadDwg(dwgPath), 0) << fromDwg.errorText;
            EXPECT_TRUE(fromDwg.passedRecords.empty());
            const std::string output = dwg_test::PeerOutput(dwgPath);
            ASSERT_FALSE(output.empty()) << "LibreDWG could not read the file";
            std::vector<std::vector<double>> peer;
            for (const dwg_test::PeerEntity& entity : dwg_test::PeerEntities(output)) {
                if (entity.type == dwg::DwgTypeVertex2d) {
                    peer.push_back(entity.values);
                }
            }
            if (version != 0) {
                const auto kept = AllOf<dwg::CDwgLwPolyline>(fromDwg);
                ASSERT_EQ(kept.size(), 1U);
                EXPECT_EQ(kept[0]->startWidths, polyline.startWidths);
                EXPECT_EQ(kept[0]->constantWidth, c.constantWidth);
                EXPECT_TRUE(peer.empty());
                continue;
            }
            EXPECT_TRUE(AllOf<dwg::CDwgLwPolyline>(fromDwg).empty());
            CDwgDatabase fromDxf;
            ASSERT_EQ(fromDxf.LoadDxf(dxfPath), 0) << fromDxf.errorText;
            ExpectSameVertices(Vertices(fromDxf), expected);
            ExpectSameVertices(Vertices(fromDwg), expected);
            ExpectSameVertices(peer, expected);
            for (const CDwgDatabase* read : {&fromDwg, &fromDxf}) {
                const auto headers = AllOf<dwg::CDwgPolyline2d>(*read);
                ASSERT_EQ(headers.size(), 1U);
                EXPECT_EQ(headers[0]->startWidth, c.constantWidth);
                EXPECT_EQ(headers[0]->endWidth, c.constantWidth);
            }
            std::filesystem::remove(dwgPath);
            std::filesystem::remove(dxfPath);
        }
    }
}

} // namespace
