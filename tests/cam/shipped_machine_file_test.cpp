// The machine file that ships with the program: every machine loads, every dialect is there,
// the preview machine writes what the viewer reads, and the G-code mill writes what common
// hobby controllers accept.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "cam/machine_file.h"
#include "cam/template_format.h"
#include "platform/cp932.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

const std::filesystem::path ShippedFile = (test_support::SourceFolder() + "/resources/CORVEX.PCT");

// The index counts from 1. Failures here are not fatal, so after one the caller still gets a set,
// possibly an unfilled one, and its own checks may fail too.
MachineCommandSet LoadEntry(int index) {
    std::string entry;
    EXPECT_TRUE(ReadMachineEntry(ShippedFile, MachineListSection, index, entry, 256)) << index;
    MachineCommandSet set;
    MachineLoadError error;
    EXPECT_TRUE(LoadMachineCommands(ShippedFile, entry, set, &error)) << error.Message();
    return set;
}

// Machine units per millimetre: the span between window[0] and window[2] divided by window[4]. A
// span of 4000 over 400 would give 10, and NcJob would then send -12.5 mm as -125.
double Scale(const MachineCommandSet& set) {
    return (set.window[2] - set.window[0]) / set.window[4];
}

// The commands an NC job of one plunge, one cut, two arcs and a return sends, in the order the
// generator sends them, with the values in machine units.
std::string NcJob(const MachineCommandSet& set) {
    const double s = Scale(set);
    const TemplateArg escape = RealArg(10 * s);
    const TemplateArg approach = RealArg(1 * s);
    const TemplateArg x = RealArg(-12.5 * s);
    const TemplateArg y = RealArg(40.125 * s);
    const TemplateArg zero = RealArg(0);
    std::string out;
    // Only joins the formatted texts and adds nothing between them, so the line ends that Lines
    // splits at have to come from the machine file's templates.
    auto emit = [&out](const std::string& text, std::vector<TemplateArg> args) {
        out += FormatTemplate(text, args);
    };
    emit(set.init1Com, {escape});
    emit(set.init2Com, {RealArg(12000)});
    emit(set.penUpComsub, {escape});
    emit(set.toolChange[1], {IntArg(1), IntArg(1), RealArg(12000)});
    emit(set.penUpComsub2, {});
    emit(set.penDownComsub, {x, y});
    emit(set.penZPosCom, {escape});
    emit(set.penZPosCom, {approach});
    emit(set.penDownComsub2, {});
    emit(set.zSpeed, {IntArg(300)});
    // The depth is passed as a positive number. The mill test expects "G01Z-2.500" from it, so the
    // minus sign has to come from the template.
    emit(set.penChange, {RealArg(2.5 * s)});
    emit(set.penSpeed, {IntArg(600)});
    emit(set.penDownCom, {zero, y});
    // Taking the last two values as the centre's offset from the arc's start, the first arc runs
    // from (0, 40.125) to (-12.5, 40.125) around x = -6.25. The second returns around the same
    // centre, because -12.5 + 6.25 is -6.25 again. Together they close a circle of radius 6.25, so
    // both arc templates get consistent geometry.
    emit(set.circleCom1, {x, y, RealArg(-6.25 * s), zero});
    emit(set.circleCom2, {zero, y, RealArg(6.25 * s), zero});
    emit(set.penUpCom, {escape, x, y});
    emit(set.endComsub, {});
    emit(set.penUpComsub, {escape});
    emit(set.penDownComsub, {zero, zero});
    emit(set.endComsub2, {escape});
    emit(set.endCom, {});
    return out;
}

// The number stays text, because the tests check how it is written, decimals included, and not
// just its value.
struct Word {
    char letter;
    std::string number;
};

// The words of a block written without separators; nullopt when the block is not only words of
// an upper-case letter and a number.
std::optional<std::vector<Word>> Words(const std::string& block) {
    // "G00X-12.500" becomes G with "00" and X with "-12.500". An empty block gives an empty list,
    // which is different from nullopt and passes as valid.
    std::vector<Word> words;
    for (char c : block) {
        if (c >= 'A' && c <= 'Z') {
            words.push_back({c, ""});
        } else if (!words.empty() &&
                   std::string_view("-+.0123456789").find(c) != std::string::npos) {
            words.back().number.push_back(c);
        } else {
            // Reached by a space, a lower-case letter or a carriage return, and also by a digit
            // that comes before the first letter.
            return std::nullopt;
        }
    }
    // A letter without a number, such as the G in "GX1", is refused only here. Callers rely on
    // this, because HasDecimals reads the first character of the number.
    for (const Word& word : words) {
        if (word.number.empty()) {
            return std::nullopt;
        }
    }
    return words;
}

bool IsLength(char letter) {
    return std::string_view("XYZIJ").find(letter) != std::string::npos;
}

// A number with a sign at most in front and exactly the given count of decimals.
bool HasDecimals(const std::string& number, size_t decimals) {
    // For "-12.500" the digits start at 1, the point is at 3 and 7 - 3 - 1 leaves three decimals.
    // At least one digit is needed before the point, so "-.500" is refused.
    const size_t point = number.find('.');
    const size_t digitsFrom = number.front() == '-' ? 1 : 0;
    return point != std::string::npos && point > digitsFrom &&
           number.size() - point - 1 == decimals &&
           number.find_first_not_of("0123456789.", digitsFrom) == std::string::npos;
}

// A line feed at the very end adds no empty last line, so the last element is the job's last
// block. A carriage return would stay in the line and make Words refuse it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The list order matters as well as the names, since the other tests pick machines by index. Index
// 1 is expected[0]. The last name is converted because the model names are compared as CP932
// bytes.
TEST(ShippedMachineFile, ListsTheVendorModelsAndAllLoad) {
    const std::vector<std::string> expected = {"G-code NC mill", "PNZ-630", "VKT-710A", "TLQ-220",
                                               *platform::Utf8ToCp932("汎用彫刻機")};
    ASSERT_EQ(ListMachineModels(ShippedFile), expected);
    for (int index = 1; index <= static_cast<int>(expected.size()); ++index) {
        EXPECT_EQ(LoadEntry(index).model, expected[static_cast<size_t>(index - 1)]);
    }
}

// The sets drop duplicates, so the five machines together must cover communication types 0, 1 and
// 3 and exactly three dialects. A scale of zero or less would collapse or mirror every coordinate,
// so it is checked for each machine.
TEST(ShippedMachineFile, HoldsEveryDialect) {
    std::set<int> comtypes;
    std::set<MachineDialect> dialects;
    for (int index = 1; index <= 5; ++index) {
        const MachineCommandSet set = LoadEntry(index);
        comtypes.insert(set.comtype);
        dialects.insert(set.Dialect());
        EXPECT_GT(Scale(set), 0) << set.model;
        EXPECT_FALSE(set.penDownCom.empty()) << set.model;
    }
    EXPECT_TRUE(comtypes.contains(0));
    EXPECT_TRUE(comtypes.contains(1));
    EXPECT_TRUE(comtypes.contains(3));
    EXPECT_EQ(dialects.size(), 3u);
}

// The model name ties PreviewMachineIndex to the right entry, so reordering the machine file
// without changing the constant fails here. With a scale of exactly 1 the job's numbers are plain
// millimetres.
TEST(ShippedMachineFile, PreviewWritesWhatTheViewerReads) {
    const MachineCommandSet preview = LoadEntry(PreviewMachineIndex);
    EXPECT_EQ(preview.model, "PNZ-630");
    EXPECT_EQ(preview.Dialect(), MachineDialect::Nc1);
    EXPECT_EQ(Scale(preview), 1.0);
    // One block per line, words without separators, lengths with a decimal point (millimetres).
    const std::vector<std::string> lines = Lines(NcJob(preview));
    // Fatal, because lines.back() below must not be called on an empty list.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        const std::optional<std::vector<Word>> words = Words(line);
        ASSERT_TRUE(words) << line;
        for (const Word& word : *words) {
            // Reads as "if it is a length, it has a point". This holds for zero too: the return to
            // the origin may not be written as X0.
            EXPECT_TRUE(!IsLength(word.letter) || word.number.find('.') != std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(lines.back(), "M30");
}

// Runs the same job as the preview test but is stricter about the words. Codes are compared as
// text, so "G0" would fail although "G00" is listed.
TEST(ShippedMachineFile, MillWritesGCodeForHobbyControllers) {
    const MachineCommandSet mill = LoadEntry(1);
    EXPECT_EQ(mill.Dialect(), MachineDialect::Nc1);
    EXPECT_EQ(mill.atc, 0);
    // Only words both common controllers know, at most one motion word per block, short blocks.
    const std::set<std::string> codes = {"G00", "G01", "G02", "G03", "G17",
                                         "G21", "G90", "M03", "M05", "M30"};
    const std::string job = NcJob(mill);
    for (const std::string& line : Lines(job)) {
        const std::optional<std::vector<Word>> words = Words(line);
        ASSERT_TRUE(words) << line;
        EXPECT_LE(line.size(), 70u) << line;
        int motions = 0;
        for (const Word& word : *words) {
            const std::string text = word.letter + word.number;
            if (word.letter == 'G' || word.letter == 'M') {
                EXPECT_TRUE(codes.contains(text)) << line;
                // Adds 1 for a motion word and 0 for any other code. G17, G21 and G90 may
                // therefore share a block with a motion, but two motions may not.
                motions += text == "G00" || text == "G01" || text == "G02" || text == "G03";
            } else if (IsLength(word.letter)) {
                EXPECT_TRUE(HasDecimals(word.number, 3)) << line;
            } else if (word.letter == 'F') {
                EXPECT_TRUE(HasDecimals(word.number, 1)) << line;
            } else {
                // Whatever is not a code, a length or a feed has to be the spindle speed, written
                // in digits only, without sign or point.
                EXPECT_EQ(word.letter, 'S') << line;
                EXPECT_EQ(word.number.find_first_not_of("0123456789"), std::string::npos) << line;
            }
        }
        EXPECT_LE(motions, 1) << line;
    }
    // The line feed in each searched text makes sure that the block ends there. "F600.0" comes
    // from the integer argument 600, so the template has to print a whole number with one decimal.
    EXPECT_NE(job.find("G01Z-2.500\n"), std::string::npos) << job;
    EXPECT_NE(job.find("G00X-12.500Y40.125\n"), std::string::npos) << job;
    EXPECT_NE(job.find("F600.0\n"), std::string::npos) << job;
}

} // namespace
} // namespace cam
