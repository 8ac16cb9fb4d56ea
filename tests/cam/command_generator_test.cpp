// The command generator on small drawings and the shipped machines: whole streams against golden
// files for every dialect, and the rules of depths, moves, arcs, tool changes and refusals.

#include "cam/command_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <tuple>

#include "cam/cam_output_params.h"
#include "cam/cam_texts.h"
#include "cam/command_emitter.h"
#include "cam/path/path_write_back.h"
#include "cam/time_estimator.h"
#include "tests/cam/cam_output_test_support.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/element_records.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using testing::ExpectSameStream;
using testing::MemoryDestination;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::ShippedMachine;
using testing::SplitLines;
using testing::TestProgress;
using testing::WriteBytes;

const std::filesystem::path GoldenFolder =
    std::filesystem::path(test_support::TestDataFolder()) / "cam";

ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen, uint8_t lineType = 0) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen, .lineType = lineType});
}

ElementRecord Arc(double cx, double cy, double ra, double rb, double start, double sweep,
                  double rotation, uint8_t pen) {
    return test_support::ArcRecord(cx, cy, ra, rb, start, sweep, rotation, {.pen = pen});
}

// A path of every element kind: cutting lines and arcs of several pens, a full circle, a rotated
// quarter ellipse, a clockwise arc, connecting lines, and a line with its own depth and speeds.
std::vector<ElementRecord> MixedPath() {
    ElementRecord own = Line(120, 60, 140, 60, 4, 2);
    own.line.depth = -0.5;
    own.line.cutSpeed = 20;
    own.line.plungeSpeed = 8;
    return {
        Line(10, 10, 60, 10, 1),        Arc(60, 30, 20, 20, 270, 180, 0, 1),
        Line(60, 50, 30, 40, 7, 1),     Arc(20, 40, 10, 10, 0, 360, 0, 2),
        Line(30, 40, 82.68, 70, 7, 1),  Arc(100, 80, 20, 10, 180, -90, 30, 3),
        Line(95, 88.66, 120, 60, 7, 1), own,
        Line(140, 60, 175, 60, 7, 1),   Arc(160, 60, 15, 15, 0, -90, 0, 1),
    };
}

class CommandGeneratorTest : public model::testing::DrawingStateFixture {
protected:
    void Store(const std::vector<ElementRecord>& records) {
        State().keepCutOrderOnAppend = true;
        int32_t order = 0;
        for (ElementRecord r : records) {
            r.cutOrder = order++;
            ASSERT_EQ(model::AppendElement(List(), r), model::ListDone);
        }
        State().keepCutOrderOnAppend = false;
    }

    // The job of the dialog's usual values: depths 1 and 2 mm, escape 5, approach 1, speeds 10
    // and 5 mm/s, spindle 12000, end at the left back corner.
    CamJobParams Job(const std::string& machine) {
        CamOutputParams params;
        params.reals[DepthSlot1] = 1;
        params.reals[DepthSlot2] = 2;
        params.reals[EscapeHeightSlot] = 5;
        params.reals[ToolUpLowerSlot] = 1;
        params.ints[CutSpeedSlot] = 10;
        params.ints[PlungeSpeedSlot] = 5;
        params.ints[SpindleSpeedSlot] = 12000;
        CamJobParams job = MakeCamJobParams(params, ShippedMachine(machine), 0, 0);
        job.paper = State().document.paperLimits;
        return job;
    }

    CamRunResult Run(const CamJobParams& job) {
        CamRunContext context{m_progress, m_messages, &m_destination};
        return GenerateCamOutput(List(), GatherPathOrder(List()), job, context);
    }

    std::string Stream(const CamJobParams& job) {
        EXPECT_EQ(Run(job).status, CamRunDone);
        return m_destination.Text();
    }

    MemoryDestination m_destination;
    TestProgress m_progress;
    RecordingMessages m_messages;
};

// Lines of the stream that begin with prefix.
std::vector<std::string> LinesStartingWith(const std::string& stream, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(stream)) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

struct XY {
    double x;
    double y;
};

// The X and Y of the NC moves that begin with prefix and hold nothing else ("G01X1.000Y2.000").
std::vector<XY> Moves(const std::string& stream, const std::string& prefix) {
    std::vector<XY> moves;
    for (const std::string& line : LinesStartingWith(stream, prefix + "X")) {
        const size_t y = line.find('Y');
        if (y == std::string::npos) {
            continue;
        }
        size_t usedX = 0;
        size_t usedY = 0;
        const std::string xText = line.substr(prefix.size() + 1, y - prefix.size() - 1);
        const std::string yText = line.substr(y + 1);
        const double x = std::stod(xText, &usedX);
        const double yValue = std::stod(yText, &usedY);
        if (usedX == xText.size() && usedY == yText.size()) {
            moves.push_back({x, yValue});
        }
    }
    return moves;
}

struct GoldenCase {
    const char* file;
    const char* machine;
    std::function<void(CamJobParams&)> adjust;
};

void NoChange(CamJobParams&) {}

// Pens 2 and 7 carry tool 2 with its own spindle speed (tools change at the rapid moves, which
// are the connecting elements' own); lines cut back 2 mm at the ends of their runs.
void ToolsAndReturn(CamJobParams& job) {
    for (int pen : {2, 7}) {
        job.pens[pen].toolNumber = 2;
        job.pens[pen].spindleSpeed = 9000;
    }
    job.cutReturn = 2;
}

const GoldenCase GoldenCases[] = {
    {"mixed_gcode.stream", "GCODE", NoChange},
    {"mixed_pnz630.stream", "PNZ630", NoChange},
    {"mixed_vkt710a.stream", "VKT710A", NoChange},
    {"mixed_tlq220.stream", "TLQ220", NoChange},
    {"mixed_engraver.stream", "ENGRAVER", NoChange},
    {"mixed_preview.stream", "PREVIEW", NoChange},
    {"tools_pnz630.stream", "PNZ630", ToolsAndReturn},
    {"tools_engraver.stream", "ENGRAVER", ToolsAndReturn},
};

// Set CORVEX_UPDATE_GOLDEN=1 to write the golden files anew (then read every change).
TEST_F(CommandGeneratorTest, StreamsOfTheShippedMachinesMatchTheirGoldenFiles) {
    Store(MixedPath());
    const bool update = std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr;
    for (const GoldenCase& c : GoldenCases) {
        m_destination.Reset();
        CamJobParams job = Job(c.machine);
        c.adjust(job);
        const std::string stream = Stream(job);
        const std::filesystem::path golden = GoldenFolder / c.file;
        if (update) {
            WriteBytes(golden, stream);
        }
        ExpectSameStream(stream, ReadBytes(golden), c.file);
    }
}

TEST_F(CommandGeneratorTest, StreamDoesNotFollowTheDecimalCommaLocale) {
    Store(MixedPath());
    test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    ExpectSameStream(Stream(Job("GCODE")), ReadBytes(GoldenFolder / "mixed_gcode.stream"),
                     "under a comma locale");
}

TEST_F(CommandGeneratorTest, RunReportsProgressOverThePathAndClosesTheBusyDialog) {
    Store(MixedPath());
    Stream(Job("GCODE"));
    EXPECT_EQ(m_progress.caption, CamOutputCaptionId);
    EXPECT_EQ(m_progress.yields, 10);
    EXPECT_EQ(m_progress.ends, 1);
    EXPECT_EQ(m_destination.created, 1);
    EXPECT_EQ(m_destination.finished, 1);
    EXPECT_EQ(m_destination.abandoned, 0);
}

// A generator writing into memory, for the single steps.
struct StepRig {
    explicit StepRig(CamJobParams params) : job(std::move(params)) {}
    CamJobParams job;
    CamStreamText stream;
    CamCommandEmitter emitter{stream};
    CamCommandGenerator generator{job, emitter};
};

TEST_F(CommandGeneratorTest, FirstRapidMoveIsWrittenWhereverItGoes) {
    // No position is known before the first move, not even (-1, -1).
    StepRig rig(Job("PREVIEW"));
    rig.generator.EmitRapidMove(-1, -1);
    EXPECT_EQ(rig.stream.Text(), "G00Z5.000\nG00X-1.000Y-1.000\n");
}

TEST_F(CommandGeneratorTest, RapidMovesWithinTheResolutionWriteOnce) {
    StepRig rig(Job("PREVIEW"));
    rig.generator.EmitRapidMove(10, 20);
    rig.generator.EmitRapidMove(10, 20);
    rig.generator.EmitRapidMove(10.0005, 20);
    EXPECT_EQ(LinesStartingWith(rig.stream.Text(), "G00X").size(), 1u);
    // Integer output moves on only when a whole unit apart.
    StepRig plotter(Job("ENGRAVER"));
    plotter.generator.EmitRapidMove(100, 100);
    plotter.generator.EmitRapidMove(100.9, 100);
    plotter.generator.EmitRapidMove(101, 100);
    EXPECT_EQ(LinesStartingWith(plotter.stream.Text(), "M").size(), 3u) << plotter.stream.Text();
}

double DegreesAround(const XY& point, double cx, double cy) {
    return std::atan2(point.y - cy, point.x - cx) * 180 / std::numbers::pi;
}

TEST_F(CommandGeneratorTest, ArcWithoutNativeCommandIsCutInStepsOfAtMost30Degrees) {
    Store({Arc(100, 100, 0.1, 0.1, 0, 360, 0, 1)});
    CamJobParams job = Job("GCODE");
    job.machine.circleCom1.clear();
    const std::vector<XY> cuts = Moves(Stream(job), "G01");
    ASSERT_EQ(cuts.size(), 12u);
    for (size_t i = 0; i < cuts.size(); ++i) {
        const double expected = 30.0 * static_cast<double>(i + 1);
        EXPECT_NEAR(std::remainder(DegreesAround(cuts[i], 100, 100) - expected, 360), 0, 0.6) << i;
    }
}

TEST_F(CommandGeneratorTest, ArcStepFollowsRadiusAndAngleFactor) {
    struct Case {
        double pAng;
        double expectedStep;
    };
    const double step5 = std::acos(9.96 / 10) * 180 / std::numbers::pi; // about 5.13 degrees
    const Case cases[] = {{5, step5}, {0, step5 / 5}, {-2, step5 / 5}, {2.5, step5 / 2}};
    Store({Arc(100, 100, 10, 10, 0, 90, 0, 1)});
    for (const Case& c : cases) {
        CamJobParams job = Job("GCODE");
        job.machine.circleCom1.clear();
        job.machine.pAng = c.pAng;
        m_destination.Reset();
        const std::vector<XY> cuts = Moves(Stream(job), "G01");
        ASSERT_GE(cuts.size(), 2u);
        EXPECT_NEAR(DegreesAround(cuts[0], 100, 100), c.expectedStep, 0.02) << "PAng " << c.pAng;
        EXPECT_EQ(cuts.size(), static_cast<size_t>(std::ceil(90 / c.expectedStep)))
            << "PAng " << c.pAng;
    }
}

TEST_F(CommandGeneratorTest, ArcIsNativeOnlyWhenItsCentreLiesOnThePaper) {
    // The world window of the view does not count, only the paper.
    State().view.worldWindow = {0, 0, 1, 1, 1, 1};
    Store({Arc(100, 100, 10, 10, 0, 90, 0, 1), Arc(-30, 100, 40, 40, -30, 60, 0, 1)});
    const std::string stream = Stream(Job("GCODE"));
    EXPECT_EQ(LinesStartingWith(stream, "G17G03").size(), 1u);
    EXPECT_GT(Moves(stream, "G01").size(), 10u);
}

TEST_F(CommandGeneratorTest, ClockwiseArcOfDialectOneWithoutClockwiseCommandIsCutInSteps) {
    Store({Arc(100, 100, 10, 10, 90, -90, 0, 1)});
    CamJobParams job = Job("GCODE");
    job.machine.circleCom2.clear();
    const std::string stream = Stream(job);
    EXPECT_TRUE(LinesStartingWith(stream, "G17G0").empty()) << stream;
    EXPECT_GT(Moves(stream, "G01").size(), 10u);
}

TEST_F(CommandGeneratorTest, DepthSlotsRotateOverCuttingElementsOnly) {
    struct Case {
        std::array<double, 5> slots;
        std::vector<std::string> plunges;
    };
    const Case cases[] = {
        {{0, 3, 0, 0, 0}, {"G01Z-3.000", "G01Z-3.000", "G01Z-3.000"}},
        {{1, 2, 0, 0, 0}, {"G01Z-1.000", "G01Z-2.000", "G01Z-1.000"}},
        {{1, 0, 0, 0, 4}, {"G01Z-1.000", "G01Z-4.000", "G01Z-1.000"}},
    };
    // Three cuts with connecting moves between them.
    Store({Line(0, 0, 10, 0, 1), Line(10, 0, 20, 20, 7), Line(20, 20, 30, 20, 1),
           Line(30, 20, 40, 40, 5), Line(40, 40, 50, 40, 2)});
    for (const Case& c : cases) {
        CamOutputParams params;
        std::copy(c.slots.begin(), c.slots.begin() + 3, params.reals.begin());
        params.reals[DepthSlot4] = c.slots[3];
        params.reals[DepthSlot5] = c.slots[4];
        params.reals[EscapeHeightSlot] = 5;
        params.reals[ToolUpLowerSlot] = 1;
        CamJobParams job = MakeCamJobParams(params, ShippedMachine("PREVIEW"), 0, 0);
        m_destination.Reset();
        EXPECT_EQ(LinesStartingWith(Stream(job), "G01Z-"), c.plunges) << c.slots[1];
    }
}

TEST_F(CommandGeneratorTest, JobWithoutCuttingDepthIsRefusedBeforeAnythingIsWritten) {
    Store({Line(0, 0, 10, 0, 1)});
    CamJobParams job = Job("GCODE");
    job.depthSlots = {0, 0, 0, 1, 1};
    for (PenMachining& pen : job.pens) {
        pen.depthLimit = pen.cutPitch = 0;
    }
    EXPECT_EQ(Run(job).status, CamRunFailed);
    EXPECT_EQ(m_destination.created, 0);
    EXPECT_TRUE(m_destination.Text().empty());
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0].text, CamText(NoCuttingDepthText));
}

TEST_F(CommandGeneratorTest, MachineWithoutWindowSizeIsRefused) {
    Store({Line(0, 0, 10, 0, 1)});
    for (int zero : {4, 5}) {
        CamJobParams job = Job("GCODE");
        job.machine.window[static_cast<size_t>(zero)] = 0;
        m_messages = {};
        EXPECT_EQ(Run(job).status, CamRunFailed);
        ASSERT_EQ(m_messages.messages.size(), 1u);
        EXPECT_NE(m_messages.messages[0].text.find("Window"), std::string::npos);
    }
    EXPECT_EQ(m_destination.created, 0);
}

TEST_F(CommandGeneratorTest, WorkFileThatCannotBeCreatedStopsTheRunWithErrorTwelve) {
    Store({Line(0, 0, 10, 0, 1)});
    m_destination.failCreate = true;
    EXPECT_EQ(Run(Job("GCODE")).status, CamRunFailed);
    EXPECT_EQ(m_messages.errors, std::vector<int>{WriteFailedErrorCode});
    EXPECT_EQ(m_destination.finished, 0);
}

TEST_F(CommandGeneratorTest, LostTextStopsTheRunAndNothingIsFinished) {
    Store(MixedPath());
    m_destination.failAfterTexts = 12;
    EXPECT_EQ(Run(Job("GCODE")).status, CamRunFailed);
    EXPECT_EQ(m_messages.errors, std::vector<int>{WriteFailedErrorCode});
    EXPECT_EQ(m_destination.finished, 0);
    EXPECT_EQ(m_destination.abandoned, 1);
}

TEST_F(CommandGeneratorTest, CancelledRunEndsWithoutEndSequenceAndFinishesNothing) {
    Store(MixedPath());
    m_progress.cancelAtPoll = 3;
    EXPECT_EQ(Run(Job("GCODE")).status, CamRunCancelled);
    EXPECT_EQ(m_destination.finished, 0);
    EXPECT_EQ(m_destination.abandoned, 1);
    EXPECT_EQ(m_destination.Text().find("M30"), std::string::npos);
    EXPECT_EQ(m_progress.ends, 1);
    EXPECT_TRUE(m_messages.errors.empty());
}

TEST_F(CommandGeneratorTest, UnfilledSpindleCommandWithAConversionIsNotWritten) {
    // With a tool changer the spindle command of the start stays unfilled; its "%.0lf" must not
    // reach the machine.
    Store({Line(0, 0, 10, 0, 1)});
    const std::string stream = Stream(Job("PNZ630"));
    EXPECT_EQ(stream.find('%'), std::string::npos) << stream;
}

TEST_F(CommandGeneratorTest, ElementSpeedsTakeTheMachineFactor) {
    ElementRecord own = Line(0, 0, 10, 0, 1);
    own.line.cutSpeed = 20;
    own.line.plungeSpeed = 8;
    Store({own});
    const std::string stream = Stream(Job("PREVIEW"));
    // 8 and 20 mm/s with the preview machine's factor 60 (mm/min).
    EXPECT_NE(stream.find("F480.0\nG01Z-1.000\nF1200.0\n"), std::string::npos) << stream;
}

TEST_F(CommandGeneratorTest, EndPositionLiesAtThePaperCornerOrTheGivenPoint) {
    Store({Line(0, 0, 10, 0, 1)});
    const model::WindowLimits& paper = State().document.paperLimits;
    struct Case {
        int32_t kind;
        double x;
        double y;
    };
    const Case cases[] = {{EndLeftBack, paper.x0, paper.y1},  {EndRightBack, paper.x1, paper.y1},
                          {EndLeftFront, paper.x0, paper.y0}, {EndRightFront, paper.x1, paper.y0},
                          {EndAnyPosition, 12.5, 7},          {9, paper.x0, paper.y1}};
    for (const Case& c : cases) {
        CamJobParams job = Job("PREVIEW");
        job.endPosition = c.kind;
        job.endX = 12.5;
        job.endY = 7;
        m_destination.Reset();
        const std::vector<XY> rapids = Moves(Stream(job), "G00");
        ASSERT_FALSE(rapids.empty());
        EXPECT_NEAR(rapids.back().x, c.x, 1e-9) << c.kind;
        EXPECT_NEAR(rapids.back().y, c.y, 1e-9) << c.kind;
    }
}

// The clicked origin moves the end position as it moves every cut: the tool ends over the
// drawing's corner, not beside it.
TEST_F(CommandGeneratorTest, EndPositionMovesWithTheOriginAsTheCutsDo) {
    Store({Line(20, 30, 40, 30, 1)});
    const model::WindowLimits& paper = State().document.paperLimits;
    CamJobParams job = Job("PREVIEW");
    job.originOffsetX = 20;
    job.originOffsetY = 30;
    job.endPosition = EndRightBack;
    const std::vector<XY> rapids = Moves(Stream(job), "G00");
    ASSERT_FALSE(rapids.empty());
    EXPECT_NEAR(rapids.front().x, 0, 1e-9);
    EXPECT_NEAR(rapids.front().y, 0, 1e-9);
    EXPECT_NEAR(rapids.back().x, paper.x1 - 20, 1e-9);
    EXPECT_NEAR(rapids.back().y, paper.y1 - 30, 1e-9);
}

// The machine's window is a scale, not a fence. On a machine of one unit per millimetre whose
// window reads 1 x 1, on the shipped mill (300 x 200) and on a plotter (220 x 160 at 100 units
// a millimetre), every element of an A3 drawing is cut where it lies and the job ends at the
// paper's corner; only what is not a number or lies beyond a million millimetres is left out and
// named. The unit machine writes its golden streams byte for byte (set CORVEX_UPDATE_GOLDEN=1 to
// write them anew); the estimate adds up the time of the stream written.
struct ReachDrawing {
    const char* name;
    ElementRecord element;
    const char* unitGolden;
    // How the warning names the element when it is left out; nullptr when it is cut.
    const char* leftOutName;
};

const ReachDrawing ReachDrawings[] = {
    {"inside", Line(20, 20, 30, 40, 1), "reach_inside_unit.stream", nullptr},
    {"x400", Line(400, 100, 410, 150, 1), "reach_x400_unit.stream", nullptr},
    {"far", Line(1e7, 0, 1e7 + 10, 0, 1), "reach_far_unit.stream",
     "線（X10000000 Y0〜X10000010 Y0）"},
    {"nan", Line(std::numeric_limits<double>::quiet_NaN(), 5, 20, 5, 1), "reach_far_unit.stream",
     "線（X（数値でない） Y5〜X20 Y5）"},
};

struct ReachMachine {
    const char* name;
    const char* shipped;
    bool unitWindow;
    std::string rapidPrefix;
    std::string cutPrefix;
    const char* pointFormat;
    double unitsPerMillimetre;
};

const ReachMachine ReachMachines[] = {{"unit", "GCODE", true, "G00", "G01", "X%lfY%lf", 1},
                                      {"gcode", "GCODE", false, "G00", "G01", "X%lfY%lf", 1},
                                      {"plotter", "TLQ220", false, "PU", "PD", "%lf,%lf", 100}};

class MachineReachTest : public CommandGeneratorTest,
                         public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(MachineReachTest, EveryElementWithinReachIsCutWhateverTheMachineWindow) {
    const ReachMachine& machine = ReachMachines[std::get<0>(GetParam())];
    const ReachDrawing& drawing = ReachDrawings[std::get<1>(GetParam())];
    // A drawing takes no point that is not a number; a reader's record can still hold one.
    ElementRecord element = drawing.element;
    const bool notANumber = std::isnan(element.line.x1);
    if (notANumber) {
        element.line.x1 = 0;
    }
    Store({Line(10, 10, 60, 10, 1), element});
    const int32_t number = List().recordCount;
    if (notANumber) {
        ASSERT_EQ(model::ReadElement(List(), number - 1, element), model::ListDone);
        element.line.x1 = drawing.element.line.x1;
        ASSERT_EQ(model::ReplaceElement(List(), number - 1, element), model::ListDone);
    }
    CamJobParams job = Job("GCODE");
    job.machine = ShippedMachine(machine.shipped);
    if (machine.unitWindow) {
        job.machine.window = {0, 0, 1, 1, 1, 1};
    }
    job.paper = {0, 0, 420, 297, 420, 297};
    const std::string stream = Stream(job);

    // The points the tool is sent to, rapid or cutting, in millimetres, each once.
    std::vector<XY> points;
    for (const std::string& line : SplitLines(stream)) {
        for (const std::string& prefix : {machine.rapidPrefix, machine.cutPrefix}) {
            double x = 0;
            double y = 0;
            if (line.starts_with(prefix) &&
                std::sscanf(line.c_str() + prefix.size(), machine.pointFormat, &x, &y) == 2) {
                const XY point{x / machine.unitsPerMillimetre, y / machine.unitsPerMillimetre};
                if (points.empty() || points.back().x != point.x || points.back().y != point.y) {
                    points.push_back(point);
                }
            }
        }
    }
    std::vector<XY> expected = {{10, 10}, {60, 10}};
    const bool leftOut = drawing.leftOutName != nullptr;
    if (!leftOut) {
        expected.push_back({drawing.element.line.x1, drawing.element.line.y1});
        expected.push_back({drawing.element.line.x2, drawing.element.line.y2});
    }
    expected.push_back({0, 297});
    ASSERT_EQ(points.size(), expected.size()) << stream;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
    }
    if (leftOut) {
        ASSERT_EQ(m_messages.messages.size(), 1u);
        EXPECT_EQ(m_messages.messages[0].icon, CamMessageIcon::Warning);
        EXPECT_EQ(m_messages.messages[0].text,
                  FormatCamText(ElementsLeftOutText, 1, drawing.leftOutName));
    } else {
        EXPECT_TRUE(m_messages.messages.empty());
    }
    if (machine.unitWindow) {
        const std::filesystem::path golden = GoldenFolder / drawing.unitGolden;
        if (std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr) {
            WriteBytes(golden, stream);
        }
        ExpectSameStream(stream, ReadBytes(golden), drawing.unitGolden);
    }

    job.estimateMode = true;
    const CamRunResult estimate = Run(job);
    EXPECT_EQ(estimate.status, CamRunDone);
    CamTimeEstimator direct(job.machine);
    direct.EstimateCamTime(stream);
    EXPECT_GT(estimate.estimatedSeconds, 0);
    EXPECT_DOUBLE_EQ(estimate.estimatedSeconds, direct.TotalSeconds());
}

INSTANTIATE_TEST_SUITE_P(MachinesAndDrawings, MachineReachTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(ReachMachines)),
                                            ::testing::Range<size_t>(0, std::size(ReachDrawings))),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                             return std::string(ReachMachines[std::get<0>(info.param)].name) + "_" +
                                    ReachDrawings[std::get<1>(info.param)].name;
                         });

// Elements read from other programs' files come in with pens that do not cut or with a depth of
// 0 of their own: the run would only move the tool over the work at Z 0.
TEST_F(CommandGeneratorTest, DrawingThatNoElementCutsIsRefusedBeforeAnythingIsWritten) {
    ElementRecord zeroDepth = Line(0, 0, 10, 0, 1);
    zeroDepth.line.depth = 0;
    ElementRecord zeroArc = Arc(50, 50, 10, 10, 0, 360, 0, 2);
    zeroArc.arc.depth = 0;
    const std::vector<std::vector<ElementRecord>> drawings = {
        {Line(0, 0, 10, 0, 7), Arc(50, 50, 10, 10, 0, 90, 0, 5)},
        {zeroDepth, zeroArc, Line(10, 0, 50, 40, 7)},
    };
    for (const std::vector<ElementRecord>& drawing : drawings) {
        Store(drawing);
        m_messages = {};
        m_destination.Reset();
        EXPECT_EQ(Run(Job("GCODE")).status, CamRunFailed);
        EXPECT_EQ(m_destination.created, 0);
        EXPECT_TRUE(m_destination.Text().empty());
        ASSERT_EQ(m_messages.messages.size(), 1u);
        EXPECT_EQ(m_messages.messages[0].text, CamText(NoCuttingElementText));
    }
}

TEST_F(CommandGeneratorTest, EstimateWritesNothingAndAddsUpTheStreamTime) {
    Store(MixedPath());
    CamJobParams job = Job("TLQ220");
    const std::string stream = Stream(job);
    m_destination.Reset();
    job.estimateMode = true;
    const CamRunResult estimate = Run(job);
    EXPECT_EQ(estimate.status, CamRunDone);
    EXPECT_EQ(m_destination.created, 0);
    CamTimeEstimator direct(job.machine);
    direct.EstimateCamTime(stream);
    EXPECT_GT(estimate.estimatedSeconds, 0);
    EXPECT_DOUBLE_EQ(estimate.estimatedSeconds, direct.TotalSeconds());
}

} // namespace
} // namespace cam
