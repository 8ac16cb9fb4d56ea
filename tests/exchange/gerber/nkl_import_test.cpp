/*
 * Feeds byte strings through an in-memory source to the NKL token reader and importer, then
 * compares tokens, element records and result codes. The command table goes through Imported,
 * which runs ImportNklStream with default heads and lets Describe shorten each record to a string,
 * so a row pairs a whole file with its records. The tests of heads, read errors, the line budget
 * and random bytes call ImportNklStream themselves because they need the result code or the raw
 * fields. One test goes through ImportNklFile and a real folder.
 */
#include "exchange/gerber/nkl_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace exchange {
namespace {

// Bytes from memory; with a failure position the read fails there.
class MemorySource : public NklByteSource {
public:
    // The default position is the largest size_t, which m_next cannot reach here, so such a source
    // never fails.
    explicit MemorySource(std::string bytes, size_t failAt = std::string::npos)
        : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    int Get() override {
        // Tested before the end of the data, so position 0 fails on the very first read. m_next
        // stays where it is, and each later read fails as well.
        if (m_next >= m_failAt) {
            m_failed = true;
            return End;
        }
        // The cast keeps bytes from 0x80 up at 128 to 255; where char is signed they would come
        // out negative.
        return m_next < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_next++]) : End;
    }
    bool Failed() const override { return m_failed; }

private:
    std::string m_bytes;
    size_t m_failAt;
    size_t m_next = 0;
    bool m_failed = false;
};

// Collects tokens until the reader returns something other than 0. The source made here has no
// failure position, so the loop stops at the end of the bytes and not at a read error.
std::vector<std::string> Tokens(const std::string& bytes) {
    MemorySource source(bytes);
    NklTokenReader reader(source);
    std::vector<std::string> tokens;
    while (reader.NextNklToken() == 0) {
        tokens.push_back(reader.Token());
    }
    return tokens;
}

// One path record in short: "cut (x1,y1)-(x2,y2) d=depth f=cut v=plunge" for a pen-2 line,
// "move (x1,y1)-(x2,y2) up=escape" for a pen-6 line; millimetres.
std::string Describe(const model::ElementRecord& r) {
    // The stream prints six significant digits, so a coordinate such as 0.1 matches its text even
    // when the double is off in the last places.
    std::ostringstream out;
    const model::LineTail& l = r.line;
    // Any pen other than 2 is described as a move; the exact pen numbers are compared in
    // LinesCarryTheirHeadsAsIs.
    bool cutting = r.pen == 2;
    out << (cutting ? "cut" : "move") << " (" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2
        << ")";
    if (cutting) {
        out << " d=" << l.depth << " f=" << l.cutSpeed << " v=" << l.plungeSpeed;
    } else {
        // A move keeps its escape height in the same depth field that holds the cutting depth of a
        // cut.
        out << " up=" << l.depth;
    }
    return out.str();
}

std::vector<std::string> Imported(const std::string& bytes) {
    MemorySource source(bytes);
    std::vector<model::ElementRecord> lines;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(ImportNklStream(source, lines, NklLineHeads{}), NklImportDone);
    std::vector<std::string> records;
    for (const model::ElementRecord& line : lines) {
        records.push_back(Describe(line));
    }
    return records;
}

TEST(NklTokenTest, TokensFollowTheSeparatorSignAndPointRules) {
    struct Case {
        std::string input;
        std::vector<std::string> tokens;
    };
    // A sign or a second point starts a new number, so 1-2+3 gives three tokens and 12.5.3 gives
    // 12.5 and .3. A sign straight after a sign replaces it, but a blank between sign and digit
    // keeps them apart. Blanks, commas, control bytes and bytes from 0x80 up only separate, while
    // each semicolon is a token. A token holds at most 255 characters; the rest of a run of 300
    // becomes a second token of 45.
    const std::vector<Case> cases = {
        {"PA100,200;", {"PA", "100", "200", ";"}},
        {"!ZZ10 ^PA-5", {"!ZZ", "10", "^PA", "-5"}},
        {"- 5", {"-", "5"}},
        {"--5", {"-5"}},
        {"-+5", {"+5"}},
        {"12.5.3", {"12.5", ".3"}},
        {"1-2+3", {"1", "-2", "+3"}},
        {".-", {".", "-"}},
        {"-.5", {"-.5"}},
        {"5;6", {"5", ";", "6"}},
        {"5a", {"5", "a"}},
        {"ab12cd", {"ab", "12", "cd"}},
        {"ab;;cd", {"ab", ";", ";", "cd"}},
        {" \t\r\n,,;", {";"}},
        {std::string("A\x80"
                     "B\xff"
                     "C\x01"
                     "D",
                     7),
         {"A", "B", "C", "D"}},
        {std::string("1\x80"
                     "2",
                     3),
         {"1", "2"}},
        {"", {}},
        {",,  ", {}},
        {std::string(300, 'W'), {std::string(255, 'W'), std::string(45, 'W')}},
        {std::string(300, '7'), {std::string(255, '7'), std::string(45, '7')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Tokens(c.input), c.tokens);
    }
}

TEST(NklTokenTest, NumberValuesAreTruncatedTowardZeroAndSaturate) {
    // A sign or point without digits counts as 0, and values beyond the 32-bit range stop at its
    // ends. The fraction is cut off, not rounded: -12.9 gives -12.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"12.7", 12},
        {"-0.5", 0},
        {"-12.9", -12},
        {"-", 0},
        {"+", 0},
        {".", 0},
        {"+7", 7},
        {".3", 0},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [token, value] : cases) {
        SCOPED_TRACE(token);
        EXPECT_EQ(NklNumberValue(token), value);
    }
    EXPECT_TRUE(IsNklNumberChar('+') && IsNklNumberChar('-') && IsNklNumberChar('.') &&
                IsNklNumberChar('0') && IsNklNumberChar('9'));
    EXPECT_FALSE(IsNklNumberChar('a') || IsNklNumberChar(';') || IsNklNumberChar(','));
}

// Coordinates and heights in the file are hundredths of a millimetre, so PD100,0 ends at x = 1. A
// record appears only when x or y changes; a pure change of height just updates the state for the
// next line.
TEST(NklImportTest, CommandsMakeCuttingAndConnectingLines) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> records;
    };
    // In the row on the plunge speed, V20 applies to the plunge to -100, which makes no line, and
    // V30 to the cut that follows; its record therefore has f=30 and v=20. PA and the 3-D moves
    // choose between cut and move by height: at -30 PA cuts, at 0 it moves. PD and D cut even at
    // depth 0. A pen-up height of -30 is recorded as up=0.3, without its sign.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"pen heights, a move to the current point, two moves of one PD",
         "IN;@-50,100;PU0,0;PD100,0,100,100;PU;",
         {"cut (0,0)-(1,0) d=-0.5 f=10 v=10", "cut (1,0)-(1,1) d=-0.5 f=10 v=10"}},
        {"PU; lifts the tool to the pen-up height",
         "@-50,100;PD100,0;PU;PA0,0;",
         {"cut (0,0)-(1,0) d=-0.5 f=10 v=10", "move (1,0)-(0,0) up=1"}},
        {"PA follows the height",
         "PA100,100;!ZM-30;PA0,0;",
         {"move (0,0)-(1,1) up=0", "cut (1,1)-(0,0) d=-0.3 f=10 v=10"}},
        {"PR; makes PD relative",
         "PA50,50;PR;PD10,10;",
         {"move (0,0)-(0.5,0.5) up=0", "cut (0.5,0.5)-(0.6,0.6) d=0 f=10 v=10"}},
        {"PA; makes PD absolute",
         "PA50,50;PR;PA;PD10,10;",
         {"move (0,0)-(0.5,0.5) up=0", "cut (0.5,0.5)-(0.1,0.1) d=0 f=10 v=10"}},
        {"3-D moves: a plunge sets the plunge speed",
         "V20;Z0,0,-100;V30;Z100,0,-100;",
         {"cut (0,0)-(1,0) d=-1 f=30 v=20"}},
        {"3-D moves in relative mode",
         "PR;!ZZ100,0,-50;Z0,0,-50;Z100,0,0;Z0,0,200;",
         {"cut (0,0)-(1,0) d=-0.5 f=10 v=10", "cut (1,0)-(2,0) d=-1 f=10 v=10"}},
        {"3-D move above the work", "Z100,0,20;", {"move (0,0)-(1,0) up=0.2"}},
        {"a word takes over the numbers read before it",
         "J 5,6 D;",
         {"cut (0,0)-(0.05,0.06) d=0 f=10 v=10"}},
        {"numbers left over are dropped at ;",
         "D10,10,20;M0,0;",
         {"cut (0,0)-(0.1,0.1) d=0 f=10 v=10", "move (0.1,0.1)-(0,0) up=0"}},
        {"lower-case words are not commands", "pa100,100;pd0,0;", {}},
        {"I and R are relative and leave the mode relative",
         "I100,0R0,100PD100,0;",
         {"cut (0,0)-(1,0) d=0 f=10 v=10", "move (1,0)-(1,1) up=0",
          "cut (1,1)-(2,1) d=0 f=10 v=10"}},
        {"M and D are absolute",
         "PR;M100,100;PD10,0;",
         {"move (0,0)-(1,1) up=0", "cut (1,1)-(0.1,0) d=0 f=10 v=10"}},
        {"M and R take the pen-up height, D the pen-down depth",
         "@-20,-30;M100,0;D0,0;",
         {"move (0,0)-(1,0) up=0.3", "cut (1,0)-(0,0) d=-0.2 f=10 v=10"}},
        {"H goes home without a line", "M100,100;H;D0,0;", {"move (0,0)-(1,1) up=0"}},
        {"speeds, and DF restores them",
         "@-20;F7,9;V8;D100,0;DF;D0,0;",
         {"cut (0,0)-(1,0) d=-0.2 f=7 v=8", "cut (1,0)-(0,0) d=0 f=10 v=10"}},
        {"VS without a number, and ^VS",
         "F7;VS;D100,0;^VS5;D0,0;",
         {"cut (0,0)-(1,0) d=0 f=10 v=10", "cut (1,0)-(0,0) d=0 f=5 v=10"}},
        {"!VZ of 0 gives 1", "!VZ0;Z0,0,-10;Z100,0,-10;", {"cut (0,0)-(1,0) d=-0.1 f=1 v=1"}},
        {"!ZO lowers nothing, at once", "!ZM-40;!ZO;PA100,0;", {"move (0,0)-(1,0) up=0"}},
        {"IN; sets Z to 0", "!ZM-40;IN;PA100,0;", {"move (0,0)-(1,0) up=0"}},
        {"!ZM is relative in relative mode",
         "!ZM-40;PR;!ZM30;PA100,0;",
         {"cut (0,0)-(1,0) d=-0.1 f=10 v=10"}},
        {"!PZ sets only the heights given",
         "!PZ-10,40;!PZ-70;PD100,0;PU0,0;",
         {"cut (0,0)-(1,0) d=-0.7 f=10 v=10", "move (1,0)-(0,0) up=0.4"}},
        {"^ forms",
         "^PA100,0;^PR0,100;^PD;^PU;",
         {"move (0,0)-(1,0) up=0", "move (1,0)-(1,1) up=0"}},
        {"a lone sign is 0", "D-,5;", {"cut (0,0)-(0,0.05) d=0 f=10 v=10"}},
        {"an incomplete move at the end is dropped", "D100", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is a new import, so it starts at (0,0) in absolute mode with heights of 0 and
        // speeds of 10.
        EXPECT_EQ(Imported(c.file), c.records);
    }
}

TEST(NklImportTest, LinesCarryTheirHeadsAsIs) {
    // Some of these values must reach the lines and others must not: reserved, cutOrder and
    // cutSequence are copied, while the layer comes out as 0 and pen 11 gives way to 6 or 2.
    NklLineHeads heads;
    heads.current.reserved = 9;
    heads.current.layer = 5;
    heads.current.cutOrder = 4;
    heads.current.cutSequence = 3;
    heads.current.pen = 11;
    heads.connectingLineType = 2;
    heads.connectingLinePitch = 7.5;
    MemorySource source("@-10;M100,0;D100,100;");
    // One record is there beforehand, marked with pen 12, to show that the import appends and
    // leaves earlier records alone.
    std::vector<model::ElementRecord> lines(1);
    lines[0].pen = 12;
    ASSERT_EQ(ImportNklStream(source, lines, heads), NklImportDone);
    // Fatal on a wrong count, since the loop below indexes up to lines[2].
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pen, 12);
    struct Expected {
        uint8_t pen;
        uint8_t lineType;
        double pitch;
    };
    // M makes the first new line, a connecting one with the line type and pitch from the heads; D
    // makes the second, a cut whose type and pitch are 0.
    const Expected expected[] = {{6, 2, 7.5}, {2, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const model::ElementRecord& r = lines[i + 1];
        EXPECT_EQ(r.state, model::StateLive);
        EXPECT_EQ(r.type, model::ElementType::Line);
        EXPECT_EQ(r.pen, expected[i].pen);
        EXPECT_EQ(r.lineType, expected[i].lineType);
        EXPECT_EQ(r.line.pitch, expected[i].pitch);
        EXPECT_EQ(r.reserved, 9);
        EXPECT_EQ(r.layer, 0);
        EXPECT_EQ(r.cutOrder, 4);
        EXPECT_EQ(r.cutSequence, 3);
        EXPECT_EQ(r.work, 0);
        EXPECT_EQ(r.line.direction, 0);
    }
    // A connecting line carries no speeds, although the import has default speeds of 10 for cuts.
    EXPECT_EQ(lines[1].line.cutSpeed, 0);
    EXPECT_EQ(lines[1].line.plungeSpeed, 0);
}

TEST(NklImportTest, AReadErrorAddsNothingAndFails) {
    const std::string file = "PD0,0,100,0,100,100,0,100;PU0,0;";
    // The positions lie before the first byte, inside the first pair, after two complete pairs and
    // at the final semicolon. At the last one the whole PD command has been read, and still no
    // line may reach the caller.
    for (size_t failAt : {size_t{0}, size_t{3}, size_t{12}, file.size() - 1}) {
        SCOPED_TRACE(failAt);
        MemorySource source(file, failAt);
        std::vector<model::ElementRecord> lines;
        EXPECT_EQ(ImportNklStream(source, lines, NklLineHeads{}), NklImportFailed);
        EXPECT_TRUE(lines.empty());
    }
}

// A file that makes more lines than the budget is refused as a whole, and adds nothing.
TEST(NklImportTest, MoreLinesThanTheBudgetAddNothing) {
    // Starting from (0,0), the four pairs give four sides, the last one closing the square.
    const std::string square = "PD100,0,100,100,0,100,0,0;";
    // A budget equal to the number of lines is enough: 4 passes, 2 is refused.
    for (int64_t budget : {int64_t{2}, int64_t{4}}) {
        SCOPED_TRACE(budget);
        MemorySource source(square);
        NklLineHeads heads;
        heads.maxLines = budget;
        std::vector<model::ElementRecord> lines;
        EXPECT_EQ(ImportNklStream(source, lines, heads),
                  budget < 4 ? NklImportTooMuch : NklImportDone);
        EXPECT_EQ(lines.size(), budget < 4 ? 0u : 4u);
    }
}

TEST(NklImportTest, FilesAreOpenedAndReadFromDisk) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("nkl_import_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path file = folder / "square";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the import opens it.
    std::ofstream(file, std::ios::binary) << "IN;@-50,100;PD100,0,100,100;";
    std::vector<model::ElementRecord> lines;
    EXPECT_EQ(ImportNklFile(file.string(), lines), NklImportDone);
    EXPECT_EQ(lines.size(), 2u);
    std::vector<model::ElementRecord> missing;
    EXPECT_EQ(ImportNklFile((folder / "missing").string(), missing), NklImportFailed);
    // A folder opens but cannot be read.
    std::vector<model::ElementRecord> unreadable;
    EXPECT_EQ(ImportNklFile(folder.string(), unreadable), NklImportFailed);
    EXPECT_TRUE(unreadable.empty());
    // The checks above are all non-fatal, so a failed one does not skip this clean-up.
    fs::remove_all(folder);
}

// Any bytes are read to their end: the lines are finite and of the two kinds only.
TEST(NklImportTest, RandomAndMutatedFilesImportSafely) {
    const std::string seeds[] = {
        "IN;@-50,100;PU0,0;PD100,0,100,100;PU;PA1,2;!ZZ5,5,-5;^PR;I3,3;R-4,4;",
        "F5;V6;!VZ0;Z0,0,-100;Z100,0,-100;!ZM-30;PA0,0;DF;H;!PZ-1,2;J 5,6 D;",
    };
    // Command letters, separators, signs and digits make edits likely to hit real syntax; the last
    // two bytes lie outside ASCII.
    const std::string alphabet = "PADURIMZFVHJSWN!^@;,.+-0123456789 \n\x80\xff";
    // The fixed seed gives each run of the same build the same files, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = seeds[round % 2];
        // Every third round drops the seed text for 0 to 199 random bytes, which the edits below
        // may then change too.
        if (round % 3 == 0) {
            bytes.assign(random() % 200, '\0');
            for (char& c : bytes) {
                c = static_cast<char>(random() % 256);
            }
        }
        // Up to seven edits. The loop must stop once the text is empty, because the position is
        // taken modulo its size.
        for (int edits = random() % 8; edits > 0 && !bytes.empty(); --edits) {
            size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                bytes.insert(at, std::string(random() % 12, alphabet[random() % alphabet.size()]));
                break;
            default:
                bytes.erase(at, random() % 6);
                break;
            }
        }
        MemorySource source(bytes);
        std::vector<model::ElementRecord> lines;
        // Unknown words and stray bytes are no error to the importer, so the result has to be Done
        // for any content.
        ASSERT_EQ(ImportNklStream(source, lines, NklLineHeads{}), NklImportDone) << bytes;
        for (const model::ElementRecord& r : lines) {
            ASSERT_TRUE(r.pen == 2 || r.pen == 6) << bytes;
            ASSERT_TRUE(std::isfinite(r.line.x1) && std::isfinite(r.line.y1) &&
                        std::isfinite(r.line.x2) && std::isfinite(r.line.y2) &&
                        std::isfinite(r.line.depth))
                << bytes;
            // A move to the current point must not leave a line of zero length.
            ASSERT_TRUE(r.line.x1 != r.line.x2 || r.line.y1 != r.line.y2) << bytes;
        }
    }
}

} // namespace
} // namespace exchange
