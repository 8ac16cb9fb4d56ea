#include "cam/command_text.h"

#include <gtest/gtest.h>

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
