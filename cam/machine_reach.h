#pragma once
// What may reach a machine: every coordinate a writer hands on is a finite number inside the
// machine's window (the CAM output) or within a million millimetres of the origin (the NC
// export). An element that reaches further is left out, never written, and named afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/window_clip.h"

namespace model {
struct ElementRecord;
enum class ElementType : uint8_t;
} // namespace model

namespace cam {

// The NC export writes no coordinate further from the origin than this, in millimetres.
inline constexpr double NcExportReach = 1e6;

// The square of the NC export's reach.
model::WindowRect NcExportWindow();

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
