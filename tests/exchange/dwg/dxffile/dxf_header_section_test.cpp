/*
 * Checks the HEADER section that a database writes into a DXF stream, for the output versions 0 to
 * 2 (R13, R14 and R2000). The tests set up a database through its header variables, its sheet
 * header bytes and its objects, and write the section to a temporary file. They then compare the
 * bytes with golden files, look at single variables as groups, or let ezdxf read the file.
 * FixSources comes before the write wherever the clock or the GUIDs would make two runs differ.
 */
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/polylines.h"
#include "platform/byte_order.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/test_file_path.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDxfStream;
using dwg_test::DxfGroups;
using dwg_test::VariableGroups;

namespace {

constexpr double FixedJulianDay = 2451545.0;
// Indexed by the version number given to SetVersion. The names are also part of the golden files'
// names, so the order and the spelling must stay in step with both.
constexpr std::array<const char*, 3> VersionNames = {"r13", "r14", "r2000"};

// A clock that always tells the same day and GUIDs numbered from 1, so that files compare.
void FixSources(CDwgDatabase& database) {
    database.dxfHeaderSources.julianDay = [] { return FixedJulianDay; };
    // The counter lives in the closure, so each database that goes through FixSources starts again
    // at 1. The text has 38 characters, which fits the buffer of 40 with its closing zero.
    database.dxfHeaderSources.newGuid = [count = 0]() mutable {
        char text[40];
        std::snprintf(text, sizeof text, "{00000000-0000-0000-0000-%012d}", ++count);
        return std::string(text);
    };
}

// For a section that is meant to fail, pass -1 as the expected result. The groups written before
// the failure still come back, so a test can see how far the writer got.
DxfGroups WrittenHeader(const CDwgDatabase& database, int version, int expectedResult = 0) {
    return dwg_test::WrittenGroups(
        [&](CDxfStream& stream) { return database.WriteDxfHeaderSection(stream); }, version,
        expectedResult);
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes of a file that holds the section alone.
std::string WrittenFileText(const CDwgDatabase& database, int version) {
    const std::string path = dwg_test::TestFilePath("header.dxf");
    {
        // The stream lives in a block of its own so that it is gone before the file is read back
        // and removed.
        CDxfStream stream;
        stream.SetVersion(version);
        EXPECT_EQ(stream.Open(path, "wt"), 0);
        EXPECT_EQ(database.WriteDxfHeaderSection(stream), 0);
    }
    const std::string text = ReadText(path);
    std::remove(path.c_str());
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // Carriage returns are dropped so that a report shows clean text. Two texts that differ
        // just in their line ends therefore give the same lines, which FirstDifference handles
        // separately.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The first differing line with the lines around it, or "" when the texts are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = Lines(expected);
    const std::vector<std::string> got = Lines(actual);
    // The loop runs to the end of the longer text, and "<end>" takes the place of the lines the
    // shorter one lacks, so a missing tail is reported as a difference too.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string a = i < want.size() ? want[i] : "<end>";
        const std::string b = i < got.size() ? got[i] : "<end>";
        if (a != b) {
            std::string report = "line " + std::to_string(i + 1) + ": expected \"" + a +
                                 "\", written \"" + b + "\"; written before it:\n";
            // Up to four lines of context are shown. The test for i >= 4 keeps the unsigned
            // subtraction from wrapping near the start, and got[k] exists because all lines before
            // i were equal.
            for (size_t k = i >= 4 ? i - 4 : 0; k < i; ++k) {
                report += "  " + got[k] + "\n";
            }
            return report;
        }
    }
    // Equal lines in unequal texts leave the carriage returns or the last line break as the
    // difference, since Lines drops both.
    return expected == actual ? "" : "line ends differ";
}

int VariableCount(const DxfGroups& groups) {
    int count = 0;
    for (const auto& group : groups) {
        // Group 9 opens each variable, whatever number of value groups follows, so counting the
        // nines counts the variables.
        count += group.first == 9 ? 1 : 0;
    }
    return count;
}

// The type number can be chosen because the same class is stored under two of them, and the hand
// seed rule treats the two differently. Just the point count is set, as the seed depends on the
// number of points and not on where they lie.
void AddLwPolyline(CDwgDatabase& database, int points, int type = dwg::DwgTypeLwPolyline) {
    auto polyline = std::make_unique<dwg::CDwgLwPolyline>();
    polyline->typeNumber = static_cast<int16_t>(type);
    polyline->pointCount = points;
    database.AddObject(std::move(polyline));
}

// The scale goes straight into the raw sheet header as a little-endian double and leaves
// headerVars alone. That lets a test give the two places different values and see which one is
// written.
void SetSheetLinetypeScale(CDwgDatabase& database, double scale) {
    platform::StoreLeDouble(database.sheetHeader.data() + CDwgDatabase::SheetLinetypeScaleOffset,
                            scale);
}

TEST(DxfHeaderSection, AnEmptyStoreWritesTheGoldenSectionOfEachVersion) {
    for (const bool commaLocale : {false, true}) {
        for (int version = 0; version <= 2; ++version) {
            SCOPED_TRACE(std::string(VersionNames[version]) + (commaLocale ? " comma" : ""));
            // The pointer keeps the comma locale active until the end of one pass of the loop, so
            // it covers the writing and is gone before the next version. The golden file is the
            // same for both locales: a decimal comma in a number would show up as a difference.
            std::unique_ptr<test_support::ScopedCommaLocale> locale;
            if (commaLocale) {
                locale = std::make_unique<test_support::ScopedCommaLocale>();
                // Without this check, a machine that lacks such a locale would run the comma
                // passes in the plain one and prove nothing.
                ASSERT_TRUE(locale->Active());
            }
            CDwgDatabase database;
            FixSources(database);
            const std::string written = WrittenFileText(database, version);
            const std::string golden =
                ReadText(test_support::TestDataFolder() + "/exchange/dwg/dxffile/header_" +
                         VersionNames[version] + ".dxf");
            ASSERT_FALSE(golden.empty());
            EXPECT_EQ(FirstDifference(golden, written), "");
        }
    }
}

TEST(DxfHeaderSection, EachVersionCarriesItsVariables) {
    struct Case {
        int version;
        int variables;
        const char* acadVer;
        bool maintenance;
        const char* codePage;
        const char* maxActiveViewports;
    };
    // The expected short integers keep their leading blanks, since the groups are compared as
    // written: the value is right-aligned in six columns, as in "    16". R13 is the one version
    // without $ACADMAINTVER, and its code page has another name.
    const Case cases[] = {
        {0, 162, "AC1012", false, "dos932", "    16"},
        {1, 164, "AC1014", true, "ANSI_932", "    48"},
        {2, 198, "AC1015", true, "ANSI_932", "    64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VersionNames[c.version]);
        CDwgDatabase database;
        FixSources(database);
        const DxfGroups groups = WrittenHeader(database, c.version);
        ASSERT_GE(groups.size(), 3u);
        EXPECT_EQ(groups.front(), (std::pair<int, std::string>{0, "SECTION"}));
        EXPECT_EQ(groups[1], (std::pair<int, std::string>{2, "HEADER"}));
        EXPECT_EQ(groups.back(), (std::pair<int, std::string>{0, "ENDSEC"}));
        EXPECT_EQ(VariableCount(groups), c.variables);
        EXPECT_EQ(groups[2], (std::pair<int, std::string>{9, "$ACADVER"}));
        EXPECT_EQ(VariableGroups(groups, "$ACADVER"), (DxfGroups{{1, c.acadVer}}));
        EXPECT_EQ(VariableGroups(groups, "$ACADMAINTVER"),
                  (c.maintenance ? DxfGroups{{70, "     6"}} : DxfGroups{}));
        EXPECT_EQ(VariableGroups(groups, "$DWGCODEPAGE"), (DxfGroups{{3, c.codePage}}));
        EXPECT_EQ(VariableGroups(groups, "$MAXACTVP"), (DxfGroups{{70, c.maxActiveViewports}}));

        // This conversion setting overrides the code page name in all three versions, so the
        // second write gives "ascii" where the first gave dos932 or ANSI_932.
        database.textConversion = 0x200;
        EXPECT_EQ(VariableGroups(WrittenHeader(database, c.version), "$DWGCODEPAGE"),
                  (DxfGroups{{3, "ascii"}}));
    }
}

TEST(DxfHeaderSection, DatesAndGuidsAreMadeAfreshUnlessStored) {
    CDwgDatabase database;
    // Just the clock is replaced here. The GUIDs come from the database's own source, so the test
    // can check no more than their length and that the two differ.
    database.dxfHeaderSources.julianDay = [] { return 2460000.0; };
    const DxfGroups fresh = WrittenHeader(database, 2);
    for (const char* date : {"$TDCREATE", "$TDUPDATE", "$TDUUPDATE"}) {
        EXPECT_EQ(VariableGroups(fresh, date), (DxfGroups{{40, "2460000.000000"}})) << date;
    }
    EXPECT_EQ(VariableGroups(fresh, "$TDUCREATE"), (DxfGroups{{40, "0.000000000"}}));
    const DxfGroups fingerprint = VariableGroups(fresh, "$FINGERPRINTGUID");
    const DxfGroups version = VariableGroups(fresh, "$VERSIONGUID");
    ASSERT_EQ(fingerprint.size(), 1u);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(fingerprint[0].second.size(), 38u);
    EXPECT_NE(fingerprint[0].second, version[0].second);

    // A stored value goes before a fresh one, and its number format differs: the stored date is
    // written short as 2451545.5, while a date from the clock has six decimals.
    database.headerVars.AddReal(40, "TDCREATE", 2451545.5);
    database.headerVars.AddText(2, "VERSIONGUID", "{KEPT}");
    const DxfGroups stored = WrittenHeader(database, 2);
    EXPECT_EQ(VariableGroups(stored, "$TDCREATE"), (DxfGroups{{40, "2451545.5"}}));
    EXPECT_EQ(VariableGroups(stored, "$VERSIONGUID"), (DxfGroups{{2, "{KEPT}"}}));
}

TEST(DxfHeaderSection, LinetypeScaleAndOrthoModeComeFromTheirOwnPlaces) {
    struct Case {
        double sheetScale;
        const char* written;
    };
    // The 7.0 stored as LTSCALE must not appear in any of the rows: the scale comes from the sheet
    // header, and a zero there is written as 1.0. ORTHOMODE, in contrast, does come from
    // headerVars.
    for (const Case c : {Case{0.0, "1.0"}, Case{2.5, "2.5"}, Case{1.0, "1.0"}}) {
        CDwgDatabase database;
        FixSources(database);
        database.headerVars.AddReal(40, "LTSCALE", 7.0);
        database.headerVars.AddShort(70, "ORTHOMODE", 1);
        SetSheetLinetypeScale(database, c.sheetScale);
        const DxfGroups groups = WrittenHeader(database, 1);
        EXPECT_EQ(VariableGroups(groups, "$LTSCALE"), (DxfGroups{{40, c.written}}));
        EXPECT_EQ(VariableGroups(groups, "$ORTHOMODE"), (DxfGroups{{70, "     1"}}));
    }
}

TEST(DxfHeaderSection, R13HandSeedStaysClearOfThePolylineHandles) {
    struct Case {
        const char* name;
        int version;
        const char* seed; // nullptr: none stored
        std::vector<int> lwPolylines;
        std::vector<int> fixedTypePolylines;
        const char* written;
    };
    // In R13 the seed moves on by one, and by points + 1 for each polyline. From the default
    // FFFFFFFF, polylines of 4 and 7 points give 5 + 8 + 1 = 14, hence 10000000D; the stored 1A
    // with 4 points gives 1A + 6 = 20. Polylines of the fixed type count just where there are none
    // of the class type: 2 and 0 points move 10 to 15, but the 50 points beside a class-type
    // polyline add nothing.
    const Case cases[] = {
        {"no polylines", 0, nullptr, {}, {}, "100000000"},
        {"4 and 7 points", 0, nullptr, {4, 7}, {}, "10000000D"},
        {"stored seed", 0, "1A", {4}, {}, "20"},
        {"fixed type alone", 0, "10", {}, {2, 0}, "15"},
        {"fixed type beside class type", 0, "10", {1}, {50}, "13"},
        {"R14 keeps the seed", 1, "1A", {4, 7}, {}, "1A"},
        {"R2000 default", 2, nullptr, {4}, {}, "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDwgDatabase database;
        FixSources(database);
        if (c.seed != nullptr) {
            database.headerVars.AddText(5, "HANDSEED", c.seed);
        }
        for (int points : c.lwPolylines) {
            AddLwPolyline(database, points);
        }
        for (int points : c.fixedTypePolylines) {
            AddLwPolyline(database, points, dwg::DwgTypeLwPolylineFixed);
        }
        EXPECT_EQ(VariableGroups(WrittenHeader(database, c.version), "$HANDSEED"),
                  (DxfGroups{{5, c.written}}));
    }
}

TEST(DxfHeaderSection, FailsWhereTheSectionCannotBeWritten) {
    struct Case {
        const char* name;
        int version;
        const char* seed;
    };
    // The seeds fail for different reasons: two are zero, one has 32 digits F and would overflow
    // when moved on, and one is 17 bytes long. The last row has a good seed, so that the version
    // alone is to blame.
    const Case cases[] = {
        {"empty seed", 0, "0"},
        {"seed of two zero digits", 0, "00"},
        {"seed that cannot grow", 0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {"seed longer than a handle", 0, "0102030405060708090A0B0C0D0E0F1011"},
        {"unknown version", 3, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDwgDatabase database;
        FixSources(database);
        database.headerVars.AddText(5, "HANDSEED", c.seed);
        // The failure comes after the section has been opened: HEADER is in the file, but the
        // closing ENDSEC is not. A caller must therefore go by the result and not by the file
        // being there.
        const DxfGroups groups = WrittenHeader(database, c.version, -1);
        ASSERT_GE(groups.size(), 2u);
        EXPECT_EQ(groups[1], (std::pair<int, std::string>{2, "HEADER"}));
        EXPECT_NE(groups.back(), (std::pair<int, std::string>{0, "ENDSEC"}));
    }

    CDxfStream full;
    full.SetVersion(2);
    // On Linux this device opens like a file and refuses the data with a "no space" error. Opening
    // must succeed, so the -1 below comes from the writing.
    ASSERT_EQ(full.Open("/dev/full", "wt"), 0);
    CDwgDatabase database;
    EXPECT_EQ(database.WriteDxfHeaderSection(full), -1);
}

// The section ezdxf reads back, one file a version with the HEADER section and the EOF alone.
TEST(DxfHeaderSection, EzdxfReadsTheVariablesWritten) {
    struct Case {
        int version;
        const char* acadVer;
        const char* handSeed;
    };
    // R13 moves the seed 2F on by seven: past the five VERTEXes and the SEQEND of the POLYLINE
    // that the LWPOLYLINE of five points becomes.
    const Case cases[] = {{0, "AC1012", "36"}, {1, "AC1014", "2F"}, {2, "AC1015", "2F"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acadVer);
        CDwgDatabase database;
        FixSources(database);
        auto& vars = database.headerVars;
        vars.AddReal(10, "EXTMIN", 1.5);
        vars.AddReal(20, "EXTMIN", -2.25);
        vars.AddReal(30, "EXTMIN", 0.0);
        vars.AddReal(10, "EXTMAX", 100.0);
        vars.AddReal(20, "EXTMAX", 200.5);
        vars.AddReal(30, "EXTMAX", 3.0);
        vars.AddText(5, "HANDSEED", "2F");
        database.NormalizeHeaderVars();
        // The scale is set here and not among the variables above, so the LTSCALE=2.5 that ezdxf
        // reports shows that the value from the sheet header reached the file.
        SetSheetLinetypeScale(database, 2.5);
        AddLwPolyline(database, 5);

        const std::string path = dwg_test::TestFilePath(std::string(c.acadVer) + ".dxf");
        {
            CDxfStream stream;
            stream.SetVersion(c.version);
            ASSERT_EQ(stream.Open(path, "wt"), 0);
            ASSERT_EQ(database.WriteDxfHeaderSection(stream), 0);
            // The section alone is not a whole DXF file; the EOF group closes it for the reader.
            // The stream's block ends right after, before the script opens the file.
            ASSERT_EQ(stream.WriteGroupText(0, "EOF"), 0);
        }
        const std::string command = "/usr/bin/python3 '" + test_support::TestDataFolder() +
                                    "/exchange/dwg/dxffile/check_dxf_header.py' '" + path + "'";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        // The output is read to its end before pclose, which waits for the script and returns its
        // exit status. If the script fails, the text it printed becomes the message.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        EXPECT_EQ(pclose(pipe), 0) << output;
        std::remove(path.c_str());
        EXPECT_EQ(output, std::string("ACADVER=") + c.acadVer +
                              "\nEXTMIN=1.5,-2.25,0\nEXTMAX=100,200.5,3\nLTSCALE=2.5\n"
                              "HANDSEED=" +
                              c.handSeed + "\naudit errors=0\n");
    }
}

} // namespace
