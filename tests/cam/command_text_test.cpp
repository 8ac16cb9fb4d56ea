#include "cam/command_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cam {
namespace {

struct FillCase {
    const char* text;
    std::vector<TemplateArg> args;
    const char* expected;
};

TEST(CommandText, FillRoundsWholeUnitsHalfAwayFromZeroAndDropsTheSignOfZero) {
    const FillCase cases[] = {
        {"%.0lf", {RealArg(2.5)}, "3"},
        {"%.0lf", {RealArg(3.5)}, "4"},
        {"%.0lf", {RealArg(-2.5)}, "-3"},
        {"%.0lf", {RealArg(-0.4)}, "0"},
        {"%.0lf", {RealArg(-0.0)}, "0"},
        {"%.3lf", {RealArg(-0.0004)}, "0.000"},
        {"%.3lf", {RealArg(-0.0006)}, "-0.001"},
        {"%.3lf", {RealArg(2.0005)}, "2.001"},
        {"%f", {RealArg(-0.0)}, "0.000000"},
        {"%g", {RealArg(-0.0)}, "0"},
        {"%5.0f|", {RealArg(-0.2)}, "    0|"},
        // Each value is rounded for its own conversion; ints pass untouched.
        {"PU%.0lf,%.1lf;%d", {RealArg(10.5), RealArg(10.25), IntArg(-3)}, "PU11,10.2;-3"},
        // A conversion the formatter does not accept takes no value.
        {"%s%.0lf", {RealArg(0.5)}, "%s1"},
        {"100%%%.0lf", {RealArg(1.5)}, "100%2"},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(FillCommand(c.text, c.args), c.expected) << c.text;
    }
}

// A kept template gives every later fill the text a fresh one gives, whatever the values.
TEST(CommandText, KeptTemplatesFillAsFreshOnes) {
    CommandTemplates templates;
    const char* texts[] = {"G01X%.3lfY%.3lf\n", "PU%.0lf,%.0lf;", "%s%.0lf 100%%", "M06T%dS%.0lf"};
    for (int round = 0; round < 3; ++round) {
        for (const char* text : texts) {
            const std::vector<TemplateArg> args = {RealArg(round * 10.25 - 7.5),
                                                   RealArg(-0.0004 * round)};
            EXPECT_EQ(templates.Fill(text, args), FillCommand(text, args)) << text << round;
        }
    }
    // A text changed where it lies is read again.
    const std::vector<TemplateArg> value = {RealArg(1.25)};
    std::string changing = "X%.1lf;";
    EXPECT_EQ(templates.Fill(changing, value), "X1.2;");
    changing.replace(0, changing.size(), "Y%.2lf;");
    EXPECT_EQ(templates.Fill(changing, value), "Y1.25;");
}

TEST(CommandText, CollapsingTurnsEachDoublePercentIntoOne) {
    EXPECT_EQ(CollapsePercentSigns("%%\nG90%%%"), "%\nG90%%");
    EXPECT_EQ(CollapsePercentSigns("%%%%"), "%%");
    EXPECT_EQ(CollapsePercentSigns("M30"), "M30");
}

TEST(CommandText, ConversionIsFoundOutsideDoublePercents) {
    EXPECT_FALSE(HasConversion("M03\n"));
    EXPECT_FALSE(HasConversion("%%\n"));
    EXPECT_TRUE(HasConversion("M03S%.0lf\n"));
    EXPECT_TRUE(HasConversion("%%%d"));
    EXPECT_TRUE(HasConversion("50%"));
}

} // namespace
} // namespace cam
