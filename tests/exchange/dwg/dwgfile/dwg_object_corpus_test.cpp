// Every drawing of the DWG corpus loads whole, and its simple entities, texts, inserts, vertices,
// light-weight polylines, splines, leaders, multilines, dimensions, viewports and hatches
// agree, object by object,
// with what LibreDWG reads from the file; cut and damaged copies never crash or hang the load.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/hatches.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/splines.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgHandle;
using dwg::CDwgObject;
using dwg::DwgPoint3;
using dwg_test::CorpusDir;

namespace {

struct PeerObject {
    int type = 0;
    uint64_t handle = 0;
    std::vector<double> values;
    // The text of TEXT, ATTRIB and MTEXT as hexadecimal UTF-8; "" for the others.
    std::string textHex;
};

// The "objects" of dwg_peer.mjs: each a type line, a handle line, a values line and for texts a
// text line; the "records" that follow them are not theirs.
std::vector<PeerObject> PeerObjectsOf(const std::string& output) {
    std::vector<PeerObject> objects;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line) && line.find("\"records\":") == line.npos;) {
        const auto pair = dwg_test::PeerPair(line);
        if (!pair) {
            continue;
        }
        const auto& [key, raw] = *pair;
        if (key == "type") {
            objects.push_back({std::stoi(raw), 0, {}, {}});
            continue;
        }
        if (objects.empty() || raw.front() != '"') {
            continue;
        }
        const std::string value = raw.substr(1, raw.size() - 2);
        if (key == "handle") {
            objects.back().handle = std::stoull(value, nullptr, 16);
        } else if (key == "text") {
            objects.back().textHex = value;
        } else if (key == "values") {
            std::istringstream numbers(value);
            numbers.imbue(std::locale::classic());
            for (double v = 0; numbers >> v;) {
                objects.back().values.push_back(v);
            }
        }
    }
    return objects;
}

std::vector<PeerObject> PeerObjects(const std::filesystem::path& path) {
    return PeerObjectsOf(dwg_test::PeerOutput(path));
}

// Whether hexadecimal text stands for ASCII bytes only: the peer gives texts in UTF-8 with
// Unicode escapes decoded, we keep code page 932 with the escapes, so only those compare.
bool IsAsciiHex(const std::string& hex) {
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (hex[i] >= '8') {
            return false;
        }
    }
    return hex.find("5c552b") == std::string::npos;
}

void Append(std::vector<double>& values, const DwgPoint3& p) {
    values.insert(values.end(), {p.x, p.y, p.z});
}

// Spline knots, control points and fit points; leader and multiline vertices; the block handle
// of a dimension.
void AppendAnnotation(std::vector<double>& v, const CDwgObject& object) {
    if (const auto* spline = dynamic_cast<const dwg::CDwgSpline*>(&object)) {
        v.insert(v.end(), spline->knots.begin(), spline->knots.end());
        for (int i = 0; i < spline->controlPoints.GetCount(); ++i) {
            Append(v, *spline->controlPoints.GetAt(i));
        }
        for (int i = 0; i < spline->GetFitPointCount(); ++i) {
            Append(v, *spline->fitPoints.GetAt(i));
        }
    } else if (const auto* leader = dynamic_cast<const dwg::CDwgLeader*>(&object)) {
        for (int i = 0; i < leader->GetUsableVertexCount(); ++i) {
            const auto k = static_cast<size_t>(i);
            v.insert(v.end(), {leader->vertexX[k], leader->vertexY[k], leader->vertexZ[k]});
        }
    } else if (const auto* mline = dynamic_cast<const dwg::CDwgMLine*>(&object)) {
        for (int i = 0; i < mline->GetVertexCount(); ++i) {
            Append(v, mline->GetVertex(i)->point);
        }
    } else if (const auto* dimension = dynamic_cast<const dwg::CDwgDimension*>(&object)) {
        v.push_back(
            static_cast<double>(dimension->blockHandle.Resolve(object.ownHandle).ToUInt64()));
    }
}

// Texts, inserts, vertices and LWPOLYLINE points. The peer turns a vertex's negative start
// width (equal widths) into its absolute value; we keep the sign, so widths compare unsigned.
void AppendComposite(std::vector<double>& v, const CDwgObject& object) {
    if (const auto* text = dynamic_cast<const dwg::CDwgTextEntity*>(&object)) {
        v.insert(v.end(), {text->insertionX, text->insertionY, text->height, text->rotation});
    } else if (const auto* mtext = dynamic_cast<const dwg::CDwgMText*>(&object)) {
        Append(v, mtext->insertionPoint);
        v.insert(v.end(), {mtext->textHeight, mtext->rectangleWidth});
    } else if (const auto* insert = dynamic_cast<const dwg::CDwgInsert*>(&object)) {
        Append(v, insert->insertionPoint);
        Append(v, insert->scale);
        v.push_back(insert->rotation);
    } else if (const auto* vertex = dynamic_cast<const dwg::CDwgVertex2d*>(&object)) {
        Append(v, vertex->point);
        v.insert(v.end(),
                 {std::fabs(vertex->startWidth), std::fabs(vertex->endWidth), vertex->bulge});
    } else if (const auto* vertex3d = dynamic_cast<const dwg::CDwgVertex3d*>(&object)) {
        Append(v, vertex3d->point);
    } else if (const auto* viewport = dynamic_cast<const dwg::CDwgViewport*>(&object)) {
        Append(v, viewport->centre);
        v.insert(v.end(), {viewport->width, viewport->height});
    } else if (const auto* hatch = dynamic_cast<const dwg::CDwgHatch*>(&object)) {
        v.insert(v.end(),
                 {static_cast<double>(hatch->solidFill), static_cast<double>(hatch->GetPathCount()),
                  static_cast<double>(hatch->seedX.size()), hatch->patternScale,
                  static_cast<double>(hatch->GetPatternLineCount())});
    } else if (const auto* lw = dynamic_cast<const dwg::CDwgLwPolyline*>(&object)) {
        for (size_t i = 0; i < lw->xValues.size(); ++i) {
            v.insert(v.end(),
                     {lw->xValues[i], lw->yValues[i], i < lw->bulges.size() ? lw->bulges[i] : 0.0});
        }
    } else {
        AppendAnnotation(v, object);
    }
}

// Our fields in the order in which dwg_peer.mjs lists LibreDWG's.
std::vector<double> OurValues(const CDwgObject& object) {
    std::vector<double> v;
    if (const auto* arc = dynamic_cast<const dwg::CDwgArc*>(&object)) {
        Append(v, arc->centre);
        v.insert(v.end(), {arc->radius, arc->thickness});
        Append(v, arc->extrusion);
        v.insert(v.end(), {arc->startAngle, arc->endAngle});
    } else if (const auto* circle = dynamic_cast<const dwg::CDwgCircle*>(&object)) {
        Append(v, circle->centre);
        v.insert(v.end(), {circle->radius, circle->thickness});
        Append(v, circle->extrusion);
    } else if (const auto* line = dynamic_cast<const dwg::CDwgLine*>(&object)) {
        Append(v, line->start);
        Append(v, line->end);
        v.push_back(line->thickness);
        Append(v, line->extrusion);
    } else if (const auto* point = dynamic_cast<const dwg::CDwgPoint*>(&object)) {
        Append(v, point->position);
        v.push_back(point->thickness);
        Append(v, point->extrusion);
        v.push_back(point->xAxisAngle);
    } else if (const auto* face = dynamic_cast<const dwg::CDwg3dFace*>(&object)) {
        for (const DwgPoint3& corner : face->corners) {
            Append(v, corner);
        }
        v.push_back(face->invisibleEdges);
    } else if (const auto* solid = dynamic_cast<const dwg::CDwgQuadrilateral*>(&object)) {
        v.insert(v.end(), {solid->thickness, solid->elevation});
        for (const DwgPoint3& corner : solid->corners) {
            v.insert(v.end(), {corner.x, corner.y});
        }
        Append(v, solid->extrusion);
    } else if (const auto* ellipse = dynamic_cast<const dwg::CDwgEllipse*>(&object)) {
        Append(v, ellipse->centre);
        Append(v, ellipse->majorAxis);
        Append(v, ellipse->extrusion);
        v.insert(v.end(), {ellipse->axisRatio, ellipse->startParameter, ellipse->endParameter});
    } else if (const auto* ray = dynamic_cast<const dwg::CDwgInfiniteLine*>(&object)) {
        Append(v, ray->basePoint);
        Append(v, ray->direction);
    } else {
        AppendComposite(v, object);
    }
    return v;
}

// The text of a text entity as hexadecimal, "" for other objects.
std::string OurTextHex(const CDwgObject& object) {
    std::string text;
    if (const auto* single = dynamic_cast<const dwg::CDwgTextEntity*>(&object)) {
        text = single->text;
    } else if (const auto* mtext = dynamic_cast<const dwg::CDwgMText*>(&object)) {
        text = mtext->contents;
    }
    static const char* const Digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += Digits[c >> 4];
        hex += Digits[c & 15];
    }
    return hex;
}

// The peer's type number of our object: LibreDWG gives a class-based LWPOLYLINE, HATCH and
// OLE2FRAME their fixed numbers.
int PeerType(const CDwgObject& object) {
    switch (object.typeNumber) {
    case dwg::DwgTypeLwPolyline:
        return dwg::DwgTypeLwPolylineFixed;
    case dwg::DwgTypeHatch:
        return dwg::DwgTypeHatchFixed;
    case dwg::DwgTypeOle2Frame:
        return dwg::DwgTypeOle2FrameFixed;
    default:
        return object.typeNumber;
    }
}

// The records passed over by reason, each reason with its record types and their counts.
std::string PassedSummary(const CDwgDatabase& database) {
    std::map<int, std::map<int, int>> counts;
    for (const auto& record : database.passedRecords) {
        ++counts[static_cast<int>(record.reason)][record.recordType];
    }
    static const char* const Reasons[] = {"not built", "damaged", "outside the file", "repeated"};
    std::string text;
    for (const auto& [reason, types] : counts) {
        text += std::string(" ") + Reasons[reason] + ":";
        for (const auto& [type, count] : types) {
            text += " " + std::to_string(type) + "x" + std::to_string(count);
        }
        text += ";";
    }
    return text.empty() ? " none" : text;
}

// The entities of the fixed type numbers (1 to 47, OLE2FRAME, LWPOLYLINE and HATCH) by type.
bool IsFixedEntityType(int type) {
    return (type > 0 && type <= dwg::DwgTypeMLine) || type == dwg::DwgTypeOle2FrameFixed ||
           type == dwg::DwgTypeLwPolylineFixed || type == dwg::DwgTypeHatchFixed;
}

std::map<int, int> EntityCounts(const CDwgDatabase& database) {
    std::map<int, int> counts;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const int type = PeerType(*database.GetObjectAt(slot));
        if (IsFixedEntityType(type)) {
            ++counts[type];
        }
    }
    return counts;
}

// What the peer says of the whole file: the error code of its read and its entities by type.
struct PeerCensus {
    int readError = -1;
    std::map<int, int> entityCounts;
};

PeerCensus PeerCensusOf(const std::string& output) {
    PeerCensus census;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto pair = dwg_test::PeerPair(line);
        if (!pair || pair->second.front() == '"' || pair->second == "null") {
            continue;
        }
        const auto& [key, value] = *pair;
        if (key == "readError") {
            census.readError = std::stoi(value);
        } else if (key.rfind("type ", 0) == 0 && IsFixedEntityType(std::stoi(key.substr(5)))) {
            census.entityCounts[std::stoi(key.substr(5))] = std::stoi(value);
        }
    }
    return census;
}

class DwgObjectCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(DwgObjectCorpus, LoadsAndItsSimpleEntitiesAgreeWithLibreDwg) {
    const std::filesystem::path path = CorpusDir / GetParam();
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path.string()), 0) << database.errorText;
    EXPECT_EQ(database.damagedRecordCount, 0);
    std::cout << GetParam() << ": " << database.GetObjectCount()
              << " objects, passed over:" << PassedSummary(database) << "\n";

    const auto peer = PeerObjects(path);
    std::map<int, int> peerCounts;
    for (const PeerObject& expected : peer) {
        ++peerCounts[expected.type];
        SCOPED_TRACE("type " + std::to_string(expected.type) + " handle " +
                     std::to_string(expected.handle));
        const CDwgObject* object = database.FindByHandle(CDwgDatabase::MakeHandle(expected.handle));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(PeerType(*object), expected.type);
        const std::string ourText = OurTextHex(*object);
        if (IsAsciiHex(ourText) && IsAsciiHex(expected.textHex)) {
            EXPECT_EQ(ourText, expected.textHex);
        }
        const auto ours = OurValues(*object);
        ASSERT_EQ(ours.size(), expected.values.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i], expected.values[i],
                        1e-9 * std::max(1.0, std::fabs(expected.values[i])))
                << "value " << i;
        }
    }
    for (int type : {dwg::DwgTypeLine,        dwg::DwgTypeArc,       dwg::DwgTypeCircle,
                     dwg::DwgTypePoint,       dwg::DwgTypeEllipse,   dwg::DwgTypeSolid,
                     dwg::DwgType3dFace,      dwg::DwgTypeRay,       dwg::DwgTypeXLine,
                     dwg::DwgTypeText,        dwg::DwgTypeAttrib,    dwg::DwgTypeInsert,
                     dwg::DwgTypeVertex2d,    dwg::DwgTypeVertex3d,  dwg::DwgTypeMText,
                     dwg::DwgTypeSpline,      dwg::DwgTypeLeader,    dwg::DwgTypeMLine,
                     dwg::DwgTypeDimOrdinate, dwg::DwgTypeDimLinear, dwg::DwgTypeDimAligned,
                     dwg::DwgTypeDimAng2Ln,   dwg::DwgTypeViewport}) {
        dwg::TypeIterator iterator{0, type};
        int ours = 0;
        for (auto* o = database.FirstOfType(iterator); o != nullptr;
             o = database.NextOfType(iterator)) {
            ++ours;
        }
        EXPECT_EQ(ours, peerCounts[type]) << "type " << type;
    }
}

// The types whose DWG encoders write dimensions, hatches, block references, polylines and their
// vertices, rays, shapes, solids, tolerances, splines, viewports and the index objects.
bool IsSavedType(int type) {
    static const std::set<int> Types = {
        dwg::DwgTypeDimOrdinate,   dwg::DwgTypeDimLinear,     dwg::DwgTypeDimAligned,
        dwg::DwgTypeDimAng3Pt,     dwg::DwgTypeDimAng2Ln,     dwg::DwgTypeDimRadius,
        dwg::DwgTypeDimDiameter,   dwg::DwgTypeHatch,         dwg::DwgTypeInsert,
        dwg::DwgTypeMInsert,       dwg::DwgTypePolyline3d,    dwg::DwgTypePolylineMesh,
        dwg::DwgTypePolylinePface, dwg::DwgTypeVertex2d,      dwg::DwgTypeVertex3d,
        dwg::DwgTypeVertexMesh,    dwg::DwgTypeVertexPface,   dwg::DwgTypeVertexPfaceFace,
        dwg::DwgTypeRay,           dwg::DwgTypeXLine,         dwg::DwgTypeSolid,
        dwg::DwgTypeTrace,         dwg::DwgTypeShape,         dwg::DwgTypeTolerance,
        dwg::DwgTypeSpline,        dwg::DwgTypeViewport,      dwg::DwgTypeRasterVariables,
        dwg::DwgTypeSortEntsTable, dwg::DwgTypeSpatialFilter, dwg::DwgTypeSpatialIndex};
    return Types.count(type) != 0;
}

// A HATCH of an R2000 file has the fixed number, which R13 and R14 copies give as its class's.
std::map<int, int> SavedTypeCounts(const CDwgDatabase& database) {
    std::map<int, int> counts;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const int stored = database.GetObjectAt(slot)->typeNumber;
        const int type = stored == dwg::DwgTypeHatchFixed ? dwg::DwgTypeHatch : stored;
        if (IsSavedType(type)) {
            ++counts[type];
        }
    }
    return counts;
}

// The drawing saved again as R13, R14 and R2000: our loader reads every object of those types
// back with its values, and LibreDWG reads the file without error, with the same objects of
// those types and the same values.
// Our values of an object as a saved file can hold them: a spline's record carries only the
// lists its scenario counts (knots and control points, or fit points).
std::vector<double> SavedValues(const CDwgObject& object) {
    std::vector<double> values = OurValues(object);
    const auto* spline = dynamic_cast<const dwg::CDwgSpline*>(&object);
    if (spline == nullptr) {
        return values;
    }
    const size_t controls = spline->knots.size() + 3 * spline->controlPoints.GetCount();
    const size_t fits = 3 * static_cast<size_t>(spline->GetFitPointCount());
    if (spline->scenario == dwg::SplineByControlPoints) {
        values.resize(values.size() - fits);
    } else if (spline->scenario == dwg::SplineByFitPoints) {
        values.erase(values.begin(), values.begin() + static_cast<long>(controls));
    }
    return values;
}

// The dictionaries and the extended records (XRECORD, fixed in R2000 files and class-based in
// older ones) reach a saved file of every version, but for those under a record the version has
// no form for (a DXF file's table style), which would name an owner the file lacks.
void ExpectDictionariesAndRecordsKept(const CDwgDatabase& original, const CDwgDatabase& reloaded,
                                      int version) {
    const auto leftOut = [version](const CDwgObject& owner) {
        return !owner.HasDwgRecord(static_cast<dwg::DwgVersion>(version));
    };
    for (int slot = 0; slot < original.GetObjectCount(); ++slot) {
        const CDwgObject& object = *original.GetObjectAt(slot);
        const int type = object.typeNumber;
        if ((type == dwg::DwgTypeDictionary || type == dwg::DwgTypeXRecord ||
             type == dwg::DwgTypeXRecordFixed) &&
            !original.IsOwnedByLeftOut(object, leftOut)) {
            const CDwgObject* back = reloaded.FindByHandle(object.ownHandle);
            ASSERT_NE(back, nullptr)
                << "type " << type << " handle " << object.ownHandle.ToUInt64();
            const auto* record = dynamic_cast<const dwg::CDwgXRecord*>(&object);
            if (record != nullptr) {
                EXPECT_EQ(dynamic_cast<const dwg::CDwgXRecord&>(*back).data, record->data);
            }
        }
    }
}

// The values (as OurValues lists a vertex's) of the VERTEX records the R13 form of an LWPOLYLINE
// holds: each point at the elevation with its widths and bulge.
std::vector<std::vector<double>> R13FormVertexValues(const dwg::CDwgLwPolyline& lw) {
    const auto at = [](const std::vector<double>& values, int32_t count, size_t i) {
        return i < static_cast<size_t>(count) && i < values.size() ? values[i] : 0.0;
    };
    std::vector<std::vector<double>> vertices;
    const size_t points = std::min(
        {static_cast<size_t>(std::max(lw.pointCount, 0)), lw.xValues.size(), lw.yValues.size()});
    for (size_t i = 0; i < points; ++i) {
        vertices.push_back({lw.xValues[i], lw.yValues[i], lw.elevation,
                            std::fabs(at(lw.startWidths, lw.widthCount, i)),
                            std::fabs(at(lw.endWidths, lw.widthCount, i)),
                            at(lw.bulges, lw.bulgeCount, i)});
    }
    return vertices;
}

// The counts of the saved types a file of the version holds of the drawing: none of a kind the
// version lacks (R13 has no raster variables), and in R13 a VERTEX for every point of an
// LWPOLYLINE, which takes the form of a POLYLINE there.
std::map<int, int> HeldTypeCounts(const CDwgDatabase& original, int version) {
    std::map<int, int> counts = SavedTypeCounts(original);
    for (int slot = 0; slot < original.GetObjectCount(); ++slot) {
        const CDwgObject& object = *original.GetObjectAt(slot);
        if (!object.HasDwgRecord(static_cast<dwg::DwgVersion>(version)) &&
            IsSavedType(object.typeNumber) && --counts[object.typeNumber] == 0) {
            counts.erase(object.typeNumber);
        }
        const auto* lw = dynamic_cast<const dwg::CDwgLwPolyline*>(&object);
        if (version == 0 && lw != nullptr && !R13FormVertexValues(*lw).empty()) {
            counts[dwg::DwgTypeVertex2d] += static_cast<int>(R13FormVertexValues(*lw).size());
        }
    }
    return counts;
}

// A record an R13 copy holds for an LWPOLYLINE of the drawing, which has no handle of its own
// there: a VERTEX or the SEQEND of the POLYLINE the LWPOLYLINE becomes, owned by its handle.
const dwg::CDwgLwPolyline* R13FormOwner(const CDwgDatabase& original, const CDwgObject& record) {
    if (record.typeNumber != dwg::DwgTypeVertex2d && record.typeNumber != dwg::DwgTypeSeqEnd) {
        return nullptr;
    }
    return dynamic_cast<const dwg::CDwgLwPolyline*>(
        original.FindByHandle(record.ResolveOwnerHandle()));
}

// Every object of the copy is the drawing's, with the drawing's values, but for the records of
// the R13 form of its LWPOLYLINEs, whose vertices carry the LWPOLYLINE's points.
void ExpectTheDrawingsObjects(const CDwgDatabase& original, const CDwgDatabase& reloaded) {
    std::map<const dwg::CDwgLwPolyline*, std::vector<std::vector<double>>> formVertices;
    for (int slot = 0; slot < reloaded.GetObjectCount(); ++slot) {
        const CDwgObject& object = *reloaded.GetObjectAt(slot);
        const CDwgObject* source = original.FindByHandle(object.ownHandle);
        if (source == nullptr) {
            const dwg::CDwgLwPolyline* lw = R13FormOwner(original, object);
            ASSERT_NE(lw, nullptr) << object.typeNumber;
            if (object.typeNumber == dwg::DwgTypeVertex2d) {
                formVertices[lw].push_back(OurValues(object));
            }
            continue;
        }
        if (IsSavedType(object.typeNumber)) {
            EXPECT_EQ(OurValues(object), SavedValues(*source)) << "type " << object.typeNumber;
        }
    }
    for (const auto& [lw, vertices] : formVertices) {
        EXPECT_EQ(vertices, R13FormVertexValues(*lw)) << lw->ownHandle.ToUInt64();
    }
}

void ExpectSavedAgainTheSame(CDwgDatabase& original) {
    const std::string saved = dwg_test::TestFilePath("saved_again.dwg");
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::map<int, int> counts = HeldTypeCounts(original, version);
        ASSERT_EQ(original.SaveDwg(saved, version), 0) << original.errorText;
        CDwgDatabase reloaded;
        ASSERT_EQ(reloaded.LoadDwg(saved), 0) << reloaded.errorText;
        EXPECT_EQ(reloaded.damagedRecordCount, 0) << PassedSummary(reloaded);
        for (const dwg::DwgPassedRecord& passed : reloaded.passedRecords) {
            EXPECT_NE(passed.reason, dwg::DwgPassReason::Repeated) << PassedSummary(reloaded);
        }
        EXPECT_EQ(SavedTypeCounts(reloaded), counts);
        ExpectDictionariesAndRecordsKept(original, reloaded, version);
        ExpectTheDrawingsObjects(original, reloaded);
        const std::string output = dwg_test::PeerOutput(saved);
        ASSERT_FALSE(output.empty()) << "LibreDWG could not read the file";
        // The peer reads the copy without error and finds every entity our reader lists, the
        // modeler entities (REGION, 3DSOLID, BODY) among them, as many as the drawing held.
        const PeerCensus census = PeerCensusOf(output);
        EXPECT_EQ(census.readError, 0);
        const std::map<int, int> listed = EntityCounts(reloaded);
        EXPECT_EQ(census.entityCounts, listed);
        const std::map<int, int> held = EntityCounts(original);
        for (int type : {dwg::DwgTypeRegion, dwg::DwgType3dSolid, dwg::DwgTypeBody}) {
            EXPECT_EQ(listed.count(type) != 0 ? listed.at(type) : 0,
                      held.count(type) != 0 ? held.at(type) : 0)
                << "type " << type;
        }
        std::map<int, std::set<uint64_t>> peerHandles;
        std::map<uint64_t, int> peerTimes;
        for (const PeerObject& expected : PeerObjectsOf(output)) {
            EXPECT_EQ(++peerTimes[expected.handle], 1)
                << "the peer took " << expected.handle << " twice";
            const CDwgHandle handle = CDwgDatabase::MakeHandle(expected.handle);
            const CDwgObject* object = original.FindByHandle(handle);
            // A vertex of an R13 form compares with the copy's own.
            if (object == nullptr && reloaded.FindByHandle(handle) != nullptr &&
                R13FormOwner(original, *reloaded.FindByHandle(handle)) != nullptr) {
                object = reloaded.FindByHandle(handle);
            }
            ASSERT_NE(object, nullptr) << expected.handle;
            if (!IsSavedType(object->typeNumber)) {
                continue;
            }
            SCOPED_TRACE("type " + std::to_string(expected.type) + " handle " +
                         std::to_string(expected.handle));
            peerHandles[object->typeNumber].insert(expected.handle);
            ASSERT_EQ(PeerType(*object), expected.type);
            const auto ours = SavedValues(*object);
            ASSERT_EQ(ours.size(), expected.values.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                EXPECT_NEAR(ours[i], expected.values[i],
                            1e-9 * std::max(1.0, std::fabs(expected.values[i])))
                    << "value " << i;
            }
        }
        for (int type : {dwg::DwgTypeSolid, dwg::DwgTypeRay, dwg::DwgTypeXLine, dwg::DwgTypeInsert,
                         dwg::DwgTypeVertex2d, dwg::DwgTypeVertex3d, dwg::DwgTypeSpline,
                         dwg::DwgTypeDimOrdinate, dwg::DwgTypeDimLinear, dwg::DwgTypeDimAligned,
                         dwg::DwgTypeDimAng2Ln, dwg::DwgTypeViewport}) {
            EXPECT_EQ(peerHandles[type].size(),
                      static_cast<size_t>(counts.count(type) != 0 ? counts.at(type) : 0))
                << "type " << type;
        }
    }
    std::filesystem::remove(saved);
}

TEST_P(DwgObjectCorpus, SavedInEveryVersionReadsBackTheSame) {
    CDwgDatabase original;
    ASSERT_EQ(original.LoadDwg((CorpusDir / GetParam()).string()), 0) << original.errorText;
    ExpectSavedAgainTheSame(original);
}

std::vector<std::string> CorpusDxfFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir)) {
        if (entry.path().extension() == ".dxf") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DxfSavedAsDwgCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(DxfSavedAsDwgCorpus, SavedInEveryVersionReadsBackTheSame) {
    CDwgDatabase original;
    ASSERT_EQ(original.LoadDxf((CorpusDir / GetParam()).string()), 0) << original.errorText;
    ExpectSavedAgainTheSame(original);
}

// The entities of the model space as the peer converts the drawing: the sum of its "entities"
// object.
int PeerModelSpaceEntities(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line) && line.find("\"entities\": {") == std::string::npos) {
    }
    int total = 0;
    while (std::getline(lines, line) && line.find('}') == std::string::npos) {
        const auto pair = dwg_test::PeerPair(line);
        total += pair ? std::stoi(pair->second) : 0;
    }
    return total;
}

// A model-space record written as "*U" with its true name only in extended data: the DWG
// copies name the space by its true name, so that other readers find its entities in it.
TEST(DxfSavedAsDwg, AModelSpaceWrittenAsStarUKeepsItsEntities) {
    CDwgDatabase original;
    ASSERT_EQ(original.LoadDxf((CorpusDir / "example_r14.dxf").string()), 0) << original.errorText;
    ASSERT_NE(original.GetModelSpaceBlock(), nullptr);
    const std::string saved = dwg_test::TestFilePath("star_u.dwg");
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ASSERT_EQ(original.SaveDwg(saved, version), 0) << original.errorText;
        CDwgDatabase reloaded;
        ASSERT_EQ(reloaded.LoadDwg(saved), 0) << reloaded.errorText;
        const auto* record =
            dynamic_cast<const dwg::CDwgBlockHeader*>(reloaded.GetModelSpaceBlock());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetBlockName(), "*MODEL_SPACE");
        EXPECT_EQ(record->anonymous, 0);
        EXPECT_GT(PeerModelSpaceEntities(dwg_test::PeerOutput(saved)), 50);
    }
    std::filesystem::remove(saved);
}

INSTANTIATE_TEST_SUITE_P(Files, DxfSavedAsDwgCorpus, ::testing::ValuesIn(CorpusDxfFiles()),
                         dwg_test::CorpusTestName);

INSTANTIATE_TEST_SUITE_P(Files, DwgObjectCorpus, ::testing::ValuesIn(dwg_test::CorpusFiles()),
                         dwg_test::CorpusTestName);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Cut and damaged copies of whole drawings end in an error or a (partial) load.
TEST(DwgObjectCorpusDamage, CutAndBitFlippedCopiesLoadOrFailCleanly) {
    std::mt19937 random(4321);
    for (const char* name : {"example_r13.dwg", "example_r14.dwg", "2000_TS1.dwg"}) {
        SCOPED_TRACE(name);
        const auto original = dwg_test::FileBytes((CorpusDir / name).string());
        CDwgDatabase intact;
        ASSERT_EQ(intact.LoadDwg((CorpusDir / name).string()), 0);
        const auto mapStart = static_cast<size_t>(intact.locatorSeeker[dwg::DwgLocatorObjectMap]);
        const std::string path = dwg_test::TestFilePath("damaged.dwg");
        for (size_t keep : {mapStart / 2, mapStart + 5}) {
            WriteFile(path, std::vector<uint8_t>(original.begin(),
                                                 original.begin() + static_cast<long>(keep)));
            CDwgDatabase database;
            EXPECT_EQ(database.LoadDwg(path), -1) << keep << " bytes";
        }
        for (int round = 0; round < 12; ++round) {
            auto flipped = original;
            for (int flip = 0; flip < 16; ++flip) {
                flipped[random() % flipped.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            WriteFile(path, flipped);
            CDwgDatabase database;
            const int result = database.LoadDwg(path);
            EXPECT_TRUE(result == 0 || result == -1) << result;
        }
        std::filesystem::remove(path);
    }
}

} // namespace
