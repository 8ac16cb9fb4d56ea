// The drawing-to-database build: one drawing element at a time becomes DWG entities on the
// LAYER, LTYPE and STYLE records of the build. Lines and circular arcs that follow each other
// end to start with the same layer, linetype and colour are held back and chained into one
// light-weight polyline, so that a contour drawn as pieces leaves as one.

#include "engine/model/element_record.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/text_metrics.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "platform/byte_order.h"
#include "platform/companion_files.h"
#include "platform/cp932.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dwg {
namespace {

// Ends closer than this in x and in y meet.
constexpr double ChainTolerance = 1e-7;
// An arc's sweep this close to a full turn is a full turn.
constexpr double FullTurnSnap = 0.000001;
constexpr double FullTurnSnapAbove = 0.0000001;
// An elliptic arc of a smaller sweep leaves as the line between its ends.
constexpr double FlatEllipseSweep = 1e-5;
// The smallest axis ratio an ELLIPSE may have in a file that readers take.
constexpr double ThinnestEllipseRatio = 1e-6;

constexpr int16_t PolylineClosed = 512;
constexpr int16_t PolylineLinetypeGeneration = 256;
constexpr int16_t PolylineHasBulges = 16;

// The pens of the older version and the DWG colours they stood for.
constexpr std::array<int16_t, 14> StandardColours = {0, 3, 1, 6, 5, 4, 2, 7, 8, 9, 10, 11, 12, 13};
constexpr int16_t AuxiliaryColour = 99;
constexpr int16_t ByLayerColour = 256;

// Linetype flags of an entity that names its linetype record: R2000 "handle follows", and the
// R13/R14 by-layer flag cleared.
constexpr int16_t LinetypeHandleFollows = 3;

// Text R2000 data flags: elevation, oblique angle, rotation and width factor are written.
constexpr int16_t TextDataBuilt = 226;
constexpr int16_t MTextVerticalAttachment = 1;
constexpr int16_t MTextVerticalDirection = 3;
constexpr int16_t MTextHorizontalDirection = 1;

// Horizontal and vertical factor of a text position index 0 to 8, and its MTEXT attachment.
struct TextPosition {
    double horizontal;
    double vertical;
    int16_t attachment;
};

constexpr std::array<TextPosition, 9> TextPositions = {{
    {0.0, 0.0, 7},
    {0.0, 1.0, 1},
    {1.0, 1.0, 3},
    {1.0, 0.0, 9},
    {0.5, 1.0, 2},
    {0.5, 0.0, 8},
    {0.0, 0.5, 4},
    {1.0, 0.5, 6},
    {0.5, 0.5, 5},
}};

// The image's own preview: one closed polyline of five points around a fixed rectangle.
constexpr std::array<std::array<double, 2>, 5> ImagePreviewPoints = {{
    {914.049463868544, 467.25918781244525},
    {914.049463868544, 813.4641722358208},
    {1269.591927124915, 813.4641722358208},
    {1269.591927124915, 467.25918781244525},
    {914.049463868544, 467.25918781244525},
}};
constexpr int32_t ProxyPolylinePrimitive = 6;

// The header dates that a build stamps with the clock.
constexpr std::array<std::string_view, 2> BuildDates = {"TDCREATE", "TDUPDATE"};
constexpr double MillisecondsPerDay = 86400000.0;

struct EntityAttributes {
    CDwgHandle layer;
    CDwgHandle linetype;
    int16_t colour = ByLayerColour;
};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

bool Meets(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < ChainTolerance && std::fabs(y1 - y2) < ChainTolerance;
}

void ScaleElement(model::ElementRecord& element, double factor) {
    using model::ElementType;
    switch (element.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        for (double* value : {&element.line.x1, &element.line.y1, &element.line.x2,
                              &element.line.y2, &element.line.pitch}) {
            *value *= factor;
        }
        break;
    case ElementType::Arc:
        for (double* value : {&element.arc.cx, &element.arc.cy, &element.arc.ra, &element.arc.rb,
                              &element.arc.pitch}) {
            *value *= factor;
        }
        break;
    case ElementType::Text:
        for (double* value : {&element.text.x, &element.text.y, &element.text.width,
                              &element.text.height, &element.text.spacing}) {
            *value *= factor;
        }
        break;
    case ElementType::Bitmap:
        for (double* value :
             {&element.bitmap.x1, &element.bitmap.y1, &element.bitmap.x2, &element.bitmap.y2}) {
            *value *= factor;
        }
        break;
    }
}

void SnapFullTurn(model::ArcTail& arc) {
    if (arc.sweep > 360.0 - FullTurnSnap && arc.sweep < 360.0 + FullTurnSnapAbove) {
        arc.sweep = 360.0;
    } else if (arc.sweep > -360.0 - FullTurnSnapAbove && arc.sweep < -360.0 + FullTurnSnap) {
        arc.sweep = -360.0;
    }
}

bool IsChainableArc(const model::ArcTail& arc) {
    return arc.ra == arc.rb && std::fabs(arc.sweep) < 360.0;
}

// Start and end of an arc in degrees, counter-clockwise, the start in [0, 360) and the end below
// 360.
std::array<double, 2> CounterClockwiseAngles(const model::ArcTail& arc) {
    double start = arc.start;
    double end = arc.start + arc.sweep;
    if (start > end) {
        std::swap(start, end);
    }
    while (start < 0.0) {
        start += 360.0;
        end += 360.0;
    }
    while (end >= 360.0) {
        end -= 360.0;
    }
    return {start, end};
}

void ApplyAttributes(CDwgObject& entity, const EntityAttributes& attributes) {
    entity.entityMode = EntityModeModelSpace;
    if (attributes.layer.GetByteCount() > 0) {
        entity.layerRef = WithCode(attributes.layer, HandleCodeHardPointer);
    }
    if (attributes.linetype.GetByteCount() > 0) {
        entity.linetypeRef = WithCode(attributes.linetype, HandleCodeHardPointer);
        entity.linetypeFlags = LinetypeHandleFollows;
        entity.isByLayerLt = 0;
    }
    entity.colour = attributes.colour;
}

bool SameAttributes(const CDwgObject& pending, const EntityAttributes& attributes) {
    return pending.layerRef.Compare(attributes.layer) == 0 &&
           pending.linetypeRef.Compare(attributes.linetype) == 0 &&
           pending.colour == attributes.colour;
}

template <typename Entity>
std::unique_ptr<Entity> NewEntity(CDwgDatabase& database, const EntityAttributes& attributes) {
    auto entity = std::make_unique<Entity>();
    entity->ownHandle = database.NewHandle();
    ApplyAttributes(*entity, attributes);
    return entity;
}

// Adds the object to the database, an entity also to model space.
CDwgObject* Keep(CDwgDatabase& database, std::unique_ptr<CDwgObject> object) {
    CDwgObject* kept = database.AddObject(std::move(object));
    CDwgObject* modelSpace = database.GetModelSpaceRecord();
    if (kept != nullptr && kept->entityMode == EntityModeModelSpace && modelSpace != nullptr) {
        modelSpace->AddChildEntity(kept);
    }
    return kept;
}

void AppendVertex(CDwgLwPolyline& polyline, double x, double y, double bulge) {
    polyline.xValues.push_back(x);
    polyline.yValues.push_back(y);
    polyline.bulges.push_back(bulge);
}

// A chain that comes back to its first vertex is closed and leaves that vertex out once.
void FinishPolyline(CDwgLwPolyline& polyline) {
    const size_t last = polyline.xValues.size() - 1;
    if (last > 0 && Meets(polyline.xValues.front(), polyline.yValues.front(),
                          polyline.xValues[last], polyline.yValues[last])) {
        polyline.flags = PolylineClosed | PolylineLinetypeGeneration;
        polyline.xValues.pop_back();
        polyline.yValues.pop_back();
        polyline.bulges.pop_back();
    } else {
        polyline.flags = PolylineLinetypeGeneration;
    }
    polyline.pointCount = static_cast<int32_t>(polyline.xValues.size());
    for (const double bulge : polyline.bulges) {
        if (bulge != 0.0) {
            polyline.flags |= PolylineHasBulges;
            polyline.bulgeCount = static_cast<int32_t>(polyline.bulges.size());
            break;
        }
    }
}

void ClosePendingChain(CDwgDatabase& database) {
    std::unique_ptr<CDwgObject> pending = std::move(database.build.pendingChain);
    if (pending == nullptr) {
        return;
    }
    if (auto* polyline = dynamic_cast<CDwgLwPolyline*>(pending.get())) {
        FinishPolyline(*polyline);
    }
    Keep(database, std::move(pending));
}

// Where the pending chain ends, when it is a line, an arc or a polyline.
bool PendingEnd(const CDwgObject& pending, double& x, double& y) {
    if (const auto* line = dynamic_cast<const CDwgLine*>(&pending)) {
        x = line->end.x;
        y = line->end.y;
    } else if (const auto* arc = dynamic_cast<const CDwgArc*>(&pending)) {
        x = arc->GetEndX();
        y = arc->GetEndY();
    } else if (const auto* polyline = dynamic_cast<const CDwgLwPolyline*>(&pending)) {
        x = polyline->xValues.back();
        y = polyline->yValues.back();
    } else {
        return false;
    }
    return true;
}

// The pending line or arc as the first vertices of a new polyline, its last segment ending with
// lastBulge; a pending polyline itself, whose last bulge becomes lastBulge.
std::unique_ptr<CDwgObject> ChainStart(CDwgDatabase& database, std::unique_ptr<CDwgObject> pending,
                                       const EntityAttributes& attributes, double lastBulge) {
    if (auto* polyline = dynamic_cast<CDwgLwPolyline*>(pending.get())) {
        polyline->bulges.back() = lastBulge;
        return pending;
    }
    auto polyline = NewEntity<CDwgLwPolyline>(database, attributes);
    if (const auto* line = dynamic_cast<const CDwgLine*>(pending.get())) {
        AppendVertex(*polyline, line->start.x, line->start.y, 0.0);
        AppendVertex(*polyline, line->end.x, line->end.y, lastBulge);
    } else if (const auto* arc = dynamic_cast<const CDwgArc*>(pending.get())) {
        AppendVertex(*polyline, arc->GetStartX(), arc->GetStartY(), arc->GetBulge());
        AppendVertex(*polyline, arc->GetEndX(), arc->GetEndY(), lastBulge);
    }
    return polyline;
}

// Joins a piece that starts at (x, y) to the pending chain when it may: the chain then ends
// with the piece's first segment of bulge firstBulge and the vertex (endX, endY). False when
// the piece does not join.
bool JoinChain(CDwgDatabase& database, const EntityAttributes& attributes, double x, double y,
               double firstBulge, double endX, double endY) {
    CDwgObject* pending = database.build.pendingChain.get();
    double pendingX = 0.0;
    double pendingY = 0.0;
    if (pending == nullptr || !PendingEnd(*pending, pendingX, pendingY) ||
        !Meets(pendingX, pendingY, x, y) || !SameAttributes(*pending, attributes)) {
        return false;
    }
    std::unique_ptr<CDwgObject> chain =
        ChainStart(database, std::move(database.build.pendingChain), attributes, firstBulge);
    AppendVertex(static_cast<CDwgLwPolyline&>(*chain), endX, endY, 0.0);
    database.build.pendingChain = std::move(chain);
    return true;
}

void AddLine(CDwgDatabase& database, const model::ElementRecord& element,
             const EntityAttributes& attributes, int16_t noChaining) {
    const model::LineTail& line = element.line;
    if (JoinChain(database, attributes, line.x1, line.y1, 0.0, line.x2, line.y2)) {
        return;
    }
    ClosePendingChain(database);
    if (line.x1 == line.x2 && line.y1 == line.y2 && element.lineType == 0) {
        auto point = NewEntity<CDwgPoint>(database, attributes);
        point->position = {line.x1, line.y1, 0.0};
        Keep(database, std::move(point));
        return;
    }
    auto made = NewEntity<CDwgLine>(database, attributes);
    made->start = {line.x1, line.y1, 0.0};
    made->end = {line.x2, line.y2, 0.0};
    if (noChaining == 1) {
        Keep(database, std::move(made));
    } else {
        database.build.pendingChain = std::move(made);
    }
}

void AddAuxiliaryLine(CDwgDatabase& database, const model::LineTail& line,
                      const EntityAttributes& attributes) {
    auto made = NewEntity<CDwgLine>(database, attributes);
    made->start = {line.x1, line.y1, 0.0};
    made->end = {line.x2, line.y2, 0.0};
    Keep(database, std::move(made));
}

void AddCircularArc(CDwgDatabase& database, const model::ArcTail& arc,
                    const EntityAttributes& attributes) {
    auto made = NewEntity<CDwgArc>(database, attributes);
    made->centre = {arc.cx, arc.cy, 0.0};
    made->radius = arc.ra;
    made->reversed = arc.sweep < 0.0 ? 1 : 0;
    const auto [start, end] = CounterClockwiseAngles(arc);
    made->startAngle = Radians(start);
    made->endAngle = Radians(end);
    if (JoinChain(database, attributes, made->GetStartX(), made->GetStartY(), made->GetBulge(),
                  made->GetEndX(), made->GetEndY())) {
        return;
    }
    ClosePendingChain(database);
    database.build.pendingChain = std::move(made);
}

std::array<double, 2> EllipsePoint(const model::ArcTail& arc, double degrees) {
    const double t = Radians(degrees);
    const double r = Radians(arc.rotation);
    return {arc.cx + arc.ra * std::cos(t) * std::cos(r) - arc.rb * std::sin(t) * std::sin(r),
            arc.cy + arc.ra * std::cos(t) * std::sin(r) + arc.rb * std::sin(t) * std::cos(r)};
}

void AddEllipse(CDwgDatabase& database, const model::ArcTail& arc,
                const EntityAttributes& attributes) {
    auto made = NewEntity<CDwgEllipse>(database, attributes);
    made->centre = {arc.cx, arc.cy, 0.0};
    made->majorAxis = {arc.ra * std::cos(Radians(arc.rotation)),
                       arc.ra * std::sin(Radians(arc.rotation)), 0.0};
    made->axisRatio = arc.rb / arc.ra;
    if (std::fabs(arc.sweep) < 360.0) {
        const auto [start, end] = CounterClockwiseAngles(arc);
        made->startParameter = Radians(start);
        made->endParameter = Radians(end);
    } else {
        made->startParameter = 0.0;
        made->endParameter = 2 * std::numbers::pi;
    }
    Keep(database, std::move(made));
}

// An ellipse without width draws a piece of its major axis; readers refuse an ELLIPSE of so
// small an axis ratio, so it leaves as the LINE over the part of the axis its sweep covers.
void AddFlatEllipse(CDwgDatabase& database, const model::ArcTail& arc,
                    const EntityAttributes& attributes) {
    const double first = std::cos(Radians(arc.start));
    const double last = std::cos(Radians(arc.start + arc.sweep));
    double low = std::min(first, last);
    double high = std::max(first, last);
    const double from = std::min(arc.start, arc.start + arc.sweep);
    const double to = std::max(arc.start, arc.start + arc.sweep);
    // The sweep passes an end of the axis where it passes a multiple of 180 degrees.
    for (double turn = std::ceil(from / 180.0) * 180.0; turn <= to; turn += 180.0) {
        const bool even = static_cast<int64_t>(std::fabs(turn) / 180.0 + 0.5) % 2 == 0;
        (even ? high : low) = even ? 1.0 : -1.0;
    }
    const double ux = arc.ra * std::cos(Radians(arc.rotation));
    const double uy = arc.ra * std::sin(Radians(arc.rotation));
    auto line = NewEntity<CDwgLine>(database, attributes);
    line->start = {arc.cx + low * ux, arc.cy + low * uy, 0.0};
    line->end = {arc.cx + high * ux, arc.cy + high * uy, 0.0};
    Keep(database, std::move(line));
}

void AddArcElement(CDwgDatabase& database, const model::ArcTail& arc,
                   const EntityAttributes& attributes) {
    if (arc.ra == arc.rb && std::fabs(arc.sweep) >= 360.0) {
        auto circle = NewEntity<CDwgCircle>(database, attributes);
        circle->centre = {arc.cx, arc.cy, 0.0};
        circle->radius = arc.ra;
        Keep(database, std::move(circle));
    } else if (arc.ra == arc.rb) {
        AddCircularArc(database, arc, attributes);
    } else if (arc.rb / arc.ra < ThinnestEllipseRatio) {
        AddFlatEllipse(database, arc, attributes);
    } else if (std::fabs(arc.sweep) < FlatEllipseSweep) {
        auto line = NewEntity<CDwgLine>(database, attributes);
        const auto start = EllipsePoint(arc, arc.start);
        const auto end = EllipsePoint(arc, arc.start + arc.sweep);
        line->start = {start[0], start[1], 0.0};
        line->end = {end[0], end[1], 0.0};
        Keep(database, std::move(line));
    } else {
        AddEllipse(database, arc, attributes);
    }
}

// The values the writers make of the element's sizes are numbers the file holds too: a width of
// 1e300 over a height of 1e-300 is a width factor no reader takes, and one of 1e-300 over 1e300
// comes out as 0, which leaves the text without its width.
bool HasHeldDerivedSizes(const model::ElementRecord& element) {
    const auto held = [](double over, double under) {
        return std::isfinite(over) && std::isfinite(under) &&
               (under == 0.0 ||
                (std::isfinite(over / under) && (over == 0.0 || over / under != 0.0)));
    };
    if (element.type != model::ElementType::Text) {
        return true;
    }
    const model::TextTail& text = element.text;
    return held(text.width, text.height) && held(text.width + text.spacing, text.height) &&
           held(text.width, text.height + text.spacing);
}

bool IsDoubleByteText(const model::ElementRecord& element) {
    double singleByte = 0.0;
    double second = 0.0;
    double doubleByte = 0.0;
    model::CountTextChars(element, singleByte, second, doubleByte);
    return doubleByte > 0.0;
}

std::string FaceNameOf(const CDwgDatabase& database, const model::ElementRecord& element) {
    const size_t slot = element.text.font & 0x0F;
    if (slot >= 1 && slot <= database.fontNames.size() && element.lineType == 0) {
        return database.fontNames[slot - 1];
    }
    return {};
}

void AddMText(CDwgDatabase& database, const model::ElementRecord& element,
              const EntityAttributes& attributes) {
    const model::TextTail& text = element.text;
    auto made = NewEntity<CDwgMText>(database, attributes);
    const double direction = Radians(text.direction);
    made->contents = text.string;
    made->textHeight = text.height;
    made->rectangleWidth = 2 * model::TextLength(element);
    made->xAxisDirection = {std::cos(direction), std::sin(direction), 0.0};
    made->characterSpacing = text.spacing;
    made->characterWidth = text.width;
    made->faceName = FaceNameOf(database, element);
    made->styleHandle = WithCode(database.GetStandardStyleHandle(), HandleCodeHardPointer);
    if (const CDwgObject* style =
            database.TextStyleForText(text.string, element.lineType, text.width, text.height,
                                      text.spacing, text.slant, text.font, "")) {
        made->styleHandle = WithCode(style->ownHandle, HandleCodeHardPointer);
    }
    if (element.lineType == 1) {
        made->insertionPoint = {text.x, text.y, 0.0};
        made->attachment = MTextVerticalAttachment;
        made->drawingDirection = MTextVerticalDirection;
    } else {
        const int32_t index = IsDoubleByteText(element) ? database.textAlignV : database.textAlignH;
        const TextPosition& position =
            TextPositions[index >= 0 && index < 9 ? static_cast<size_t>(index) : 0];
        const double along = position.horizontal * model::HorizontalTextLength(element);
        const double across = position.vertical * text.height;
        const double normal = direction + std::numbers::pi / 2;
        made->insertionPoint = {text.x + along * std::cos(direction) + across * std::cos(normal),
                                text.y + along * std::sin(direction) + across * std::sin(normal),
                                0.0};
        made->attachment = position.attachment;
        made->drawingDirection = MTextHorizontalDirection;
    }
    Keep(database, std::move(made));
}

void AddText(CDwgDatabase& database, const model::ElementRecord& element,
             const EntityAttributes& attributes) {
    const model::TextTail& text = element.text;
    auto made = NewEntity<CDwgText>(database, attributes);
    const double direction = Radians(text.direction);
    made->text = text.string;
    made->elevation = 0.0;
    made->height = text.height;
    made->obliqueAngle = Radians(text.slant);
    made->rotation = element.lineType != 0 ? Radians(text.slant + text.direction) : direction;
    made->insertionX = text.x;
    made->insertionY = text.y;
    if (element.lineType == 1) {
        made->insertionX += text.width / 2 * std::cos(direction);
        made->insertionY += text.width / 2 * std::sin(direction);
    }
    made->dataFlags = TextDataBuilt;
    made->characterSpacing = text.spacing;
    made->characterWidth = text.width;
    made->styleHandle = WithCode(database.GetStandardStyleHandle(), HandleCodeHardPointer);
    if (const CDwgObject* style = database.TextStyleForText(
            text.string, element.lineType, text.width, text.height, text.spacing, text.slant,
            text.font, FaceNameOf(database, element))) {
        made->styleHandle = WithCode(style->ownHandle, HandleCodeHardPointer);
    }
    Keep(database, std::move(made));
}

std::vector<uint8_t> ImagePreview() {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    const auto pointBytes = static_cast<int32_t>(ImagePreviewPoints.size() * 3 * sizeof(double));
    const int32_t primitiveBytes = 3 * 4 + pointBytes;
    out.I32(2 * 4 + primitiveBytes);
    out.I32(1);
    out.I32(primitiveBytes);
    out.I32(ProxyPolylinePrimitive);
    out.I32(static_cast<int32_t>(ImagePreviewPoints.size()));
    for (const auto& point : ImagePreviewPoints) {
        out.Double(point[0]);
        out.Double(point[1]);
        out.Double(0.0);
    }
    return bytes;
}

// The stem of an output's pictures: the output's name up to its first ".". The output name is the
// file system's (UTF-8); the database's texts, this name among them, are code page 932, as the
// written file declares. A stem the code page cannot hold keeps the characters it can ("_" for the
// others) and gets a mark made of the whole stem, so that two names that differ only in such
// characters do not share their pictures.
struct PictureStem {
    std::string text;
    std::string mark;
};

PictureStem PictureStemOf(const std::string& outputName) {
    const std::string stem = outputName.substr(0, outputName.find('.'));
    if (std::optional<std::string> held = platform::Utf8ToCp932(stem)) {
        return {*held, {}};
    }
    uint32_t mark = 2166136261U;
    for (const char c : stem) {
        mark = (mark ^ static_cast<uint8_t>(c)) * 16777619U;
    }
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "~%08X", mark);
    return {CDxfStream::ReplaceNameCharacters(platform::Utf8ToCp932Lossy(stem, stem.size()), "?"),
            text.data()};
}

// The code page 932 text without its last character.
void DropLastCharacter(std::string& cp932) {
    size_t last = 0;
    for (size_t at = 0; at < cp932.size();
         at += platform::IsCp932LeadByte(static_cast<unsigned char>(cp932[at])) ? 2 : 1) {
        last = at;
    }
    cp932.resize(last);
}

// "<stem>_<number>.BMP", the stem cut short by whole characters where the name, in the file
// system's bytes, would not fit the names the picture files and their temporaries may have.
std::string ImageFileName(PictureStem stem, int32_t imageNumber) {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "_%04d.BMP", imageNumber);
    const std::string tail = stem.mark + number.data();
    const auto fileSystemLength = [&] {
        const std::string name = stem.text + tail;
        return platform::Cp932ToUtf8(name).value_or(name).size();
    };
    while (!stem.text.empty() && fileSystemLength() > platform::CompanionFiles::LongestName()) {
        DropLastCharacter(stem.text);
    }
    return stem.text + tail;
}

// The numbers a build tries for one picture before it keeps the last name (whose file the save
// then refuses to replace).
constexpr int32_t PictureNameAttempts = 10000;

// The next picture name of the build that names no file in the pictures' folder, unless the file
// there holds this very picture (the same drawing exported again): a file the export did not
// write is never replaced, and the pictures of another drawing stay as that drawing needs them.
std::string FreePictureName(CDwgDatabase& database, std::span<const uint8_t> dib) {
    const PictureStem stem = PictureStemOf(database.outputName);
    const BmpFilePieces file(dib);
    std::string name;
    for (int32_t attempt = 0; attempt < PictureNameAttempts; ++attempt) {
        name = ImageFileName(stem, ++database.build.imageCount);
        const std::string fileName = platform::Cp932ToUtf8(name).value_or(std::string());
        if (database.pictureFolder.empty() || fileName.empty() ||
            platform::CompanionFiles::NameServes(std::filesystem::path(database.pictureFolder) /
                                                     fileName,
                                                 {file.Header(), file.Bitmap()})) {
            break;
        }
    }
    return name;
}

void AddImageClasses(CDwgClassList& classes) {
    if (classes.FindClassNumber("IMAGE") >= 0) {
        return;
    }
    classes.AddClass(513, 2175, "ISM", "AcDbRasterImage", "IMAGE", 0, 0x1F2);
    classes.AddClass(511, 0, "ISM", "AcDbRasterImageDef", "IMAGEDEF", 0, 0x1F3);
    classes.AddClass(512, 1, "ISM", "AcDbRasterImageDefReactor", "IMAGEDEF_REACTOR", 0, 0x1F3);
}

double PixelSize(double from, double to, uint16_t pixels) {
    return pixels == 0 ? 1.0 : (to - from) / pixels;
}

void AddBitmap(CDwgDatabase& database, const model::ElementRecord& element,
               const EntityAttributes& attributes) {
    const model::BitmapTail& corners = element.bitmap;
    const uint16_t width = model::GetBitmapWidth(element);
    const uint16_t height = model::GetBitmapHeight(element);
    auto definition = std::make_unique<CDwgImageDef>();
    definition->ownHandle = database.NewHandle();
    auto reactor = std::make_unique<CDwgImageDefReactor>();
    reactor->ownHandle = database.NewHandle();
    auto image = NewEntity<CDwgImage>(database, attributes);

    definition->classVersion = 0;
    definition->sizeU = width;
    definition->sizeV = height;
    const std::span<const uint8_t> picture =
        model::GlobalBitmapBlocks().Find(element.bitmap.blockId);
    definition->filePath = FreePictureName(database, picture);
    definition->loaded = 1;
    definition->resolutionUnits = 0;
    definition->pixelSizeU = PixelSize(corners.x1, corners.x2, width);
    definition->pixelSizeV = PixelSize(corners.y1, corners.y2, height);
    database.FileImageDefinition(*definition,
                                 definition->filePath.substr(0, definition->filePath.rfind('.')));
    definition->reactorCount =
        definition->reactors.AppendCopyWithCode(reactor->ownHandle, HandleCodeSoftPointer);
    reactor->classVersion = 2;
    reactor->parentRef = WithCode(image->ownHandle, HandleCodeSoftPointer);

    image->classVersion = 0;
    image->insertionPoint = {corners.x1, corners.y1, 0.0};
    image->uVector = {definition->pixelSizeU, 0.0, 0.0};
    image->vVector = {0.0, definition->pixelSizeV, 0.0};
    image->sizeU = definition->sizeU;
    image->sizeV = definition->sizeV;
    image->displayProperties = 7;
    image->clipping = 0;
    image->brightness = 50;
    image->contrast = 50;
    image->fade = 0;
    image->clipBoundaryType = ImageClipRectangle;
    image->clipVertexCount = 2;
    image->clipX = {-0.5, width - 0.5};
    image->clipY = {-0.5, height - 0.5};
    image->imageDefRef = WithCode(definition->ownHandle, HandleCodeHardPointer);
    image->imageDefReactorRef = WithCode(reactor->ownHandle, HandleCodeHardOwner);
    image->bitmap.assign(picture.begin(), picture.end());
    image->hasPreview = 1;
    image->preview = ImagePreview();

    Keep(database, std::move(image));
    Keep(database, std::move(definition));
    Keep(database, std::move(reactor));
    AddImageClasses(database.classList);
}

} // namespace

int16_t CDwgDatabase::ColourOfPen(int pen) const {
    if (dxfsave5Mode != 0 && pen >= 0 && pen < static_cast<int>(StandardColours.size())) {
        return StandardColours[static_cast<size_t>(pen)];
    }
    return static_cast<int16_t>(pen);
}

CDwgLayerTableRecord* CDwgDatabase::LayerForDrawingLayer(int32_t drawingLayer) const {
    const bool inRange = drawingLayer >= 0 && drawingLayer < DrawingLayerCount;
    return dynamic_cast<CDwgLayerTableRecord*>(LayerRecordForIndex(inRange ? drawingLayer : 0));
}

int32_t CDwgDatabase::AddDrawingElement(model::ElementRecord* element, int16_t noChaining,
                                        int16_t mtextFlag) {
    using model::ElementType;
    if (element != nullptr) {
        ScaleElement(*element, scaleFactor);
        if (element->type == ElementType::Arc) {
            SnapFullTurn(element->arc);
        }
        // No reader takes "inf" or "nan", and a size finer than the file's reals comes back as
        // 0: such an element is left out and counted instead.
        if (element->pen != 0 &&
            (!model::HasFiniteReach(*element) || !HasHeldDerivedSizes(*element) ||
             !model::HasSizesOfAtLeast(*element, build.smallestSize))) {
            ++build.unwritableElements;
            element = nullptr;
        }
    }
    const bool keepsChain =
        element != nullptr && (element->type == ElementType::Line ||
                               (element->type == ElementType::Arc && IsChainableArc(element->arc)));
    if (!keepsChain) {
        ClosePendingChain(*this);
    }
    if (element == nullptr || element->pen == 0) {
        return 0;
    }
    const bool patterned = element->type == ElementType::Line || element->type == ElementType::Arc;
    const double pitch =
        element->type == ElementType::Arc ? element->arc.pitch : element->line.pitch;
    EntityAttributes attributes;
    if (const CDwgObject* layer = LayerForDrawingLayer(element->layer)) {
        attributes.layer = layer->ownHandle;
    }
    if (const CDwgObject* linetype =
            LinetypeForLineType(patterned ? element->lineType : 0u, patterned ? pitch : 0.0)) {
        attributes.linetype = linetype->ownHandle;
    }
    const bool auxiliaryRule =
        element->type == ElementType::Auxiliary || element->type == ElementType::Bitmap;
    attributes.colour = !auxiliaryRule      ? ColourOfPen(element->pen)
                        : dxfsave5Mode == 0 ? AuxiliaryColour
                                            : ByLayerColour;
    switch (element->type) {
    case ElementType::Auxiliary:
        AddAuxiliaryLine(*this, element->line, attributes);
        break;
    case ElementType::Line:
        AddLine(*this, *element, attributes, noChaining);
        break;
    case ElementType::Arc:
        AddArcElement(*this, element->arc, attributes);
        break;
    case ElementType::Text:
        if (mtextFlag != 0) {
            AddMText(*this, *element, attributes);
        } else {
            AddText(*this, *element, attributes);
        }
        break;
    case ElementType::Bitmap:
        AddBitmap(*this, *element, attributes);
        break;
    }
    return 0;
}

// The written file carries the time of the export: the day of both dates, and after the header
// fix-up (which keeps whole days only) the milliseconds of that day for the DWG header.
int32_t CDwgDatabase::FinishBuild() {
    if (LinkObjects() == -1) {
        return -1;
    }
    const double today = dxfHeaderSources.julianDay ? dxfHeaderSources.julianDay()
                                                    : CDxfStream::GetCurrentJulianDay();
    for (const std::string_view date : BuildDates) {
        headerVars.AddReal(40, date, today);
    }
    if (NormalizeHeaderVars() == -1) {
        return -1;
    }
    const double milliseconds = std::round((today - std::floor(today)) * MillisecondsPerDay);
    for (const std::string_view date : BuildDates) {
        if (CDwgHeaderValue* time = headerVars.Find(std::string(date) + "(TIME)")) {
            time->longValue = static_cast<int32_t>(milliseconds);
        }
    }
    return 0;
}

} // namespace dwg
