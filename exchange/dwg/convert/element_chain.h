#pragma once
// The progress of an entity that becomes a chain of elements (splines, polylines, meshes,
// solids): the points of its segments, built on the first call, and the segment to hand over
// next. The entity keeps the chain between the calls of the walk and hands one segment per call
// through HandOutSegment, which leaves the chain empty again after the last.

#include "exchange/dwg/database/dwg_object.h"

#include <cstddef>
#include <vector>

namespace model {
class CCurveEvaluator;
}

namespace dwg {

class CDwgConvertContext;
class CDwgObject;

// How the points make segments.
enum class ChainLayout {
    Path,      // segment k runs from point k to point k + 1
    Edges,     // segment k runs from point 2k to point 2k + 1
    BulgedPath // segment k runs from point 2k through point 2k + 1 to point 2k + 2; an arc when
               // the middle point differs from the start
};

// The most points one curve is sampled into, whatever its spans and the division setting ask:
// a hostile file cannot make a curve exhaust memory.
constexpr size_t MaxCurvePoints = 4000000;

struct ElementChain {
    ChainLayout layout = ChainLayout::Path;
    std::vector<double> x;
    std::vector<double> y;
    // The segment handed over next; 0 while the entity is idle.
    size_t position = 0;
    // Built by a counting walk that kept it for the placing walk.
    bool built = false;

    void Add(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
    size_t SegmentCount() const;
    // Empty and idle again.
    void Clear();
};

// Fills the context's target with the chain's next segment (a line, or an arc for a bulged
// segment; a bulged segment whose arc cannot be built becomes the line from its start to its
// end), the head filled for the first segment and restored for the later ones, and the extrusion
// rule applied when extrusion is given. The result code of the frame; the chain is cleared with
// the last segment. 0 for an empty chain.
int HandOutSegment(CDwgObject& object, CDwgConvertContext& context, ElementChain& chain,
                   const DwgPoint3* extrusion);

// One call of a chain entity's conversion: in counting mode the segments that build makes, the
// entity's progress left alone (an idle entity keeps the chain when the walk keeps what it
// counted); otherwise the chain built when the entity is idle and holds none kept, and its next
// segment handed over.
template <typename Build>
int ConvertChain(CDwgObject& object, CDwgConvertContext& context, ElementChain& chain,
                 const DwgPoint3* extrusion, Build build) {
    if (context.target == nullptr) {
        if (context.keepCounted && chain.position == 0) {
            chain.Clear();
            build(chain);
            chain.built = true;
            return static_cast<int>(chain.SegmentCount());
        }
        ElementChain counted;
        build(counted);
        return static_cast<int>(counted.SegmentCount());
    }
    if (chain.position == 0 && !chain.built) {
        build(chain);
    }
    return HandOutSegment(object, context, chain, extrusion);
}

// The point of the arc halfway from (x1, y1) to (x2, y2) that a polyline's bulge b (not 0) makes:
// to the right of the chord for a positive bulge, which turns counter-clockwise.
void BulgeMiddlePoint(double x1, double y1, double x2, double y2, double bulge, double& mx,
                      double& my);

// Samples per span of a curve of that many spans: the database's setting, lowered so that the
// curve keeps within MaxCurvePoints.
int CappedSamplesPerSpan(int samples, size_t spans);

// The curve of the evaluator's data as a path; false when the evaluation gives fewer than two
// points.
bool EvaluateIntoChain(model::CCurveEvaluator& evaluator, int kind, ElementChain& chain);

} // namespace dwg
