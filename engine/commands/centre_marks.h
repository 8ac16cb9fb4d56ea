#pragma once
// The marks the arc and circle commands can put on the centre of a new arc, made as ordinary
// elements of the current editing step and drawn in every view at once: a point, a pair of
// construction lines across the paper and a centre cross of two short centre lines.

namespace commands {

// An auxiliary point at (x, y). The result of adding it (AddElementAndDraw).
int AddCentreMark(double x, double y);
// Auxiliary lines through (x, y): a vertical one from the paper's lower to its upper edge, then a
// horizontal one from its left to its right edge. The result of adding the second.
int AddCentreCrossLines(double x, double y);
// Two centre lines of the given lengths crossing at (x, y), the first along the angle (degrees),
// the second across it, with the pen, line type and layer of "CenterAttribute" and the pitch of
// that line type; a line type outside 0 to 7 draws solid. The result of adding the second.
int AddCentreCross(double x, double y, double length1, double length2, double angle);

} // namespace commands
