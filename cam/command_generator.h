#pragma once
// The command generator: walks the tool path of a drawing in cut order and turns it into the
// command stream of one machine. It keeps the machine's state (position, depth, feeds, tool,
// spindle), converts millimetres into machine units, chooses between the plotter-style and the
// NC-style commands of the machine's dialect, writes arcs as native arc commands or as short
// cutting moves, and hands every filled template to the emitter.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "cam/cam_job.h"
#include "cam/command_text.h"
#include "cam/path/path_write_back.h"
#include "cam/template_format.h"

namespace model {
struct ElementList;
struct ElementRecord;
} // namespace model

namespace cam {

class CamCommandEmitter;
class CamCommandStream;
class CamMessageSink;
class CamProgress;

// The machine's state during one run; every run starts from a fresh one.
struct CamJobState {
    bool hasPosition = false; // no move written yet: any first move is written
    double x = 0;             // machine units
    double y = 0;
    double lastDepth = 0; // millimetres
    double elementDepth = 0;
    int pen = 1;
    int lastTool = -1;
    int lastStyle = -1;
    double spindle = 0;
    int xyFeed = 0;
    int zFeed = 0;
    bool rapidSinceToolChange = false;
    bool toolUp = false;
    int depthIndex = 0;
    double escapeHeight = 0; // the current one, millimetres
    double sx = 1;           // machine units per millimetre
    double sy = 1;
    double resolution = 0.001;
    double arcStepFactor = 1; // PAng, with 1 for values not above 0
    MachineDialect dialect = MachineDialect::Plotter;
    PenMachiningTable factoredPens{}; // after the speed factors of the start
    PenMachiningTable pens{};         // as the run goes: speeds per element, raised depth limits
};

// An arc in machine units: centre, radii along its own axes, angles in degrees.
struct ScaledArc {
    double cx = 0;
    double cy = 0;
    double rx = 0;
    double ry = 0;
    double start = 0;
    double sweep = 0;
    double rotation = 0;

    void PointAt(double angle, double& x, double& y) const;
};

class CamCommandGenerator {
public:
    CamCommandGenerator(const CamJobParams& job, CamCommandEmitter& emitter);
    CamCommandGenerator(const CamCommandGenerator&) = delete;
    CamCommandGenerator& operator=(const CamCommandGenerator&) = delete;

    const CamJobState& State() const { return m_state; }

    // The first commands of a job and the speed factors of its pens.
    void StartCamOutput();
    // One element of the path; returnAtEnd when it is the last of the path or the next one is a
    // connecting element (the cut-element return then applies to a line).
    void EmitPathElement(const model::ElementRecord& record, bool returnAtEnd);
    // Whether every point the element would send is finite and within MachineReach of the
    // machine's origin (cam/machine_reach.h): an element that reaches beyond is left out of the
    // stream.
    bool WithinMachineReach(const model::ElementRecord& record) const;
    // The end position of the job becomes the current position.
    void MoveToEndPosition();
    // The last commands of a job.
    void EndCamOutput();

    void EmitRapidMove(double x, double y);
    void EmitCutMove(double x, double y);
    void EmitApproach();
    void EmitDepthCommand(double depth, bool force);
    void EmitDepthWithEscape(double depth, double height);
    void UpdateFeedCommands();
    void EmitToolChange(int pen);
    void EmitStyleCommand(int lineType);
    void EmitArc(const ScaledArc& arc);
    bool IsArcTooShort(const ScaledArc& arc) const;

private:
    bool IsPlotter() const { return m_state.dialect == MachineDialect::Plotter; }
    PenMachining& CurrentPen() { return m_state.pens[m_state.pen]; }
    double DepthToCut();
    // Heights and depths of the plotter dialect are written as whole machine units.
    double PlotterRound(double value) const;
    bool IsAt(double x, double y) const;

    void Emit(const std::string& text, std::initializer_list<TemplateArg> args, bool raw = false);
    void EmitUnchanged(const std::string& text);
    void EmitFeed(const std::string& text, int feed);

    void TakeElementValues(const model::ElementRecord& record, bool cutting);
    void EmitLine(const model::ElementRecord& record, bool returnAtEnd);
    void EmitArcElement(const model::ElementRecord& record);
    void EmitArcAsMoves(const ScaledArc& arc, double stepAngle);
    bool WritesArcNatively(const model::ElementRecord& record, const ScaledArc& arc) const;
    double ArcStepAngle(const model::ElementRecord& record) const;
    ScaledArc ScaleArc(const model::ElementRecord& record) const;
    double ScaleX(double x) const;
    double ScaleY(double y) const;

    const CamJobParams& m_job;
    const MachineCommandSet& m_machine;
    CamCommandEmitter& m_emitter;
    CommandTemplates m_templates;
    CamJobState m_state;
};

// Where the stream of a run goes and what becomes of it at the end.
class CamOutputDestination {
public:
    virtual ~CamOutputDestination() = default;
    // Makes the work file empty before anything is written; false when it cannot be created.
    virtual bool Create() = 0;
    virtual CamCommandStream& Stream() = 0;
    // After the end sequence: closes the stream and, with file output, copies it onto the output
    // file; false when a write or the copy failed.
    virtual bool Finish() = 0;
    // After a cancel or a failure: closes the stream, and nothing more.
    virtual void Abandon() = 0;
};

// Results of a run: the job's stream is complete, or nothing may be handed to a machine.
constexpr int CamRunDone = 0;
constexpr int CamRunFailed = -1;
constexpr int CamRunCancelled = -2;

struct CamRunResult {
    int status = CamRunDone;
    double estimatedSeconds = 0; // the estimate run's total
};

struct CamRunContext {
    CamProgress& progress;
    CamMessageSink& messages;
    CamOutputDestination* destination = nullptr; // not used by an estimate
};

// One output, preview or estimate of the path of the drawing's element list, reading each
// element's record from the list as it goes (a number the list does not hold is passed over). A machine that
// cannot take output or a job that would cut nothing is refused with a message before anything
// is written; a file that cannot be written shows error -12.
CamRunResult GenerateCamOutput(const model::ElementList& list, const PathOrder& path,
                               const CamJobParams& job, CamRunContext& context);

} // namespace cam
