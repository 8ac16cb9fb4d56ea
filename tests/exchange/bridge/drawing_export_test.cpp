// The DWG and DXF R13 to R2000 export: the database built from a drawing with its filters, and
// the files written through the bridge.

#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/layer_display_table.h"
#include "exchange/bridge/drawing_export.h"
#include "exchange/bridge/dwg_placement.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "platform/companion_files.h"
#include "platform/cp932.h"
#include "tests/exchange/bridge/drawing_export_test_support.h"
#include "tests/exchange/dwg/convert/peer_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dxf12/dxf_r12_writer_test_support.h"
#include "tests/support/element_records.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/run_python.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace exchange {
namespace {

using DrawingExport = testing::DrawingExportTest;
using testing::OpenRoad;
using testing::PeerDrawing;
using testing::ReadPeerDrawing;
using testing::Reopened;
using testing::SmallDib;

TEST_F(DrawingExport, TheBuildTakesEveryLayerAndTheSelectedElements) {
    model::DocumentState& document = model::GlobalDrawingState().document;
    document.layerNames[5].Set("\x89\xc1\x8d\x48"); // "加工" in code page 932
    document.header.fontSlots.faces[0].Set("MS Gothic");
    Add(testing::Line(0, 0, 10, 0));
    Add(testing::Line(0, 5, 10, 5, 2, 0, 0, 5));
    Add(testing::Auxiliary(0, 9, 10, 9));
    Add(testing::Arc(0, 0, 5, 5, 0, 360));
    Add(testing::Text("A", 1, 1, 4, 4));
    model::ElementRecord faced = testing::Text("B", 1, 9, 4, 4);
    faced.text.font = 1;
    Add(faced);
    Add(test_support::BitmapRecord(0, 0, 10, 10));
    Add(testing::Line(20, 0, 30, 0, 3));
    model::CElementIterator(List()).GetRecord(List().recordCount - 1).SetState(model::StateDeleted);

    dwg::CDwgDatabase all;
    ASSERT_EQ(BuildDatabaseFromDrawing(all, Request(FileTypeDxf2000Export, "a.dxf"),
                                       model::GlobalDrawingState()),
              0);
    // Line, line (another layer), auxiliary line, circle, two texts, image; the deleted line is
    // left out.
    std::map<std::string, int> types;
    for (const dwg::CDwgObject* entity : all.GetModelSpaceRecord()->GetChildren()) {
        ++types[typeid(*entity).name()];
        EXPECT_EQ(entity->GetOwnerCache(), all.GetModelSpaceRecord());
    }
    EXPECT_EQ(ModelSpaceCount(all), 7);
    EXPECT_EQ(types[typeid(dwg::CDwgLine).name()], 3);
    EXPECT_EQ(types[typeid(dwg::CDwgCircle).name()], 1);
    EXPECT_EQ(types[typeid(dwg::CDwgMText).name()], 2);
    EXPECT_EQ(types[typeid(dwg::CDwgImage).name()], 1);
    EXPECT_EQ(all.LayerForDrawingLayer(5)->head.name, "\x89\xc1\x8d\x48");
    EXPECT_EQ(all.LayerForDrawingLayer(127)->head.name, "128");
    EXPECT_EQ(static_cast<const dwg::CDwgControlObject*>(all.GetLayerControl())->entryCount,
              dwg::CDwgDatabase::DrawingLayerCount);
    EXPECT_EQ(all.outputName, "a.dxf");
    EXPECT_EQ(all.shxFontName, "txt.shx");
    EXPECT_EQ(all.bigFontName, "extfont.shx");
    EXPECT_EQ(all.fontNames.front(), "MS Gothic");
    std::vector<std::string> faces;
    std::vector<std::string> images;
    for (int i = 0; i < all.GetObjectCount(); ++i) {
        if (const auto* mtext = dynamic_cast<const dwg::CDwgMText*>(all.GetObjectAt(i))) {
            faces.push_back(mtext->faceName);
        } else if (const auto* image = dynamic_cast<const dwg::CDwgImageDef*>(all.GetObjectAt(i))) {
            images.push_back(image->filePath);
        }
    }
    EXPECT_EQ(faces, (std::vector<std::string>{"", "MS Gothic"}));
    EXPECT_EQ(images, std::vector<std::string>{"a_0001.BMP"});
    EXPECT_NE(all.headerVars.Find("HANDSEED ORG"), nullptr) << "the header is normalised";

    // Hidden auxiliary elements, a layer outside the mask and a hidden pen of displayed data.
    document.auxiliaryDisplay = 1;
    document.layerDisplay.layerFlags[5] = 0;
    document.layerDisplay.penFlags[0] = 0;
    ExportRequest displayed = Request(FileTypeDwg2000Export, "b.dwg");
    displayed.displayedOnly = 1;
    displayed.r12Settings.condition = {"romans.shx", "bigfont.shx", 8, 3};
    dwg::CDwgDatabase some;
    ASSERT_EQ(BuildDatabaseFromDrawing(some, displayed, model::GlobalDrawingState()), 0);
    EXPECT_EQ(ModelSpaceCount(some), 0);
    EXPECT_EQ(some.shxFontName, "romans.shx") << "the text condition is the caller's";
    EXPECT_EQ(some.bigFontName, "bigfont.shx");
    EXPECT_EQ(some.textAlignH, 8);
    EXPECT_EQ(some.textAlignV, 3);
}

// A file that cannot be written leaves nothing behind.
TEST_F(DrawingExport, AFileThatCannotBeWrittenIsRefused) {
    ExportRequest nowhere = Request(FileTypeDxf2000Export, "missing/out.dxf");
    EXPECT_EQ(ExportDrawingFile(nowhere), ExchangeFailed);
    EXPECT_FALSE(std::filesystem::exists(nowhere.path));
}

// Every DWG version writes a file that reads back whole, with the drawing's lines and arc, and it
// replaces the target only then.
TEST_F(DrawingExport, DwgExportsReadBackWholeOverTheTarget) {
    Add(testing::Line(0, 0, 10, 0));
    Add(testing::Line(0, 5, 10, 5));
    Add(testing::Arc(0, 0, 5, 5, 0, 360));
    for (const int id : {FileTypeDwg2000Export, FileTypeDwgR14Export, FileTypeDwgR13Export}) {
        const ExportRequest request = Request(id, "out" + std::to_string(id) + ".dwg");
        { std::ofstream(request.path) << "replaced"; }
        EXPECT_EQ(ExportDrawingFile(request), ExchangeDone) << id;
        dwg::CDwgDatabase written;
        ASSERT_EQ(written.LoadDwg(request.path), 0) << id;
        EXPECT_TRUE(written.passedRecords.empty()) << id;
        int lines = 0;
        int circles = 0;
        for (int slot = 0; slot < written.GetObjectCount(); ++slot) {
            lines += written.GetObjectAt(slot)->typeNumber == dwg::DwgTypeLine ? 1 : 0;
            circles += written.GetObjectAt(slot)->typeNumber == dwg::DwgTypeCircle ? 1 : 0;
        }
        EXPECT_EQ(lines, 2) << id;
        EXPECT_EQ(circles, 1) << id;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file is left behind";
        std::filesystem::remove(request.path);
    }
}

using PeerItem = std::map<std::string, std::string>;

// What dwg_peer.mjs prints after its objects, one map of fields each: the records (a "record"
// line opens each), the strings of their extended data (an "application" line opens each, its
// record's handle added as "owner"), the layouts and sort tables, and the image definitions (an
// "imageDefinition" line opens each). Texts lose their quotes.
std::vector<PeerItem> PeerItems(const std::string& output) {
    std::vector<PeerItem> items;
    std::istringstream lines(output.substr(std::min(output.find("\"records\": ["), output.size())));
    std::string owner;
    for (std::string line; std::getline(lines, line);) {
        const auto pair = dwg_test::PeerPair(line);
        if (!pair) {
            continue;
        }
        const auto& [key, raw] = *pair;
        const std::string value =
            raw.size() >= 2 && raw.front() == '"' ? raw.substr(1, raw.size() - 2) : raw;
        if (key == "record" || key == "application" || key == "layout" || key == "sortTable" ||
            key == "imageDefinition") {
            items.emplace_back();
            if (key == "application") {
                items.back()["owner"] = owner;
            }
        }
        if (key == "handle") {
            owner = value;
        }
        if (!items.empty()) {
            items.back()[key] = value;
        }
    }
    return items;
}

std::string Hex(std::string_view bytes) {
    std::string hex;
    for (const unsigned char byte : bytes) {
        constexpr std::string_view Digits = "0123456789abcdef";
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

std::vector<double> Numbers(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<double> numbers;
    for (double value = 0; in >> value;) {
        numbers.push_back(value);
    }
    return numbers;
}

template <typename T>
const T* ObjectOfPeer(const dwg::CDwgDatabase& built, const std::string& hex) {
    return dynamic_cast<const T*>(
        built.FindByHandle(dwg::CDwgDatabase::MakeHandle(std::stoull(hex, nullptr, 16))));
}

// The arc's geometry, and each text as the file stores it: the MTEXT writer's text of the
// built object (TEXT the export does not make).
void ExpectPeerGeometryAndTexts(const std::string& output, const dwg::CDwgDatabase& built) {
    int arcs = 0;
    int texts = 0;
    for (const dwg_test::PeerEntity& entity : dwg_test::PeerEntities(output)) {
        if (entity.type == dwg::DwgTypeArc) {
            ++arcs;
            ASSERT_EQ(entity.values.size(), 10U);
            const std::vector<double> expected = {
                50.25, 20.5, 0, 4, 0, 0, 0, 1, std::numbers::pi / 6, 2 * std::numbers::pi / 3};
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(entity.values[i], expected[i], 1e-9) << "arc value " << i;
            }
        } else if (entity.type == dwg::DwgTypeMText) {
            ++texts;
            const auto* mtext = ObjectOfPeer<dwg::CDwgMText>(built, entity.handle);
            ASSERT_NE(mtext, nullptr) << entity.handle;
            EXPECT_EQ(entity.bytes, Hex(mtext->GetExportText()));
        }
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(texts, 2);
}

// The one image definition keeps its file name and sizes.
void ExpectPeerImage(const std::string& output, const dwg::CDwgDatabase& built) {
    std::vector<PeerItem> images;
    for (const PeerItem& item : PeerItems(output)) {
        if (item.count("imageDefinition") != 0) {
            images.push_back(item);
        }
    }
    ASSERT_EQ(images.size(), 1U);
    const auto* definition =
        ObjectOfPeer<dwg::CDwgImageDef>(built, images[0].at("imageDefinition"));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(images[0].at("file"), definition->filePath);
    EXPECT_EQ(Numbers(images[0].at("size")),
              (std::vector<double>{definition->sizeU, definition->sizeV}));
    EXPECT_EQ(Numbers(images[0].at("pixel")),
              (std::vector<double>{definition->pixelSizeU, definition->pixelSizeV}));
}

// Every DWG release LibreDWG reads: the drawing's entities by type, its 128 layers, the line's
// and the arc's geometry, the texts (one with its TrueType face) and the image definition. Two
// joined lines make an LWPOLYLINE (a 2-D POLYLINE in R13), a line of no length a POINT, a text
// an MTEXT.
TEST_F(DrawingExport, EveryDwgReleaseReadsWithLibreDwg) {
    model::GlobalDrawingState().document.header.fontSlots.faces[0].Set("MS Gothic");
    Add(testing::Line(0, 0, 10, 0));
    Add(testing::Line(10, 0, 10, 5));
    Add(testing::Line(40, 40, 40, 40));
    Add(testing::Line(20.125, 1, 30, 7.5, 2));
    Add(testing::Arc(0, 0, 5, 5, 0, 360));
    Add(testing::Arc(50.25, 20.5, 4, 4, 30, 90));
    Add(testing::Text("AB", 1, 1, 4, 4));
    model::ElementRecord faced = testing::Text("\x8a\xbf A", 1, 9, 4, 4);
    faced.text.font = 1;
    Add(faced);
    Add(test_support::BitmapRecord(0, 0, 10, 10));
    for (const int id : {FileTypeDwg2000Export, FileTypeDwgR14Export, FileTypeDwgR13Export}) {
        SCOPED_TRACE(id);
        const ExportRequest request = Request(id, "peer" + std::to_string(id) + ".dwg");
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        const std::string output = dwg_test::PeerOutput(request.path);
        ASSERT_FALSE(output.empty()) << "LibreDWG could not read the file";
        const PeerDrawing peer = ReadPeerDrawing(output);
        // R13 has neither light-weight polylines nor images: the polyline takes the form of a
        // 2-D POLYLINE, the bitmap is left out.
        const bool r13 = id == FileTypeDwgR13Export;
        std::map<std::string, int> expected = {
            {"LINE", 1}, {"POINT", 1}, {"CIRCLE", 1}, {"ARC", 1}, {"MTEXT", 2}};
        expected.emplace(r13 ? "POLYLINE2D" : "LWPOLYLINE", 1);
        if (!r13) {
            expected.emplace("IMAGE", 1);
        }
        EXPECT_EQ(peer.entities, expected);
        dwg::CDwgDatabase built;
        ASSERT_EQ(BuildDatabaseFromDrawing(built, request, model::GlobalDrawingState()), 0);
        std::vector<std::string> layers;
        for (int32_t layer = 0; layer < dwg::CDwgDatabase::DrawingLayerCount; ++layer) {
            layers.push_back(built.LayerForDrawingLayer(layer)->head.name);
        }
        EXPECT_EQ(peer.layers, layers) << "the drawing's 128 layers";
        for (const char* name : {"EXTMIN _1", "EXTMIN _2", "EXTMAX _1", "EXTMAX _2"}) {
            ASSERT_EQ(peer.header.count(name), 1U) << name;
            EXPECT_NEAR(std::stod(peer.header.at(name)), built.headerVars.GetHeaderReal(name, -1.0),
                        1e-9)
                << name;
        }
        bool lineFound = false;
        for (const dwg_test::PeerEntity& entity : dwg_test::PeerEntities(output)) {
            if (entity.type == dwg::DwgTypeLine) {
                ASSERT_GE(entity.values.size(), 6U);
                EXPECT_NEAR(entity.values[0], 20.125, 1e-9);
                EXPECT_NEAR(entity.values[4], 7.5, 1e-9);
                lineFound = true;
            }
        }
        EXPECT_TRUE(lineFound);
        ExpectPeerGeometryAndTexts(output, built);
        if (!r13) {
            ExpectPeerImage(output, built);
        }
    }
}

// The "ACAD" string of a text style read from a DXF file goes out in every DWG release with the
// code page the DXF strings carry, which LibreDWG reads as 38 (Shift-JIS).
TEST_F(DrawingExport, AStylesAcadStringFromDxfReadsWithCodePage38) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(
        database.LoadDxf(test_support::TestDataFolder() + "/exchange/dwg/2000_PolyLine3D.dxf"), 0);
    for (const int version : {2, 1, 0}) {
        SCOPED_TRACE(version);
        const std::string path = Path("styles.dwg");
        ASSERT_EQ(database.SaveDwg(path, version), 0) << database.errorText;
        const std::vector<PeerItem> items = PeerItems(dwg_test::PeerOutput(path));
        std::string acad;
        for (const PeerItem& item : items) {
            if (item.count("record") != 0 && item.at("record") == "67" &&
                item.at("name") == "ACAD") {
                acad = item.at("handle");
            }
        }
        ASSERT_FALSE(acad.empty()) << "the ACAD application record";
        std::vector<std::string> styleStrings;
        for (const PeerItem& item : items) {
            if (item.count("application") != 0 && item.at("application") == acad &&
                ObjectOfPeer<dwg::CDwgTextStyleTableRecord>(database, item.at("owner")) !=
                    nullptr) {
                styleStrings.push_back(item.at("text") + " " + item.at("codePage"));
            }
        }
        // "Standard" and "Annotative", whose other string belongs to another application.
        EXPECT_EQ(styleStrings, std::vector<std::string>(2, Hex("Arial") + " 38"));
    }
}

// A DXF file replaces the target once every entity of the build reads back from it.
TEST_F(DrawingExport, DxfFilesReplaceTheTargetOnlyWithEveryEntity) {
    Add(testing::Line(0, 0, 10, 0));
    Add(testing::Arc(0, 0, 5, 5, 0, 360));
    Add(testing::Text("A", 1, 1, 4, 4));
    for (const int id : {FileTypeDxf2000Export, FileTypeDxfR14Export, FileTypeDxfR13Export}) {
        const ExportRequest request = Request(id, "out" + std::to_string(id) + ".dxf");
        { std::ofstream(request.path) << "kept"; }
        EXPECT_EQ(ExportDrawingFile(request), ExchangeDone) << id;
        EXPECT_NE(testing::ReadWholeFile(request.path), "kept") << id;
        dwg::CDwgDatabase read;
        EXPECT_EQ(read.LoadDxf(request.path), 0) << id;
        EXPECT_EQ(read.GetModelSpaceBlock()->GetChildren().size(), 3U) << id;
    }
    // A bitmap becomes an IMAGE from R14 on.
    Add(test_support::BitmapRecord(0, 0, 10, 10));
    const ExportRequest request = Request(FileTypeDxfR14Export, "image.dxf");
    EXPECT_EQ(ExportDrawingFile(request), ExchangeDone);
    dwg::CDwgDatabase read;
    EXPECT_EQ(read.LoadDxf(request.path), 0);
    EXPECT_EQ(read.GetModelSpaceBlock()->GetChildren().size(), 4U);
}

std::string SummaryScript() {
    std::ifstream file(test_support::TestDataFolder() + "/exchange/bridge/summarise_dxf.py");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> SummaryLines(const std::string& summary, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(summary);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A drawing of every element type on 128 layers named in Japanese and ASCII, exported as every
// DXF version with and without the ASCII text mode: the outside reader's audit finds no error,
// every entity's layer exists, and the entities, polyline vertices and bulges, texts and image
// size are the drawing's.
TEST_F(DrawingExport, EveryDxfVersionOfAFullDrawingPassesTheOutsideAudit) {
    const std::string script = SummaryScript();
    ASSERT_FALSE(script.empty());
    model::DocumentState& document = model::GlobalDrawingState().document;
    for (int i = 0; i < model::LayerCount; ++i) {
        // "加工" and a number on even layers, "cut" and a number on odd ones.
        document.layerNames[static_cast<size_t>(i)].Set(
            (i % 2 == 0 ? std::string("\x89\xc1\x8d\x48") : std::string("cut")) +
            std::to_string(i));
    }
    document.header.fontSlots.faces[0].Set("MS Gothic");
    for (uint8_t type = 0; type < 8; ++type) {
        Add(testing::Line(0, 10.0 * type, 20, 10.0 * type, 1 + type, type, type == 0 ? 0 : 4,
                          static_cast<uint16_t>(type)));
    }
    // A chain: line, half turn, line.
    Add(testing::Line(40, 0, 50, 0));
    Add(testing::Arc(50, 5, 5, 5, 270, 180));
    Add(testing::Line(50, 10, 40, 10));
    Add(testing::Arc(100, 100, 10, 10, 0, 360));
    Add(testing::Arc(100, 50, 10, 10, 30, 90, 0, 2));
    Add(testing::Arc(150, 50, 20, 10, 0, 180, 30, 3));
    Add(testing::Text("Stroke 1", 10, 150, 3, 3));
    model::ElementRecord trueType = testing::Text("\x90\xa1\x96\x40 A-1", 10, 170, 5, 5);
    trueType.text.font = 1;
    Add(trueType);
    Add(testing::Auxiliary(0, 200, 100, 200));
    const uint32_t block = model::GlobalBitmapBlocks().Add(SmallDib());
    Add(test_support::BitmapRecord(200, 10, 240, 30, block));

    for (const DxfTextOption text : {DxfTextOption::AsDrawn, DxfTextOption::Ascii}) {
        const bool ascii = text == DxfTextOption::Ascii;
        for (const int id : {FileTypeDxfR13Export, FileTypeDxfR14Export, FileTypeDxf2000Export}) {
            SCOPED_TRACE(std::to_string(id) + (ascii ? " ascii" : ""));
            ExportRequest request = Request(id, "full.dxf");
            request.textOption = text;
            ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
            int status = -1;
            const std::string summary = test_support::RunPython(script, request.path, status);
            ASSERT_EQ(status, 0) << summary;
            const bool r13 = id == FileTypeDxfR13Export;
            EXPECT_TRUE(summary.starts_with("errors 0\nfixes 0\n")) << summary;
            EXPECT_NE(summary.find("\nlayers 129\n"), std::string::npos) << summary;
            // R13 and R14 give ASCII names in capitals; in the ASCII mode "加工2" loses its kanji
            // and, no longer telling its layer apart, takes the layer number.
            const bool capitals = id != FileTypeDxf2000Export;
            for (const std::string& layer :
                 {std::string("'0'"), std::string(capitals ? "'CUT1'" : "'cut1'"),
                  std::string(ascii ? "'__2_3'"
                                    : "'\xe5\x8a\xa0\xe5\xb7\xa5"
                                      "2'"),
                  std::string(capitals ? "'CUT127'" : "'cut127'")}) {
                EXPECT_NE(summary.find(std::string("\nlayer ") + layer + "\n"), std::string::npos)
                    << layer;
            }
            std::vector<std::string> expected;
            for (int type = 0; type < 8; ++type) {
                expected.push_back("LINE True 0," + std::to_string(10 * type) + " 20," +
                                   std::to_string(10 * type));
            }
            expected.insert(
                expected.end(),
                {std::string(r13 ? "POLYLINE" : "LWPOLYLINE") +
                     " True open 40,0/0 50,0/1 50,10/0 40,10/0",
                 "CIRCLE True 100,100 10", "ARC True 100,50 10 30 120",
                 "ELLIPSE True 150,50 17.320508,10 0.5 0 3.141593",
                 // Single-byte characters go full-width unless the ASCII mode folds them back.
                 ascii ? "MTEXT True 10,150 3 'Stroke 1'"
                       : "MTEXT True 10,150 3 '\xef\xbc\xb3\xef\xbd\x94\xef\xbd\x92\xef\xbd\x8f"
                         "\xef\xbd\x8b\xef\xbd\x85\\u3000\xef\xbc\x91'",
                 ascii ? "MTEXT True 10,170 5 '__ A-1'"
                       : "MTEXT True 10,170 5 '\xe5\xaf\xb8\xe6\xb3\x95\\u3000\xef\xbc\xa1"
                         "\xef\xbc\x8d\xef\xbc\x91'",
                 "LINE True 0,200 100,200"});
            if (!r13) {
                expected.push_back("IMAGE True 200,10 4,2 full_0001.BMP");
            }
            std::vector<std::string> entities;
            for (const std::string& line : SummaryLines(summary, "")) {
                if (line.find(" True") != std::string::npos ||
                    line.find(" False") != std::string::npos) {
                    entities.push_back(line);
                }
            }
            EXPECT_EQ(entities, expected) << summary;
        }
    }
    model::GlobalBitmapBlocks().Free(block);
}

// The value of the group code in one record of the written-file helpers ("LAYER 2=A 70=0 ...").
std::string RecordValue(const std::string& record, int code) {
    const std::string key = " " + std::to_string(code) + "=";
    const size_t at = record.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + key.size();
    return record.substr(start, record.find(' ', start) - start);
}

// DXF R12 files as other programs take them: the outside reader's audit finds nothing, no two
// LAYER records fall together under one name (names are case-blind), every line type a layer or
// an entity names is in the LTYPE table, and the bitmaps left out are named as the R13 export
// names them.
TEST_F(DrawingExport, R12FilesPassTheOutsideAuditAndNameWhatTheyLeaveOut) {
    const std::string script = SummaryScript();
    ASSERT_FALSE(script.empty());
    struct Case {
        std::string what;
        std::vector<std::string> layerNames; // of the drawing layers 1 on, one line on each
        std::vector<model::ElementRecord> elements;
        size_t bitmapsLeftOut = 0;
    };
    const std::vector<Case> cases = {
        {"forbidden and case-twin layer names",
         {"\x8a\x4f\x8c\x60/\x93\xe0\x8c\x60", "\x8c\x8a*", "Layer:1", "a\"b",
          "<\x89\xba\x8f\x91\x82\xab>", "x=y", "Cut", "CUT", "cut", "2", "0"},
         {}},
        {"texts alone", {}, {testing::Text("AB", 0, 0, 3, 3)}},
        {"dashed lines alone",
         {},
         {testing::Line(0, 0, 10, 0, 1, 2, 5), testing::Arc(0, 0, 5, 5, 0, 90, 0, 1, 1, 4)}},
        {"a bitmap",
         {},
         {testing::Line(0, 0, 10, 0), test_support::BitmapRecord(0, 0, 10, 10),
          test_support::BitmapRecord(20, 0, 30, 10)},
         2},
    };
    model::DocumentState& document = model::GlobalDrawingState().document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteAll();
        for (int layer = 1; layer < model::LayerCount; ++layer) {
            const size_t i = static_cast<size_t>(layer - 1);
            document.layerNames[static_cast<size_t>(layer)].Set(
                i < c.layerNames.size() ? c.layerNames[i] : "");
            if (i < c.layerNames.size()) {
                Add(testing::Line(0, layer, 10, layer, 1, 0, 0, static_cast<uint16_t>(layer)));
            }
        }
        for (const model::ElementRecord& element : c.elements) {
            Add(element);
        }
        ExportRequest request = Request(FileTypeDxfR12Export, "r12.dxf");
        ExportReport report;
        request.report = &report;
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        EXPECT_EQ(report.bitmapsLeftOut, c.bitmapsLeftOut);
        EXPECT_EQ(report.bitmaplessKind, c.bitmapsLeftOut > 0 ? "DXF R12" : "");
        EXPECT_EQ(report.elementsLeftOut, 0U);

        int status = -1;
        const std::string summary = test_support::RunPython(script, request.path, status);
        ASSERT_EQ(status, 0) << summary;
        EXPECT_TRUE(summary.starts_with("errors 0\nfixes 0\n")) << summary;
        // The 128 layers and the reader's own "Defpoints": a name taken twice would be one layer.
        EXPECT_NE(summary.find("\nlayers 129\n"), std::string::npos) << summary;
        EXPECT_EQ(summary.find(" False"), std::string::npos) << "an entity without its layer";

        const testing::WrittenGroups groups =
            testing::SplitGroups(testing::ReadWholeFile(request.path));
        const testing::WrittenGroups tables = testing::SectionGroups(groups, "TABLES");
        std::vector<std::string> lineTypes;
        for (const std::string& record : testing::TableRecords(tables, "LTYPE")) {
            lineTypes.push_back(RecordValue(record, 2));
        }
        std::vector<std::string> named;
        for (const std::string& record : testing::TableRecords(tables, "LAYER")) {
            named.push_back(RecordValue(record, 6));
        }
        for (const std::string& record :
             testing::Records(testing::SectionGroups(groups, "ENTITIES"))) {
            named.push_back(RecordValue(record, 6));
        }
        for (const std::string& name : named) {
            EXPECT_TRUE(name.empty() ||
                        std::find(lineTypes.begin(), lineTypes.end(), name) != lineTypes.end())
                << name << " is named but not in the LTYPE table";
        }
    }
}

// The x and y of a point variable of a DXF file's header.
std::pair<double, double> HeaderPoint(const std::string& file, const std::string& name) {
    std::istringstream lines(file.substr(file.find("\n" + name)));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<double> values;
    for (std::string code, value;
         values.size() < 2 && std::getline(lines, code) && std::getline(lines, value);) {
        values.push_back(std::stod(value));
    }
    return values.size() == 2 ? std::pair{values[0], values[1]} : std::pair{-1.0, -1.0};
}

std::string LayerNameOf(const model::ElementRecord& record) {
    return std::string(model::GlobalDrawingState().document.layerNames[record.layer].View());
}

// The element's place as it came back against the place it was drawn at.
void ExpectPlacedAsDrawn(const model::ElementRecord& was, const model::ElementRecord& is) {
    ASSERT_EQ(is.type, was.type);
    if (was.type == model::ElementType::Line) {
        EXPECT_NEAR(is.line.x1, was.line.x1, 1e-6);
        EXPECT_NEAR(is.line.y1, was.line.y1, 1e-6);
        EXPECT_NEAR(is.line.x2, was.line.x2, 1e-6);
        EXPECT_NEAR(is.line.y2, was.line.y2, 1e-6);
    } else if (was.type == model::ElementType::Arc) {
        EXPECT_NEAR(is.arc.cx, was.arc.cx, 1e-6);
        EXPECT_NEAR(is.arc.cy, was.arc.cy, 1e-6);
        EXPECT_NEAR(is.arc.ra, was.arc.ra, 1e-6);
    } else {
        EXPECT_NEAR(is.text.x, was.text.x, 1e-6);
        EXPECT_NEAR(is.text.y, was.text.y, 1e-6);
    }
}

// A drawing with a line far off its A4 sheet and one reaching below and left of it, layers whose
// names DXF forbids (a line break among them), texts with MTEXT's code characters, a text of 280
// characters and a chain of line, arc and line, exported as DXF and DWG R13, R14 and R2000 and
// opened again: nothing moves, the names are valid, the texts and depths are as drawn, and the
// outside reader's audit finds nothing to report or repair.
TEST_F(DrawingExport, ADrawingComesBackFromEveryFormAsItWasDrawn) {
    const std::string script = SummaryScript();
    model::DocumentState& document = model::GlobalDrawingState().document;
    const auto setSheet = [&] {
        document.paperLimits = {0, 0, 297, 210, 297, 210};
        document.layerNames[1].Set("cut/outer*1");
        document.layerNames[2].Set("a:b\"c<d>e=f");
        document.layerNames[3].Set("line\nbreak");
    };
    setSheet();
    // Longer than a TEXT group's 255 bytes, within what a drawing text holds.
    const std::string longText(280, 'x');
    const std::vector<model::ElementRecord> drawn = {
        test_support::LineRecord(500, 20, 600, 40, {.layer = 1}),
        test_support::LineRecord(10, 10, 50, 10, {.layer = 2}),
        test_support::ArcRecord(50, 20, 10, 10, 270, 180, 0, {.layer = 2}),
        test_support::LineRecord(50, 30, 10, 30, {.layer = 2}),
        testing::Text("a\\b{c}d", 10, 100, 4, 4, 0, 0, 0, 0, 1, 3),
        testing::Text(longText, 10, 150, 2, 2),
        test_support::LineRecord(-50, -20, 30, 40, {.layer = 1}),
    };
    for (const model::ElementRecord& record : drawn) {
        Add(record);
    }
    const int32_t drawnCount = List().recordCount;
    struct Form {
        int typeId;
        bool dwg;
    };
    for (const Form form : {Form{FileTypeDxfR13Export, false}, Form{FileTypeDxfR14Export, false},
                            Form{FileTypeDxf2000Export, false}, Form{FileTypeDwgR13Export, true},
                            Form{FileTypeDwgR14Export, true}, Form{FileTypeDwg2000Export, true}}) {
        SCOPED_TRACE(form.typeId);
        ExportRequest request = Request(form.typeId, form.dwg ? "drawn.dwg" : "drawn.dxf");
        request.options.dxfsave8Mode = 1; // texts stay half width
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        if (!form.dwg) {
            int status = -1;
            const std::string summary = test_support::RunPython(script, request.path, status);
            ASSERT_EQ(status, 0) << summary;
            EXPECT_TRUE(summary.starts_with("errors 0\nfixes 0\n")) << summary;
            // The extents reach the far line; the limits, which readers size a page from, are
            // the sheet's.
            const std::string file = testing::ReadWholeFile(request.path);
            EXPECT_EQ(HeaderPoint(file, "$EXTMIN"), std::pair(-50.0, -20.0));
            EXPECT_EQ(HeaderPoint(file, "$EXTMAX"), std::pair(600.0, 210.0));
            EXPECT_EQ(HeaderPoint(file, "$LIMMIN"), std::pair(0.0, 0.0));
            EXPECT_EQ(HeaderPoint(file, "$LIMMAX"), std::pair(297.0, 210.0));
            EXPECT_EQ(HeaderPoint(file, "$PLIMMAX"), std::pair(297.0, 210.0));
            EXPECT_EQ(HeaderPoint(file, "$PLIMMIN"), std::pair(0.0, 0.0));
        }
        std::vector<model::ElementRecord> back =
            Reopened(request.path, {.dwg = form.dwg}, List().recordCount);
        ASSERT_EQ(back.size(), drawn.size());
        // The chain comes back as its pieces, in the order drawn.
        for (size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(i);
            const model::ElementRecord& was = drawn[i];
            const model::ElementRecord& is = back[i];
            ExpectPlacedAsDrawn(was, is);
            if (was.type == model::ElementType::Line) {
                EXPECT_EQ(is.line.depth, HUGE_VAL);
            } else if (was.type == model::ElementType::Arc) {
                EXPECT_EQ(is.arc.depth, HUGE_VAL) << "the machine's default depth";
            } else if (was.type == model::ElementType::Text) {
                EXPECT_EQ(is.text.string, was.text.string);
            }
        }
        const bool r13 = form.typeId == FileTypeDxfR13Export || form.typeId == FileTypeDwgR13Export;
        const bool old =
            r13 || form.typeId == FileTypeDxfR14Export || form.typeId == FileTypeDwgR14Export;
        // R13 and R14 give names in capitals with the drawing layer's number.
        EXPECT_EQ(LayerNameOf(back[0]), old ? "CUT_OUTER_1_2" : "cut_outer_1");
        EXPECT_EQ(LayerNameOf(back[1]), old ? "A_B_C_D_E_F_3" : "a_b_c_d_e_f");
        EXPECT_EQ(LayerNameOf(back[4]), old ? "LINE_BREAK_4" : "line_break");
        setSheet();
        DeleteAll();
        ASSERT_GE(List().recordCount, drawnCount);
        for (const model::ElementRecord& record : drawn) {
            Add(record);
        }
    }
}

// The same drawing's reach below, left and right of its sheet through the DXF R12 writer, and
// through the R12 reader that the Dxfsave5 setting gives every DXF file: every coordinate comes
// back as drawn. Files of other programs are placed by their extents' corner as before, with or
// without the rule for our own.
TEST_F(DrawingExport, OurFilesComeBackWhereTheyWereOnTheR12RoadsToo) {
    model::DocumentState& document = model::GlobalDrawingState().document;
    const std::vector<model::ElementRecord> drawn = {
        test_support::LineRecord(-50, -20, 30, 40),
        test_support::LineRecord(500, 20, 600, 40),
        test_support::ArcRecord(50, -30, 10, 10, 0, 180),
    };
    struct Form {
        int typeId;
        bool r12Reader;
    };
    for (const Form form : {Form{FileTypeDxfR12Export, false}, Form{FileTypeDxfR12Export, true},
                            Form{FileTypeDxf2000Export, true}}) {
        SCOPED_TRACE(::testing::Message() << form.typeId << (form.r12Reader ? " R12 reader" : ""));
        document.paperLimits = {0, 0, 297, 210, 297, 210};
        DeleteAll();
        for (const model::ElementRecord& record : drawn) {
            Add(record);
        }
        const ExportRequest request = Request(form.typeId, "reach.dxf");
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        const std::vector<model::ElementRecord> back =
            Reopened(request.path, {.r12Reader = form.r12Reader}, List().recordCount);
        ASSERT_EQ(back.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectPlacedAsDrawn(drawn[i], back[i]);
        }
    }
    for (const OpenRoad road : {OpenRoad{.dwg = true}, OpenRoad{}, OpenRoad{.r12Reader = true}}) {
        SCOPED_TRACE(::testing::Message() << road.dwg << road.r12Reader);
        const std::string path = test_support::TestDataFolder() + "/exchange/dwg/" +
                                 (road.dwg ? "r14_Leader.dwg" : "r14_Leader.dxf");
        // A fit moves every live element: each open starts from an empty A4 drawing.
        document.paperLimits = {0, 0, 297, 210, 297, 210};
        DeleteAll();
        const std::vector<model::ElementRecord> opened = Reopened(path, road, List().recordCount);
        document.paperLimits = {0, 0, 297, 210, 297, 210};
        DeleteAll();
        OpenRoad byExtentsOnly = road;
        byExtentsOnly.placeOwnBySheet = false;
        const std::vector<model::ElementRecord> byExtents =
            Reopened(path, byExtentsOnly, List().recordCount);
        ASSERT_FALSE(opened.empty());
        ASSERT_EQ(opened.size(), byExtents.size());
        for (size_t i = 0; i < opened.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectPlacedAsDrawn(byExtents[i], opened[i]);
        }
    }
}

// The values of every group of the code in a DXF file's text.
std::vector<std::string> GroupValues(const std::string& file, int code) {
    std::vector<std::string> values;
    std::istringstream lines(file);
    for (std::string codeLine, value;
         std::getline(lines, codeLine) && std::getline(lines, value);) {
        if (std::atoi(codeLine.c_str()) == code) {
            values.push_back(value.substr(0, value.find_last_not_of('\r') + 1));
        }
    }
    return values;
}

// What no reader takes stays out of the file: a line with an infinite end is left out and
// named, a dashed line of no pitch goes solid, an ellipse without width goes as the piece of its
// axis it draws, and a face name and a layer name with a line break are written with "_". The
// picture of a drawing with a Japanese name is named in the file's code page. Every DXF version
// passes the outside reader's audit; every DWG version reads with LibreDWG.
TEST_F(DrawingExport, WhatNoReaderTakesNeverReachesTheFile) {
    const std::string script = SummaryScript();
    model::DocumentState& document = model::GlobalDrawingState().document;
    document.layerNames[1].Set("first\nsecond");
    document.header.fontSlots.faces[0].Set("MS\nGothic");
    Add(testing::Line(0, 0, 10, 0, 1, 0, 0, 1));
    Add(testing::Line(0, 5, 10, 5));
    model::ElementRecord endless = testing::Line(0, 8, 10, 8);
    Add(endless);
    endless.line.x2 = HUGE_VAL;
    ASSERT_EQ(model::ReplaceElement(List(), List().recordCount - 1, endless), model::ListDone);
    Add(testing::Line(0, 20, 50, 20, 1, 1, 0));
    Add(testing::Arc(100, 100, 10, 1, 0, 360));
    Add(testing::Arc(100, 50, 10, 1e-9, 0, 90));
    model::ElementRecord faced = testing::Text("A", 1, 30, 4, 4);
    faced.text.font = 1;
    Add(faced);
    const uint32_t block = model::GlobalBitmapBlocks().Add(SmallDib());
    Add(test_support::BitmapRecord(200, 10, 240, 30, block));

    for (const int id : {FileTypeDxfR13Export, FileTypeDxfR14Export, FileTypeDxf2000Export,
                         FileTypeDwgR13Export, FileTypeDwgR14Export, FileTypeDwg2000Export}) {
        SCOPED_TRACE(id);
        const bool dwg = id >= FileTypeDwg2000Export && id <= FileTypeDwgR13Export;
        ExportRequest request = Request(id, dwg ? "\xe5\x9b\xb3.dwg" : "\xe5\x9b\xb3.dxf");
        ExportReport report;
        request.report = &report;
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        EXPECT_EQ(report.elementsLeftOut, 1U);
        // R13 files, DWG or DXF, hold no bitmaps.
        const bool picture = id != FileTypeDxfR13Export && id != FileTypeDwgR13Export;
        EXPECT_EQ(report.bitmapsLeftOut, picture ? 0U : 1U);
        EXPECT_EQ(report.bitmaplessKind, picture ? "" : dwg ? "DWG R13" : "DXF R13");
        const std::string pictureName = "\xe5\x9b\xb3_0001.BMP";
        EXPECT_EQ(std::filesystem::exists(Path(pictureName)), picture)
            << "the picture file carries the file system's name";
        std::filesystem::remove(Path(pictureName));
        if (dwg) {
            EXPECT_FALSE(dwg_test::PeerOutput(request.path).empty())
                << "LibreDWG could not read the file";
            continue;
        }
        const std::string file = testing::ReadWholeFile(request.path);
        for (const std::string& line : SummaryLines(file, "")) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            EXPECT_EQ(lower.find("inf"), std::string::npos) << line;
            EXPECT_EQ(lower.find("nan"), std::string::npos) << line;
        }
        // From the code line after the first linetype record's marker to the table's end.
        const size_t marker = file.find("AcDbLinetypeTableRecord");
        ASSERT_NE(marker, std::string::npos);
        const size_t linetypes = file.find('\n', marker) + 1;
        const std::string table =
            file.substr(linetypes, file.find("ENDTAB", linetypes) - linetypes);
        for (const std::string& length : GroupValues(table, 49)) {
            EXPECT_NE(std::stod(length), 0.0) << "a dash of no length";
        }
        int status = -1;
        const std::string summary = test_support::RunPython(script, request.path, status);
        ASSERT_EQ(status, 0) << summary;
        EXPECT_TRUE(summary.starts_with("errors 0\nfixes 0\n")) << summary;
        EXPECT_NE(summary.find(id == FileTypeDxf2000Export ? "\nlayer 'first_second'\n"
                                                           : "\nlayer 'FIRST_SECOND_2'\n"),
                  std::string::npos)
            << summary;
        EXPECT_NE(summary.find("\nLINE True 100,50 110,50\n"), std::string::npos) << summary;
        EXPECT_NE(file.find("\\fMS_Gothic|"), std::string::npos);
        if (picture) {
            // ezdxf reads the file in its code page: the name comes back as written.
            EXPECT_NE(summary.find("IMAGE True 200,10 4,2 " + pictureName), std::string::npos)
                << summary;
        }
    }
    model::GlobalBitmapBlocks().Free(block);
}

// A bitmap of width x height pixels of 24 bits, every byte value, as a bitmap element's block
// holds it.
std::vector<uint8_t> FilledDib(int32_t width, int32_t height, uint8_t value) {
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + row * static_cast<size_t>(height), value);
    std::fill(dib.begin(), dib.begin() + 40, 0);
    dib[0] = 40;
    std::memcpy(dib.data() + 4, &width, 4);
    std::memcpy(dib.data() + 8, &height, 4);
    dib[12] = 1;
    dib[14] = 24;
    return dib;
}

// The picture files an exported file names, in the code page's form.
std::vector<std::string> NamedPictures(const std::string& path, bool dwg) {
    dwg::CDwgDatabase read;
    EXPECT_EQ(dwg ? read.LoadDwg(path) : read.LoadDxf(path), 0) << path;
    std::vector<std::string> names;
    for (int i = 0; i < read.GetObjectCount(); ++i) {
        if (const auto* definition = dynamic_cast<const dwg::CDwgImageDef*>(read.GetObjectAt(i))) {
            names.push_back(definition->filePath);
        }
    }
    return names;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsDwgExport(int typeId) {
    return typeId >= FileTypeDwg2000Export && typeId <= FileTypeDwgR13Export;
}

// The BMP file of a bitmap, as the export writes it beside the drawing.
std::string PictureFile(const std::vector<uint8_t>& dib) {
    const dwg::BmpFilePieces file(dib);
    return std::string(file.Header()) + std::string(file.Bitmap());
}

// The file names of the image definitions of a written DWG file as LibreDWG reads them.
std::vector<std::string> PeerPictures(const std::string& path) {
    std::vector<std::string> names;
    for (const PeerItem& item : PeerItems(dwg_test::PeerOutput(path))) {
        if (item.count("imageDefinition") != 0) {
            names.push_back(item.at("file"));
        }
    }
    return names;
}

// The outside reader's audit of a written DXF file finds nothing, and the file names of its
// images as that reader reads them.
std::vector<std::string> AuditedPictures(const std::string& path) {
    int status = -1;
    const std::string summary = test_support::RunPython(SummaryScript(), path, status);
    EXPECT_EQ(status, 0) << summary;
    EXPECT_TRUE(summary.starts_with("errors 0\nfixes 0\n")) << summary;
    std::vector<std::string> names;
    for (const std::string& line : SummaryLines(summary, "IMAGE ")) {
        names.push_back(line.substr(line.rfind(' ') + 1));
    }
    return names;
}

// Pictures are named after the target up to its first "." with the export's numbers, and the
// image definitions name the files written. A file of other bytes at a picture's name is never
// replaced, the picture taking the next free number; a file of the same bytes is the picture
// again. So the DXF and the DWG of one name share only the pictures they have alike, and every
// drawing read back (by our reader, the outside reader, LibreDWG) names files that hold its own
// pictures.
TEST_F(DrawingExport, PicturesAreNamedAfterTheTargetAndNeverReplaceAnotherFile) {
    const std::vector<uint8_t> dibs[] = {FilledDib(4, 2, 0x11), FilledDib(4, 2, 0x22),
                                         FilledDib(4, 2, 0x33), FilledDib(4, 2, 0x44)};
    std::vector<uint32_t> blocks;
    for (const std::vector<uint8_t>& dib : dibs) {
        blocks.push_back(model::GlobalBitmapBlocks().Add(dib));
    }
    Add(testing::Line(0, 0, 10, 0));
    Add(test_support::BitmapRecord(0, 0, 10, 10, blocks[0]));
    Add(test_support::BitmapRecord(20, 0, 30, 10, blocks[1]));
    { std::ofstream(Path("user_0001.BMP")) << "the user's own"; }
    struct Case {
        int typeId;
        const char* target;
        std::array<size_t, 2> pictures; // the drawing's two bitmaps, of dibs
        std::vector<std::string> names;
        bool outside; // read by the outside reader too (a DWG file by LibreDWG)
    };
    const Case cases[] = {
        {FileTypeDwg2000Export, "PLAN.DWG", {0, 1}, {"PLAN_0001.BMP", "PLAN_0002.BMP"}, false},
        {FileTypeDxf2000Export, "PLAN.DXF", {0, 1}, {"PLAN_0001.BMP", "PLAN_0002.BMP"}, true},
        // The DWG again, of other pictures, after the DXF.
        {FileTypeDwg2000Export, "PLAN.DWG", {2, 3}, {"PLAN_0003.BMP", "PLAN_0004.BMP"}, true},
        {FileTypeDxf2000Export, "user.dxf", {0, 1}, {"user_0002.BMP", "user_0003.BMP"}, true},
        {FileTypeDwgR14Export, "a.b.dwg", {2, 1}, {"a_0001.BMP", "a_0002.BMP"}, false},
    };
    const auto expectOwnPictures = [&](const Case& c) {
        EXPECT_EQ(NamedPictures(Path(c.target), IsDwgExport(c.typeId)), c.names);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(testing::ReadWholeFile(Path(c.names[i])), PictureFile(dibs[c.pictures[i]]))
                << c.names[i];
        }
    };
    std::map<std::string, const Case*> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        for (int32_t i = 0; i < 2; ++i) {
            const double x = 20.0 * i;
            ASSERT_EQ(model::ReplaceElement(
                          List(), 1 + i,
                          test_support::BitmapRecord(x, 0, x + 10, 10, blocks[c.pictures[i]])),
                      model::ListDone);
        }
        ASSERT_EQ(ExportDrawingFile(Request(c.typeId, c.target)), ExchangeDone);
        expectOwnPictures(c);
        if (c.outside) {
            EXPECT_EQ(IsDwgExport(c.typeId) ? PeerPictures(Path(c.target))
                                            : AuditedPictures(Path(c.target)),
                      c.names);
        }
        written[c.target] = &c;
    }
    for (const auto& [target, c] : written) {
        SCOPED_TRACE(target + " at the end");
        expectOwnPictures(*c);
    }
    EXPECT_EQ(testing::ReadWholeFile(Path("user_0001.BMP")), "the user's own");
    EXPECT_EQ(FolderNames(Path("")),
              (std::vector<std::string>{"PLAN.DWG", "PLAN.DXF", "PLAN_0001.BMP", "PLAN_0002.BMP",
                                        "PLAN_0003.BMP", "PLAN_0004.BMP", "a.b.dwg", "a_0001.BMP",
                                        "a_0002.BMP", "user.dxf", "user_0001.BMP", "user_0002.BMP",
                                        "user_0003.BMP"}))
        << "a temporary was left";
    for (const uint32_t block : blocks) {
        model::GlobalBitmapBlocks().Free(block);
    }
}

// A target of a long Japanese name, and one in a folder of Japanese names whose path passes 300
// bytes, are saved with their picture: its name fits the file system's names (its temporaries
// too), the drawing names it, and both read back whole.
TEST_F(DrawingExport, PicturesOfLongJapaneseNamesAndFoldersAreSaved) {
    const auto kanji = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "\xe5\x9b\xb3";
        }
        return text;
    };
    const std::filesystem::path deep = std::filesystem::path(Path("")) / kanji(46) / kanji(46);
    std::filesystem::create_directories(deep);
    ASSERT_GE(deep.string().size(), 300U);
    const uint32_t block = model::GlobalBitmapBlocks().Add(SmallDib());
    Add(testing::Line(0, 0, 10, 0));
    Add(test_support::BitmapRecord(200, 10, 240, 30, block));
    struct Case {
        int typeId;
        std::filesystem::path target;
        bool outside; // read by the outside reader too (a DWG file by LibreDWG)
    };
    const Case cases[] = {
        {FileTypeDxf2000Export, deep / "plan.dxf", true},
        {FileTypeDwg2000Export, deep / "plan.dwg", false},
        // 238 bytes, the picture's name cut short.
        {FileTypeDxf2000Export, std::filesystem::path(Path(kanji(78) + ".dxf")), true},
        {FileTypeDwgR14Export, std::filesystem::path(Path(kanji(78) + ".dwg")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string().size());
        ExportRequest request;
        request.typeId = c.typeId;
        request.path = c.target.string();
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        const bool dwg = IsDwgExport(c.typeId);
        const std::vector<std::string> named = NamedPictures(request.path, dwg);
        ASSERT_EQ(named.size(), 1U);
        const std::string picture = platform::Cp932ToUtf8(named[0]).value_or("");
        EXPECT_LE(picture.size(), platform::CompanionFiles::LongestName()) << picture;
        EXPECT_TRUE(c.target.filename().string().starts_with(
            picture.substr(0, picture.size() - std::string("_0001.BMP").size())))
            << picture;
        const std::filesystem::path folder = c.target.parent_path();
        EXPECT_EQ(testing::ReadWholeFile(folder / picture), PictureFile(SmallDib()));
        for (const std::string& name : FolderNames(folder)) {
            EXPECT_FALSE(name.starts_with(".")) << "a temporary was left: " << name;
        }
        if (c.outside && dwg) {
            EXPECT_EQ(PeerPictures(request.path).size(), 1U) << "LibreDWG could not read the file";
        } else if (c.outside) {
            EXPECT_EQ(AuditedPictures(request.path), std::vector<std::string>{picture});
        }
    }
    model::GlobalBitmapBlocks().Free(block);
}

// A picture that does not fit on the disk fails the export whole: the previous file and its
// picture stay as they were, no temporary is left, and the report names the picture, with the
// disk's error number.
TEST_F(DrawingExport, APictureThatDoesNotFitFailsTheExportWhole) {
    Add(testing::Line(0, 0, 10, 0));
    const uint32_t before = model::GlobalBitmapBlocks().Add(FilledDib(256, 256, 0x40));
    const uint32_t after = model::GlobalBitmapBlocks().Add(FilledDib(256, 256, 0xC0));
    model::ElementRecord bitmap = test_support::BitmapRecord(0, 0, 10, 10, before);
    Add(bitmap);
    for (const int id : {FileTypeDxf2000Export, FileTypeDwg2000Export, FileTypeDwgR14Export}) {
        SCOPED_TRACE(id);
        const bool dwg = id != FileTypeDxf2000Export;
        const std::string stem = dwg ? "full" + std::to_string(id) : "full";
        const std::string target = stem + (dwg ? ".dwg" : ".dxf");
        bitmap.bitmap.blockId = before;
        ASSERT_EQ(model::ReplaceElement(List(), List().recordCount - 1, bitmap), model::ListDone);
        ASSERT_EQ(ExportDrawingFile(Request(id, target)), ExchangeDone);
        const std::string oldFile = testing::ReadWholeFile(Path(target));
        const std::string oldPicture = testing::ReadWholeFile(Path(stem + "_0001.BMP"));
        const std::vector<std::string> folderBefore = FolderNames(Path(""));

        bitmap.bitmap.blockId = after;
        ASSERT_EQ(model::ReplaceElement(List(), List().recordCount - 1, bitmap), model::ListDone);
        ExportRequest request = Request(id, target);
        ExportReport report;
        int failure = 0;
        request.report = &report;
        request.failure = &failure;
        {
            // Room for the drawing, not for the picture of 192 KB.
            test_support::FileSizeLimit disk(100 * 1024);
            EXPECT_EQ(ExportDrawingFile(request), ExchangeFailed);
        }
        EXPECT_EQ(failure, EFBIG);
        EXPECT_EQ(report.stop, ExportStop::PicturesNotWritten);
        EXPECT_EQ(report.unwrittenPictures, std::vector<std::string>{Path(stem + "_0002.BMP")});
        EXPECT_EQ(testing::ReadWholeFile(Path(target)), oldFile);
        EXPECT_EQ(testing::ReadWholeFile(Path(stem + "_0001.BMP")), oldPicture);
        EXPECT_EQ(FolderNames(Path("")), folderBefore) << "a picture or a temporary was left";
    }
    model::GlobalBitmapBlocks().Free(before);
    model::GlobalBitmapBlocks().Free(after);
}

// An export takes over only its own file's temporary that a killed export left (one of an earlier
// run): the temporaries of pictures, its own of this run (a save under way) and hidden files of
// other kinds stay.
TEST_F(DrawingExport, AnExportTakesOverOnlyItsOwnKilledTemporary) {
    Add(testing::Line(0, 0, 10, 0));
    struct Case {
        const char* name;
        bool old;
        bool stays;
    };
    const Case cases[] = {
        {".plan.dxf.corvex-save", true, false},
        {".plan.dxf_0001.BMP.corvex-save", true, true},
        {".other.dwg_0012.BMP.corvex-save.Ab12Cd", true, true},
        {".plan_0001.BMP.corvex-save", true, true},
        {".notes.txt.corvex-save", true, true},
        {".holiday_2024.BMP.corvex-saved-copy.txt", true, true},
    };
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        { std::ofstream(Path(c.name)) << "left"; }
        if (c.old) {
            std::filesystem::last_write_time(Path(c.name), hourAgo);
        }
    }
    ASSERT_EQ(ExportDrawingFile(Request(FileTypeDxf2000Export, "plan.dxf")), ExchangeDone);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(Path(c.name)), c.stays) << c.name;
    }
}

// A text whose width over its height is no number (1e300 over 1e-300) is left out and named like
// any element of no number: no "inf" reaches the file, which reads back whole.
TEST_F(DrawingExport, ATextOfNoFiniteWidthFactorIsLeftOutAndNamed) {
    Add(testing::Line(0, 0, 10, 0));
    Add(testing::Text("A", 1, 1, 1e300, 1e-300));
    Add(testing::Text("B", 1, 1, 1e300, 1e-300, 0, 1e300));
    Add(testing::Text("C", 1, 20, 4, 4));
    for (const int id : {FileTypeDxf2000Export, FileTypeDxfR13Export, FileTypeDwg2000Export}) {
        SCOPED_TRACE(id);
        const bool dwg = id == FileTypeDwg2000Export;
        ExportRequest request = Request(id, dwg ? "text.dwg" : "text.dxf");
        ExportReport report;
        request.report = &report;
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        EXPECT_EQ(report.elementsLeftOut, 2U);
        dwg::CDwgDatabase read;
        ASSERT_EQ(dwg ? read.LoadDwg(request.path) : read.LoadDxf(request.path), 0);
        int drawn = 0;
        for (int i = 0; i < read.GetObjectCount(); ++i) {
            const dwg::CDwgObject* object = read.GetObjectAt(i);
            drawn += dynamic_cast<const dwg::CDwgLine*>(object) != nullptr ||
                     dynamic_cast<const dwg::CDwgText*>(object) != nullptr ||
                     dynamic_cast<const dwg::CDwgMText*>(object) != nullptr;
        }
        EXPECT_EQ(drawn, 2) << "the line and the text C";
        if (!dwg) {
            std::string file = testing::ReadWholeFile(request.path);
            std::transform(file.begin(), file.end(), file.begin(), ::tolower);
            EXPECT_EQ(file.find("\ninf"), std::string::npos);
            EXPECT_EQ(file.find("\\winf"), std::string::npos);
        }
    }
}

// Audits every DXF file of the folder given; one line per file: its name, "errors N fixes N".
constexpr const char* AuditFolderScript = R"(
import pathlib
import sys

import ezdxf

for path in sorted(pathlib.Path(sys.argv[1]).glob("*.dxf")):
    auditor = ezdxf.readfile(str(path)).audit()
    print(path.name, "errors", len(auditor.errors), "fixes", len(auditor.fixes))
)";

// The entities of a DWG file's model space, as our loader reads them.
int ModelSpaceEntities(const std::string& path) {
    dwg::CDwgDatabase read;
    EXPECT_EQ(read.LoadDwg(path), 0);
    int entities = 0;
    for (int slot = 0; slot < read.GetObjectCount(); ++slot) {
        const dwg::CDwgObject* object = read.GetObjectAt(slot);
        entities += object->entityMode == dwg::EntityModeModelSpace &&
                    object->typeNumber != dwg::DwgTypeBlock &&
                    object->typeNumber != dwg::DwgTypeEndBlk;
    }
    return entities;
}

// Elements at the ends of the range of numbers, each alone in its drawing: every value the
// writers make of them is a number too. Each export succeeds, no DXF file holds "inf" or "nan",
// and the file reads back with the element, or the export names it as left out; the outside
// reader's audit finds nothing to mend.
TEST_F(DrawingExport, ElementsAtTheEndsOfTheRangeReadBackOrAreNamed) {
    constexpr double Max = std::numeric_limits<double>::max();
    const uint32_t block = model::GlobalBitmapBlocks().Add(SmallDib());
    struct Case {
        const char* name;
        model::ElementRecord record;
    };
    const Case cases[] = {
        {"line_huge", test_support::LineRecord(-1e300, -1e300, 1e300, 1e300)},
        {"line_max", test_support::LineRecord(-Max, 0, Max, 0)},
        {"line_tiny", test_support::LineRecord(1e-300, -1e-300, 2e-300, 1e-300)},
        {"point_max", test_support::LineRecord(Max, Max, Max, Max)},
        {"dashed_huge", test_support::LineRecord(0, 0, 1e300, 0, {.lineType = 2, .pitch = 1e300})},
        {"circle_huge", test_support::CircleRecord(1e300, -1e300, 1e300)},
        {"circle_max", test_support::CircleRecord(0, 0, Max)},
        {"circle_max_far", test_support::CircleRecord(Max, Max, Max)},
        {"circle_tiny", test_support::CircleRecord(0, 0, 1e-300)},
        {"arc_huge_angles", test_support::ArcRecord(0, 0, 10, 10, 1e300, 1e300)},
        {"arc_negative_angles", test_support::ArcRecord(0, 0, 10, 10, -1e300, -1e300)},
        {"arc_max_angles", test_support::ArcRecord(0, 0, 10, 10, -Max, Max)},
        {"arc_huge_radius", test_support::ArcRecord(1e300, 1e300, 1e300, 1e300, 30, 120)},
        {"arc_max_radius", test_support::ArcRecord(Max, 0, Max, Max, 0, 90)},
        {"arc_tiny", test_support::ArcRecord(0, 0, 1e-300, 1e-300, 0, 90)},
        {"ellipse_huge_tiny", test_support::ArcRecord(0, 0, 1e300, 1e-300, 0, 360)},
        {"ellipse_tiny_huge", test_support::ArcRecord(0, 0, 1e-300, 1e300, 0, 360)},
        {"ellipse_max", test_support::ArcRecord(Max, Max, Max, Max / 2, 0, 360, 45)},
        {"ellipse_rotation", test_support::ArcRecord(0, 0, 10, 5, 0, 360, 1e300)},
        {"ellipse_tiny", test_support::ArcRecord(0, 0, 2e-300, 1e-300, 0, 360)},
        {"elliptic_arc_angles", test_support::ArcRecord(0, 0, 10, 5, 1e300, -1e300, 1e300)},
        {"elliptic_arc_max", test_support::ArcRecord(-Max, Max, Max, Max / 2, 10, 100, 30)},
        {"flat_arc_angles", test_support::ArcRecord(0, 0, 10, 1e-9, -1e300, 1e300)},
        {"flat_arc_max", test_support::ArcRecord(Max, 0, Max, 1, 0, 180, 30)},
        {"text_huge", testing::Text("AB", 1e300, 1e300, 1e300, 1e300)},
        {"text_max", testing::Text("AB", Max, Max, Max, Max)},
        {"text_tiny", testing::Text("AB", 0, 0, 1e-300, 1e-300, 0, 1e-300)},
        {"text_tall", testing::Text("AB", 0, 0, 1e-300, 1e300)},
        {"text_spacing", testing::Text("AB", 0, 0, 4, 4, 0, 1e300)},
        {"text_angles", testing::Text("AB", 0, 0, 4, 4, 0, 0, 1e300, 1e300)},
        {"text_vertical", testing::Text("AB", Max, 0, Max, 1, 1)},
        {"text_vertical_angles", testing::Text("AB", 0, 0, 4, 4, 1, 0, 0, 1e300)},
        {"text_double_byte", testing::Text("\x8a\xbf", -Max, 0, Max, 2)},
        {"bitmap_huge", test_support::BitmapRecord(-1e300, -1e300, 1e300, 1e300, block)},
        {"bitmap_tiny", test_support::BitmapRecord(0, 0, 1e-300, 1e-300, block)},
        {"bitmap_max", test_support::BitmapRecord(0, 0, Max, Max, block)},
    };
    const std::filesystem::path folder = Path("sweep");
    std::filesystem::create_directory(folder);
    struct Form {
        int typeId;
        const char* extension;
    };
    const Form forms[] = {{FileTypeDxfR12Export, "_r12.dxf"},
                          {FileTypeDxf2000Export, "_2000.dxf"},
                          {FileTypeDwg2000Export, ".dwg"}};
    std::vector<std::string> dxfFiles;
    for (const Case& c : cases) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(c.name) + form.extension);
            DeleteAll();
            Add(c.record);
            const bool dwg = form.typeId == FileTypeDwg2000Export;
            ExportRequest request =
                Request(form.typeId, "sweep/" + std::string(c.name) + form.extension);
            ExportReport report;
            request.report = &report;
            ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
            // R12 holds no bitmaps and says so.
            const bool leftOut = report.elementsLeftOut == 1 ||
                                 (report.bitmapsLeftOut == 1 && report.bitmaplessKind == "DXF R12");
            if (!dwg) {
                dxfFiles.push_back(request.path);
                std::string file = testing::ReadWholeFile(request.path);
                std::transform(file.begin(), file.end(), file.begin(), ::tolower);
                EXPECT_EQ(file.find("inf"), std::string::npos);
                EXPECT_EQ(file.find("nan"), std::string::npos);
            }
            // A DWG file holds sizes finer than a DXF file's last decimal, which the open may
            // not take back (it measures an ellipse's axis no finer than 1e-7): such an element
            // is judged by what the file holds.
            if (dwg && !model::HasSizesOfAtLeast(c.record, model::SmallestWrittenSize(9))) {
                EXPECT_EQ(ModelSpaceEntities(request.path), leftOut ? 0 : 1);
                continue;
            }
            const std::vector<model::ElementRecord> back =
                Reopened(request.path, {.dwg = dwg}, List().recordCount);
            // An ellipse comes back from R12 as the pieces of its polyline, a flat one as a line.
            EXPECT_EQ(back.empty(), leftOut) << back.size() << " element(s) read back";
        }
    }
    int status = -1;
    const std::string audit = test_support::RunPython(AuditFolderScript, folder.string(), status);
    ASSERT_EQ(status, 0) << audit;
    const std::vector<std::string> audited = SummaryLines(audit, "");
    EXPECT_EQ(audited.size(), dxfFiles.size()) << audit;
    for (const std::string& line : audited) {
        EXPECT_TRUE(line.ends_with(" errors 0 fixes 0")) << line;
    }
    model::GlobalBitmapBlocks().Free(block);
}

// The DXF R12 road leaves a line with an endless end out and names it as the database road does:
// its neighbours, drawn end to end with it, still leave and come back, and no "inf" reaches the
// file.
TEST_F(DrawingExport, TheR12RoadLeavesAnElementOfNoNumberOutAndNamesIt) {
    Add(testing::Line(0, 0, 10, 0));
    Add(testing::Line(10, 0, 20, 0));
    model::ElementRecord endless = testing::Line(20, 0, 30, 0);
    Add(endless);
    endless.line.x2 = HUGE_VAL;
    ASSERT_EQ(model::ReplaceElement(List(), List().recordCount - 1, endless), model::ListDone);
    Add(testing::Line(30, 0, 40, 0));
    ExportRequest request = Request(FileTypeDxfR12Export, "endless.dxf");
    ExportReport report;
    request.report = &report;
    ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
    EXPECT_EQ(report.elementsLeftOut, 1U);
    EXPECT_EQ(report.bitmapsLeftOut, 0U);
    std::string file = testing::ReadWholeFile(request.path);
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    EXPECT_EQ(file.find("inf"), std::string::npos);
    EXPECT_EQ(Reopened(request.path, {}, List().recordCount).size(), 3U);
}

// A database saved straight to its file (not through the export) saves the drawing and its
// pictures as one too: a picture that cannot take its name (a folder has it) fails the save with
// the old file kept, no temporary left and the picture named; with the name free, the file and
// the picture are both written.
TEST_F(DrawingExport, ADirectSaveWithAPictureItCannotWriteKeepsTheOldFile) {
    Add(testing::Line(0, 0, 10, 0));
    const uint32_t block = model::GlobalBitmapBlocks().Add(SmallDib());
    Add(test_support::BitmapRecord(0, 0, 10, 10, block));
    for (const bool dwg : {false, true}) {
        SCOPED_TRACE(dwg);
        const std::string name = dwg ? "direct.dwg" : "direct.dxf";
        const std::string picture = Path("direct_0001.BMP");
        { std::ofstream(Path(name)) << "old drawing"; }
        // The build names the picture; a folder that takes the name after it blocks the picture.
        const auto saveDirectly = [&](bool blocked) {
            dwg::CDwgDatabase database;
            const int typeId = dwg ? FileTypeDwg2000Export : FileTypeDxf2000Export;
            EXPECT_EQ(BuildDatabaseFromDrawing(database, Request(typeId, name),
                                               model::GlobalDrawingState()),
                      0);
            if (blocked) {
                std::filesystem::create_directory(picture);
            }
            const int result =
                dwg ? database.SaveDwg(Path(name), 2) : database.SaveDxf(Path(name), 2);
            return std::pair(result, database.errorText);
        };
        const std::vector<std::string> before = FolderNames(Path(""));
        EXPECT_EQ(saveDirectly(true), std::pair(-1, dwg::BitmapNotWrittenText(picture)));
        EXPECT_EQ(testing::ReadWholeFile(Path(name)), "old drawing");
        std::filesystem::remove(picture);
        EXPECT_EQ(FolderNames(Path("")), before) << "a temporary was left";

        EXPECT_EQ(saveDirectly(false), std::pair(0, std::string()));
        EXPECT_EQ(NamedPictures(Path(name), dwg), std::vector<std::string>{"direct_0001.BMP"});
        EXPECT_EQ(testing::ReadWholeFile(picture).substr(0, 2), "BM");
        std::filesystem::remove(picture);
    }
    model::GlobalBitmapBlocks().Free(block);
}

} // namespace
} // namespace exchange
