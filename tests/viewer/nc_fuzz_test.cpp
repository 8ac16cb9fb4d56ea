// Random and mutated NC text must always be read to its end: no crash, no hang, every word and
// every element finite.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "tests/viewer/path_recorder.h"
#include "viewer/nc_block.h"
#include "viewer/nc_input.h"
#include "viewer/nc_reader.h"
#include "viewer/path_elements.h"

namespace viewer {
namespace {

// Arcs by centre and by radius, plane and unit changes, drilling cycles and a skipped line:
// mutations start from text that reaches far into the reader, where random bytes seldom get.
const std::string SeedProgram = "%\r\n(SEED)\r\nG21G90G17\r\nG00X0.Y0.Z5.\r\nM06T2\r\n"
                                "G01Z-1.F300\r\nX20.\r\nG02X30.Y10.I0.J10.\r\nG03X20.Y20.R10.\r\n"
                                "G03X0.Y20.R-10.\r\n/G01X5.\r\nG18G02X10.Z5.I5.\r\nG19G03Y5.R3.\r\n"
                                "G17G91G99G81X5.Y5.Z-2.R1.K4\r\nG90G98G82X15.Z-3.\r\n"
                                "G51P1.5X1.Y1.\r\nG83X1.Y1.Z-4.\r\nG50\r\nG04X2.\r\n"
                                "G20G01X1.Y1\r\nG21\r\nM30\r\n";

// Bytes that mean something to the reader come often, every other byte now and then.
char RandomByte(std::mt19937& random) {
    static const std::string Meaningful = "GXYZIJKRMTPNF%gx()/.-+0123456789 \t\r\n;";
    std::uniform_int_distribution<int> pick(0, 9);
    if (pick(random) == 0) {
        // Drawn as int, since the standard distribution is not defined for char types.
        return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    std::uniform_int_distribution<size_t> index(0, Meaningful.size() - 1);
    return Meaningful[index(random)];
}

std::string RandomText(std::mt19937& random) {
    std::string text(std::uniform_int_distribution<size_t>(0, 400)(random), '\0');
    for (char& c : text) {
        c = RandomByte(random);
    }
    return text;
}

std::string Mutate(std::string text, std::mt19937& random) {
    int edits = std::uniform_int_distribution<int>(1, 8)(random);
    // An erase can leave nothing, and size() - 1 would then wrap round, so the loop ends on empty
    // text.
    for (int i = 0; i < edits && !text.empty(); ++i) {
        size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(random);
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            text[at] = RandomByte(random);
            break;
        case 1:
            text.insert(at, 1, RandomByte(random));
            break;
        case 2:
            text.erase(at, std::uniform_int_distribution<size_t>(1, 20)(random));
            break;
        default:
            text.insert(at, text.substr(at, std::uniform_int_distribution<size_t>(1, 40)(random)));
            break;
        }
    }
    return text;
}

// Reads the text twice, first block by block and then through the whole interpreter. A failed
// ASSERT leaves just this function, so a caller that would go on has to look at HasFatalFailure.
void ExpectReadSafely(const std::string& text) {
    NcMemoryInput blocks(text);
    NcBlock block;
    size_t calls = 0;
    while (ReadNcBlock(block, blocks) == NcBlockRead) {
        // A block takes at least one byte, so a text of n bytes holds at most n blocks; going past
        // that means a loop without progress.
        ASSERT_LE(++calls, text.size()) << "the reader must consume input on every block";
        ASSERT_LE(static_cast<size_t>(block.WordCount()), MaxNcBlockWords);
        for (int i = 0; i < block.WordCount(); ++i) {
            ASSERT_TRUE(std::isfinite(block.Word(i)->value));
        }
    }

    testing::PathRecorder elements;
    testing::ErrorRecorder errors;
    NcReaderSettings settings;
    settings.arcDivisionCount = 3;
    NcReader reader(elements, errors, settings);
    NcMemoryInput program(text);
    // Even nonsense counts as a program read to its end, without an error code.
    ASSERT_EQ(reader.InterpretNcProgram(program), NcReadDone);
    EXPECT_TRUE(errors.m_codes.empty());
    for (const model::ElementRecord& r : elements.m_records) {
        ASSERT_TRUE(HasFiniteGeometry(r));
        ASSERT_GE(r.pen, 1);
        ASSERT_LE(r.pen, 12);
    }
}

TEST(NcReaderFuzz, RandomAndMutatedProgramsAreReadToTheEnd) {
    // The fixed seed gives the same programs again on a later run with the same standard library.
    std::mt19937 random(20240611);
    // The deadline keeps a slow machine from running long; it is looked at between programs and
    // does not end a read that hangs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 8000 && std::chrono::steady_clock::now() < deadline; ++i) {
        std::string text = i % 2 == 0 ? RandomText(random) : Mutate(SeedProgram, random);
        // PrintToString escapes control bytes, so the failing text can be read from the log.
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectReadSafely(text);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(NcReaderFuzz, LongRunsOfOneByteEnd) {
    const size_t length = 1 << 20;
    // A run holds the reader in one state for a mebibyte, such as an unclosed comment for '(' or a
    // number that does not end for '1'.
    for (char c : {'(', '/', '1', '\r', '%', ' ', '\xFF'}) {
        SCOPED_TRACE(static_cast<int>(c));
        ExpectReadSafely(std::string(length, c));
    }
    std::string words;
    // One line of 524288 words without a line break, to go on far past the word limit of a block.
    for (size_t i = 0; i < length / 2; ++i) {
        words += "G1";
    }
    ExpectReadSafely(words);
}

} // namespace
} // namespace viewer
