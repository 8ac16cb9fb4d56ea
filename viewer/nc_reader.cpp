/*
 * Reads a whole NC program into path elements and turns failures into result codes. The axis lines
 * and an origin vertex go to the sink first, and only then is a file opened. Its blocks pass one
 * at a time from the input through one NcBlock to an interpreter that lives for a single program.
 * Z levels belong to the reader and last across programs until they are reset.
 */
#include "viewer/nc_reader.h"

#include "engine/model/element_list_context.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "viewer/nc_block.h"
#include "viewer/nc_input.h"
#include "viewer/nc_interpreter.h"
#include "viewer/path_element_sink.h"
#include "viewer/path_elements.h"
#include "viewer/viewer_error.h"

namespace viewer {
namespace {

constexpr size_t SettingTextBytes = 256;
// The axis lines run from -10 to 50 along each axis.
constexpr double AxisFrom = -10;
constexpr double AxisTo = 50;

} // namespace

// The division count is not checked here; the interpreter brings it into range when it splits an
// arc.
NcReaderSettings LoadNcReaderSettings() {
    NcReaderSettings settings;
    settings.rapidPen = model::ActiveElementListContext().Attributes().pen;
    settings.arcDivisionCount = platform::TextToInt(
        platform::ProfileGetText("Condition", "EnkoBunkatu", "1", SettingTextBytes));
    return settings;
}

// Both sinks are held by reference and must outlive the reader.
NcReader::NcReader(PathElementSink& elements, ViewerErrorSink& errors,
                   const NcReaderSettings& settings)
    : m_elements(elements), m_errors(errors), m_settings(settings) {}

int NcReader::ReadNcFile(const std::string& path) {
    ResetNcReaderTables();
    // Committing before the first element is added keeps earlier edits out of this read's step.
    m_elements.CommitStep();
    return InterpretNcProgram(path);
}

int NcReader::InterpretNcProgram(const std::string& path) {
    if (!AddPathStart()) {
        return Fail();
    }
    NcFileInput input;
    // This failure returns its code without showing an error, unlike those that go through Fail.
    if (!input.Open(path)) {
        return NcReadFailed;
    }
    return RunProgram(input);
}

int NcReader::InterpretNcProgram(NcInput& input) {
    if (!AddPathStart()) {
        return Fail();
    }
    return RunProgram(input);
}

void NcReader::AddAxisLine(double x1, double y1, double z1, double x2, double y2, double z2) {
    model::ElementRecord first = MakeAxisPoint(x1, y1, z1, AxisStartLineType);
    m_elements.AddElement(first);
    model::ElementRecord second = MakeAxisPoint(x2, y2, z2, AxisEndLineType);
    m_elements.AddElement(second);
}

bool NcReader::AddPathStart() {
    AddAxisLine(AxisFrom, 0, 0, AxisTo, 0, 0);
    AddAxisLine(0, AxisFrom, 0, 0, AxisTo, 0);
    AddAxisLine(0, 0, AxisFrom, 0, 0, AxisTo);
    // A move is drawn from the end of the record before it. The interpreter starts at (0, 0, 0),
    // so this vertex gives the first move its start and keeps it from joining the axis records.
    model::ElementRecord origin = MakePathVertex(0, 0, 0, FeedMoveLineType, m_settings.rapidPen);
    return m_elements.AddElement(origin);
}

int NcReader::RunProgram(NcInput& input) {
    NcInterpreter interpreter(m_elements, m_levels, m_settings);
    // Kept outside the loop because the block carries the unit set by G20 or G21 on to the next
    // one.
    NcBlock block;
    // A read error ends the program like its end.
    while (ReadNcBlock(block, input) == NcBlockRead) {
        NcInterpreter::BlockResult result = interpreter.RunBlock(block);
        // M2 or M30 is a normal end, so the blocks after it are never read.
        if (result == NcInterpreter::BlockResult::EndOfProgram) {
            break;
        }
        if (result == NcInterpreter::BlockResult::Refused) {
            return Fail();
        }
        if (result == NcInterpreter::BlockResult::TooManyHoles) {
            ViewerShowErrorCode(m_errors, ViewerTooMuchDataError);
            return NcReadTooMuchData;
        }
    }
    return NcReadDone;
}

int NcReader::Fail() {
    ViewerShowErrorCode(m_errors, ViewerReadError);
    return NcReadFailed;
}

// Settings are loaded anew for each file, so a changed pen or division count takes effect at the
// next read.
int ReadNcFile(const std::string& path, PathElementSink& elements, ViewerErrorSink& errors) {
    NcReader reader(elements, errors, LoadNcReaderSettings());
    return reader.ReadNcFile(path);
}

} // namespace viewer
