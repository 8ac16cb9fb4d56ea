#pragma once
// The parameters of one CAM output run: the machine, the origin, depths, heights, speeds and the
// end position the CAM output dialog collected, in millimetres and millimetres per second. They
// are set before every output, preview and time estimate, and the run only reads them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cam/machine_file.h"
#include "engine/model/drawing_state.h"

namespace cam {

struct CamOutputParams;

constexpr int PenSlots = 13; // pens 0 to 12
// The pens the CAM output dialog sets up, and the last of the pens that cut.
constexpr int FirstDialogPen = 1;
constexpr int LastDialogPen = 8;
constexpr int LastCuttingPen = 4;
// The port name that sends every output through the work file.
inline constexpr std::string_view WorkFilePortName = "USB :";
constexpr int DepthSlotCount = 5;
// Spindle speed that stands for a negative one.
constexpr double DefaultSpindleSpeed = 8000;

// The machining values of one pen.
struct PenMachining {
    double depthLimit = 0;
    double cutPitch = 0;
    double cutSpeed = 0;
    double plungeSpeed = 0;
    double spindleSpeed = 0;
    int32_t toolNumber = 0;
};
using PenMachiningTable = std::array<PenMachining, PenSlots>;

enum EndPositionKind : int32_t {
    EndLeftBack = 0,
    EndRightBack = 1,
    EndLeftFront = 2,
    EndRightFront = 3,
    EndAnyPosition = 4,
};

struct CamJobParams {
    MachineCommandSet machine;
    // The origin point the user clicked: subtracted from every drawing coordinate.
    double originOffsetX = 0;
    double originOffsetY = 0;
    std::array<double, DepthSlotCount> depthSlots{}; // 0 leaves a slot empty
    double escapeHeight = 0;
    double toolUpLower = 0; // approach height
    double cutReturn = 0;   // cut-element return value at path ends, 0 = off
    int32_t endPosition = EndLeftBack;
    double endX = 0; // with EndAnyPosition
    double endY = 0;
    double spindleSpeed = 0; // rpm
    PenMachiningTable pens{};
    bool fileOutput = false;
    bool preview = false;
    bool estimateMode = false;
    std::string portName = std::string(WorkFilePortName);
    // The drawing's paper limits: arcs centred on the paper may be written natively, and the end
    // positions lie at its corners.
    model::WindowLimits paper;
    // [Attribute] "FindErrorArea": the smallest move the output writes.
    double findErrorArea = 0.001;
};

// Port kinds: what the port name says the output goes to.
constexpr int16_t ParallelPortKind = 0; // "LPT..."
constexpr int16_t SerialPortKind = 1;   // "COM..."
constexpr int16_t WorkFilePortKind = 2; // anything else: the work file, then tool or spooler

int16_t PortKindOf(std::string_view portName);

// The job of a CAM output from the document's parameters and the clicked origin: the port kind
// of the port name in the machine's RsPrn, speeds as whole numbers, and pens 1 to 8 with depth
// limit and cut pitch both the deepest of depth slots 1 to 3, the dialog's speeds and tool 1 (pens
// 0 and 9 to 12 all 0).
CamJobParams MakeCamJobParams(const CamOutputParams& params, const MachineCommandSet& machine,
                              double originX, double originY);

// Why the machine cannot take any output (a Window without width or height), or nullopt.
std::optional<std::string> CheckMachineForOutput(const MachineCommandSet& machine);

// What the user should know about a machine that loads: the command that ends a job does not
// end its line, so the last line reaches the machine without a line feed of its own.
std::vector<std::string> MachineOutputWarnings(const MachineCommandSet& machine);

// A point of the job in millimetres.
struct JobPoint {
    double x = 0;
    double y = 0;
};

// Where the job asks the tool to end: a corner of the paper or the point the user gave, less the
// origin as every cut move.
JobPoint AskedEndPosition(const CamJobParams& job);

// Why the job would write no cut (no pen with a positive depth limit, none of them with a cut
// pitch, or a negative one), or nullopt.
std::optional<std::string> CheckJobWritesCuts(const CamJobParams& job);

} // namespace cam
