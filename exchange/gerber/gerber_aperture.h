#pragma once
// An aperture of a Gerber file and the outline that a flash of it leaves: the shape's boundary as
// lines and arcs in millimetres, handed out one element record at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/element_record.h"

namespace exchange {

// Shapes of an aperture; 0 is none.
constexpr int16_t ApertureCircle = 1;
constexpr int16_t ApertureRectangle = 2;
constexpr int16_t ApertureObround = 3;
constexpr int16_t AperturePolygon = 4;
constexpr int16_t ApertureMoire = 6;
constexpr int16_t ApertureThermal = 7;
// The primitives of an aperture macro (CGerberAperture::parts).
constexpr int16_t ApertureMacro = 8;
// A macro primitive bounded by the closed outline through its points.
constexpr int16_t ApertureOutline = 9;

constexpr size_t ApertureValueCount = 7;

// The position that asks NextFlashElement for the next element of the flash being walked.
constexpr double NextFlashPosition = -999999.0;

// Bounds of a flash outline: a polygon with more vertices is drawn as its circle, and a moiré
// repeats its rings at most this often.
constexpr double MaxPolygonVertices = 1000;
constexpr int MaxMoireRepeats = 1000;

struct OutlinePoint {
    double x = 0;
    double y = 0;
};

// One exposed primitive of a macro aperture in the file's unit: a standard shape around its
// centre, or the outline through its points, turned by its rotation about the macro's origin.
struct CGerberMacroPart {
    int16_t shape = 0;
    std::array<double, ApertureValueCount> values{};
    double centreX = 0;
    double centreY = 0;
    std::vector<OutlinePoint> points; // of an ApertureOutline
    double rotation = 0;              // degrees, counter-clockwise
};

class CGerberAperture {
public:
    int32_t dCode = 0; // the D-code it was defined for; 0 for a macro aperture
    int16_t shape = 0;
    double offsetX = 0; // displacement of the shape from the flash point
    double offsetY = 0;
    std::array<double, ApertureValueCount> values{}; // p0 to p6 in the file's unit
    double unitScale = 1.0; // millimetres per file unit, set when the aperture is selected
    std::vector<CGerberMacroPart> parts; // of an ApertureMacro, each adding its own outline

    // With a flash point: builds the flash's outline and returns its first element (null when the
    // outline is empty). With (NextFlashPosition, NextFlashPosition): the next element of the
    // flash, null after the last. The record is the aperture's own and is overwritten by the next
    // call.
    const model::ElementRecord* NextFlashElement(double x, double y);

    void AddOutlineLine(double x1, double y1, double x2, double y2);
    void AddOutlineArc(double cx, double cy, double radius, double start, double sweep);
    // Four lines counter-clockwise from the corner at -width/2, -height/2 in the rotated axes.
    void AddOutlineRectangle(double cx, double cy, double width, double height, double rotation);

private:
    // kind 1: a line from (first, second) to (third, fourth); kind 2: an arc around (first,
    // second) with radius third, start fourth and sweep fifth (degrees).
    struct OutlineElement {
        int32_t kind = 0;
        double first = 0;
        double second = 0;
        double third = 0;
        double fourth = 0;
        double fifth = 0;
    };

    void BuildOutline(double px, double py);
    void AddCircle(double px, double py, double diameter);
    void AddHole(double px, double py, double h1, double h2);
    void AddObround(double px, double py);
    void AddPolygon(double px, double py);
    void AddMoire(double px, double py);
    void AddThermal(double px, double py);
    void AddMacroParts(double px, double py);
    void AddOutlinePoints(const std::vector<OutlinePoint>& points);
    // Turns the outline elements from first on about the origin, then moves them to the point.
    void PlaceOutline(size_t first, double rotation, double px, double py);
    void FillElement(const OutlineElement& outline);

    std::vector<OutlineElement> m_outline;
    size_t m_next = 0;
    model::ElementRecord m_element;
};

} // namespace exchange
