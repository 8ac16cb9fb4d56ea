#pragma once
// What may reach a machine: every coordinate a writer hands on (the CAM stream, its time
// estimate and preview, the NC export) is a finite number within a million millimetres of the
// machine's origin. An element that reaches further is left out, never written, and named
// afterwards. The machine file's window is no limit here: it gives the scale (machine units per
// millimetre), not how far the machine travels.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/window_clip.h"

namespace model {
struct ElementRecord;
enum class ElementType : uint8_t;
} // namespace model

namespace cam {

// No writer sends a coordinate further from the machine's origin than this, in millimetres.
inline constexpr double MachineReach = 1e6;

// The square of the reach around the drawing point that is the machine's origin.
model::WindowRect MachineReachWindow(double originX, double originY);

// Whether every point the element draws is finite and lies inside the window (borders inside).
// Lines by their ends, arcs by the points of their sweep, texts by a circle around their
// reference point that holds every glyph. Other kinds draw nothing and pass.
bool ElementWithinWindow(const model::ElementRecord& record, const model::WindowRect& window);

// The elements a writer left out, named by their kind and where they lie.
class LeftOutElements {
public:
    void Add(const model::ElementRecord& record);
    bool Empty() const { return m_count == 0; }
    int Count() const { return m_count; }
    // The warning that names them ("" when there are none); the first few by kind and place:
    // "線（X0 Y0〜X1e+20 Y0）", "円弧（中心 X2000000 Y0 半径 5）", "文字（X-10000000 Y0）".
    std::string Warning() const;

private:
    std::vector<std::string> m_named;
    int m_count = 0;
};

} // namespace cam
