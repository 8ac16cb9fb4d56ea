#pragma once
// The viewer's NC reader: turns an NC program (the preview file of a CAM output, or any file of
// G-code blocks) into path elements of the current drawing. It understands the subset of codes
// that the CAM output writes and that hand-made programs commonly use (moves, arcs in the three
// planes, drilling cycles, units, incremental mode, scaling, tool change) and ignores all others
// without complaint.

#include <cstdint>
#include <string>

#include "viewer/z_level_table.h"

namespace viewer {

class NcInput;
class PathElementSink;
class ViewerErrorSink;

struct NcReaderSettings {
    uint8_t rapidPen = 1;     // pen of rapid moves and of the origin vertex
    int arcDivisionCount = 1; // XY arcs are split into this many equal parts when 2 or more
};

// Most parts an arc is ever split into, whatever the setting says.
constexpr int MaxArcDivisionCount = 1000;

// The pen of the current attributes and [Condition] "EnkoBunkatu" (default 1).
NcReaderSettings LoadNcReaderSettings();

// Results of the reader.
constexpr int NcReadDone = 0;
constexpr int NcReadFailed = -1;
// The drilling cycles asked for more than MaxHolesPerFile holes; what was read stays.
constexpr int NcReadTooMuchData = -15;

class NcReader {
public:
    NcReader(PathElementSink& elements, ViewerErrorSink& errors, const NcReaderSettings& settings);

    // Frees every Z level, ends the editing step that is open and reads the file:
    // NcReadDone when it was read to its end or to M2 or M30, NcReadFailed when it cannot be
    // opened or the drawing refused an element (error -13 is shown then), NcReadTooMuchData
    // after error -15.
    int ReadNcFile(const std::string& path);

    // Appends the axis lines and the origin vertex, then reads the file's blocks. The same
    // results as ReadNcFile, which calls it.
    int InterpretNcProgram(const std::string& path);
    // The same on an input that is open already.
    int InterpretNcProgram(NcInput& input);

    void ResetNcReaderTables() { m_levels.Reset(); }

    // Appends the two ends of an axis line; the drawing's answers are not checked.
    void AddAxisLine(double x1, double y1, double z1, double x2, double y2, double z2);

private:
    // Axis lines and origin vertex; false when the origin vertex was refused.
    bool AddPathStart();
    int RunProgram(NcInput& input);
    int Fail();

    PathElementSink& m_elements;
    ViewerErrorSink& m_errors;
    NcReaderSettings m_settings;
    ZLevelTable m_levels;
};

// Reads an NC file into the current drawing with the settings of LoadNcReaderSettings.
int ReadNcFile(const std::string& path, PathElementSink& elements, ViewerErrorSink& errors);

} // namespace viewer
