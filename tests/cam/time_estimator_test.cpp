#include "cam/time_estimator.h"

#include <gtest/gtest.h>

#include <numbers>

namespace cam {
namespace {

// A machine of the dialect with the given machine units per millimetre and speed factor.
MachineCommandSet Machine(int16_t comtype, double unitsPerMm, double speedFactor,
                          const std::string& penSpeed) {
    MachineCommandSet machine;
    machine.comtype = comtype;
    machine.window = {0, 0, 100 * unitsPerMm, 100 * unitsPerMm, 100, 100};
    machine.penSpeedBai = speedFactor;
    machine.penSpeedMax = 40;
    machine.penSpeed = penSpeed;
    return machine;
}

TEST(FindCommandLetter, GivesTheTextAfterTheFirstOccurrence) {
    EXPECT_EQ(FindCommandLetter("G01X1.5Y2", 'X'), std::optional<std::string_view>("1.5Y2"));
    EXPECT_EQ(FindCommandLetter("G01X1.5Y2", 'Y'), std::optional<std::string_view>("2"));
    EXPECT_EQ(FindCommandLetter("G01X1.5Y2", 'Z'), std::nullopt);
}

TEST(CamTimeEstimator, PlotterPenDownMoveTakesItsLengthOverTheFeed) {
    CamTimeEstimator estimator(Machine(0, 100, 1, "VS%d;\n"));
    estimator.EstimateCamTime("VS10;\nPU100,200;\n");
    const double beforeCut = estimator.TotalSeconds();
    estimator.EstimateCamTime("PD300,200;\n");
    EXPECT_NEAR(estimator.TotalSeconds() - beforeCut, 0.2, 1e-12);
}

TEST(CamTimeEstimator, PlotterCommandsOfBothVocabularies) {
    struct Case {
        const char* stream;
        double seconds;
    };
    // 100 units per mm; XY feed 10, Z feed 5 (mm/s).
    const Case cases[] = {
        // A pen-up move lifts to the pen-up height: 1000 units of Z at 5 mm/s.
        {"!VZ5;\nVS10;\n!PZ-200,1000;\nPU1000,0;\n", 1.0 + 2.0},
        {"V5\nF10\n@-200,1000\nM1000,0\n", 1.0 + 2.0},
        // The pen-down move goes to the pen-down height.
        {"V5\nF10\n@-200,1000\nD0,0\n", 0.4},
        // A 3-D move: 300-400-0 triangle at the Z feed.
        {"!VZ5;\n!ZZ300,400,0;\n", 1.0},
        {"V5\nZ300,400,0\n", 1.0},
        // A half circle of radius 10 mm about the centre at 1000,0 from the origin.
        {"F10\nAA1000,0,180\n", std::numbers::pi},
        // "VS" is a feed, not a Z feed; unknown lines count nothing.
        {"VS10\nIN;\nD1000,0\n", 1.0},
        // Without a feed no time is added.
        {"D1000,0\n", 0.0},
    };
    for (const Case& c : cases) {
        CamTimeEstimator estimator(Machine(1, 100, 1, "VS%d;\n"));
        estimator.EstimateCamTime(c.stream);
        EXPECT_NEAR(estimator.TotalSeconds(), c.seconds, 1e-9) << c.stream;
    }
}

TEST(CamTimeEstimator, ArcEndsWhereTheTurnAboutTheCentreLeadsAndUsesPenDownHeight) {
    CamTimeEstimator estimator(Machine(1, 100, 1, "VS%d;\n"));
    estimator.EstimateCamTime("F10\nAA1000,0,90\nD1000,1000\n");
    // The quarter turn from the origin ends at 1000,-1000; the move to 1000,1000 is 20 mm.
    EXPECT_NEAR(estimator.TotalSeconds(), std::numbers::pi / 2 + 2.0, 1e-9);
}

TEST(CamTimeEstimator, NcMovesTakeTheFeedOrTheRapidFeed) {
    struct Case {
        const char* penSpeed;
        double factor;
        const char* stream;
        double seconds;
    };
    // 1 unit per mm, rapid feed PenSpeedMax 40 times the factor.
    const Case cases[] = {
        // Feeds written as "F%d\n" are millimetres per second as they stand.
        {"F%d\n", 1, "F10\nG01X30Y40\n", 5.0},
        // Other feed templates are divided by the factor: F600 at 60 is 10 mm/s.
        {"F%d.0\n", 60, "F600.0\nG01X30Y40\n", 5.0},
        {"F%d\n", 1, "G00X0Y0Z80\n", 2.0},
        {"F%d\n", 2, "G00X160\n", 2.0},
        // Two commands in one text, split at carriage return and line feed.
        {"F%d\n", 1, "F10\r\nG01X100\r\n", 10.0},
        // A quarter circle of radius 10 mm, counter-clockwise and clockwise, and a full circle.
        {"F%d\n", 1, "G01X10Y0\nF10\nG17G03X0Y10I-10J0\n", std::numbers::pi / 2},
        {"F%d\n", 1, "G01X10Y0\nF10\nG17G02X0Y10I-10J0\n", 3 * std::numbers::pi / 2},
        {"F%d\n", 1, "G01X10Y0\nF10\nG17G03X10Y0I-10J0\n", 2 * std::numbers::pi},
        {"F%d\n", 1, "M03S1000\nT1\nG01X10\n", 0.0},
    };
    for (const Case& c : cases) {
        CamTimeEstimator estimator(Machine(3, 1, c.factor, c.penSpeed));
        estimator.EstimateCamTime(c.stream);
        EXPECT_NEAR(estimator.TotalSeconds(), c.seconds, 1e-9) << c.stream;
    }
}

TEST(CamTimeEstimator, MachineUnitsAreConvertedToMillimetres) {
    // 1000 units per mm: a feed template other than "F%d\n" takes units per second.
    CamTimeEstimator estimator(Machine(4, 1000, 1, "F%d.0\n"));
    estimator.EstimateCamTime("F10000.0\nG01X30000Y40000\n");
    EXPECT_NEAR(estimator.TotalSeconds(), 5.0, 1e-9);
}

TEST(CamTimeEstimator, ResetStartsAgainFromTheOrigin) {
    CamTimeEstimator estimator(Machine(3, 1, 1, "F%d\n"));
    estimator.EstimateCamTime("F10\nG01X100\n");
    estimator.EstimateCamTime(std::nullopt);
    EXPECT_EQ(estimator.TotalSeconds(), 0);
    estimator.EstimateCamTime("G01X100\n");
    EXPECT_EQ(estimator.TotalSeconds(), 0) << "the feed went back to 0 too";
    estimator.EstimateCamTime("F10\nG01X50\n");
    EXPECT_NEAR(estimator.TotalSeconds(), 5.0, 1e-9);
}

} // namespace
} // namespace cam
