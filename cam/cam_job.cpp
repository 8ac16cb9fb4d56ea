#include "cam/cam_job.h"

#include <algorithm>
#include <cmath>

#include "cam/cam_output_params.h"
#include "cam/cam_texts.h"

namespace cam {
namespace {

// The template the end of a job writes last.
std::pair<std::string_view, const std::string*> LastEndTemplate(const MachineCommandSet& m) {
    if (!m.endCom.empty()) {
        return {"EndCom", &m.endCom};
    }
    if (!m.endComsub2.empty()) {
        return {"EndComsub2", &m.endComsub2};
    }
    const bool nc = m.Dialect() != MachineDialect::Plotter;
    if (nc && !m.penUpComsub.empty()) {
        return {"PenDownComsub", &m.penDownComsub};
    }
    return {"PenUpCom", &m.penUpCom};
}

} // namespace

int16_t PortKindOf(std::string_view portName) {
    if (portName.starts_with("LPT")) {
        return ParallelPortKind;
    }
    return portName.starts_with("COM") ? SerialPortKind : WorkFilePortKind;
}

CamJobParams MakeCamJobParams(const CamOutputParams& params, const MachineCommandSet& machine,
                              double originX, double originY) {
    CamJobParams job;
    job.machine = machine;
    job.machine.rsPrn = PortKindOf(job.portName);
    job.originOffsetX = originX;
    job.originOffsetY = originY;
    job.depthSlots = {params.reals[DepthSlot1], params.reals[DepthSlot2], params.reals[DepthSlot3],
                      params.reals[DepthSlot4], params.reals[DepthSlot5]};
    job.escapeHeight = params.reals[EscapeHeightSlot];
    job.toolUpLower = params.reals[ToolUpLowerSlot];
    job.cutReturn = params.reals[CutReturnSlot];
    job.endPosition = params.ints[EndPositionSlot];
    job.endX = params.reals[EndXSlot];
    job.endY = params.reals[EndYSlot];
    job.spindleSpeed = params.ints[SpindleSpeedSlot];
    const double deepest = std::max({job.depthSlots[0], job.depthSlots[1], job.depthSlots[2]});
    for (int pen = FirstDialogPen; pen <= LastDialogPen; ++pen) {
        job.pens[pen] = {deepest,
                         deepest,
                         static_cast<double>(params.ints[CutSpeedSlot]),
                         static_cast<double>(params.ints[PlungeSpeedSlot]),
                         static_cast<double>(params.ints[SpindleSpeedSlot]),
                         1};
    }
    return job;
}

std::optional<std::string> CheckMachineForOutput(const MachineCommandSet& machine) {
    const auto& w = machine.window;
    const double sx = w[4] != 0 ? (w[2] - w[0]) / w[4] : 0;
    const double sy = w[5] != 0 ? (w[3] - w[1]) / w[5] : 0;
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        return FormatCamText(MachineWithoutScaleText, machine.model.c_str());
    }
    return std::nullopt;
}

std::vector<std::string> MachineOutputWarnings(const MachineCommandSet& machine) {
    const auto [key, text] = LastEndTemplate(machine);
    if (text->empty() || text->back() == '\n') {
        return {};
    }
    return {
        FormatCamText(JobEndWithoutLineFeedText, machine.model.c_str(), std::string(key).c_str())};
}

namespace {

// The drawing point the job ends at: a corner of the paper (with the paper centred on the origin,
// left is minus right and front minus back), or the given point; an unknown kind ends at the left
// back corner.
JobPoint EndPointInDrawing(const CamJobParams& job) {
    const model::WindowLimits& paper = job.paper;
    switch (job.endPosition) {
    case EndRightBack:
        return {paper.x1, paper.y1};
    case EndLeftFront:
        return {paper.x0, paper.y0};
    case EndRightFront:
        return {paper.x1, paper.y0};
    case EndAnyPosition:
        return {job.endX, job.endY};
    default:
        return {paper.x0, paper.y1};
    }
}

} // namespace

// The end point in millimetres of the machine: shifted by the origin as every cut move is, so
// that the tool ends where the drawing's corner lies on the work.
JobPoint AskedEndPosition(const CamJobParams& job) {
    const JobPoint drawing = EndPointInDrawing(job);
    return {drawing.x - job.originOffsetX, drawing.y - job.originOffsetY};
}

std::optional<std::string> CheckJobWritesCuts(const CamJobParams& job) {
    bool positiveLimit = false;
    std::optional<double> smallestPitch;
    for (int pen = 1; pen <= model::PenCount; ++pen) {
        const PenMachining& p = job.pens[pen];
        positiveLimit = positiveLimit || p.depthLimit > 0;
        if (p.depthLimit != 0 && p.cutPitch != 0) {
            smallestPitch = std::min(smallestPitch.value_or(p.cutPitch), p.cutPitch);
        }
    }
    if (!positiveLimit || !smallestPitch || *smallestPitch < 0) {
        return std::string(CamText(NoCuttingDepthText));
    }
    return std::nullopt;
}

} // namespace cam
