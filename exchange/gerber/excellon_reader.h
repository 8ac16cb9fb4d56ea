#pragma once
// The drill reader: every hit of a drill file becomes a full circle with the radius of the
// current tool, and a routed slot (G85) a row of such circles close enough to leave only a thin
// web of material between them. It runs on a reader whose file is open in the line mode, so that
// every line of the file is one block.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exchange {

class CGerberReader;
struct GerberImportState;

// Tool numbers of a drill file; a T word outside them selects no tool.
constexpr int MaxExcellonTool = 999;
// The web of material left between neighbouring holes of a slot, in millimetres.
constexpr double ExcellonSlotWeb = 0.0127;
// Holes of one slot at most, so that a tool just wider than the web cannot make a slot endless.
constexpr int MaxExcellonSlotHoles = 100000;
// The name under which the routed paths of a drill file (G00 to the start, M15 down, G01 to G03
// cuts, M16 up, G05 back to drilling), which make no hole, are counted as left out: once for
// every run of cuts, as a board program writes one for each oval hole.
inline constexpr std::string_view ExcellonRouteKind = "ROUTE";
// Millimetres per integer unit of the two units.
constexpr double ExcellonMetricResolution = 0.001;
constexpr double ExcellonInchResolution = 0.00254;

// Reads the blocks of the reader's open drill file to the end of its data: GerberDataEnded (also
// after a read error, whose text is stored in state), or GerberDrawingFull when the element list
// took no more holes or a slot asked for more holes than the read's work budget has left; the
// holes added before stay. Every hit counts once in the state's element count; the holes inside
// a slot do not. Routed paths count among the state's kinds left out.
int16_t ReadExcellon(CGerberReader& reader, GerberImportState& state);

// The millimetres of a coordinate's digits. A decimal number is in the file's unit; an integer
// is a multiple of the resolution in the trailing-zero form, otherwise its digits are read from
// the left with two (inch) or three (metric) integer digits.
double ExcellonCoordinate(std::string_view digits, bool trailingZeroForm, bool inch,
                          double resolution);

// Splits one text at its commas: a field is the text up to the next comma, and after the last
// comma the rest of the text (none when the text ends with the comma).
class CommaFields {
public:
    // A text starts over on that text; without one the split goes on where it stopped. Nullopt
    // when no field is left.
    std::optional<std::string> NextCommaField(std::optional<std::string_view> text = {});

private:
    std::string m_text;
    size_t m_position = 0;
    bool m_done = true;
};

} // namespace exchange
