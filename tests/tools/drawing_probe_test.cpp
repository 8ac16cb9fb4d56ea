#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings/shell_texts.h"
#include "exchange/gerber/gerber_block.h"
#include "tests/support/missing_files.h"
#include "tests/support/test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Fixture(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "engine" / "files" / name;
}

fs::path CamFixture(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "cam" / name;
}

const std::string MachineFile = (test_support::SourceFolder() + "/resources/CORVEX.PCT");

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Compares two texts line by line, naming the first lines that differ.
void ExpectSameText(const std::string& actual, const std::string& expected) {
    std::vector<std::string> a = Lines(actual);
    std::vector<std::string> e = Lines(expected);
    for (size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
        std::string got = i < a.size() ? a[i] : "(missing)";
        std::string want = i < e.size() ? e[i] : "(missing)";
        EXPECT_EQ(got, want) << "line " << i + 1;
    }
    EXPECT_EQ(actual, expected);
}

class DrawingProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "drawing_probe_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    ProbeRun Run(const std::vector<std::string>& args) {
        return RunProgram(test_support::BinaryFolder() + "/tests/tools/drawing_probe", args);
    }

    ProbeRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
        // A reader that waits on its input fails the run instead of holding the tests.
        std::string command = "timeout 120 '" + program + "'";
        for (const std::string& arg : args) {
            command += " '" + arg + "'";
        }
        fs::path out = m_folder / "stdout.txt";
        fs::path err = m_folder / "stderr.txt";
        command += " >'" + out.string() + "' 2>'" + err.string() + "'";
        ProbeRun run;
        int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        return run;
    }

    fs::path m_folder;
};

TEST_F(DrawingProbeTest, DumpOfTheSampleDrawingMatchesTheGolden) {
    ProbeRun run = Run({"dump", Fixture("sample_drawing.vkt").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectSameText(run.out, ReadText(Fixture("sample_drawing.dump")));
}

fs::path DwgFixture(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "exchange" / "dwg" / name;
}

TEST_F(DrawingProbeTest, DwgDrawingsDumpAsTheOpenReadsThem) {
    for (const char* name : {"2000_Line", "2000_Arc", "2000_Ellipse"}) {
        ProbeRun run = Run({"dump", DwgFixture(std::string(name) + ".dwg").string()});
        EXPECT_EQ(run.status, 0) << name << run.err;
        ExpectSameText(run.out, ReadText(DwgFixture(std::string(name) + ".dump")));
    }
}

// A DXF R2000 file goes through the exchange bridge; "--dxf-reader r12" keeps the R12 reader.
// ezdxf marks the extents empty, so both fit the sheet around the drawing (a margin of 10).
TEST_F(DrawingProbeTest, ModernDxfReadsThroughTheBridgeOrTheR12Reader) {
    const fs::path file = m_folder / "circle.dxf";
    const std::string command = "/usr/bin/python3 -c \"import ezdxf, sys; d = ezdxf.new('R2000'); "
                                "d.modelspace().add_circle((10, 10), 5); "
                                "d.modelspace().add_ellipse((10, 10), (4, 0, 0), 0.5); "
                                "d.saveas(sys.argv[1])\" '" +
                                file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dump", file.string()},
          std::vector<std::string>{"dump", "--dxf-reader", "r12", file.string()}}) {
        ProbeRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("type=2 lt=0 pen=7 layer=0 order=-1 seq=0 cx=15 cy=15 a=5 b=5 "
                               "start=0 sweep=360 rot=0 "),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("cx=15 cy=15 a=4 b=2 start=0 sweep=360 rot=0 "), std::string::npos)
            << run.out;
    }
}

// The text elements of a dump, each as its position from the first line's start, height,
// direction and text.
std::vector<std::string> TextsFromLineStart(const std::string& dump) {
    std::vector<std::string> texts;
    double x0 = 0;
    double y0 = 0;
    bool origin = false;
    auto field = [](const std::string& line, const std::string& key) {
        const size_t at = line.find(" " + key + "=");
        return at == std::string::npos
                   ? std::string()
                   : line.substr(at + key.size() + 2,
                                 line.find(' ', at + key.size() + 2) - (at + key.size() + 2));
    };
    for (const std::string& line : Lines(dump)) {
        if (!origin && line.find(" type=1 ") != std::string::npos) {
            x0 = std::stod(field(line, "x1"));
            y0 = std::stod(field(line, "y1"));
            origin = true;
        } else if (line.find(" type=3 ") != std::string::npos) {
            std::ostringstream text;
            text << std::stod(field(line, "x")) - x0 << "," << std::stod(field(line, "y")) - y0
                 << " h=" << field(line, "h") << " dir=" << field(line, "dir") << " "
                 << line.substr(line.find("text="));
            texts.push_back(text.str());
        }
    }
    return texts;
}

// Texts and layouts as current CAD programs write them (made by ezdxf), read as ezdxf reads
// them: an MTEXT's embedded column object does not move it, a long MTEXT comes in whole as pieces
// that follow one another, the IBM kanji of code page 932 keep their characters on both roads,
// and a layout's entities stay out of the model drawing.
TEST_F(DrawingProbeTest, TextsAndLayoutsOfCurrentCadProgramsReadAsEzdxfReadsThem) {
    const fs::path folder = fs::path(test_support::TestDataFolder()) / "exchange" / "real_texts";
    const std::string a150 = [] {
        std::string text;
        for (int i = 0; i < 150; ++i) {
            text += "Ａ";
        }
        return text;
    }();
    struct Case {
        std::string file;
        std::vector<std::string> reader;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"mtext_2018_columns.dxf", {}, {"100,46.5 h=2.5 dir=0 text=\"ＮＯＴＥ\""}},
        {"mtext_2013_long.dxf",
         {},
         {"10,16.5 h=2.5 dir=0 text=\"" + a150 + "\"", "385,16.5 h=2.5 dir=0 text=\"ＡＥＮＤ\""}},
        {"paper_space_2013.dxf", {}, {}},
        {"paper_space_2000.dxf", {}, {}},
        {"ibm_kanji_2000.dxf",
         {},
         {"10,10 h=3 dir=0 text=\"髙﨑ⅰ\"", "10,27 h=3 dir=0 text=\"髙﨑\""}},
        // Files of 2010 and later are read by the R12 reader on either road.
        {"ibm_kanji_2013.dxf",
         {},
         {"10,10 h=3 dir=0 text=\"髙﨑ⅰ\"", "10,25.8 h=3 dir=0 text=\"髙﨑\""}},
        {"ibm_kanji_2000.dxf",
         {"--dxf-reader", "r12"},
         {"10,10 h=3 dir=0 text=\"髙﨑ⅰ\"", "10,25.8 h=3 dir=0 text=\"髙﨑\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = {"dump"};
        args.insert(args.end(), c.reader.begin(), c.reader.end());
        args.push_back((folder / c.file).string());
        ProbeRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(TextsFromLineStart(run.out), c.texts) << run.out;
    }
    // The layout's line is no element either, on both roads: the model's line is the only one.
    for (const char* file : {"paper_space_2013.dxf", "paper_space_2000.dxf"}) {
        ProbeRun paper = Run({"dump", (folder / file).string()});
        const size_t line = paper.out.find(" type=1 ");
        ASSERT_NE(line, std::string::npos) << paper.out;
        EXPECT_EQ(paper.out.find(" type=1 ", line + 1), std::string::npos) << paper.out;
        EXPECT_EQ(paper.out.find(" type=3 "), std::string::npos) << paper.out;
    }
}

// A PDF page dumps as File > "PDFファイルを開く" opens it: the red line and the dashed blue line
// the fixture script drew, on the page's sheet.
TEST_F(DrawingProbeTest, PdfPageDumpsAsTheOpenReadsIt) {
    const fs::path file =
        fs::path(test_support::TestDataFolder()) / "print/pdf_import/one_page.pdf";
    ProbeRun run = Run({"dump", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("width=210.000003 height=297.000013"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("type=1 lt=0 pen=2 layer=0 order=-1 seq=0 x1=25.4 y1=25.4 "
                           "x2=105.833333 y2=25.4 pitch=0 "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("type=1 lt=1 pen=4 layer=0 order=-1 seq=0 x1=35.277778 y1=176.388889 "
                           "x2=141.111111 y2=176.388889 pitch=3.175 "),
              std::string::npos)
        << run.out;
}

TEST_F(DrawingProbeTest, ConvertWritesADrawingThatDumpsTheSame) {
    fs::path out = m_folder / "copy.VKT";
    ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), out.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    ProbeRun dump = Run({"dump", out.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;

    // The copy has icons; the drawing behind them dumps as the original.
    std::vector<std::string> copy = Lines(dump.out);
    ASSERT_GE(copy.size(), 2u);
    EXPECT_TRUE(copy[0].starts_with("icon size=small width=84 height=59 values=0:")) << copy[0];
    EXPECT_TRUE(copy[1].starts_with("icon size=large width=168 height=118 values=0:")) << copy[1];
    copy.erase(copy.begin(), copy.begin() + 2);
    std::vector<std::string> golden = Lines(ReadText(Fixture("sample_drawing.dump")));
    ASSERT_EQ(copy.size(), golden.size());
    for (size_t i = 0; i < copy.size(); ++i) {
        if (golden[i].starts_with("dates ")) {
            EXPECT_TRUE(copy[i].starts_with("dates created=\"03/04/2005 06:07:08\" updated="))
                << "the creation date is kept, the update date is the save's: " << copy[i];
        } else {
            EXPECT_EQ(copy[i], golden[i]) << "line " << i + 1;
        }
    }
}

TEST_F(DrawingProbeTest, DrawingsBecomeSymbolsThatListAndDumpBySlot) {
    fs::path library = m_folder / "parts.sbl";
    for (const char* name : {"FIRST", "SECOND", "FIRST"}) {
        ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), library.string(),
                                "--symbol", name});
        ASSERT_EQ(convert.status, 0) << convert.err;
    }
    ProbeRun list = Run({"dump", library.string()});
    ASSERT_EQ(list.status, 0) << list.err;
    std::vector<std::string> slots = Lines(list.out);
    ASSERT_EQ(slots.size(), 2u) << list.out;
    EXPECT_TRUE(slots[0].starts_with("symbol slot=0 name=\"FIRST\" created=")) << slots[0];
    EXPECT_TRUE(slots[1].starts_with("symbol slot=1 name=\"SECOND\" created=")) << slots[1];
    // No boundary before the first record: the entry's start ends a step.
    EXPECT_TRUE(slots[1].ends_with(" length=3387")) << slots[1];

    ProbeRun symbol = Run({"dump", library.string(), "--slot", "1"});
    ASSERT_EQ(symbol.status, 0) << symbol.err;
    // The sample's lines, arc and text around the base point 0, 0, without machining values.
    EXPECT_NE(symbol.out.find("header unit=\"mm\" paper=5 width=297 height=210 scale=2 elements=7"),
              std::string::npos)
        << symbol.out;
    EXPECT_NE(symbol.out.find("type=1 lt=1 pen=5 layer=3 order=-1 seq=0 x1=0 y1=100 x2=50 y2=150 "
                              "pitch=3 depth=none"),
              std::string::npos)
        << symbol.out;
    EXPECT_NE(symbol.out.find("text=\"寸法 A-1\""), std::string::npos) << symbol.out;

    ProbeRun empty = Run({"dump", library.string(), "--slot", "7"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.starts_with("error: -13 ")) << empty.err;
}

TEST_F(DrawingProbeTest, IconsOfThePreviewBlockAreCounted) {
    std::string drawing = ReadText(Fixture("sample_drawing.vkt"));
    // A small icon with one blue pixel at the top left; a large one with one white pixel.
    const char small[] = {84, 0, 59, 0};
    const char large[] = {static_cast<char>(168), 0, 118, 0};
    drawing.replace(0, 4, small, 4);
    drawing[4 + 33] = static_cast<char>(0x80);
    drawing.replace(2200, 4, large, 4);
    for (size_t plane = 0; plane < 3; ++plane) {
        drawing[2200 + 4 + 63 + 21 * plane] = static_cast<char>(0x80);
    }
    fs::path path = m_folder / "icons.vkt";
    std::ofstream(path, std::ios::binary) << drawing;

    ProbeRun run = Run({"dump", path.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSameText(run.out, "icon size=small width=84 height=59 values=0:4955,1:1\n"
                            "icon size=large width=168 height=118 values=0:19823,7:1\n" +
                                ReadText(Fixture("sample_drawing.dump")));
}

TEST_F(DrawingProbeTest, AutoSaveFilesCarryTheDocumentPathAndKind) {
    fs::path out = m_folder / "KS00001.BPS";
    fs::path sample = Fixture("sample_drawing.vkt");
    ProbeRun convert = Run({"convert", sample.string(), out.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    ProbeRun dump = Run({"dump", out.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;

    std::vector<std::string> lines = Lines(dump.out);
    std::vector<std::string> golden = Lines(ReadText(Fixture("sample_drawing.dump")));
    ASSERT_EQ(lines.size(), golden.size() + 1);
    EXPECT_EQ(lines[0], "autosave path=\"" + fs::absolute(sample).string() + "\" kind=1");
    for (size_t i = 0; i < golden.size(); ++i) {
        if (!golden[i].starts_with("dates ")) {
            EXPECT_EQ(lines[i + 1], golden[i]) << "line " << i + 2;
        }
    }

    std::ofstream(out, std::ios::binary) << "no path here";
    ProbeRun damaged = Run({"dump", out.string()});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.err.starts_with("error: -13 ")) << damaged.err;
}

TEST_F(DrawingProbeTest, AllShowsStepMarkers) {
    ProbeRun run = Run({"dump", "--all", Fixture("sample_drawing.vkt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nmarker i=0 state=1 kind=0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nmarker i=3 state=1 kind=2\n"), std::string::npos) << run.out;
}

TEST_F(DrawingProbeTest, ViewerReadsOtherExtensionsAsNcPrograms) {
    fs::path program = fs::path(test_support::TestDataFolder()) / "viewer" / "sample_program.nc";
    ProbeRun run = Run({"dump", "--viewer", program.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("header unit=\"mm\" paper=4 width=420 height=297 scale=1 "
                                    "elements=20 "))
        << run.out;
    EXPECT_NE(run.out.find("\ne i=12 state=1 type=2 lt=0 pen=2 layer=0 order=-1 seq=0 cx=20 cy=10 "
                           "a=10 b=10 start=270 sweep=90 rot=0 "),
              std::string::npos)
        << run.out;

    ProbeRun drawing = Run({"dump", "--viewer", Fixture("sample_drawing.vkt").string()});
    ASSERT_EQ(drawing.status, 0) << drawing.err;
    EXPECT_EQ(drawing.out, Run({"dump", Fixture("sample_drawing.vkt").string()}).out);

    // Formats without a reader in the viewer are refused by name.
    const fs::path drawing2004 = m_folder / "board.dwg";
    std::ofstream(drawing2004) << "AC1018";
    ProbeRun refused = Run({"dump", "--viewer", drawing2004.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(drawing2004.string()), std::string::npos) << refused.err;
}

TEST_F(DrawingProbeTest, GerberFilesDumpAsImported) {
    fs::path board = fs::path(test_support::TestDataFolder()) / "exchange" / "gerber" / "board.gbr";
    ProbeRun run = Run({"dump", board.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("header unit=\"mm\" paper=4 width=420 height=297 scale=1 "
                                    "elements=30 "))
        << run.out;
    EXPECT_NE(run.out.find("\ne i=3 state=1 type=2 lt=0 pen=1 layer=0 order=-1 seq=0 cx=8 cy=6 "
                           "a=2 b=2 start=0 sweep=90 rot=0 pitch=0 depth=none "),
              std::string::npos)
        << run.out;

    ProbeRun missing = Run({"dump", (m_folder / "missing.gbr").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("error: -13 ")) << missing.err;
}

// A Gerber or drill file that gives no element, or is refused, fails with the reader's words,
// alone and as the only file of its folder.
TEST_F(DrawingProbeTest, GerberFilesThatGiveNothingOrAreRefusedSaySo) {
    struct Case {
        std::string name;
        std::string content;
        std::string err;
    };
    const Case cases[] = {
        {"params.gbr", "%FSLAX23Y23*%\n%MOMM*%\nM02*\n",
         "error: -13 params.gbr: インポートできる要素がありませんでした。\n"},
        {"zero.drl", "M48\nMETRIC,TZ\nT1C1\n%\nG93X0Y0\nM30\n",
         "error: -13 zero.drl: インポートできる要素がありませんでした。\n"},
        {"huge.gbr",
         "%AMHUGE*0 " + std::string(exchange::MaxGerberParameterChars, 'c') + "*%\nM02*\n",
         "error: -13 huge.gbr: パラメータブロックが長すぎるため、ファイルを読み込めません："
         "%AMHUGE*0 " +
             std::string(31, 'c') + "… (0 バイト目)\n"},
    };
    for (const Case& c : cases) {
        const fs::path folder = m_folder / (c.name + ".folder");
        fs::create_directories(folder);
        const fs::path path = folder / c.name;
        std::ofstream(path, std::ios::binary) << c.content;
        for (const bool readAll : {false, true}) {
            ProbeRun run =
                readAll ? Run({"dump", "--read-all", path.string()}) : Run({"dump", path.string()});
            EXPECT_EQ(run.status, 1) << c.name;
            EXPECT_EQ(run.err, c.err);
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
}

TEST_F(DrawingProbeTest, PlotterFilesDumpAsTheirToolPath) {
    fs::path plot = m_folder / "plot";
    std::ofstream(plot, std::ios::binary) << "IN;@-50,100;PD100,0;PU;PA0,0;";
    ProbeRun run = Run({"dump", "--nkl", plot.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "path elements=2\n"
                       "p i=0 tag=-1 state=0 type=1 lt=0 pen=2 layer=0 order=0 seq=0 x1=0 y1=0 "
                       "x2=1 y2=0 pitch=0 depth=-0.5 cut=10 plunge=10\n"
                       "p i=1 tag=-1 state=0 type=1 lt=1 pen=6 layer=0 order=0 seq=0 x1=1 y1=0 "
                       "x2=0 y2=0 pitch=5 depth=1 cut=0 plunge=0\n");

    ProbeRun missing = Run({"dump", "--nkl", (m_folder / "missing").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("error: -13 ")) << missing.err;
}

TEST_F(DrawingProbeTest, DrillFilesAndGerberFoldersDumpAsImported) {
    fs::path data = fs::path(test_support::TestDataFolder()) / "exchange" / "gerber";
    fs::path drill = m_folder / "holes.XLN";
    fs::copy_file(data / "drill_metric_tz.drl", drill);
    ProbeRun run = Run({"dump", drill.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\ne i=3 state=1 type=2 lt=0 pen=1 layer=0 order=-1 seq=0 cx=3.5 cy=4 "
                           "a=0.6 b=0.6 start=0 sweep=360 "),
              std::string::npos)
        << run.out;

    ProbeRun folder = Run({"dump", "--read-all", (data / "board_folder" / "copper.gbr").string()});
    ASSERT_EQ(folder.status, 0) << folder.err;
    EXPECT_NE(folder.out.find("\nlayer n=0 name=\"copper.gbr\" "), std::string::npos) << folder.out;
    EXPECT_NE(folder.out.find("\nlayer n=1 name=\"holes.drl\" "), std::string::npos) << folder.out;
    EXPECT_NE(folder.out.find(" layer=1 order=-1 seq=0 cx=18 cy=12 a=0.4 b=0.4 "),
              std::string::npos)
        << folder.out;
}

TEST_F(DrawingProbeTest, ConvertWritesDxfR12ThatReadsBack) {
    fs::path out = m_folder / "plan.dxf";
    ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), out.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_TRUE(ReadText(out).starts_with("999\r\nCorvex: text spacing in group 30\r\n"
                                          "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n"
                                          "  1\r\nAC1009\r\n"));
    ProbeRun dump = Run({"dump", out.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* element :
         {"type=1 lt=0 pen=1 layer=0 order=-1 seq=0 x1=0 y1=0 x2=100 y2=0 pitch=0 ",
          "type=2 lt=0 pen=2 layer=0 order=-1 seq=0 cx=100 cy=50 a=50 b=50 start=270 sweep=180 ",
          "type=1 lt=1 pen=5 layer=3 order=-1 seq=0 x1=0 y1=100 x2=50 y2=150 pitch=3 "}) {
        EXPECT_NE(dump.out.find(element), std::string::npos) << element << "\n" << dump.out;
    }

    ProbeRun unknown = Run(
        {"convert", Fixture("sample_drawing.vkt").string(), out.string(), "--dxf-version", "R11"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.starts_with("error: -1 ")) << unknown.err;
    EXPECT_EQ(Run({"convert", Fixture("sample_drawing.vkt").string(), out.string(), "--dxf-version",
                   "R12"})
                  .status,
              0);
}

// The dump of a file written from the sample drawing holds its two lines and its half circle.
void ExpectSampleElements(const ProbeRun& dump, const std::string& label) {
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* element :
         {"x1=0 y1=0 x2=100 y2=0 ", "cx=100 cy=50 a=50 b=50 start=270 sweep=180 ",
          "x1=0 y1=100 x2=50 y2=150 pitch=3 "}) {
        EXPECT_NE(dump.out.find(element), std::string::npos) << label << " " << element << "\n"
                                                             << dump.out;
    }
}

TEST_F(DrawingProbeTest, ConvertWritesDxfR13ToR2000ThatReadsBack) {
    const std::pair<std::string, std::string> versions[] = {
        {"R13", "AC1012"}, {"R14", "AC1014"}, {"R2000", "AC1015"}};
    for (const auto& [version, acadver] : versions) {
        fs::path out = m_folder / ("plan" + version + ".dxf");
        ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), out.string(),
                                "--dxf-version", version});
        ASSERT_EQ(convert.status, 0) << convert.err;
        EXPECT_NE(ReadText(out).find("$ACADVER\r\n  1\r\n" + acadver), std::string::npos);
        ExpectSampleElements(Run({"dump", out.string()}), version);
    }
}

// The named fields of a dump's element line, "key=value" joined by blanks; an empty text when
// the line is no element line. Texts (with blanks) come last and are left out.
std::string ElementFields(const std::string& line, const std::vector<std::string>& keys) {
    if (!line.starts_with("e ")) {
        return "";
    }
    std::string fields;
    for (const std::string& key : keys) {
        const size_t at = line.find(" " + key + "=");
        if (at == std::string::npos) {
            return "";
        }
        const size_t start = at + key.size() + 2;
        fields += key + "=" + line.substr(start, line.find(' ', start) - start) + " ";
    }
    return fields;
}

// The places of the lines, arcs and texts of a dump, in its order.
std::vector<std::string> Placements(const std::string& dump) {
    const std::vector<std::string> line = {"type", "x1", "y1", "x2", "y2", "pitch"};
    const std::vector<std::string> arc = {"type", "cx", "cy", "a", "b", "start", "sweep", "rot"};
    const std::vector<std::string> text = {"type", "x", "y", "h", "dir", "slant"};
    std::vector<std::string> placements;
    for (const std::string& entry : Lines(dump)) {
        for (const auto* keys : {&line, &arc, &text}) {
            const std::string fields = ElementFields(entry, *keys);
            if (!fields.empty() &&
                fields.starts_with("type=" + std::string(keys == &line  ? "1"
                                                         : keys == &arc ? "2"
                                                                        : "3"))) {
                placements.push_back(fields);
            }
        }
    }
    return placements;
}

// Each DXF version read back through the open gives the sample drawing's lines, arcs, ellipse
// and texts at their places again, and the outside reader's audit finds nothing to repair in it
// beyond the owners R13 and R14 do not write.
TEST_F(DrawingProbeTest, DxfExportsOfTheSampleDrawingReadBackAndPassTheOutsideAudit) {
    ProbeRun original = Run({"dump", Fixture("sample_drawing.vkt").string()});
    ASSERT_EQ(original.status, 0) << original.err;
    const std::vector<std::string> expected = Placements(original.out);
    ASSERT_EQ(expected.size(), 6U) << original.out;
    const fs::path script =
        fs::path(test_support::TestDataFolder()) / "exchange" / "bridge" / "summarise_dxf.py";
    for (const std::string version : {"R13", "R14", "R2000"}) {
        const fs::path out = m_folder / ("sample" + version + ".dxf");
        ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), out.string(),
                                "--dxf-version", version});
        ASSERT_EQ(convert.status, 0) << convert.err;
        ProbeRun dump = Run({"dump", out.string()});
        ASSERT_EQ(dump.status, 0) << dump.err;
        EXPECT_EQ(Placements(dump.out), expected) << version << "\n" << dump.out;
        ProbeRun audit = RunProgram("/usr/bin/python3", {script.string(), out.string()});
        ASSERT_EQ(audit.status, 0) << audit.err;
        EXPECT_TRUE(
            audit.out.starts_with(version == "R2000" ? "errors 0\nfixes 0\n" : "errors 0\n"))
            << version << "\n"
            << audit.out.substr(0, 2000);
        EXPECT_EQ(audit.out.find(" False"), std::string::npos) << version;
        EXPECT_EQ(audit.out.find("Deleted"), std::string::npos) << version;
        EXPECT_EQ(audit.out.find("\nIMAGE True 200,10 ") == std::string::npos, version == "R13")
            << version << "\n"
            << audit.out.substr(audit.out.find("\nLINE"));
    }
}

// The bitmap of the sample drawing goes beside an R14 or R2000 file, named after the file's name
// up to its first "."; a folder at that name is passed over for the next. A bitmap that cannot be
// written there fails the conversion, which names it and leaves no file.
TEST_F(DrawingProbeTest, ConvertFailsWhenABitmapCannotBeWrittenBeside) {
    const fs::path out = m_folder / "plan.dxf";
    ProbeRun written = Run(
        {"convert", Fixture("sample_drawing.vkt").string(), out.string(), "--dxf-version", "R14"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "");
    EXPECT_TRUE(fs::is_regular_file(m_folder / "plan_0001.BMP"));

    const fs::path blocked = m_folder / "blocked.dxf";
    fs::create_directory(m_folder / "blocked_0001.BMP");
    ProbeRun passed = Run({"convert", Fixture("sample_drawing.vkt").string(), blocked.string(),
                           "--dxf-version", "R2000"});
    ASSERT_EQ(passed.status, 0) << passed.err;
    EXPECT_EQ(passed.err, "");
    EXPECT_TRUE(fs::is_regular_file(m_folder / "blocked_0002.BMP"));
    EXPECT_TRUE(ReadText(blocked).ends_with("EOF\r\n"));

    // A picture's name may not hold a backslash, which the drawing's readers take for the end of a
    // folder.
    const fs::path folder = m_folder / "backslash";
    fs::create_directories(folder);
    ProbeRun failed = Run({"convert", Fixture("sample_drawing.vkt").string(),
                           (folder / "back\\slash.dxf").string(), "--dxf-version", "R2000"});
    EXPECT_EQ(failed.status, 1);
    const std::string named = settings::FormatShellText(settings::PicturesNotWrittenText,
                                                        (folder / "back\\slash_0001.BMP").string());
    EXPECT_TRUE(failed.err.starts_with("warning: " + named + "\nerror: -12 ")) << failed.err;
    EXPECT_TRUE(fs::is_empty(folder)) << "a file or a temporary was left";
}

// The probe's convert started in the background; its process id.
pid_t StartProbe(const std::vector<std::string>& args) {
    std::vector<std::string> all = {test_support::BinaryFolder() + "/tests/tools/drawing_probe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> HiddenNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".")) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// Whether a hidden name in folder starts with prefix: a work file of a save under way.
bool HasWorkFile(const fs::path& folder, const std::string& prefix) {
    const std::vector<std::string> names = HiddenNames(folder);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return name.starts_with(prefix); });
}

// An export killed at each step of its work (the drawing's work file made, a bitmap's work file
// made, the drawing in place) leaves the old DXF file whole and, while the old file stands, its
// old bitmap; two exports of one file at once leave the whole file of one of them and never report
// success with a file that does not read back. Each kill waits for its step to show in the
// folder, not for a time. The next export takes over the work files a killed one left (once they
// are older than its start), so that none stays.
TEST_F(DrawingProbeTest, AKilledOrConcurrentExportLeavesWholeFilesAndTheirBitmaps) {
    const fs::path target = m_folder / "plan.dxf";
    const fs::path picture = m_folder / "plan_0001.BMP";
    const std::vector<std::string> convertSample = {"convert",
                                                    Fixture("sample_drawing.vkt").string(),
                                                    target.string(), "--dxf-version", "R2000"};
    std::vector<std::string> convertOther = convertSample;
    convertOther[1] = Fixture("bitmap_drawing.vkt").string();
    const std::function<bool(const std::string&)> steps[] = {
        [&](const std::string&) { return HasWorkFile(m_folder, ".plan.dxf."); },
        [&](const std::string&) { return HasWorkFile(m_folder, ".plan_"); },
        [&](const std::string& old) { return ReadText(target) != old; },
    };
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        ASSERT_EQ(Run(convertSample).status, 0);
        const std::string oldDrawing = ReadText(target);
        const std::string oldPicture = ReadText(picture);
        const pid_t pid = StartProbe(convertOther);
        ASSERT_GT(pid, 0);
        int status = 0;
        while (!steps[step](oldDrawing) && waitpid(pid, &status, WNOHANG) == 0) {
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        const std::string drawing = ReadText(target);
        EXPECT_TRUE(drawing == oldDrawing || drawing.ends_with("EOF\r\n"));
        if (drawing == oldDrawing) {
            EXPECT_EQ(ReadText(picture), oldPicture);
        }
        // A work file left by a killed program is taken over once it is older than the next one.
        sleep(1);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const pid_t first = StartProbe(convertSample);
        const pid_t second = StartProbe(convertOther);
        const int firstStatus = ExitStatus(first);
        const int secondStatus = ExitStatus(second);
        EXPECT_TRUE(firstStatus == 0 || secondStatus == 0);
        EXPECT_EQ(Run({"dump", target.string()}).status, 0) << "the file does not read back";
    }
    EXPECT_EQ(HiddenNames(m_folder), std::vector<std::string>{});
}

// R2000 without the option; the file's version string names the release written.
TEST_F(DrawingProbeTest, ConvertWritesDwgR13ToR2000ThatReadsBack) {
    const std::pair<std::string, std::string> versions[] = {
        {"", "AC1015"}, {"R13", "AC1012"}, {"R14", "AC1014"}, {"R2000", "AC1015"}};
    for (const auto& [version, acadver] : versions) {
        fs::path out = m_folder / ("plan" + version + ".dwg");
        std::vector<std::string> arguments = {"convert", Fixture("sample_drawing.vkt").string(),
                                              out.string()};
        if (!version.empty()) {
            arguments.insert(arguments.end(), {"--dwg-version", version});
        }
        ProbeRun convert = Run(arguments);
        ASSERT_EQ(convert.status, 0) << convert.err;
        EXPECT_TRUE(ReadText(out).starts_with(acadver)) << version;
        ExpectSampleElements(Run({"dump", out.string()}), version);
    }
    // A DXF export of the same release opens to the same drawing: header, layers and elements.
    const fs::path dxf = m_folder / "plan2000.dxf";
    ASSERT_EQ(Run({"convert", Fixture("sample_drawing.vkt").string(), dxf.string(), "--dxf-version",
                   "R2000"})
                  .status,
              0);
    const ProbeRun fromDwg = Run({"dump", (m_folder / "planR2000.dwg").string()});
    EXPECT_NE(fromDwg.out.find("\ne i="), std::string::npos) << fromDwg.out;
    EXPECT_EQ(fromDwg.out, Run({"dump", dxf.string()}).out);
    ProbeRun unknown = Run({"convert", Fixture("sample_drawing.vkt").string(),
                            (m_folder / "plan.dwg").string(), "--dwg-version", "R12"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.starts_with("error: -1 ")) << unknown.err;
}

TEST_F(DrawingProbeTest, ConvertWritesAnNcProgramThatTheViewerReads) {
    fs::path out = m_folder / "plan.nc";
    ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), out.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    const std::string program = ReadText(out);
    // The first line, the half circle that starts where it ended, the line of layer 3.
    EXPECT_TRUE(program.starts_with("%\r\nG90\r\nG00X0Y0\r\nG01X100000Y0\r\n"
                                    "G01X100000Y0\r\nG17G03X100000Y100000I0J50000\r\n"
                                    "G00X0Y100000\r\nG01X50000Y150000\r\n"))
        << program.substr(0, 200);
    EXPECT_TRUE(program.ends_with("\r\n%\r\n"));
    EXPECT_GT(std::count(program.begin(), program.end(), '\n'), 100) << "the text and the ellipse";
    ProbeRun dump = Run({"dump", "--viewer", out.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("type=2 lt=0 pen=1 layer=0 order=-1 seq=0 cx=100 cy=50 a=50 b=50 "
                            "start=270 sweep=180 "),
              std::string::npos)
        << dump.out.substr(0, 2000);
}

TEST_F(DrawingProbeTest, StockFilesDumpAsPlacedAtTheOrigin) {
    ProbeRun run = Run({"dump", Fixture("sample_stock.sbs").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("stock tagged=1\n")) << run.out;
    EXPECT_NE(run.out.find("e i=0 state=1 type=1 lt=0 pen=8 layer=1 order=-1 seq=0 x1=0 y1=0 "
                           "x2=40 y2=20 pitch=0 depth=none cut=0 plunge=0\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" x=5 y=5 w=3 h=3 sp=0.5 dir=0 slant=0 font=0 text=\"AB\"\n"),
              std::string::npos)
        << run.out;

    const std::string sample = ReadText(Fixture("sample_stock.sbs"));
    fs::path cut = m_folder / "cut.sbs";
    std::ofstream(cut, std::ios::binary) << sample.substr(0, sample.size() - 5);
    run = Run({"dump", cut.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("error: -13 ")) << run.err;
}

TEST_F(DrawingProbeTest, FailuresPrintTheErrorCode) {
    std::string sample = ReadText(Fixture("sample_drawing.vkt"));
    fs::path cut = m_folder / "cut.vkt";
    std::ofstream(cut, std::ios::binary) << sample.substr(0, sample.size() - 5);

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errBegins;
    };
    const Case cases[] = {
        {{"dump", cut.string()}, 1, "error: -13 "},
        {{"dump", (m_folder / "missing.vkt").string()}, 1, "error: -13 "},
        {{"dump", (m_folder / "plan.xyz").string()}, 1, "error: -1 no reader for \".xyz\""},
        {{"convert", Fixture("sample_drawing.vkt").string(), (m_folder / "a.vk~").string()},
         1,
         "error: -1 no writer for \".vk~\""},
        {{"convert", Fixture("sample_drawing.vkt").string(), (m_folder / "x" / "a.vkt").string()},
         1,
         "error: -12 "},
        {{"dump"}, 2, "usage:"},
        {{"dump", "--bogus", cut.string()}, 2, "usage:"},
        {{"frobnicate"}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        ProbeRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
        EXPECT_TRUE(run.err.starts_with(c.errBegins)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// The probe saves as the program does: another user's file that the user may not write is
// refused even in a folder where it could be replaced, and so is a name with a line break, each
// with the program's message; the file stays as it was.
TEST_F(DrawingProbeTest, ConvertRefusesTheTargetsTheProgramRefuses) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    // Outside the test's own folder, which other users may not enter.
    std::string shared = "/tmp/probe_targets_XXXXXX";
    ASSERT_NE(mkdtemp(shared.data()), nullptr);
    fs::permissions(shared, fs::perms::all);
    const fs::path theirs = fs::path(shared) / "theirs.vkt";
    const fs::path twoLines = fs::path(shared) / "two\nlines.vkt";
    std::ofstream(theirs) << "theirs";
    ASSERT_EQ(chown(theirs.c_str(), 65533, 65533), 0);
    fs::permissions(theirs, fs::perms(0644));
    const struct {
        fs::path target;
        std::string message;
    } cases[] = {
        {theirs, settings::FormatShellText(settings::ReadOnlyTargetText, theirs.string())},
        {twoLines, std::string(settings::ShellText(settings::SaveNameLineBreakText))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ProbeRun run =
            RunProgram("/usr/bin/setpriv",
                       {"--reuid=65534", "--regid=65534", "--clear-groups",
                        test_support::BinaryFolder() + "/tests/tools/drawing_probe", "convert",
                        Fixture("sample_drawing.vkt").string(), c.target.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "error: -1 " + c.message + "\n");
    }
    EXPECT_EQ(ReadText(theirs), "theirs");
    EXPECT_EQ(fs::status(theirs).permissions(), fs::perms(0644));
    EXPECT_FALSE(fs::exists(twoLines));
    fs::remove_all(shared);
}

// The CAM output road on the sample drawing: the stream the main program would write into the
// output file, with carriage return and line feed at every line end.
// Every reader refuses a named pipe and a link to an endless device at once, instead of waiting
// for a writer or reading for ever (the viewer reads ".nc" as an NC program).
TEST_F(DrawingProbeTest, PipesAndEndlessDevicesAreRefusedWithoutWaiting) {
    for (const char* extension : {".vkt", ".bps", ".dxf", ".gbr", ".nc"}) {
        const fs::path pipe = m_folder / (std::string("pipe") + extension);
        const fs::path zero = m_folder / (std::string("zero") + extension);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", zero);
        for (const fs::path& path : {pipe, zero}) {
            ProbeRun run = Run({"dump", "--viewer", path.string()});
            EXPECT_EQ(run.status, 1) << path << " " << run.err;
            EXPECT_TRUE(run.out.empty()) << path;
        }
    }
    // The main program's roads of the DWG open, the PDF open and the plotter file import.
    const std::vector<std::vector<std::string>> roads = {{"dump"}, {"dump"}, {"dump", "--nkl"}};
    const char* extensions[] = {".dwg", ".pdf", ".plt"};
    for (size_t i = 0; i < roads.size(); ++i) {
        const fs::path pipe = m_folder / (std::string("main pipe") + extensions[i]);
        const fs::path zero = m_folder / (std::string("main zero") + extensions[i]);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", zero);
        for (const fs::path& path : {pipe, zero}) {
            std::vector<std::string> args = roads[i];
            args.push_back(path.string());
            ProbeRun run = Run(args);
            EXPECT_EQ(run.status, 1) << path << " " << run.err;
            EXPECT_TRUE(run.out.empty()) << path;
        }
    }
}

// The hostile corpus (tools/make-hostile-corpus): small files asking for far more work than
// their size. A read past its work budget ends with its own error code and keeps nothing, a
// DWG-road block walk past its allowance is cut and says so; broken header extents leave the
// elements where they are; huge arcs read and draw their icons.
TEST_F(DrawingProbeTest, HostileFilesEndWithTheirErrorCodeAndKeepNothing) {
    const fs::path hostile = fs::path(test_support::TestDataFolder()) / "hostile";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errBegins;
        std::string outHolds;
    };
    const Case cases[] = {
        {{"dump", (hostile / "minsert_bomb.dxf").string()}, 1, "error: -7 ", ""},
        // Arrays making 300,000 elements from 4 KB: past the copy allowance of a file its size.
        {{"dump", (hostile / "insert_arrays.dxf").string()}, 1, "error: -7 ", ""},
        // Nested arrays asking for a hundred million elements from an R2000 file of 6 KB: the
        // block walk stops at the allowance of a file its size and the open says the drawing
        // was cut.
        {{"dump", (hostile / "nested_arrays_r2000.dxf").string()}, 0, "", "blocks cut\n"},
        // A fuzzer's find on the export road: block arrays of 5,400 elements from 28 KB, slow
        // only under the fuzzer's instrumentation; written as DWG R2000 whole.
        {{"convert", (hostile / "export_arrays.dxf").string(), (m_folder / "arrays.dwg").string(),
          "--dwg-version", "R2000"},
         0,
         "",
         ""},
        {{"dump", "--viewer", (hostile / "drill_repeats.nc").string()}, 1, "error: -15 ", ""},
        {{"dump", (hostile / "huge_extents.dxf").string()},
         0,
         "",
         "type=1 lt=0 pen=1 layer=0 order=-1 seq=0 x1=1 y1=0 x2=1 y2=1 "},
        {{"convert", (hostile / "huge_arc.gbr").string(), (m_folder / "arc.vkt").string()},
         0,
         "",
         ""},
        {{"dump", (hostile / "drill_slots.drl").string()}, 1, "error: -15 ", ""},
        // A few kilobytes of compressed content asking for a million lines: more elements than
        // a page of its size may make.
        {{"dump", (hostile / "line_bomb.pdf").string()}, 1, "error: -27 ", ""},
        // A page naming one stream of a megabyte 1,200 times: more content than its file holds.
        {{"dump", (hostile / "repeated_content.pdf").string()}, 1, "error: -26 ", ""},
        // 12,000 strings of 997 codes, each code 249 characters by the font's map: the texts
        // cost the characters looked up, which a page of its size may, and open as texts of the
        // 256 bytes a text keeps, as do the same strings in twelve text arrays.
        {{"dump", (hostile / "long_destinations_tj.pdf").string()}, 0, "", "type=3 "},
        {{"dump", (hostile / "long_destinations_tj_outside.pdf").string()},
         0,
         "",
         "text=\"？？？？"},
        {{"dump", (hostile / "long_destinations_tj_array.pdf").string()}, 0, "", "type=3 "},
        {{"dump", (hostile / "long_destinations_tj_array_outside.pdf").string()},
         0,
         "",
         "text=\"？？？？"},
        // An arc in the older packed form is longer than the packed text record.
        {{"dump", "--memory-image", (hostile / "packed_arc.image").string()}, 0, "", "type=2 "},
    };
    for (const Case& c : cases) {
        ProbeRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << " " << run.err;
        EXPECT_TRUE(run.err.starts_with(c.errBegins)) << run.err;
        EXPECT_NE(run.out.find(c.outHolds), std::string::npos) << run.out;
        if (c.status != 0) {
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
}

// A DWG whose object map names every object 150 times reads each object once: the drawing is
// the one of the file it was made from.
TEST_F(DrawingProbeTest, ADwgMapNamingItsObjectsManyTimesGivesEachOnce) {
    const fs::path data(test_support::TestDataFolder());
    ProbeRun repeated = Run({"dump", (data / "hostile" / "repeated_map.dwg").string()});
    ProbeRun original =
        Run({"dump", (data / "exchange" / "dwg" / "2000_entities-2d.dwg").string()});
    ASSERT_EQ(repeated.status, 0) << repeated.err;
    ASSERT_EQ(original.status, 0) << original.err;
    EXPECT_EQ(repeated.out, original.out);
}

TEST_F(DrawingProbeTest, CamWritesTheOutputFileOfTheSampleDrawing) {
    fs::path out = m_folder / "CORVEX.TXT";
    ProbeRun run = Run({"cam", Fixture("sample_drawing.vkt").string(), "--pct", MachineFile,
                        "--machine", "GCODE", "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const std::string& line : Lines(ReadText(CamFixture("sample_drawing_gcode.stream")))) {
        expected += line + "\r\n";
    }
    ExpectSameText(ReadText(out), expected);
}

// A stroke-font text with characters the stroke font has no glyph for (髙 and 﨑, kanji of the
// vendor rows beyond JIS X 0208) goes through the NC export and the save as PDF, and each output
// names them once, like the other things it leaves out. (The CAM output's path takes no texts of
// the drawing's layers; it names them the same way when its path holds them.)
TEST_F(DrawingProbeTest, CharactersWithoutAStrokeGlyphAreNamedOncePerOutput) {
    std::string drawing = ReadText(Fixture("sample_drawing.vkt"));
    const size_t at = drawing.find("say \"hi\"");
    ASSERT_NE(at, std::string::npos);
    drawing.replace(at, 4, "\xFB\xFC\xFA\xB1"); // 髙﨑, as many bytes as "say "
    const fs::path sample = m_folder / "kanji.vkt";
    std::ofstream(sample, std::ios::binary) << drawing;
    const std::string warning = "warning: ストロークフォントに字形のない文字 ";
    const std::string named = warning + "髙﨑 ";
    const std::vector<std::string> roads[] = {
        {"convert", sample.string(), (m_folder / "kanji.nc").string()},
        {"convert", sample.string(), (m_folder / "kanji.pdf").string()},
    };
    for (const std::vector<std::string>& road : roads) {
        ProbeRun run = Run(road);
        ASSERT_EQ(run.status, 0) << run.err;
        const size_t first = run.err.find(named);
        EXPECT_NE(first, std::string::npos) << road.back() << ": " << run.err;
        EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << "once: " << run.err;
    }
    // The sample as it is has a glyph for every character.
    ProbeRun plain =
        Run({"convert", Fixture("sample_drawing.vkt").string(), (m_folder / "plain.nc").string()});
    EXPECT_EQ(plain.err.find(warning), std::string::npos) << plain.err;
}

// What the open could not load is told on stderr as the program tells the user, the pictures and
// referenced drawings by the names a user types, whatever form the drawing has, and also as the
// viewer opens a DXF file (it opens no DWG); the drawing dumps and the run succeeds.
TEST_F(DrawingProbeTest, TheDumpTellsWhatTheOpenCouldNotLoad) {
    const std::vector<test_support::MissingFilesDrawing> drawings =
        test_support::MissingFilesDrawings(m_folder);
    ASSERT_EQ(drawings.size(), 3u);
    const std::string notes = "note: " + test_support::MissingReferencesNote() +
                              "\nnote: " + test_support::MissingPicturesMessage() + "\n";
    for (const test_support::MissingFilesDrawing& drawing : drawings) {
        std::vector<std::vector<std::string>> runs = {{"dump", drawing.file.string()}};
        if (drawing.file.extension() == ".dxf") {
            runs.push_back({"dump", "--viewer", drawing.file.string()});
        }
        for (const std::vector<std::string>& args : runs) {
            SCOPED_TRACE(drawing.form + " " + args[1]);
            ProbeRun run = Run(args);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, notes);
            EXPECT_NE(run.out.find(" elements=1 "), std::string::npos) << run.out;
        }
    }
}

// The modeler entities, whose geometry no road reads, are named on the DXF road as the DWG road
// names them, those of a layout under their layout's prefix, and the one of a block inserted
// nowhere not at all (REGION stays at 1); the line of the drawing comes in.
TEST_F(DrawingProbeTest, TheDumpNamesTheKindsAReadLeftOut) {
    const fs::path data = fs::path(test_support::TestDataFolder()) / "exchange" / "dwg";
    ProbeRun modeler = Run({"dump", (data / "modeler_r2000.dxf").string()});
    ASSERT_EQ(modeler.status, 0) << modeler.err;
    const std::vector<std::string> lines = Lines(modeler.out);
    const auto leftOut = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("leftout kinds=\"");
    });
    ASSERT_NE(leftOut, lines.end()) << modeler.out;
    for (const char* kind : {"\"REGION 1", " 3DSOLID 1,", " BODY 1", "PAPERSPACE:REGION 1"}) {
        EXPECT_NE(leftOut->find(kind), std::string::npos) << *leftOut;
    }
    EXPECT_NE(modeler.out.find(" x1=10 y1=10 x2=110 y2=10 "), std::string::npos) << modeler.out;
}

TEST_F(DrawingProbeTest, CamPreviewStreamIsReadByTheViewer) {
    fs::path preview = m_folder / "PREVIEW.DAT";
    ProbeRun run = Run({"cam", Fixture("sample_drawing.vkt").string(), "--pct", MachineFile,
                        "--machine", "PREVIEW", "-o", preview.string(), "--set", "escape=5"});
    ASSERT_EQ(run.status, 0) << run.err;
    ProbeRun dump = Run({"dump", "--viewer", preview.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The cut to 100,0 at the depth of the line (1.5 mm) is a vertex of the viewer's path.
    EXPECT_NE(dump.out.find("x1=100 y1=0 x2=-1.5"), std::string::npos) << dump.out;
}

TEST_F(DrawingProbeTest, CamEstimatesOrRefusesWithTheReason) {
    const std::string sample = Fixture("sample_drawing.vkt").string();
    const std::string out = (m_folder / "out.txt").string();
    ProbeRun estimate = Run({"cam", sample, "--pct", MachineFile, "--machine", "TLQ-220", "-o", out,
                             "--set", "estimate=1"});
    EXPECT_EQ(estimate.status, 0) << estimate.err;
    EXPECT_EQ(estimate.out.rfind("estimate seconds=", 0), 0u) << estimate.out;
    EXPECT_FALSE(fs::exists(out));

    ProbeRun refused = Run({"cam", sample, "--pct", MachineFile, "--machine", "GCODE", "-o", out,
                            "--set", "depth1=0", "--set", "depth2=0", "--set", "depth3=0"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("error: -1 ", 0), 0u) << refused.err;
    EXPECT_FALSE(fs::exists(out));

    EXPECT_EQ(Run({"cam", sample, "--pct", MachineFile, "--machine", "NONE", "-o", out}).status, 1);
    EXPECT_EQ(Run({"cam", sample, "--pct", MachineFile, "--machine", "GCODE", "-o", out, "--set",
                   "depth9=1"})
                  .status,
              2);
    EXPECT_EQ(Run({"cam", sample, "--machine", "GCODE", "-o", out}).status, 2);
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    for (std::string token; in >> token;) {
        tokens.push_back(token);
    }
    return tokens;
}

// An outside reader parses the image the probe writes: count, paper and every record agree with
// the drawing the probe reads back from the same image.
TEST_F(DrawingProbeTest, MemoryImageParsesWithAnIndependentReader) {
    const fs::path image = m_folder / "sample.image";
    ProbeRun convert =
        Run({"convert", Fixture("sample_drawing.vkt").string(), image.string(), "--memory-image"});
    ASSERT_EQ(convert.status, 0) << convert.err;
    ProbeRun reader = RunProgram(
        "/usr/bin/python3",
        {test_support::TestDataFolder() + "/shell/memory_image_reader.py", image.string()});
    ASSERT_EQ(reader.status, 0) << reader.err;
    ProbeRun dump = Run({"dump", "--memory-image", image.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;

    std::vector<std::string> parsed = Lines(reader.out);
    std::vector<std::string> elements;
    for (const std::string& line : Lines(dump.out)) {
        if (line.starts_with("e ")) {
            elements.push_back(line);
        }
    }
    // The image carries the header of the drawing it was made from.
    const std::string header = Lines(ReadText(Fixture("sample_drawing.dump")))[0];
    ASSERT_FALSE(parsed.empty());
    const std::vector<std::string> summary = Tokens(parsed[0]);
    EXPECT_EQ(summary[1], "count=" + std::to_string(elements.size()));
    for (size_t i = 2; i < summary.size(); ++i) {
        EXPECT_NE(header.find(" " + summary[i] + " "), std::string::npos) << summary[i];
    }
    ASSERT_EQ(parsed.size(), elements.size() + 1);
    EXPECT_GT(elements.size(), 3u);
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::vector<std::string> read = Tokens(elements[i]);
        for (const std::string& token : Tokens(parsed[i + 1])) {
            if (token != "e" && !token.starts_with("bytes=")) {
                EXPECT_NE(std::find(read.begin(), read.end(), token), read.end())
                    << token << " in " << elements[i];
            }
        }
    }

    std::ofstream(m_folder / "short.image", std::ios::binary) << ReadText(image).substr(0, 700);
    ProbeRun damaged = Run({"dump", "--memory-image", (m_folder / "short.image").string()});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.err.starts_with("error: -13")) << damaged.err;
}

} // namespace

namespace {

// The grey levels of the first page at 72 dpi (one pixel a point), rows from the top.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> levels;
    // The darkest pixel within two points of (x, y) points from the bottom left.
    int DarkestNear(double x, double y) const {
        int darkest = 255;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int column = static_cast<int>(x) + dx;
                const int row = height - static_cast<int>(y) + dy;
                if (column >= 0 && row >= 0 && column < width && row < height) {
                    darkest =
                        std::min<int>(darkest, levels[static_cast<size_t>(row * width + column)]);
                }
            }
        }
        return darkest;
    }
};

GreyPage ReadPgm(const fs::path& path) {
    std::istringstream in(ReadText(path));
    std::string magic;
    int maxValue = 0;
    GreyPage page;
    in >> magic >> page.width >> page.height >> maxValue;
    in.get();
    page.levels.resize(static_cast<size_t>(std::max(page.width, 0) * std::max(page.height, 0)));
    in.read(reinterpret_cast<char*>(page.levels.data()),
            static_cast<std::streamsize>(page.levels.size()));
    return page;
}

} // namespace

// The save-as-PDF road with the "Pdf" settings at their defaults: the drawing's own A4 paper,
// monochrome, thinnest pens; lines, arcs, dashes, texts and a bitmap.
TEST_F(DrawingProbeTest, ConvertToPdfWritesAFileOutsideReadersAccept) {
    fs::path out = m_folder / "sample.pdf";
    ProbeRun convert = Run({"convert", Fixture("sample_drawing.vkt").string(), out.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    ProbeRun check = RunProgram("/usr/bin/qpdf", {"--check", out.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    ProbeRun info = RunProgram("/usr/bin/pdfinfo", {out.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       841 x 595 pts"), std::string::npos) << info.out;
    ProbeRun text = RunProgram("/usr/bin/pdftotext", {"-enc", "UTF-8", out.string(), "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("寸法"), std::string::npos) << text.out;
    fs::path prefix = m_folder / "page";
    ProbeRun raster = RunProgram(
        "/usr/bin/pdftoppm", {"-gray", "-r", "72", "-singlefile", out.string(), prefix.string()});
    ASSERT_EQ(raster.status, 0) << raster.err;
    const GreyPage page = ReadPgm(prefix.string() + ".pgm");
    ASSERT_EQ(page.width, 841);
    // The half circle about (100, 50) of radius 50 drawing units at scale 2: its rightmost point
    // lies at 75 x 25 mm of the paper, its centre stays white.
    constexpr double PointsPerMm = 72 / 25.4;
    EXPECT_LT(page.DarkestNear(75 * PointsPerMm, 25 * PointsPerMm), 224); // a 0.25 point hairline
    EXPECT_EQ(page.DarkestNear(50 * PointsPerMm, 25 * PointsPerMm), 255);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"page.pgm", "sample.pdf", "stderr.txt", "stdout.txt"}));
}
