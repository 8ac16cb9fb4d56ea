/*
 * Checks FormatTemplate, which fills numbers into printf-like templates, and CheckTemplate, which
 * answers nullopt for a template it accepts and a reason text for one it refuses. The two tables
 * pair a template with one value: FormatTemplate must give the same text as snprintf, and
 * CheckTemplate must accept the template for that kind of value. The other tests use fixed texts
 * for several values, a locale with a decimal comma, refused templates and templates filled
 * without a check.
 */
#include "cam/template_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "tests/support/comma_locale.h"

namespace cam {
namespace {

constexpr TemplateArgKind I = TemplateArgKind::Int;
constexpr TemplateArgKind D = TemplateArgKind::Real;

struct IntCase {
    const char* text;
    int value;
};

struct RealCase {
    const char* text;
    double value;
};

// The C library is the reference for every conversion the formatter accepts.
std::string CFormat(const char* text, int value) {
    // The longest row is "%f" of 1e300: 301 digits, the point and six decimals make 308
    // characters, so nothing is cut off at 512.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text, value);
    return buffer;
}

std::string CFormat(const char* text, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text, value);
    return buffer;
}

// The closing bar makes padding at the end visible. "%.0d" of 0 prints no digit at all, "%-08d" of
// 5 pads with blanks because the minus flag overrides the zero flag, and "%010.4d" of 12 gives six
// blanks and 0012 because a precision switches zero padding off.
const IntCase IntCases[] = {
    {"F%d\n", 600},  {"T%02d", 3},      {"%5d|", -42}, {"%-5d|", 42},    {"%05d", -42},
    {"%+d", 3},      {"% d", 3},        {"%+d", -3},   {"%.3d", 7},      {"%.0d|", 0},
    {"%8.3d|", -7},  {"%x", 255},       {"%X", 255},   {"%o", 8},        {"%u", -1},
    {"%ld", 123456}, {"%i", INT32_MIN}, {"%-08d|", 5}, {"%010.4d|", 12},
};

// Halves go to the even neighbour, so "%.0lf" gives 2 for 2.5 and 4 for 3.5. The sign survives on
// -0.4 and -0.0, and infinity is padded with blanks even under the zero flag.
const RealCase RealCases[] = {
    {"G00X%.3lfY", 12.3456},
    {"%.0lf", 2.5},
    {"%.0lf", 3.5},
    {"%.0lf", -0.4},
    {"%f", 1.0},
    {"%lf", -1234567.891},
    {"%e", 12345.678},
    {"%.2E", 0.000123},
    {"%g", 100000},
    {"%g", 1e6},
    {"%G", 1e-10},
    {"%.3g", 0.0001234},
    {"%.0g", 123},
    {"%8.2f|", -3.14159},
    {"%-8.2f|", 3.14159},
    {"%08.2f", -3.14159},
    {"%+.1f", 0},
    {"% .2f", 2},
    {"%.3f", -0.0},
    {"%f", 1e300},
    {"%.20f", 0.1},
    {"%f", std::numeric_limits<double>::infinity()},
    {"%05f|", -std::numeric_limits<double>::infinity()},
    {"%F", std::numeric_limits<double>::infinity()},
};

TEST(TemplateFormat, IntConversionsMatchTheCLibrary) {
    for (const IntCase& c : IntCases) {
        const std::vector<TemplateArg> args = {IntArg(c.value)};
        EXPECT_EQ(FormatTemplate(c.text, args), CFormat(c.text, c.value)) << c.text;
        const std::vector<TemplateArgKind> kinds = {I};
        EXPECT_EQ(CheckTemplate(c.text, kinds), std::nullopt) << c.text;
    }
}

TEST(TemplateFormat, RealConversionsMatchTheCLibrary) {
    for (const RealCase& c : RealCases) {
        const std::vector<TemplateArg> args = {RealArg(c.value)};
        EXPECT_EQ(FormatTemplate(c.text, args), CFormat(c.text, c.value)) << c.text;
        const std::vector<TemplateArgKind> kinds = {D};
        EXPECT_EQ(CheckTemplate(c.text, kinds), std::nullopt) << c.text;
    }
}

TEST(TemplateFormat, FillsSeveralValuesInOrderAndKeepsPercentSigns) {
    const std::vector<TemplateArg> args = {IntArg(2), RealArg(8000), IntArg(2)};
    EXPECT_EQ(FormatTemplate("M06T%dS%.0lf(%d) 100%%\n", args), "M06T2S8000(2) 100%\n");
    // A doubled percent sign takes no value, so an empty list is enough.
    EXPECT_EQ(FormatTemplate("%%\nG90\n", {}), "%\nG90\n");
    // Fewer conversions than values: the rest are not used.
    EXPECT_EQ(FormatTemplate("M03", args), "M03");
}

TEST(TemplateFormat, NumbersDoNotFollowTheLocale) {
    test_support::ScopedCommaLocale comma;
    // Without an active comma locale the test would pass even for a formatter that writes 1,500
    // here, so it must stop.
    ASSERT_TRUE(comma.Active());
    const std::vector<TemplateArg> args = {RealArg(1.5), RealArg(-2.25e-5)};
    EXPECT_EQ(FormatTemplate("X%.3lfY%g", args), "X1.500Y-2.25e-05");
}

TEST(TemplateFormat, CheckRefusesWhatCannotBeFilledSafely) {
    struct Case {
        const char* text;
        std::vector<TemplateArgKind> kinds;
    };
    const Case cases[] = {
        {"%s", {D}},     {"X%lfY%n", {D, D}}, {"%p", {D}},           {"%c", {I}},
        {"%*d", {I, I}}, {"%.*f", {I, D}},    {"%lld", {I}},         {"%hd", {I}},
        {"%Lf", {D}},    {"%#x", {I}},        {"%a", {D}},           {"%1$d", {I}},
        {"%d", {D}},     {"%lf", {I}},        {"%lf%lf%lf", {D, D}}, {"G90%", {}},
        {"%.3", {D}},    {"%200d", {I}},      {"%.999f", {D}},       {"%5%", {}},
        {"%d", {}},      {"%k", {I}},
    };
    for (const Case& c : cases) {
        EXPECT_NE(CheckTemplate(c.text, c.kinds), std::nullopt) << c.text;
    }
    EXPECT_EQ(CheckTemplate("", {}), std::nullopt);
    EXPECT_EQ(CheckTemplate("100%%\n", {}), std::nullopt);
    // Three kinds for two conversions: a surplus is no reason to refuse.
    const std::vector<TemplateArgKind> three = {D, D, D};
    EXPECT_EQ(CheckTemplate("G00X%.3lfY%.3lf", three), std::nullopt);
}

// The refusal quotes the whole conversion, also when it stops at a flag, width or precision.
TEST(TemplateFormat, RefusalNamesTheConversion) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"G00X%sY", "\"%s\""},  {"X%#xY", "\"%#x\""},     {"X%*dY", "\"%*d\""},
        {"X%.*fY", "\"%.*f\""}, {"X%200dY", "\"%200d\""}, {"X%.999lfY", "\"%.999lf\""},
        {"X%-*d", "\"%-*d\""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> reason = CheckTemplate(c.text, std::vector{D});
        ASSERT_TRUE(reason) << c.text;
        // Only the start of the reason is compared. The letters around the conversion must stay
        // out of the quote.
        EXPECT_TRUE(reason->starts_with(c.quoted)) << *reason;
    }
}

TEST(TemplateFormat, UncheckedConversionsAreCopiedAsTheyStand) {
    const std::vector<TemplateArg> args = {RealArg(1)};
    EXPECT_EQ(FormatTemplate("A%sB%nC%", args), "A%sB%nC%");
    // The real value does not fit "%d", which is copied without using it up; the first "%.1f" then
    // takes it and the second finds none left.
    EXPECT_EQ(FormatTemplate("%d|%.1f|%.1f", args), "%d|1.0|%.1f");
}

} // namespace
} // namespace cam
