// External references: the referenced drawings' model space placed as the blocks' contents, found
// by a relative name or beside the referrer when named by a Windows path, in DXF and DWG; a
// missing file and a file that references its referrer are listed and give nothing.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/xref_loading.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/support/run_python.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Line {
    double x1, y1, x2, y2;
};

struct Walk {
    std::vector<Line> lines;
    int elements = 0;
    std::vector<std::string> unloaded;
};

// The fixtures copied into a fresh folder, so that the references are found beside the host.
fs::path FixtureFolder(const std::string& name, bool withDwg) {
    const fs::path folder = fs::path(std::getenv("TEST_TMPDIR")) / name;
    fs::create_directories(folder);
    const fs::path source = fs::path(test_support::TestDataFolder()) / "exchange/dwg/xrefs";
    for (const char* file : {"host.dxf", "part.dxf", "loop.dxf"}) {
        fs::copy_file(source / file, folder / file, fs::copy_options::overwrite_existing);
    }
    if (withDwg) {
        fs::copy_file(fs::path(test_support::TestDataFolder()) /
                          "exchange/dwg/2000_entities-2d.dwg",
                      folder / "wire.dwg", fs::copy_options::overwrite_existing);
    }
    return folder;
}

Walk WalkHost(const fs::path& folder, const char* host = "host.dxf") {
    dwg::CDwgDatabase database;
    Walk walk;
    EXPECT_EQ(database.LoadDxf((folder / host).string()), 0);
    model::ElementRecord record;
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        if (code < dwg::ConversionOnly || code > dwg::ConversionLast) {
            continue;
        }
        ++walk.elements;
        if (record.type == model::ElementType::Line) {
            walk.lines.push_back({record.line.x1, record.line.y1, record.line.x2, record.line.y2});
        }
    }
    walk.unloaded = database.convertContext.unloadedReferences;
    return walk;
}

bool Holds(const std::vector<Line>& lines, const Line& want) {
    for (const Line& line : lines) {
        if (std::abs(line.x1 - want.x1) < 1e-9 && std::abs(line.y1 - want.y1) < 1e-9 &&
            std::abs(line.x2 - want.x2) < 1e-9 && std::abs(line.y2 - want.y2) < 1e-9) {
            return true;
        }
    }
    return false;
}

TEST(XrefLoading, ReferencedDrawingsArePlacedAndTheUnloadableListed) {
    const Walk walk = WalkHost(FixtureFolder("all", true));
    struct Case {
        const char* what;
        Line line;
    };
    for (const Case& c :
         {Case{"the host's own line", {-5, -5, -1, -1}}, Case{"relative name", {100, 0, 110, 0}},
          Case{"relative name", {100, 0, 100, 5}},
          Case{"Windows path, other case", {0, 100, 0, 110}},
          Case{"Windows path, other case", {0, 100, -5, 100}},
          Case{"the referrer's reference", {500, 0, 501, 1}}}) {
        EXPECT_TRUE(Holds(walk.lines, c.line)) << c.what;
    }
    // Missing, and the host met again through loop.dxf: listed once each, giving nothing.
    EXPECT_EQ(walk.unloaded, (std::vector<std::string>{"gone.dxf", "host.dxf"}));

    const Walk withoutDwg = WalkHost(FixtureFolder("no_dwg", false));
    EXPECT_EQ(withoutDwg.unloaded, (std::vector<std::string>{"gone.dxf", "host.dxf", "wire.DWG"}));
    EXPECT_EQ(withoutDwg.elements, 6);
    // The DWG drawing gives its elements as the block's contents.
    EXPECT_GT(walk.elements, withoutDwg.elements);
}

// Seventeen drawings each referencing the next: the opened one and fifteen more are loaded, the
// last reference is refused and listed.
TEST(XrefLoading, AChainStopsAtSixteenFiles) {
    const fs::path folder = fs::path(std::getenv("TEST_TMPDIR")) / "chain";
    fs::create_directories(folder);
    const fs::path source = fs::path(test_support::TestDataFolder()) / "exchange/dwg/xrefs";
    for (int n = 1; n <= 17; ++n) {
        const std::string name = (n < 10 ? "chain0" : "chain") + std::to_string(n) + ".dxf";
        fs::copy_file(source / name, folder / name, fs::copy_options::overwrite_existing);
    }
    const Walk walk = WalkHost(folder, "chain01.dxf");
    EXPECT_EQ(walk.lines.size(), 16u);
    EXPECT_TRUE(Holds(walk.lines, {15, 0, 16, 0}));
    EXPECT_FALSE(Holds(walk.lines, {16, 0, 17, 0}));
    EXPECT_EQ(walk.unloaded, (std::vector<std::string>{"chain17.dxf"}));
}

// Thirteen drawings each referencing the next twice: every file is read once, however many
// references name it, and all 2^13 - 1 lines are placed (reading a file for every reference would
// read the last one 4096 times).
TEST(XrefLoading, AFileNamedByManyReferencesIsReadOnce) {
    const fs::path folder = fs::path(std::getenv("TEST_TMPDIR")) / "twice";
    fs::create_directories(folder);
    const std::string script = R"(
import os, sys
import ezdxf
for n in range(1, 14):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 0))
    if n < 13:
        doc.add_xref_def(f"twice{n + 1:02d}.dxf", "NEXT")
        msp.add_blockref("NEXT", (0, 1))
        msp.add_blockref("NEXT", (0, -1))
    doc.saveas(os.path.join(sys.argv[1], f"twice{n:02d}.dxf"))
)";
    int status = -1;
    test_support::RunPython(script, folder.string(), status);
    ASSERT_EQ(status, 0);
    const Walk walk = WalkHost(folder, "twice01.dxf");
    EXPECT_EQ(walk.lines.size(), 8191u);
    EXPECT_TRUE(walk.unloaded.empty());
}

// The drawing layer of the host whose layer has the name.
int HostLayer(const dwg::CDwgDatabase& database, const std::string& name) {
    const dwg::CDwgHandleList* entries = database.GetLayerControl()->GetHandleList();
    for (int i = 0; i < entries->GetCount(); ++i) {
        if (database.GetLayerName(*entries->GetAt(i)) == name) {
            return i;
        }
    }
    return -1;
}

// A drawing placed by fifty references is read once for the whole open (counting and walking
// it twice), and its elements come onto the host's layers by name: a layer the host also has
// (whatever the case of its name) keeps its elements, the layers the host lacks and layer 0 give
// theirs the reference's layer.
TEST(XrefLoading, FiftyReferencesReadTheirFileOnceAndMapItsLayersByName) {
    const fs::path folder = fs::path(std::getenv("TEST_TMPDIR")) / "fifty";
    fs::create_directories(folder);
    const std::string script = R"(
import os, sys
import ezdxf
part = ezdxf.new("R2000")
part.layers.new("PartOnly")
part.layers.new("Walls")
msp = part.modelspace()
msp.add_line((1, 0), (2, 0), dxfattribs={"layer": "0"})
msp.add_line((3, 0), (4, 0), dxfattribs={"layer": "Walls"})
msp.add_line((5, 0), (6, 0), dxfattribs={"layer": "PartOnly"})
part.saveas(os.path.join(sys.argv[1], "part.dxf"))
host = ezdxf.new("R2000")
host.layers.new("HOSTONLY")
host.layers.new("WALLS")
host.add_xref_def("part.dxf", "PART")
msp = host.modelspace()
for n in range(50):
    msp.add_blockref("PART", (0, 10 * n), dxfattribs={"layer": "HOSTONLY"})
host.saveas(os.path.join(sys.argv[1], "host.dxf"))
)";
    int status = -1;
    test_support::RunPython(script, folder.string(), status);
    ASSERT_EQ(status, 0);
    const uint64_t readsBefore = dwg::ReferencedDrawingReads();
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf((folder / "host.dxf").string()), 0);
    const int walls = HostLayer(database, "WALLS");
    const int hostOnly = HostLayer(database, "HOSTONLY");
    ASSERT_GT(walls, 0);
    ASSERT_GT(hostOnly, 0);
    EXPECT_EQ(database.CountDrawableEntities(), 150);
    for (int walk = 0; walk < 2; ++walk) {
        std::map<double, std::vector<int>> layersByStart;
        model::ElementRecord record;
        for (int code = database.FirstEntityToDrawing(&record); code >= 0;
             code = database.NextEntityToDrawing(&record)) {
            if (code >= dwg::ConversionOnly && code <= dwg::ConversionLast) {
                layersByStart[record.line.x1].push_back(record.layer);
            }
        }
        ASSERT_EQ(layersByStart.size(), 3u);
        EXPECT_EQ(layersByStart[1], std::vector<int>(50, hostOnly));
        EXPECT_EQ(layersByStart[3], std::vector<int>(50, walls));
        EXPECT_EQ(layersByStart[5], std::vector<int>(50, hostOnly));
    }
    EXPECT_EQ(dwg::ReferencedDrawingReads() - readsBefore, 1u);
}

TEST(XrefLoading, OnlyRegularFilesAreFound) {
    const fs::path folder = FixtureFolder("find", false);
    ASSERT_EQ(mkfifo((folder / "pipe.dxf").c_str(), 0600), 0);
    fs::create_directories(folder / "sub.dxf");
    const std::string host = folder.string() + "/";
    struct Case {
        std::string path;
        std::string found;
    };
    for (const Case& c : {Case{"part.dxf", (folder / "part.dxf").string()},
                          Case{"D:\\x\\y\\Part.DXF", (folder / "part.dxf").string()},
                          Case{(folder / "part.dxf").string(), (folder / "part.dxf").string()},
                          Case{"pipe.dxf", ""}, Case{"C:\\pipe.dxf", ""}, Case{"sub.dxf", ""},
                          Case{"gone.dxf", ""}, Case{"C:\\", ""}, Case{"/dev/null", ""}}) {
        EXPECT_EQ(dwg::FindReferencedFile(c.path, host), c.found) << c.path;
    }
}

// A drawing names its files in its code page (932, with the escapes of the characters it lacks),
// the file system in UTF-8: the name is turned into the file system's before it is looked for, as
// given and then in the drawing's folder. Bytes that were the file system's all along (a drawing
// that did not say its code page) find their file too.
TEST(XrefLoading, NamesInTheDrawingsCodePageFindTheFileSystemsFiles) {
    const fs::path folder = FixtureFolder("japanese", false);
    for (const char* name : {"図面.dxf", "café.dxf"}) {
        fs::copy_file(folder / "part.dxf", folder / name, fs::copy_options::overwrite_existing);
    }
    const std::string host = folder.string() + "/";
    struct Case {
        std::string path;
        std::string found;
    };
    for (const Case& c :
         {Case{"\x90\x7D\x96\xCA.dxf", (folder / "図面.dxf").string()},
          Case{"D:\\\x90\x7D\\\x90\x7D\x96\xCA.DXF", (folder / "図面.dxf").string()},
          Case{"caf\\U+00E9.dxf", (folder / "café.dxf").string()},
          Case{"図面.dxf", (folder / "図面.dxf").string()}, Case{"\x90\x7D.dxf", ""}}) {
        EXPECT_EQ(dwg::FindReferencedFile(c.path, host), c.found) << c.path;
    }
}

// A file that could not be loaded is listed under the name the look-up tried first, once however
// the drawing spells it (Shift-JIS or an escape, either case of hexadecimal digits); a text that
// is no code page 932 is listed as it stands.
TEST(XrefLoading, UnloadedFilesAreListedOnceUnderTheFileSystemsName) {
    std::vector<std::string> unloaded;
    for (const char* path : {"caf\\U+00E9.dxf", "\x90\x7D.dxf", "caf\\U+00e9.dxf", "\\M+1907D.dxf",
                             "C:\\Drawings\\gone.dxf", "\x81"}) {
        dwg::NoteUnloadedFile(unloaded, path);
    }
    EXPECT_EQ(unloaded,
              (std::vector<std::string>{"café.dxf", "図.dxf", "C:\\Drawings\\gone.dxf", "\x81"}));
}

} // namespace
