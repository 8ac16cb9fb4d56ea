#include "tools/qfx_generator/centre_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace qfx_generator {
namespace {

struct Step {
    int dx = 0;
    int dy = 0;
};

// The eight neighbours clockwise from north.
constexpr std::array<Step, 8> Ring = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
enum RingIndex { North, NorthEast, East, SouthEast, South, SouthWest, West, NorthWest };

// A branch shorter than this share of the stroke width, from a junction to a free end, is a
// spur thinning grew at a corner of a stroke, not a stroke.
constexpr double SpurShare = 0.75;
// Two branches at a junction continue one stroke when they leave it at least this far apart
// (the cosine of 145 degrees), looked at this share of a stroke width away from the junction.
constexpr double StraightCosine = -0.82;
constexpr double DirectionReach = 1.0;

// The working picture of the thinning and tracing, with a frame of paper one pixel wide so
// that the neighbours of every pixel can be read without bounds checks.
class Bitmap {
public:
    explicit Bitmap(const InkImage& image)
        : m_width(image.width), m_height(image.height), m_stride(image.width + 2),
          m_pixels(static_cast<size_t>(image.width + 2) * static_cast<size_t>(image.height + 2)) {
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                m_pixels[Index(x, y)] = image.At(x, y) ? 1 : 0;
            }
        }
        for (size_t i = 0; i < Ring.size(); ++i) {
            m_ring[i] = Ring[i].dy * m_stride + Ring[i].dx;
        }
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Size() const { return m_pixels.size(); }
    // Within the picture and one pixel round it.
    bool At(int x, int y) const { return m_pixels[Index(x, y)] != 0; }
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y + 1) * static_cast<size_t>(m_stride) +
               static_cast<size_t>(x + 1);
    }
    void Clear(int x, int y) { m_pixels[Index(x, y)] = 0; }
    // Of a pixel of the picture.
    std::array<bool, 8> Neighbours(int x, int y) const {
        const uint8_t* at = m_pixels.data() + Index(x, y);
        std::array<bool, 8> around{};
        for (size_t i = 0; i < Ring.size(); ++i) {
            around[i] = at[m_ring[i]] != 0;
        }
        return around;
    }
    int Degree(int x, int y) const {
        const uint8_t* at = m_pixels.data() + Index(x, y);
        int degree = 0;
        for (std::ptrdiff_t offset : m_ring) {
            degree += at[offset];
        }
        return degree;
    }
    std::vector<HersheyPoint> InkPoints() const {
        std::vector<HersheyPoint> points;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (At(x, y)) {
                    points.push_back({x, y});
                }
            }
        }
        return points;
    }

private:
    int m_width;
    int m_height;
    int m_stride;
    std::vector<uint8_t> m_pixels;
    std::array<std::ptrdiff_t, 8> m_ring{};
};

// Zhang and Suen's two sub-iterations: a border pixel goes when it has two to six neighbours,
// their ring changes from paper to ink once, and it lies on the side the sub-iteration peels.
bool Peelable(const std::array<bool, 8>& n, bool firstPass) {
    const int count = static_cast<int>(std::count(n.begin(), n.end(), true));
    if (count < 2 || count > 6) {
        return false;
    }
    int rises = 0;
    for (size_t i = 0; i < n.size(); ++i) {
        rises += !n[i] && n[(i + 1) % n.size()] ? 1 : 0;
    }
    if (rises != 1) {
        return false;
    }
    if (firstPass) {
        return !(n[North] && n[East] && n[South]) && !(n[East] && n[South] && n[West]);
    }
    return !(n[North] && n[East] && n[West]) && !(n[North] && n[South] && n[West]);
}

// toPaper: the squared distances of the picture's pixels to paper. A sub-iteration peels one
// layer at most, so a pixel deeper than the layers peeled so far cannot be peeled yet.
void Thin(Bitmap& bitmap, const std::vector<int>& toPaper) {
    auto depth = [&](const HersheyPoint& p) {
        return toPaper[static_cast<size_t>(p.y) * static_cast<size_t>(bitmap.Width()) +
                       static_cast<size_t>(p.x)];
    };
    // The ink by depth, shallowest first.
    std::map<int, std::vector<HersheyPoint>> layers;
    for (const HersheyPoint& p : bitmap.InkPoints()) {
        layers[depth(p)].push_back(p);
    }
    std::vector<HersheyPoint> live;
    for (const auto& [d, points] : layers) {
        live.insert(live.end(), points.begin(), points.end());
    }
    bool changed = true;
    int layer = 0;
    std::vector<HersheyPoint> peeled;
    while (changed && !live.empty()) {
        changed = false;
        for (bool firstPass : {true, false}) {
            ++layer;
            peeled.clear();
            for (const HersheyPoint& p : live) {
                if (depth(p) > 2 * layer * layer) {
                    break;
                }
                if (bitmap.At(p.x, p.y) && Peelable(bitmap.Neighbours(p.x, p.y), firstPass)) {
                    peeled.push_back(p);
                }
            }
            for (const HersheyPoint& p : peeled) {
                bitmap.Clear(p.x, p.y);
            }
            changed = changed || !peeled.empty() || depth(live.back()) > 2 * layer * layer;
        }
        std::erase_if(live, [&](const HersheyPoint& p) { return !bitmap.At(p.x, p.y); });
    }
    // Thinning leaves steps of two pixels where a line runs on the slant; the corner pixel of a
    // step joins nothing its two neighbours do not already join.
    for (const HersheyPoint& p : live) {
        const std::array<bool, 8> n = bitmap.Neighbours(p.x, p.y);
        for (int turn = 0; turn < 8; turn += 2) {
            auto at = [&](int i) { return n[static_cast<size_t>((i + turn) % 8)]; };
            if (at(North) && at(East) && !at(South) && !at(SouthWest) && !at(West)) {
                bitmap.Clear(p.x, p.y);
                break;
            }
        }
    }
}

double MedianStrokeWidth(const std::vector<int>& toPaper, const Bitmap& skeleton) {
    std::vector<double> radii;
    for (const HersheyPoint& p : skeleton.InkPoints()) {
        radii.push_back(
            std::sqrt(toPaper[static_cast<size_t>(p.y) * static_cast<size_t>(skeleton.Width()) +
                              static_cast<size_t>(p.x)]));
    }
    if (radii.empty()) {
        return 0;
    }
    std::nth_element(radii.begin(), radii.begin() + static_cast<std::ptrdiff_t>(radii.size() / 2),
                     radii.end());
    // A pixel's distance runs to the centre of the nearest paper pixel, half a pixel past the
    // stroke's edge.
    return 2 * radii[radii.size() / 2] - 1;
}

// The skeleton as a graph: free ends and junctions (clusters of touching pixels with three
// neighbours or more) are nodes; the runs of pixels between them are edges.
struct Node {
    double x = 0;
    double y = 0;
    bool junction = false;
};

struct Edge {
    int from = -1; // -1 at both ends: a closed run with no node on it
    int to = -1;
    std::vector<HersheyPoint> points; // from the pixel of node from to the pixel of node to
    bool live = true;
};

struct EdgeEnd {
    size_t edge = 0;
    int end = 0; // 0 the edge's start, 1 its finish

    bool operator<(const EdgeEnd& other) const {
        return std::pair(edge, end) < std::pair(other.edge, other.end);
    }
};

class SkeletonGraph {
public:
    explicit SkeletonGraph(const Bitmap& skeleton) : m_skeleton(skeleton) {
        m_nodeOf.assign(skeleton.Size(), -1);
        m_visited.assign(skeleton.Size(), false);
        FindNodes();
        TraceEdges();
        TraceLoops();
    }

    std::vector<Node>& Nodes() { return m_nodes; }
    std::vector<Edge>& Edges() { return m_edges; }
    const std::vector<HersheyPoint>& Dots() const { return m_dots; }

private:
    int NodeOf(int x, int y) const { return m_nodeOf[m_skeleton.Index(x, y)]; }

    void FindNodes() {
        const std::vector<HersheyPoint> pixels = m_skeleton.InkPoints();
        for (const HersheyPoint& p : pixels) {
            const int degree = m_skeleton.Degree(p.x, p.y);
            if (degree == 0) {
                m_dots.push_back(p);
            } else if (degree == 1) {
                m_nodeOf[m_skeleton.Index(p.x, p.y)] = static_cast<int>(m_nodes.size());
                m_nodes.push_back({static_cast<double>(p.x), static_cast<double>(p.y), false});
            }
        }
        for (const HersheyPoint& p : pixels) {
            if (m_skeleton.Degree(p.x, p.y) >= 3 && NodeOf(p.x, p.y) < 0) {
                FloodJunction(p);
            }
        }
    }

    // Gives every pixel of the junction cluster at seed one node at the cluster's centre.
    void FloodJunction(const HersheyPoint& seed) {
        const int node = static_cast<int>(m_nodes.size());
        std::vector<HersheyPoint> stack{seed};
        m_nodeOf[m_skeleton.Index(seed.x, seed.y)] = node;
        double sumX = 0;
        double sumY = 0;
        int count = 0;
        while (!stack.empty()) {
            const HersheyPoint p = stack.back();
            stack.pop_back();
            sumX += p.x;
            sumY += p.y;
            ++count;
            for (const Step& s : Ring) {
                const int x = p.x + s.dx;
                const int y = p.y + s.dy;
                if (m_skeleton.At(x, y) && NodeOf(x, y) < 0 && m_skeleton.Degree(x, y) >= 3) {
                    m_nodeOf[m_skeleton.Index(x, y)] = node;
                    stack.push_back({x, y});
                }
            }
        }
        m_nodes.push_back({sumX / count, sumY / count, true});
    }

    void TraceEdges() {
        for (int y = 0; y < m_skeleton.Height(); ++y) {
            for (int x = 0; x < m_skeleton.Width(); ++x) {
                if (m_skeleton.At(x, y) && NodeOf(x, y) >= 0) {
                    TraceEdgesFrom({x, y});
                }
            }
        }
    }

    void TraceEdgesFrom(const HersheyPoint& start) {
        const int node = NodeOf(start.x, start.y);
        for (const Step& s : Ring) {
            const HersheyPoint next{start.x + s.dx, start.y + s.dy};
            if (!m_skeleton.At(next.x, next.y)) {
                continue;
            }
            const int other = NodeOf(next.x, next.y);
            if (other >= 0) {
                // Two nodes side by side: a free end next to a junction, or a run of two pixels.
                if (other != node &&
                    m_skeleton.Index(start.x, start.y) < m_skeleton.Index(next.x, next.y)) {
                    m_edges.push_back({node, other, {start, next}});
                }
            } else if (!m_visited[m_skeleton.Index(next.x, next.y)]) {
                Edge edge{node, -1, {start}};
                edge.to = Walk(start, next, edge.points);
                m_edges.push_back(std::move(edge));
            }
        }
    }

    // Follows the run of two-neighbour pixels from current (entered from previous) to the next
    // node pixel, appending the pixels; the node reached, or -1 when the run closes on itself.
    int Walk(HersheyPoint previous, HersheyPoint current, std::vector<HersheyPoint>& points) {
        while (true) {
            points.push_back(current);
            const int node = NodeOf(current.x, current.y);
            if (node >= 0) {
                return node;
            }
            if (m_visited[m_skeleton.Index(current.x, current.y)]) {
                return -1;
            }
            m_visited[m_skeleton.Index(current.x, current.y)] = true;
            std::optional<HersheyPoint> next;
            for (const Step& s : Ring) {
                const HersheyPoint candidate{current.x + s.dx, current.y + s.dy};
                if (m_skeleton.At(candidate.x, candidate.y) && !(candidate == previous)) {
                    next = candidate;
                    break;
                }
            }
            if (!next) {
                return -1;
            }
            previous = current;
            current = *next;
        }
    }

    // Rings with no node at all (a closed stroke thinning left without a junction).
    void TraceLoops() {
        for (const HersheyPoint& p : m_skeleton.InkPoints()) {
            if (NodeOf(p.x, p.y) >= 0 || m_visited[m_skeleton.Index(p.x, p.y)]) {
                continue;
            }
            Edge loop{-1, -1, {}};
            HersheyPoint next = p;
            for (const Step& s : Ring) {
                if (m_skeleton.At(p.x + s.dx, p.y + s.dy)) {
                    next = {p.x + s.dx, p.y + s.dy};
                    break;
                }
            }
            Walk(next, p, loop.points);
            m_edges.push_back(std::move(loop));
        }
    }

    const Bitmap& m_skeleton;
    std::vector<int> m_nodeOf;
    std::vector<bool> m_visited;
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    std::vector<HersheyPoint> m_dots;
};

int NodeAt(const Edge& edge, int end) {
    return end == 0 ? edge.from : edge.to;
}

std::map<int, std::vector<EdgeEnd>> EndsAtNodes(const std::vector<Edge>& edges) {
    std::map<int, std::vector<EdgeEnd>> ends;
    for (size_t i = 0; i < edges.size(); ++i) {
        if (!edges[i].live) {
            continue;
        }
        for (int end : {0, 1}) {
            if (NodeAt(edges[i], end) >= 0) {
                ends[NodeAt(edges[i], end)].push_back({i, end});
            }
        }
    }
    return ends;
}

void PruneSpurs(std::vector<Node>& nodes, std::vector<Edge>& edges, double strokeWidth) {
    const std::map<int, std::vector<EdgeEnd>> ends = EndsAtNodes(edges);
    auto degree = [&](int node) {
        auto found = ends.find(node);
        return found == ends.end() ? 0 : found->second.size();
    };
    for (Edge& edge : edges) {
        if (edge.from < 0 || edge.to < 0) {
            continue;
        }
        const bool spur =
            (nodes[static_cast<size_t>(edge.from)].junction && degree(edge.from) >= 3 &&
             !nodes[static_cast<size_t>(edge.to)].junction) ||
            (nodes[static_cast<size_t>(edge.to)].junction && degree(edge.to) >= 3 &&
             !nodes[static_cast<size_t>(edge.from)].junction);
        if (spur && static_cast<double>(edge.points.size()) < SpurShare * strokeWidth) {
            edge.live = false;
        }
    }
}

// Thinning peels a stroke's free end back from the centre of its round cap; the free ends of
// the traced edges are carried on in their direction while the ink around them stays as deep as
// a stroke is, so a stroke drawn with a round pen covers its cap again.
void ExtendFreeEnds(const std::vector<Node>& nodes, std::vector<Edge>& edges, const InkImage& ink,
                    const std::vector<int>& toPaper, double strokeWidth) {
    const double radius = strokeWidth / 2;
    const double deep = std::max(0.0, radius - 0.5);
    for (Edge& edge : edges) {
        for (int end : {0, 1}) {
            const int node = NodeAt(edge, end);
            if (!edge.live || node < 0 || nodes[static_cast<size_t>(node)].junction ||
                edge.points.size() < 2) {
                continue;
            }
            const HersheyPoint tip = end == 0 ? edge.points.front() : edge.points.back();
            const size_t back = std::min(edge.points.size() - 1, static_cast<size_t>(radius));
            const HersheyPoint from =
                end == 0 ? edge.points[back] : edge.points[edge.points.size() - 1 - back];
            const double length = std::hypot(tip.x - from.x, tip.y - from.y);
            if (length == 0) {
                continue;
            }
            HersheyPoint reached = tip;
            for (int step = 1; step <= static_cast<int>(strokeWidth); ++step) {
                const HersheyPoint next{
                    static_cast<int>(std::lround(tip.x + (tip.x - from.x) * step / length)),
                    static_cast<int>(std::lround(tip.y + (tip.y - from.y) * step / length))};
                if (!ink.At(next.x, next.y) ||
                    toPaper[static_cast<size_t>(next.y) * static_cast<size_t>(ink.width) +
                            static_cast<size_t>(next.x)] < deep * deep) {
                    break;
                }
                reached = next;
            }
            if (!(reached == tip)) {
                if (end == 0) {
                    edge.points.insert(edge.points.begin(), reached);
                } else {
                    edge.points.push_back(reached);
                }
            }
        }
    }
}

// The direction an edge leaves its node at the given end.
std::pair<double, double> Leaving(const Edge& edge, int end, const Node& node, double reach) {
    const size_t count = edge.points.size();
    size_t at = 0;
    for (size_t step = 1; step < count; ++step) {
        at = end == 0 ? step : count - 1 - step;
        const HersheyPoint& p = edge.points[at];
        if (std::hypot(p.x - node.x, p.y - node.y) >= reach) {
            break;
        }
    }
    const HersheyPoint& p = edge.points[at];
    const double dx = p.x - node.x;
    const double dy = p.y - node.y;
    const double length = std::hypot(dx, dy);
    return length == 0 ? std::pair(0.0, 0.0) : std::pair(dx / length, dy / length);
}

// Pairs the branches at every junction that run on through it; a junction left with two
// branches (its third was a spur) always joins them.
std::map<EdgeEnd, EdgeEnd> PairBranches(const std::vector<Node>& nodes,
                                        const std::vector<Edge>& edges, double strokeWidth) {
    std::map<EdgeEnd, EdgeEnd> partner;
    for (auto& [node, ends] : EndsAtNodes(edges)) {
        std::vector<EdgeEnd> open = ends;
        std::vector<std::pair<double, double>> directions;
        for (const EdgeEnd& e : open) {
            directions.push_back(Leaving(edges[e.edge], e.end, nodes[static_cast<size_t>(node)],
                                         DirectionReach * strokeWidth));
        }
        const bool always = open.size() == 2 && nodes[static_cast<size_t>(node)].junction &&
                            open[0].edge != open[1].edge;
        std::vector<bool> taken(open.size(), false);
        while (true) {
            double best = always ? 2.0 : StraightCosine;
            std::optional<std::pair<size_t, size_t>> pick;
            for (size_t i = 0; i < open.size(); ++i) {
                for (size_t j = i + 1; j < open.size(); ++j) {
                    const double cosine = directions[i].first * directions[j].first +
                                          directions[i].second * directions[j].second;
                    if (!taken[i] && !taken[j] && open[i].edge != open[j].edge && cosine < best) {
                        best = cosine;
                        pick = {i, j};
                    }
                }
            }
            if (!pick) {
                break;
            }
            taken[pick->first] = taken[pick->second] = true;
            partner[open[pick->first]] = open[pick->second];
            partner[open[pick->second]] = open[pick->first];
        }
    }
    return partner;
}

HersheyPoint Rounded(const Node& node) {
    return {static_cast<int>(std::lround(node.x)), static_cast<int>(std::lround(node.y))};
}

// The edge's pixels from the given end, its node ends moved onto the node's centre.
std::vector<HersheyPoint> EdgePoints(const Edge& edge, int entry, const std::vector<Node>& nodes) {
    std::vector<HersheyPoint> points = edge.points;
    if (edge.from >= 0) {
        points.front() = Rounded(nodes[static_cast<size_t>(edge.from)]);
    }
    if (edge.to >= 0) {
        points.back() = Rounded(nodes[static_cast<size_t>(edge.to)]);
    }
    if (entry == 1) {
        std::reverse(points.begin(), points.end());
    }
    return points;
}

std::vector<HersheyStroke> JoinChains(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& edges,
                                      const std::map<EdgeEnd, EdgeEnd>& partner) {
    std::vector<bool> used(edges.size(), false);
    std::vector<HersheyStroke> strokes;
    for (size_t first = 0; first < edges.size(); ++first) {
        if (!edges[first].live || used[first]) {
            continue;
        }
        // Back to the chain's first edge (or once round a closed chain).
        EdgeEnd at{first, 0};
        for (size_t guard = 0; guard < edges.size(); ++guard) {
            auto found = partner.find(at);
            if (found == partner.end() || found->second.edge == first) {
                break;
            }
            at = {found->second.edge, 1 - found->second.end};
        }
        HersheyStroke stroke;
        while (!used[at.edge]) {
            used[at.edge] = true;
            for (const HersheyPoint& p : EdgePoints(edges[at.edge], at.end, nodes)) {
                if (stroke.empty() || !(stroke.back() == p)) {
                    stroke.push_back(p);
                }
            }
            auto found = partner.find({at.edge, 1 - at.end});
            if (found == partner.end()) {
                break;
            }
            at = found->second;
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

// Across strokes from the left, others from the top; closed ones as they are.
void Orient(HersheyStroke& stroke) {
    const HersheyPoint& a = stroke.front();
    const HersheyPoint& b = stroke.back();
    const bool across = std::abs(b.x - a.x) > std::abs(b.y - a.y);
    if (across ? b.x < a.x : b.y < a.y) {
        std::reverse(stroke.begin(), stroke.end());
    }
}

// Where a straight line from (x, y) along (dx, dy) first meets paper, in steps of a sub-pixel;
// limit when it does not within limit.
double InkReach(const InkImage& ink, double x, double y, double dx, double dy, double limit) {
    constexpr double Step = 1.0 / CentreLineSubdivision;
    for (double reach = 0; reach < limit; reach += Step) {
        if (!ink.At(static_cast<int>(std::lround(x + dx * reach)),
                    static_cast<int>(std::lround(y + dy * reach)))) {
            return reach;
        }
    }
    return limit;
}

// The stroke in sub-pixels, each point moved across the stroke to the middle of the ink: the
// skeleton of a stroke an even number of pixels wide runs half a pixel off its middle. Points
// whose cross-section runs into another stroke (at junctions) stay where they are.
HersheyStroke Centred(const HersheyStroke& stroke, const InkImage& ink, double strokeWidth) {
    constexpr int Span = 3;
    const double limit = strokeWidth;
    HersheyStroke centred;
    for (size_t i = 0; i < stroke.size(); ++i) {
        const HersheyPoint& before = stroke[i >= Span ? i - Span : 0];
        const HersheyPoint& after = stroke[std::min(stroke.size() - 1, i + Span)];
        double x = stroke[i].x;
        double y = stroke[i].y;
        const double length = std::hypot(after.x - before.x, after.y - before.y);
        if (length > 0) {
            const double nx = -(after.y - before.y) / length;
            const double ny = (after.x - before.x) / length;
            const double ahead = InkReach(ink, x, y, nx, ny, limit);
            const double behind = InkReach(ink, x, y, -nx, -ny, limit);
            const double shift = (ahead - behind) / 2;
            if (ahead < limit && behind < limit && std::abs(shift) <= 1.5) {
                x += nx * shift;
                y += ny * shift;
            }
        }
        const HersheyPoint point{static_cast<int>(std::lround(x * CentreLineSubdivision)),
                                 static_cast<int>(std::lround(y * CentreLineSubdivision))};
        if (centred.empty() || !(centred.back() == point)) {
            centred.push_back(point);
        }
    }
    return centred;
}

} // namespace

InkImage RemoveStrokeNumbers(const InkImage& ink) {
    const double reach = StrokeNumberRadius * StrokeNumberRadius;
    const std::vector<int> toPaper = SquaredDistanceTo(ink, 0);
    InkImage cores = ink;
    for (size_t i = 0; i < cores.pixels.size(); ++i) {
        cores.pixels[i] = toPaper[i] > reach ? 1 : 0;
    }
    const std::vector<int> toCore = SquaredDistanceTo(cores, 1);
    InkImage strokes = ink;
    for (size_t i = 0; i < strokes.pixels.size(); ++i) {
        strokes.pixels[i] = ink.pixels[i] != 0 && toCore[i] <= reach ? 1 : 0;
    }
    return strokes;
}

CentreLines TraceCentreLines(const InkImage& strokes) {
    const std::vector<int> toPaper = SquaredDistanceTo(strokes, 0);
    Bitmap skeleton(strokes);
    Thin(skeleton, toPaper);
    CentreLines result;
    result.strokeWidth = MedianStrokeWidth(toPaper, skeleton);
    SkeletonGraph graph(skeleton);
    PruneSpurs(graph.Nodes(), graph.Edges(), result.strokeWidth);
    ExtendFreeEnds(graph.Nodes(), graph.Edges(), strokes, toPaper, result.strokeWidth);
    result.strokes = JoinChains(graph.Nodes(), graph.Edges(),
                                PairBranches(graph.Nodes(), graph.Edges(), result.strokeWidth));
    for (const HersheyPoint& dot : graph.Dots()) {
        result.strokes.push_back({dot});
    }
    for (HersheyStroke& stroke : result.strokes) {
        stroke = Centred(stroke, strokes, result.strokeWidth);
        for (HersheyPoint& p : stroke) {
            p.x += strokes.left * CentreLineSubdivision;
            p.y += strokes.top * CentreLineSubdivision;
        }
        Orient(stroke);
    }
    std::stable_sort(result.strokes.begin(), result.strokes.end(),
                     [](const HersheyStroke& a, const HersheyStroke& b) {
                         return std::pair(a.front().y, a.front().x) <
                                std::pair(b.front().y, b.front().x);
                     });
    return result;
}

} // namespace qfx_generator
