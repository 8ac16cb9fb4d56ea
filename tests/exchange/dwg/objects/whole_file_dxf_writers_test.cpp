// Whole databases written as DXF: every DWG and DXF file of the corpus, another writer's DWG and
// the ezdxf fixtures of extended records, groups, annotations, paper-space viewports, dimensions,
// hatches and meshes, loaded and saved as DXF R13, R14 and R2000. The outside audit finds no
// error in the written file (and repairs nothing in the copy of a DWG), every entity names the
// record that holds it, and the objects of the written families read back through our reader as
// many as were saved, with their fields.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/hatches.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/viewports.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/support/run_python.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dwg::CDwgDatabase;
using dwg::CDwgObject;
using namespace dwg_test;

const fs::path DataFolder = fs::path(test_support::TestDataFolder()) / "exchange/dwg";

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string PointText(const dwg::DwgPoint3& point) {
    return Number(point.x) + "," + Number(point.y) + "," + Number(point.z);
}

std::string LeaderFields(const dwg::CDwgLeader& leader) {
    std::string text = std::to_string(leader.arrowheadOn) + " " + std::to_string(leader.pathType) +
                       " " + std::to_string(leader.annotationType);
    for (size_t i = 0; i < static_cast<size_t>(leader.GetUsableVertexCount()); ++i) {
        text += " " + PointText({leader.vertexX[i], leader.vertexY[i], leader.vertexZ[i]});
    }
    return text + " " + PointText(leader.xDirection);
}

std::string ViewportFields(const dwg::CDwgViewport& viewport, int version) {
    // The MVIEW block of R13 and R14 carries these status bits and no others.
    const int32_t carried = version == R2000 ? ~0 : 0x1FAF;
    return PointText(viewport.centre) + " " + Number(viewport.width) + " " +
           Number(viewport.height) + " " + PointText(viewport.viewTarget) + " " +
           Number(viewport.viewHeight) + " " + Number(viewport.viewCentreX) + " " +
           std::to_string(viewport.statusFlags & carried) + " " +
           std::to_string(viewport.frozenLayers.GetCount());
}

// The R2000 text groups are written to R2000 files only, the extension-line turn of linear and
// aligned kinds to R13 and R14 files only.
std::string DimensionFields(const dwg::CDwgDimension& dimension, int version) {
    std::string text =
        std::to_string(dimension.flags & dwg::DimensionTextAtDefaultPlace) + " " +
        dimension.userText + " " + Number(dimension.textRotation) + " " +
        PointText({dimension.textMidpointX, dimension.textMidpointY, dimension.elevation}) + " " +
        PointText(dimension.extrusion) + " " + std::to_string(dimension.blockHandle.ToUInt64()) +
        " " + std::to_string(dimension.dimStyleHandle.ToUInt64());
    if (version == R2000) {
        text += " " + std::to_string(dimension.attachmentPoint) + " " +
                Number(dimension.actualMeasurement);
    }
    if (const auto* ordinate = dynamic_cast<const dwg::CDwgDimOrdinate*>(&dimension)) {
        return text + " " + PointText(ordinate->definitionPoint) + " " +
               PointText(ordinate->featureLocation) + " " + PointText(ordinate->leaderEndPoint) +
               " " + std::to_string(ordinate->ordinateFlags & 1);
    }
    if (const auto* lines = dynamic_cast<const dwg::CDwgDimExtensionLines*>(&dimension)) {
        const auto* linear = dynamic_cast<const dwg::CDwgDimLinear*>(&dimension);
        return text + " " + PointText(lines->dimensionLinePoint) + " " +
               PointText(lines->firstExtensionOrigin) + " " +
               PointText(lines->secondExtensionOrigin) + " " +
               (version == R2000 ? "" : Number(lines->extensionLineRotation)) + " " +
               (linear != nullptr ? Number(linear->dimensionRotation) : "");
    }
    if (const auto* angular = dynamic_cast<const dwg::CDwgDimAng3Pt*>(&dimension)) {
        return text + " " + PointText(angular->arcPoint) + " " +
               PointText(angular->firstExtensionPoint) + " " +
               PointText(angular->secondExtensionPoint) + " " + PointText(angular->vertex);
    }
    if (const auto* angular = dynamic_cast<const dwg::CDwgDimAng2Ln*>(&dimension)) {
        return text + " " + Number(angular->arcPointX) + "," + Number(angular->arcPointY) + " " +
               PointText(angular->firstLineStart) + " " + PointText(angular->firstLineEnd) + " " +
               PointText(angular->secondLineStart) + " " + PointText(angular->secondLineEnd);
    }
    const auto& radial = dynamic_cast<const dwg::CDwgDimRadial&>(dimension);
    return text + " " + PointText(radial.firstPoint) + " " + PointText(radial.secondPoint) + " " +
           Number(radial.leaderLength);
}

std::string HatchEdgeFields(const dwg::CDwgHatchEdge& edge) {
    std::string text = " " + std::to_string(edge.kind);
    if (const auto* polyline = dynamic_cast<const dwg::CDwgHatchPolylineEdge*>(&edge)) {
        for (size_t i = 0; i < polyline->xValues.size(); ++i) {
            text += " " + Number(polyline->xValues[i]) + "," + Number(polyline->yValues[i]) +
                    (polyline->hasBulge != 0 ? "," + Number(polyline->bulges[i]) : "");
        }
    } else if (const auto* spline = dynamic_cast<const dwg::CDwgHatchSplineEdge*>(&edge)) {
        text += " " + std::to_string(spline->knots.size()) + " " +
                std::to_string(spline->controlX.size()) + " " +
                Number(spline->controlY.empty() ? 0.0 : spline->controlY.back());
    } else if (const auto* arc = dynamic_cast<const dwg::CDwgHatchArcEdge*>(&edge)) {
        text += " " + Number(arc->radius) + " " + Number(arc->endAngle);
    } else if (const auto* ellipse = dynamic_cast<const dwg::CDwgHatchEllipseEdge*>(&edge)) {
        text += " " + Number(ellipse->majorEndX) + " " + Number(ellipse->ratio);
    } else if (const auto* line = dynamic_cast<const dwg::CDwgHatchLineEdge*>(&edge)) {
        text += " " + Number(line->endX) + "," + Number(line->endY);
    }
    return text;
}

// R13 and R14 files take the pattern name upper-cased.
std::string HatchFields(const dwg::CDwgHatch& hatch, int version) {
    std::string text =
        (version == R2000 ? hatch.patternName : dwg::CDxfStream::ToUpper(hatch.patternName)) + " " +
        std::to_string(hatch.solidFill) + " " + std::to_string(hatch.hatchStyle) + " " +
        Number(hatch.elevation) + " " + std::to_string(hatch.boundaryHandles.GetCount());
    for (int i = 0; i < hatch.GetPathCount(); ++i) {
        const dwg::CDwgHatchPath& path = *hatch.GetPath(i);
        text +=
            " path " + std::to_string(path.flags) + " " + std::to_string(path.boundaryObjectCount);
        for (int k = 0; k < path.GetCount(); ++k) {
            text += HatchEdgeFields(*path.GetAt(k));
        }
    }
    if (hatch.solidFill == 0) {
        text += " " + Number(hatch.patternAngle) + " " + Number(hatch.patternScale) + " " +
                std::to_string(hatch.GetPatternLineCount());
    }
    return text + " " + std::to_string(hatch.seedX.size());
}

// Meshes, their vertices and faces, and 3DFACEs.
std::string SurfaceFields(const CDwgObject& object) {
    if (const auto* mesh = dynamic_cast<const dwg::CDwgPolylineMesh*>(&object)) {
        return std::to_string(mesh->flags) + " " + std::to_string(mesh->mVertexCount) + " " +
               std::to_string(mesh->nVertexCount) + " " + std::to_string(mesh->curveType);
    }
    if (const auto* faces = dynamic_cast<const dwg::CDwgPolylinePface*>(&object)) {
        return std::to_string(faces->vertexCount) + " " + std::to_string(faces->faceCount);
    }
    if (const auto* vertex = dynamic_cast<const dwg::CDwgVertexPoint*>(&object)) {
        return std::to_string(vertex->flags) + " " + PointText(vertex->point);
    }
    if (const auto* face = dynamic_cast<const dwg::CDwgVertexPfaceFace*>(&object)) {
        std::string text;
        for (int16_t index : face->vertexIndex) {
            text += std::to_string(index) + " ";
        }
        return text;
    }
    if (const auto* face = dynamic_cast<const dwg::CDwg3dFace*>(&object)) {
        std::string text = std::to_string(face->invisibleEdges);
        for (const dwg::DwgPoint3& corner : face->corners) {
            text += " " + PointText(corner);
        }
        return text;
    }
    return {};
}

// The file keeps the data in whole lines of 64 bytes, the last one padded with zeros, and states
// the length of the lines.
std::string OleFrameFields(const dwg::CDwgOle2Frame& frame) {
    std::vector<uint8_t> lines = frame.data;
    lines.resize((lines.size() + 63) / 64 * 64, 0);
    std::string text = std::to_string(frame.flags) + " " + std::to_string(lines.size()) + " ";
    for (uint8_t byte : lines) {
        constexpr char Digits[] = "0123456789ABCDEF";
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

// The fields of the written families that the file keeps, as text; empty for other types.
std::string Fields(const CDwgObject& object, int version) {
    if (const auto* frame = dynamic_cast<const dwg::CDwgOle2Frame*>(&object)) {
        return OleFrameFields(*frame);
    }
    if (const auto* dimension = dynamic_cast<const dwg::CDwgDimension*>(&object)) {
        return DimensionFields(*dimension, version);
    }
    if (const auto* hatch = dynamic_cast<const dwg::CDwgHatch*>(&object)) {
        return HatchFields(*hatch, version);
    }
    if (const auto* leader = dynamic_cast<const dwg::CDwgLeader*>(&object)) {
        return LeaderFields(*leader);
    }
    if (const auto* tolerance = dynamic_cast<const dwg::CDwgTolerance*>(&object)) {
        return PointText(tolerance->insertionPoint) + " " + tolerance->frameText;
    }
    if (const auto* mline = dynamic_cast<const dwg::CDwgMLine*>(&object)) {
        return std::to_string(mline->GetVertexCount()) + " " + std::to_string(mline->openClosed) +
               " " + PointText(mline->basePoint);
    }
    if (const auto* viewport = dynamic_cast<const dwg::CDwgViewport*>(&object)) {
        return ViewportFields(*viewport, version);
    }
    if (const auto* record = dynamic_cast<const dwg::CDwgXRecord*>(&object)) {
        return record->FormatDataGroups();
    }
    if (const auto* table = dynamic_cast<const dwg::CDwgSortEntsTable*>(&object)) {
        return std::to_string(table->entryCount);
    }
    if (const auto* buffer = dynamic_cast<const dwg::CDwgIdBuffer*>(&object)) {
        return std::to_string(buffer->objectIds.GetCount());
    }
    if (const auto* index = dynamic_cast<const dwg::CDwgLayerIndex*>(&object)) {
        return std::to_string(index->timeStamp.day) + " " + std::to_string(index->entryCount);
    }
    if (const auto* filter = dynamic_cast<const dwg::CDwgSpatialFilter*>(&object)) {
        return std::to_string(filter->pointCount) + " " + Number(filter->clipBoundTransform[11]);
    }
    if (const auto* index = dynamic_cast<const dwg::CDwgSpatialIndex*>(&object)) {
        return std::to_string(index->timeStamp.day);
    }
    return SurfaceFields(object);
}

// The types whose objects a file of the version holds.
std::vector<int> WrittenTypes(int version) {
    std::vector<int> types = {dwg::DwgTypeLeader,        dwg::DwgTypeTolerance, dwg::DwgTypeMLine,
                              dwg::DwgTypeViewport,      dwg::DwgTypeXRecord,   dwg::DwgTypeGroup,
                              dwg::DwgTypeSortEntsTable, dwg::DwgTypeOle2Frame};
    types.insert(types.end(),
                 {dwg::DwgTypeDimOrdinate, dwg::DwgTypeDimLinear, dwg::DwgTypeDimAligned,
                  dwg::DwgTypeDimAng3Pt, dwg::DwgTypeDimAng2Ln, dwg::DwgTypeDimRadius,
                  dwg::DwgTypeDimDiameter, dwg::DwgTypeHatch, dwg::DwgTypePolylineMesh,
                  dwg::DwgTypePolylinePface, dwg::DwgTypeVertexMesh, dwg::DwgTypeVertexPface,
                  dwg::DwgTypeVertexPfaceFace, dwg::DwgType3dFace});
    if (version == R2000) {
        types.insert(types.end(), {dwg::DwgTypeIdBuffer, dwg::DwgTypeLayerIndex,
                                   dwg::DwgTypeSpatialFilter, dwg::DwgTypeSpatialIndex});
    }
    return types;
}

// The kinds that R13 files lack (images and dictionary variables came with R14) and those that
// R13 and R14 files lack.
bool IsKindOfVersion(int type, int version) {
    static const std::set<int> FromR14 = {dwg::DwgTypeImage, dwg::DwgTypeImageDef,
                                          dwg::DwgTypeImageDefReactor, dwg::DwgTypeRasterVariables,
                                          dwg::DwgTypeDictionaryVar};
    static const std::set<int> R2000Only = {
        dwg::DwgTypeLayout,      dwg::DwgTypePlotSettings,         dwg::DwgTypeIdBuffer,
        dwg::DwgTypeLayerIndex,  dwg::DwgTypeSpatialFilter,        dwg::DwgTypeSpatialIndex,
        dwg::DwgTypePlaceHolder, dwg::DwgTypeDictionaryWithDefault};
    return (version == R2000 || !R2000Only.contains(type)) &&
           (version != R13 || !FromR14.contains(type));
}

// The members of a group that a file of the version holds.
int HeldMembers(const CDwgDatabase& database, const dwg::CDwgGroup& group, int version,
                const std::set<const CDwgObject*>& outside) {
    int held = 0;
    for (int i = 0; i < group.entityHandles.GetCount(); ++i) {
        const CDwgObject* member =
            database.FindByHandle(group.entityHandles.GetAt(i)->Resolve(group.ownHandle));
        held += member == nullptr ||
                (!outside.contains(member) && IsKindOfVersion(member->typeNumber, version));
    }
    return held;
}

// What a file of the version does not bring back: R13 and R14 files have one paper space, so
// what the blocks of the other layouts hold stays out of them; neither they nor R13 files hold
// the kinds they lack, nor what hangs under those, nor groups of such members only.
std::set<const CDwgObject*> OutsideTheFile(const CDwgDatabase& database, int version) {
    std::set<const CDwgObject*> outside;
    dwg::TypeIterator iterator{0, dwg::DwgTypeBlockHeader};
    for (CDwgObject* object = database.FirstOfType(iterator); object != nullptr && version != R2000;
         object = database.NextOfType(iterator)) {
        const auto* record = dynamic_cast<dwg::CDwgBlockHeader*>(object);
        const CDwgObject* block = record != nullptr ? record->GetBlockEntity() : nullptr;
        const std::string name =
            block != nullptr ? dwg::CDxfStream::ToUpper(block->GetRecordName()) : std::string();
        if (name.size() > 12 && name.rfind("*PAPER_SPACE", 0) == 0) {
            outside.insert(record);
            outside.insert(record->GetChildren().begin(), record->GetChildren().end());
        }
    }
    const auto lacked = [&](const CDwgObject& object) {
        return outside.contains(&object) || !IsKindOfVersion(object.typeNumber, version);
    };
    std::vector<const CDwgObject*> under;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const CDwgObject* object = database.GetObjectAt(slot);
        const auto* group = dynamic_cast<const dwg::CDwgGroup*>(object);
        if (database.IsOwnedByLeftOut(*object, lacked) ||
            (group != nullptr && group->entityHandles.GetCount() > 0 &&
             HeldMembers(database, *group, version, outside) == 0)) {
            under.push_back(object);
        }
    }
    outside.insert(under.begin(), under.end());
    // The reader turns the self-references of layouts into LAYOUT objects and drops them.
    dwg::TypeIterator dictionaries{0, dwg::DwgTypeDictionary};
    for (const CDwgObject* dictionary = database.FirstOfType(dictionaries);
         dictionary != nullptr && version == R2000;
         dictionary = database.NextOfType(dictionaries)) {
        for (int i = 0; i < dictionary->GetEntryCount(); ++i) {
            if (dwg::CDxfStream::ToUpper(dictionary->GetEntryName(i)) == "ACAD_LAYOUTSELFREF") {
                outside.insert(database.FindByHandle(dictionary->GetEntryHandle(i)));
            }
        }
    }
    return outside;
}

bool IsModelerEntity(int type) {
    return type == dwg::DwgTypeRegion || type == dwg::DwgType3dSolid || type == dwg::DwgTypeBody;
}

// The handles of what hangs under a record the copy leaves out (a DXF file's table style) or
// the reader passes over (a modeler entity): its extension dictionary and the records in it are
// not written, or come back only where the version carries their owner.
std::set<uint64_t> UnderLeftOutRecords(const CDwgDatabase& saved) {
    const auto leftOut = [](const CDwgObject& owner) {
        return IsModelerEntity(owner.typeNumber) ||
               dynamic_cast<const dwg::CDwgDxfOnlyObject*>(&owner) != nullptr;
    };
    std::set<uint64_t> handles;
    for (int slot = 0; slot < saved.GetObjectCount(); ++slot) {
        const CDwgObject* object = saved.GetObjectAt(slot);
        if (saved.IsOwnedByLeftOut(*object, leftOut)) {
            handles.insert(object->ownHandle.ToUInt64());
        }
    }
    return handles;
}

// The fields of every object of the written types, by type and sorted: the file's order of
// the objects is not the store's.
std::map<int, std::vector<std::string>> Census(const CDwgDatabase& database, int version,
                                               const std::set<uint64_t>& passedOver) {
    std::map<int, std::vector<std::string>> census;
    const std::vector<int> types = WrittenTypes(version);
    const std::set<const CDwgObject*> outside = OutsideTheFile(database, version);
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const CDwgObject& object = *database.GetObjectAt(slot);
        // XRECORDs, HATCHes and OLE frames of R2000 DWG files may carry the fixed type number.
        const int type = object.typeNumber == dwg::DwgTypeXRecordFixed ? int{dwg::DwgTypeXRecord}
                         : object.typeNumber == dwg::DwgTypeHatchFixed ? int{dwg::DwgTypeHatch}
                         : object.typeNumber == dwg::DwgTypeOle2FrameFixed
                             ? int{dwg::DwgTypeOle2Frame}
                             : int{object.typeNumber};
        if (std::find(types.begin(), types.end(), type) == types.end() ||
            outside.contains(&object) || passedOver.contains(object.ownHandle.ToUInt64())) {
            continue;
        }
        const auto* group = dynamic_cast<const dwg::CDwgGroup*>(&object);
        census[type].push_back(
            group == nullptr ? Fields(object, version)
                             : group->description + " " +
                                   std::to_string(HeldMembers(database, *group, version, outside)));
    }
    for (auto& [type, fields] : census) {
        std::sort(fields.begin(), fields.end());
    }
    return census;
}

// Type by type, the objects read back against those saved; a difference shows the first
// object that differs, cut short.
void ExpectSameCensus(const std::map<int, std::vector<std::string>>& read,
                      const std::map<int, std::vector<std::string>>& saved) {
    for (const auto& [type, fields] : saved) {
        SCOPED_TRACE("type " + std::to_string(type));
        const auto found = read.find(type);
        const std::vector<std::string> none;
        const std::vector<std::string>& back = found != read.end() ? found->second : none;
        ASSERT_EQ(back.size(), fields.size());
        const auto [first, other] = std::mismatch(fields.begin(), fields.end(), back.begin());
        if (first != fields.end()) {
            ADD_FAILURE() << "saved " << first->substr(0, 300) << "\nread "
                          << other->substr(0, 300);
        }
    }
    EXPECT_EQ(read.size(), saved.size());
}

std::string AuditScript() {
    std::ifstream file(DataFolder / "audit_dxf.py");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A record of a DXF file: its section, its type and its groups, without the 102 blocks (whose
// 330 groups name reactors, not the owner).
struct DxfRecord {
    std::string section;
    std::string type;
    std::multimap<std::string, std::string> groups;

    std::string Value(const std::string& code) const {
        const auto found = groups.find(code);
        return found != groups.end() ? found->second : std::string();
    }
};

std::vector<DxfRecord> DxfRecords(const fs::path& path) {
    std::ifstream file(path);
    std::vector<DxfRecord> records;
    std::string section;
    std::string code;
    std::string value;
    bool inBlock = false;
    const auto trim = [](const std::string& text) {
        const size_t first = text.find_first_not_of(" \r");
        const size_t last = text.find_last_not_of(" \r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    while (std::getline(file, code) && std::getline(file, value)) {
        code = trim(code);
        value = trim(value);
        if (code == "0") {
            records.push_back({section, value, {}});
        } else if (code == "102") {
            inBlock = value.starts_with("{");
        } else if (!inBlock && !records.empty()) {
            if (records.back().type == "SECTION" && code == "2") {
                section = value;
            }
            records.back().groups.emplace(code, value);
        }
    }
    return records;
}

// The entity records whose owner group (330) does not name what holds them: a block record of
// the file for a BLOCK, the same record for the entities up to its ENDBLK, the record of model
// space or of paper space (67 set; the first of its name, which the table lists first) for those
// of the ENTITIES section, or the POLYLINE or INSERT whose VERTEX, ATTRIB and SEQEND records
// follow it. Each as its type and handle.
std::vector<std::string> EntitiesWithoutTheirOwner(const fs::path& path) {
    const std::vector<DxfRecord> records = DxfRecords(path);
    std::map<std::string, std::string> spaces; // upper-cased name: handle
    std::set<std::string> blockRecords;
    for (const DxfRecord& record : records) {
        if (record.type == "BLOCK_RECORD") {
            spaces.emplace(dwg::CDxfStream::ToUpper(record.Value("2")), record.Value("5"));
            blockRecords.insert(record.Value("5"));
        }
    }
    std::vector<std::string> wrong;
    std::string block;  // the record of the block being written
    std::string parent; // the POLYLINE or INSERT whose sequence runs
    for (const DxfRecord& record : records) {
        const bool inBlocks = record.section == "BLOCKS";
        if (!inBlocks && record.section != "ENTITIES") {
            continue;
        }
        if (record.type == "BLOCK") {
            block = blockRecords.contains(record.Value("330")) ? record.Value("330") : "";
        }
        const bool sequenced =
            record.type == "VERTEX" || record.type == "ATTRIB" || record.type == "SEQEND";
        const std::string space = record.Value("67") == "1" ? "*PAPER_SPACE" : "*MODEL_SPACE";
        const std::string expected = !parent.empty() && sequenced ? parent
                                     : inBlocks                   ? block
                                                                  : spaces[space];
        if (record.type != "SECTION" && record.type != "ENDSEC" &&
            (expected.empty() || record.Value("330") != expected)) {
            wrong.push_back(record.type + " " + record.Value("5"));
        }
        if (record.type == "SEQEND") {
            parent.clear();
        } else if (record.type == "POLYLINE" ||
                   (record.type == "INSERT" && record.Value("66") == "1")) {
            parent = record.Value("5");
        }
    }
    return wrong;
}

int Load(CDwgDatabase& database, const fs::path& path) {
    return path.extension() == ".dwg" ? database.LoadDwg(path.string())
                                      : database.LoadDxf(path.string());
}

// The first line of the audit of a DXF source ("errors N"). A DWG source, and a source that
// the audit cannot read (one whose image definitions nothing owns), allow no error.
std::string SourceErrorsLine(const std::string& script, const fs::path& source) {
    if (source.extension() == ".dwg") {
        return "errors 0";
    }
    int status = -1;
    const std::string output = test_support::RunPython(script, source.string(), status);
    return status == 0 ? output.substr(0, output.find('\n')) : "errors 0";
}

void ExpectResavedWhole(const fs::path& source) {
    const std::string script = AuditScript();
    ASSERT_FALSE(script.empty());
    // A copy holds what its source holds: the audit finds no error that the source lacks (a
    // block that inserts itself stays so).
    const std::string sourceErrors = SourceErrorsLine(script, source);
    for (int version : {R13, R14, R2000}) {
        SCOPED_TRACE("version " + std::to_string(version));
        CDwgDatabase database;
        ASSERT_EQ(Load(database, source), 0) << database.errorText;
        const std::string path = ::testing::TempDir() + "resaved_" + std::to_string(getpid()) +
                                 "_" + std::to_string(version) + ".dxf";
        ASSERT_EQ(database.SaveDxf(path, version), 0) << database.errorText;
        int status = -1;
        const std::string output = test_support::RunPython(script, path, status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output.substr(0, output.find('\n')), sourceErrors) << output;
        // Nothing written names a handle the file lacks and every object names its owner, also
        // where the source left the owners out, so the audit repairs nothing.
        EXPECT_NE(output.find("\nfixes 0\n"), std::string::npos) << output.substr(0, 3000);
        // Readers link the entity chains by the owners, in every version.
        const std::vector<std::string> wrong = EntitiesWithoutTheirOwner(path);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " entities, the first " << wrong.front();
        CDwgDatabase again;
        EXPECT_EQ(again.LoadDxf(path), 0) << again.errorText;
        std::remove(path.c_str());
        const std::set<uint64_t> passedOver = UnderLeftOutRecords(database);
        ExpectSameCensus(Census(again, version, passedOver), Census(database, version, passedOver));
    }
}

// The files of the corpus folder and of the folders of hand-made drawings: block records listed
// without a BLOCKS section (one with images whose definitions no dictionary lists), blocks of
// external references, a block that inserts itself.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const fs::path folder : {"", "helix", "images", "xrefs", "blocks"}) {
        for (const auto& entry : fs::directory_iterator(DataFolder / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".dwg" || extension == ".dxf") {
                names.push_back((folder / entry.path().filename()).string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

class WholeFileDxf : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeFileDxf, SavedAsEveryVersionPassesTheAuditAndReadsBack) {
    ExpectResavedWhole(DataFolder / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Corpus, WholeFileDxf, ::testing::ValuesIn(CorpusFiles()), FileTestName);

// A writer that left a second model-space record outside the block table's list and gave its
// handle to a placeholder too.
INSTANTIATE_TEST_SUITE_P(OtherWriters, WholeFileDxf,
                         ::testing::Values("other_writers/other_writer_lines_2000.dwg"),
                         FileTestName);

// The status numbers (group 68) of the VIEWPORTs of a DXF file, in file order.
std::vector<std::string> ViewportStatusNumbers(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> numbers;
    bool inViewport = false;
    std::string code;
    std::string value;
    while (std::getline(file, code) && std::getline(file, value)) {
        const auto trim = [](std::string text) {
            const size_t first = text.find_first_not_of(" \r");
            const size_t last = text.find_last_not_of(" \r");
            return first == std::string::npos ? std::string()
                                              : text.substr(first, last - first + 1);
        };
        code = trim(code);
        value = trim(value);
        if (code == "0") {
            inViewport = value == "VIEWPORT";
        } else if (inViewport && code == "68") {
            numbers.push_back(value);
        }
    }
    return numbers;
}

// The viewports of a drawing read from DXF keep their status numbers when it is saved again.
TEST(WholeFileDxfViewports, StatusNumbersOfADxfDrawingAreKept) {
    for (const char* name : {"example_2000.dxf", "example_r14.dxf"}) {
        SCOPED_TRACE(name);
        CDwgDatabase database;
        ASSERT_EQ(database.LoadDxf((DataFolder / name).string()), 0) << database.errorText;
        const std::string path =
            ::testing::TempDir() + "viewports_" + std::to_string(getpid()) + ".dxf";
        ASSERT_EQ(database.SaveDxf(path, R2000), 0) << database.errorText;
        const std::vector<std::string> written = ViewportStatusNumbers(path);
        std::remove(path.c_str());
        EXPECT_EQ(written, ViewportStatusNumbers(DataFolder / name));
        EXPECT_NE(std::find(written.begin(), written.end(), "1"), written.end());
    }
}

class WholeFileDxfFixtures : public ::testing::TestWithParam<std::string> {};

// The fixture the script writes, read whole and saved again.
TEST_P(WholeFileDxfFixtures, SavedAsEveryVersionPassesTheAuditAndReadsBack) {
    const fs::path path =
        fs::path(::testing::TempDir()) / (GetParam() + "_" + std::to_string(getpid()) + ".dxf");
    const std::string command =
        "/usr/bin/python3 '" + (DataFolder / GetParam()).string() + "' '" + path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ExpectResavedWhole(path);
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WholeFileDxfFixtures,
                         ::testing::Values("make_object_records_dxf.py", "make_paper_space_dxf.py",
                                           "make_dimensions_hatches_dxf.py"),
                         FileTestName);

} // namespace
