#pragma once
// The modal state of one NC program and what each block does to it: words set codes, positions
// and parameters, then the block's modal motion makes path elements.

#include <array>
#include <cstdint>

#include "viewer/nc_reader.h"

namespace model {
struct ElementRecord;
}

namespace viewer {

class NcBlock;
class PathElementSink;
class ZLevelTable;

// Values in millimetres unless said otherwise.
struct NcModalState {
    static constexpr int NoMotion = -1;
    static constexpr double NotGiven = -999.0;

    std::array<double, 3> position{};  // start of the next move
    std::array<double, 3> commanded{}; // end of the next move
    double lastXWord = 0;              // as written: the increment in incremental mode
    double lastYWord = 0;
    int motion = NoMotion; // 0, 1, 2, 3, 4, 51 or a drilling cycle
    std::array<double, 3> centre{};
    int plane = 1; // 1 XY, 2 ZX, 3 YZ
    bool absolute = true;
    uint8_t tool = 1;
    double p = 0;             // as written
    double k = NotGiven;      // as written: repeat count of a drilling cycle
    double rLevel = NotGiven; // return level of a drilling cycle
    double rRadius = 0;
    int returnMode = 98;
    double scale = 1.0;
    double scaleX = 0;
    double scaleY = 0;
    bool arcWithoutCentre = false; // an R word of this block found no centre
};

class NcInterpreter {
public:
    // TooMuchWork: the block would make more elements than the read's work budget allows, or
    // more repeated holes than the repeat budget has left.
    enum class BlockResult { Continue, EndOfProgram, Refused, TooMuchWork };

    // workBudget: the most elements the program may make.
    NcInterpreter(PathElementSink& elements, ZLevelTable& levels, const NcReaderSettings& settings,
                  int64_t workBudget);

    // Takes the block's words in order and then runs the modal motion once. The block's unit
    // changes for the blocks that follow it.
    BlockResult RunBlock(NcBlock& block);

    const NcModalState& State() const { return m_state; }

private:
    // False at M2 or M30.
    bool TakeWords(NcBlock& block);
    void TakeGCode(int code);
    void TakeCoordinate(int axis, double value);
    void TakeRadius(double value);
    // False when the drawing refused an element.
    bool RunMotion();
    bool RunArc();
    bool AddArcElements(double c1, double c2, double radius, double start, double sweep);
    bool AddPlaneArcLine(double c1, double c2, double radius, double start, double sweep);
    bool RunDrillingCycle();
    // Appends a record whose geometry is finite; one that is not is left out.
    bool Append(model::ElementRecord record);

    PathElementSink& m_elements;
    ZLevelTable& m_levels;
    NcReaderSettings m_settings;
    NcModalState m_state;
    // Elements the read may still make: modal repeats can turn a few bytes into millions.
    int64_t m_workLeft = 0;
    int64_t m_repeatHolesLeft = 0; // the holes repeat counts may still add
    bool m_tooMuchWork = false;
};

} // namespace viewer
