// LEADER: the arrowhead (the elements of the arrow block placed at the first vertex, or three
// lines of a default arrowhead), the leader lines along the vertices (straight, or along the
// curve fitted through them), then the line under the annotation; one element per call, all made
// on the first call. The arrow block, the arrow size and the line colour come from the "DSTYLE"
// overrides of the leader's "ACAD" extended data, else from its dimension style, else from the
// drawing header.

#include "engine/model/curve_evaluator.h"
#include "engine/model/element_record.h"
#include "exchange/dwg/convert/block_walk.h"
#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/text_entities.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace dwg {
namespace {

using model::ElementRecord;

// 15 degrees to each side of the leader line, so the two sides of the default arrowhead open by 30
// degrees at the tip.
constexpr double ArrowHalfAngle = std::numbers::pi / 12.0;
// Serves twice: as the arrow size when neither an override, a style nor the header gives one, and
// as the side length of a default arrowhead whose size is 0.
constexpr double DefaultArrowSize = 3.0;
// The four numbers below are looked for as short items of the "DSTYLE" list; the item right after
// such a number is its value.
constexpr int ArrowSizeVariable = 41;
constexpr int LineColourVariable = 176;
constexpr int ArrowNameVariable = 5;
constexpr int ArrowHandleVariable = 341;
constexpr std::string_view OverrideList = "DSTYLE";

// The leader's segments as pairs of ends.
struct LeaderSegment {
    double x1, y1, x2, y2;
};

// The upper end, itself included, of the item codes that IsReal takes as reals.
constexpr int XDataLastReal = 42;

bool IsReal(const CDwgXDataItem& item) {
    return item.code >= XDataReal && item.code <= XDataLastReal;
}

// The item that follows the override of a dimension variable in the "DSTYLE" list of the
// leader's "ACAD" extended data, when accepts takes it; null otherwise.
template <typename Accepts>
const CDwgXDataItem* OverrideValue(const CDwgObject& leader, int variable, Accepts accepts) {
    // A negative position means that the leader has no "ACAD" data; the walk then starts behind
    // the application's own item.
    const int start = leader.FindXDataApp("ACAD");
    if (start < 0) {
        return nullptr;
    }
    const int count = leader.GetXDataCount();
    bool inList = false;
    // Stops one short of the last item, because a variable number at the very end has no value
    // behind it.
    for (int i = start + 1; i + 1 < count; ++i) {
        const CDwgXDataItem* item = leader.GetXDataItem(i);
        if (item == nullptr) {
            return nullptr;
        }
        if (item->code == XDataString && item->text == OverrideList) {
            inList = true;
        } else if (item->code == XDataControl && item->text == "}") {
            // A closing brace ends the search once "DSTYLE" has been met; one that closes an
            // earlier list is passed over.
            if (inList) {
                return nullptr;
            }
        } else if (inList && item->code == XDataShort && item->shortValue == variable) {
            const CDwgXDataItem* next = leader.GetXDataItem(i + 1);
            // A value of the wrong kind does not end the search: the walk goes on, and a later
            // pair for the same variable can still be taken.
            if (next != nullptr && accepts(*next)) {
                return next;
            }
        }
    }
    return nullptr;
}

// Null without a database, for a handle that finds nothing and for an object that is not a
// dimension style; the getters below then turn to the header.
const CDwgDimStyleTableRecord* StyleOf(const CDwgLeader& leader) {
    const CDwgDatabase* database = leader.GetDatabase();
    const CDwgObject* found =
        database != nullptr ? database->FindByHandle(leader.dimStyleHandle) : nullptr;
    return found != nullptr && found->typeNumber == DwgTypeDimStyle
               ? dynamic_cast<const CDwgDimStyleTableRecord*>(found)
               : nullptr;
}

// A header variable of another type counts as missing, so callers can read the field of the
// requested type without a further test.
const CDwgHeaderValue* HeaderValue(const CDwgLeader& leader, std::string_view name,
                                   DwgHeaderType type) {
    const CDwgDatabase* database = leader.GetDatabase();
    const CDwgHeaderValue* value = database != nullptr ? database->headerVars.Find(name) : nullptr;
    return value != nullptr && value->type == type ? value : nullptr;
}

// Reads the bytes with the most significant first: 01 2A gives 0x12A. No bytes give 0, and of more
// than eight the last eight remain.
uint64_t HandleValue(const std::vector<uint8_t>& bytes) {
    uint64_t value = 0;
    for (uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

// The block record of an arrow name: the name upper-cased, else with "_" in front.
const CDwgObject* ArrowBlockNamed(const CDwgDatabase& database, const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        // toupper is undefined for negative values, which a plain char above 0x7F may have, hence
        // the step through unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const CDwgObject* block = database.FindTableRecord(DwgTypeBlockHeader, upper);
    // "Dot" is looked up as "DOT", then as "_DOT"; the result is null when both fail.
    return block != nullptr ? block : database.FindTableRecord(DwgTypeBlockHeader, "_" + upper);
}

// The tip is at (x, y) and the body lies towards the second point. The size is measured along the
// line, so the slanted sides are longer by 1 / cos 15°: with size 3, tip (0, 0) and direction (10,
// 0), the sides are about 3.106 long and end at (3, 0.804) and (3, -0.804).
void AddDefaultArrowhead(double x, double y, double towardsX, double towardsY, double size,
                         std::vector<LeaderSegment>& segments) {
    const double theta = std::atan2(towardsY - y, towardsX - x);
    // For size 0 the default is taken as the side length itself, without the division, so the base
    // lies about 2.9 from the tip.
    const double side = size == 0.0 ? DefaultArrowSize : size / std::cos(ArrowHalfAngle);
    const double ax = x + side * std::cos(theta + ArrowHalfAngle);
    const double ay = y + side * std::sin(theta + ArrowHalfAngle);
    const double bx = x + side * std::cos(theta - ArrowHalfAngle);
    const double by = y + side * std::sin(theta - ArrowHalfAngle);
    segments.push_back({x, y, ax, ay});
    segments.push_back({x, y, bx, by});
    segments.push_back({ax, ay, bx, by});
}

// The path through the first count vertices: fitted when asked for and there are three or more.
void AddLeaderPath(const CDwgLeader& leader, int count, std::vector<LeaderSegment>& segments) {
    // Both branches leave a run of points in the chain, which the last loop turns into segments
    // from each point to the next.
    ElementChain chain;
    if (leader.pathType != 0 && count >= 3) {
        const CDwgDatabase* database = leader.GetDatabase();
        // Without a database the sample count passed on is 0; CappedSamplesPerSpan turns it into
        // the number the evaluator gets.
        const int samples = database != nullptr ? database->arcDivisions : 0;
        model::CCurveEvaluator evaluator;
        evaluator.SetSegments(CappedSamplesPerSpan(samples, static_cast<size_t>(count) + 1));
        for (int i = 0; i < count; ++i) {
            evaluator.AddFitPoint(leader.vertexX[static_cast<size_t>(i)],
                                  leader.vertexY[static_cast<size_t>(i)]);
        }
        EvaluateIntoChain(evaluator, model::CurveKindOpenCubic, chain);
    } else {
        for (int i = 0; i < count; ++i) {
            chain.Add(leader.vertexX[static_cast<size_t>(i)],
                      leader.vertexY[static_cast<size_t>(i)]);
        }
    }
    // Written as i + 1 < size because size - 1 would wrap around on an empty chain. Four points
    // give three segments, a single vertex none.
    for (size_t i = 0; i + 1 < chain.x.size(); ++i) {
        segments.push_back({chain.x[i], chain.y[i], chain.x[i + 1], chain.y[i + 1]});
    }
}

// The line under the annotation, from the last segment end along the leader's x direction by the
// box width; backwards for an annotation attached on its right (3, 6, 9).
void AddHookLine(const CDwgLeader& leader, std::vector<LeaderSegment>& segments) {
    const CDwgDatabase* database = leader.GetDatabase();
    const CDwgObject* annotation =
        database != nullptr ? database->FindByHandle(leader.annotationHandle) : nullptr;
    // Must run after AddLeaderPath, since the line starts where the last segment ends. A leader
    // with one vertex has no segments and so gets no line here either.
    if (leader.boxWidth == 0.0 || segments.empty() || annotation == nullptr) {
        return;
    }
    const auto* mtext = dynamic_cast<const CDwgMText*>(annotation);
    // An annotation that is not an MTEXT has no attachment to go by and gets the forward
    // direction.
    const bool right = mtext != nullptr && mtext->attachment % 3 == 0;
    const double sign = right ? -1.0 : 1.0;
    const LeaderSegment& last = segments.back();
    // The new segment is complete before push_back runs, so the reference to the last one is still
    // valid while it is read, even if the vector then moves its storage.
    segments.push_back(
        {last.x2, last.y2,
         last.x2 + sign * CDwgObject::DirectionX(leader.xDirection.x, leader.xDirection.y,
                                                 leader.xDirection.z, leader.boxWidth),
         last.y2 + sign * CDwgObject::DirectionY(leader.xDirection.x, leader.xDirection.y,
                                                 leader.xDirection.z, leader.boxWidth)});
}

void MakeLeaderElements(CDwgLeader& leader, CDwgConvertContext& context,
                        std::vector<ElementRecord>& out) {
    // Every later access to vertexX and vertexY relies on this count; below 1 even the first
    // vertex may not be read, and the list stays empty.
    const int count = leader.GetUsableVertexCount();
    if (count < 1) {
        return;
    }
    std::vector<LeaderSegment> segments;
    const double x0 = leader.vertexX[0];
    const double y0 = leader.vertexY[0];
    // The second vertex gives the arrowhead its direction, so a leader of one vertex gets none.
    if (leader.arrowheadOn == 1 && count >= 2) {
        const double size = leader.GetArrowSize();
        const double x1 = leader.vertexX[1];
        const double y1 = leader.vertexY[1];
        const CDwgHandle arrow = leader.GetArrowBlockHandle();
        const CDwgDatabase* database = leader.GetDatabase();
        // A handle that is set but finds no object falls back to the default arrowhead instead of
        // leaving the leader without one.
        if (arrow.GetByteCount() > 0 && database != nullptr &&
            database->FindByHandle(arrow) != nullptr) {
            // The block is turned to point from the second vertex to the first, opposite to the
            // angle AddDefaultArrowhead works with: for a tip at (0, 0) and a next vertex at (10,
            // 0) the rotation is pi. The arrow size scales the block in x and y.
            const BlockPlacement placement{x0, y0, size, size, std::atan2(y0 - y1, x0 - x1)};
            // Block elements go straight into the output and so come before the lines; the default
            // arrowhead goes through the segments and shares their pen.
            ExpandOwnedBlock(leader, arrow, placement, DefaultExtrusion, context, out);
        } else {
            AddDefaultArrowhead(x0, y0, x1, y1, size, segments);
        }
    }
    AddLeaderPath(leader, count, segments);
    AddHookLine(leader, segments);
    // Colour 0 leaves the lines with the leader's own pen; any other colour is mapped to a pen
    // number.
    const int colour = leader.GetDimLineColour();
    const int pen = colour != 0 ? leader.GetPenNumberForColour(colour) : leader.GetPenNumber();
    for (const LeaderSegment& segment : segments) {
        ElementRecord record;
        FillElementHead(leader, record, static_cast<uint8_t>(model::ElementType::Line));
        // Set after FillElementHead so that the pen chosen above is the one that stays.
        record.pen = static_cast<uint8_t>(pen);
        record.line.x1 = segment.x1;
        record.line.y1 = segment.y1;
        record.line.x2 = segment.x2;
        record.line.y2 = segment.y2;
        out.push_back(record);
    }
}

} // namespace

// The share of a step of length d along a direction that falls on the x axis of the drawing; z is
// ignored. The direction is not normalised here: (0.6, 0.8) with d = 10 gives 6 in x and 8 in y.
double CDwgObject::DirectionX(double ux, double, double, double d) {
    return ux * d;
}

double CDwgObject::DirectionY(double, double uy, double, double d) {
    return uy * d;
}

double CDwgLeader::GetArrowSize() const {
    if (const CDwgXDataItem* item = OverrideValue(*this, ArrowSizeVariable, IsReal)) {
        return item->point[0];
    }
    // A style that is found ends the search whatever its size, even 0; the header is asked when
    // there is no style.
    if (const CDwgDimStyleTableRecord* style = StyleOf(*this)) {
        return style->dimAsz;
    }
    const CDwgHeaderValue* header = HeaderValue(*this, "DIMASZ", DwgHeaderType::Real);
    return header != nullptr ? header->real : DefaultArrowSize;
}

// Searches in the same order as GetArrowSize; the last resort is 0, which MakeLeaderElements reads
// as the leader's own pen.
int16_t CDwgLeader::GetDimLineColour() const {
    const auto isShort = [](const CDwgXDataItem& item) { return item.code == XDataShort; };
    if (const CDwgXDataItem* item = OverrideValue(*this, LineColourVariable, isShort)) {
        return item->shortValue;
    }
    if (const CDwgDimStyleTableRecord* style = StyleOf(*this)) {
        return style->dimClrd;
    }
    const CDwgHeaderValue* header = HeaderValue(*this, "DIMCLRD", DwgHeaderType::Short);
    return header != nullptr ? header->shortValue : int16_t{0};
}

CDwgHandle CDwgLeader::GetArrowBlockHandle() const {
    const CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return {};
    }
    const auto isString = [](const CDwgXDataItem& item) { return item.code == XDataString; };
    // An override by name counts if its block exists; otherwise the search goes on with the
    // override by handle.
    if (const CDwgXDataItem* name = OverrideValue(*this, ArrowNameVariable, isString)) {
        if (const CDwgObject* block = ArrowBlockNamed(*database, name->text)) {
            return block->ownHandle;
        }
    }
    const auto isHandle = [](const CDwgXDataItem& item) { return item.code == XDataHandle; };
    // Returned without a look whether the object exists; MakeLeaderElements tests that before it
    // places the block.
    if (const CDwgXDataItem* handle = OverrideValue(*this, ArrowHandleVariable, isHandle)) {
        return CDwgDatabase::MakeHandle(HandleValue(handle->bytes));
    }
    if (const CDwgDimStyleTableRecord* style = StyleOf(*this)) {
        // Unlike size and colour, an empty block handle in the style does not end the search but
        // passes it on to the header.
        if (style->dimLdrblkRef.GetByteCount() > 0) {
            return style->dimLdrblkRef;
        }
    }
    return database->headerVars.GetHeaderHandle("DIMLDRBLK");
}

int CDwgLeader::ConvertToDrawing(CDwgConvertContext& context) {
    return HandOutPlacedElements(
        *this, context, placedElements,
        [&](std::vector<ElementRecord>& out) { MakeLeaderElements(*this, context, out); }, false);
}

} // namespace dwg
