/*
 * Keeps one constant table of object types, searches it from the top so that the first matching
 * row wins, and builds objects from the rows found. A DWG record number is resolved by
 * FindDwgRecordType, directly for fixed numbers and through the file's own class list for the
 * rest, and may give no row. A DXF name is resolved by FindDxfType, which always gives a row
 * because unknown names fall to the last one. Both paths end in CreateObject, which stamps the
 * row's numbers on the new object. Row order therefore matters, and rows stay valid for the whole
 * run.
 */
#include "exchange/dwg/objects/object_type_table.h"

#include "exchange/dwg/database/class_list.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/hatches.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/splines.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/dwg/objects/view_records.h"
#include "exchange/dwg/objects/viewports.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dwg {
namespace {

// Type numbers 1 to 79 are the fixed numbers of the DWG format; 500 to 518 follow the built-in
// class table of written files; 600 to 602 are known only to DXF; 9999 catches every other name.
constexpr std::array Rows = std::to_array<DwgTypeRow>({
    {DwgTypeText, "TEXT", "TEXT", "CDwgText", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgText>},
    {DwgTypeAttrib, "ATTRIB", "ATTRIB", "CDwgAttrib", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgAttrib>},
    {DwgTypeAttDef, "ATTDEF", "ATTDEF", "CDwgAttDef", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgAttDef>},
    {DwgTypeBlock, "BLOCK", "BLOCK", "CDwgBlock", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgBlock>},
    {DwgTypeEndBlk, "ENDBLK", "ENDBLK", "CDwgEndBlk", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgEndBlk>},
    {DwgTypeSeqEnd, "SEQEND", "SEQEND", "CDwgSeqEnd", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgSeqEnd>},
    {DwgTypeInsert, "INSERT", "INSERT", "CDwgInsert", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgInsert>},
    {DwgTypeMInsert, "MINSERT", "MINSERT", "CDwgMInsert", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgMInsert>},
    {DwgTypeVertex2d, "VERTEX (2D)", "VERTEX", "CDwgVertex2d", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByVertexFlags, MakeDwgObject<CDwgVertex2d>},
    {DwgTypeVertex3d, "VERTEX (3D)", "VERTEX", "CDwgVertex3d", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByVertexFlags, MakeDwgObject<CDwgVertex3d>},
    {DwgTypeVertexMesh, "VERTEX (MESH)", "VERTEX", "CDwgVertexMesh", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByVertexFlags, MakeDwgObject<CDwgVertexMesh>},
    {DwgTypeVertexPface, "VERTEX (PFACE)", "VERTEX", "CDwgVertexPface", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByVertexFlags, MakeDwgObject<CDwgVertexPface>},
    {DwgTypeVertexPfaceFace, "VERTEX (PFACE FACE)", "VERTEX", "CDwgVertexPfaceFace",
     ClassObjectOther, DwgReading::Yes, DxfReading::ByVertexFlags,
     MakeDwgObject<CDwgVertexPfaceFace>},
    {DwgTypePolyline2d, "POLYLINE (2D)", "POLYLINE", "CDwgPolyline2d", ClassObjectEntity,
     DwgReading::Yes, DxfReading::BySubclass, MakeDwgObject<CDwgPolyline2d>},
    {DwgTypePolyline3d, "POLYLINE (3D)", "POLYLINE", "CDwgPolyline3d", ClassObjectEntity,
     DwgReading::Yes, DxfReading::BySubclass, MakeDwgObject<CDwgPolyline3d>},
    {DwgTypeArc, "ARC", "ARC", "CDwgArc", ClassObjectEntity, DwgReading::Yes, DxfReading::ByName,
     MakeDwgObject<CDwgArc>},
    {DwgTypeCircle, "CIRCLE", "CIRCLE", "CDwgCircle", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgCircle>},
    {DwgTypeLine, "LINE", "LINE", "CDwgLine", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgLine>},
    {DwgTypeDimOrdinate, "DIMENSION (ORDINATE)", "DIMENSION", "CDwgDimOrdinate", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimOrdinate>},
    {DwgTypeDimLinear, "DIMENSION (LINEAR)", "DIMENSION", "CDwgDimLinear", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimLinear>},
    {DwgTypeDimAligned, "DIMENSION (ALIGNED)", "DIMENSION", "CDwgDimAligned", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimAligned>},
    {DwgTypeDimAng3Pt, "DIMENSION (ANG 3-Pt)", "DIMENSION", "CDwgDimAng3Pt", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimAng3Pt>},
    {DwgTypeDimAng2Ln, "DIMENSION (ANG 2-Ln)", "DIMENSION", "CDwgDimAng2Ln", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimAng2Ln>},
    {DwgTypeDimRadius, "DIMENSION (RADIUS)", "DIMENSION", "CDwgDimRadius", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimRadius>},
    {DwgTypeDimDiameter, "DIMENSION (DIAMETER)", "DIMENSION", "CDwgDimDiameter", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByDimensionType, MakeDwgObject<CDwgDimDiameter>},
    {DwgTypePoint, "POINT", "POINT", "CDwgPoint", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgPoint>},
    {DwgType3dFace, "3DFACE", "3DFACE", "CDwg3dFace", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwg3dFace>},
    {DwgTypePolylinePface, "POLYLINE (PFACE)", "POLYLINE", "CDwgPolylinePface", ClassObjectEntity,
     DwgReading::Yes, DxfReading::BySubclass, MakeDwgObject<CDwgPolylinePface>},
    {DwgTypePolylineMesh, "POLYLINE (MESH)", "POLYLINE", "CDwgPolylineMesh", ClassObjectEntity,
     DwgReading::Yes, DxfReading::BySubclass, MakeDwgObject<CDwgPolylineMesh>},
    {DwgTypeSolid, "SOLID", "SOLID", "CDwgSolid", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgSolid>},
    {DwgTypeTrace, "TRACE", "TRACE", "CDwgTrace", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgTrace>},
    {DwgTypeShape, "SHAPE", "SHAPE", "CDwgShape", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgShape>},
    {DwgTypeViewport, "VIEWPORT", "VIEWPORT", "CDwgViewport", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgViewport>},
    {DwgTypeEllipse, "ELLIPSE", "ELLIPSE", "CDwgEllipse", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgEllipse>},
    {DwgTypeSpline, "SPLINE", "SPLINE", "CDwgSpline", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgSpline>},
    {DwgTypeRegion, "REGION", "REGION", "CDwgRegion", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgRegion>},
    {DwgType3dSolid, "3DSOLID", "3DSOLID", "CDwg3dSolid", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwg3dSolid>},
    {DwgTypeBody, "BODY", "BODY", "CDwgBody", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgBody>},
    {DwgTypeRay, "RAY", "RAY", "CDwgRay", ClassObjectEntity, DwgReading::Yes, DxfReading::ByName,
     MakeDwgObject<CDwgRay>},
    {DwgTypeXLine, "XLINE", "XLINE", "CDwgXLine", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgXLine>},
    {DwgTypeDictionary, "DICTIONARY", "DICTIONARY", "CDwgDictionary", ClassObjectNonGraphical,
     DwgReading::Yes, DxfReading::ByName, MakeDwgObject<CDwgDictionary>},
    {DwgTypeMText, "MTEXT", "MTEXT", "CDwgMText", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgMText>},
    {DwgTypeLeader, "LEADER", "LEADER", "CDwgLeader", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgLeader>},
    {DwgTypeTolerance, "TOLERANCE", "TOLERANCE", "CDwgTolerance", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ByName, MakeDwgObject<CDwgTolerance>},
    {DwgTypeMLine, "MLINE", "MLINE", "CDwgMLine", ClassObjectEntity, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgMLine>},
    {DwgTypeBlockControl, "BLOCK CONTROL", "", "CDwgBlockControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgBlockControl>},
    {DwgTypeBlockHeader, "BLOCK HEADER", "BLOCK_RECORD", "CDwgBlockHeader", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByName, MakeDwgObject<CDwgBlockHeader>},
    {DwgTypeLayerControl, "LAYER CONTROL", "", "CDwgLayerControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgLayerControl>},
    {DwgTypeLayer, "LAYER", "LAYER", "CDwgLayerTableRecord", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgLayerTableRecord>},
    {DwgTypeStyleControl, "STYLE CONTROL", "", "CDwgTextStyleControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgTextStyleControl>},
    {DwgTypeStyle, "STYLE", "STYLE", "CDwgTextStyleTableRecord", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgTextStyleTableRecord>},
    {DwgTypeLinetypeControl, "LTYPE CONTROL", "", "CDwgLinetypeControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgLinetypeControl>},
    {DwgTypeLinetype, "LTYPE", "LTYPE", "CDwgLinetypeTableRecord", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByName, MakeDwgObject<CDwgLinetypeTableRecord>},
    {DwgTypeViewControl, "VIEW CONTROL", "", "CDwgViewControl", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByTablesReader, MakeDwgObject<CDwgViewControl>},
    {DwgTypeView, "VIEW", "VIEW", "CDwgViewTableRecord", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgViewTableRecord>},
    {DwgTypeUcsControl, "UCS CONTROL", "", "CDwgUcsControl", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByTablesReader, MakeDwgObject<CDwgUcsControl>},
    {DwgTypeUcs, "UCS", "UCS", "CDwgUcsTableRecord", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgUcsTableRecord>},
    {DwgTypeVPortControl, "VPORT CONTROL", "", "CDwgVPortControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgVPortControl>},
    {DwgTypeVPort, "VPORT", "VPORT", "CDwgVPortTableRecord", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgVPortTableRecord>},
    {DwgTypeAppIdControl, "APPID CONTROL", "", "CDwgAppIdControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgAppIdControl>},
    {DwgTypeAppId, "APPID", "APPID", "CDwgAppIdTableRecord", ClassObjectOther, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgAppIdTableRecord>},
    {DwgTypeDimStyleControl, "DIMSTYLE CONTROL", "", "CDwgDimStyleControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByTablesReader, MakeDwgObject<CDwgDimStyleControl>},
    {DwgTypeDimStyle, "DIMSTYLE", "DIMSTYLE", "CDwgDimStyleTableRecord", ClassObjectOther,
     DwgReading::Yes, DxfReading::ByName, MakeDwgObject<CDwgDimStyleTableRecord>},
    {DwgTypeVpEntHdrControl, "VP ENT HDR CONTROL", "", "CDwgVpEntHdrControl", ClassObjectOther,
     DwgReading::Yes, DxfReading::None, MakeDwgObject<CDwgVpEntHdrControl>},
    {DwgTypeVpEntHdr, "VP ENT HDR", "", "CDwgVpEntHdrTableRecord", ClassObjectOther,
     DwgReading::Yes, DxfReading::None, MakeDwgObject<CDwgVpEntHdrTableRecord>},
    {DwgTypeGroup, "GROUP", "GROUP", "CDwgGroup", ClassObjectNonGraphical, DwgReading::Yes,
     DxfReading::ByName, MakeDwgObject<CDwgGroup>},
    {DwgTypeMLineStyle, "MLINESTYLE", "MLINESTYLE", "CDwgMLineStyle", ClassObjectNonGraphical,
     DwgReading::Yes, DxfReading::ByName, MakeDwgObject<CDwgMLineStyle>},
    {DwgTypeOle2FrameFixed, "OLE2FRAME", "OLE2FRAME", "CDwgOle2Frame", ClassObjectEntity,
     DwgReading::R2000Only, DxfReading::ThroughClassType, MakeDwgObject<CDwgOle2Frame>},
    // Some writers give R13 and R14 files the fixed number too; the record is the class's.
    {DwgTypeLwPolylineFixed, "LWPLINE", "LWPOLYLINE", "CDwgLwPolyline", ClassObjectEntity,
     DwgReading::Yes, DxfReading::ThroughClassType, MakeDwgObject<CDwgLwPolyline>},
    {DwgTypeHatchFixed, "HATCH", "HATCH", "CDwgHatch", ClassObjectEntity, DwgReading::R2000Only,
     DxfReading::ThroughClassType, MakeDwgObject<CDwgHatch>},
    {DwgTypeXRecordFixed, "XRECORD", "XRECORD", "CDwgXRecord", ClassObjectNonGraphical,
     DwgReading::R2000Only, DxfReading::ThroughClassType, MakeDwgObject<CDwgXRecord>},
    {DwgTypeDictionaryWithDefault, "class ACDBDICTIONARYWDFLT", "ACDBDICTIONARYWDFLT",
     "CDwgDictionaryWithDefault", ClassObjectNonGraphical, DwgReading::ByClassName,
     DxfReading::ByName, MakeDwgObject<CDwgDictionaryWithDefault>},
    {DwgTypePlaceHolder, "class ACDBPLACEHOLDER", "ACDBPLACEHOLDER", "CDwgPlaceHolder",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgPlaceHolder>},
    {DwgTypeLayout, "class LAYOUT", "LAYOUT", "CDwgLayout", ClassObjectNonGraphical,
     DwgReading::ByClassName, DxfReading::ByName, MakeDwgObject<CDwgLayout>},
    {DwgTypeLwPolyline, "class LWPOLYLINE", "LWPOLYLINE", "CDwgLwPolyline", ClassObjectEntity,
     DwgReading::ByClassName, DxfReading::ByName, MakeDwgObject<CDwgLwPolyline>},
    {DwgTypeImage, "class IMAGE", "IMAGE", "CDwgImage", ClassObjectEntity, DwgReading::ByClassName,
     DxfReading::ByName, MakeDwgObject<CDwgImage>},
    {DwgTypeOle2Frame, "class OLE2FRAME", "OLE2FRAME", "CDwgOle2Frame", ClassObjectEntity,
     DwgReading::ByClassName, DxfReading::ByName, MakeDwgObject<CDwgOle2Frame>},
    {DwgTypeHatch, "class HATCH", "HATCH", "CDwgHatch", ClassObjectEntity, DwgReading::ByClassName,
     DxfReading::ByName, MakeDwgObject<CDwgHatch>},
    {DwgTypeDictionaryVar, "class DICTIONARYVAR", "DICTIONARYVAR", "CDwgDictionaryVar",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgDictionaryVar>},
    {DwgTypeRasterVariables, "class RASTERVARIABLES", "RASTERVARIABLES", "CDwgRasterVariables",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgRasterVariables>},
    {DwgTypeImageDef, "class IMAGEDEF", "IMAGEDEF", "CDwgImageDef", ClassObjectNonGraphical,
     DwgReading::ByClassName, DxfReading::ByName, MakeDwgObject<CDwgImageDef>},
    {DwgTypeImageDefReactor, "class IMAGEDEF_REACTOR", "IMAGEDEF_REACTOR", "CDwgImageDefReactor",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgImageDefReactor>},
    {DwgTypeIdBuffer, "class IDBUFFER", "IDBUFFER", "CDwgIdBuffer", ClassObjectNonGraphical,
     DwgReading::ByClassName, DxfReading::ByName, MakeDwgObject<CDwgIdBuffer>},
    {DwgTypeSpatialFilter, "class SPATIAL_FILTER", "SPATIAL_FILTER", "CDwgSpatialFilter",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgSpatialFilter>},
    {DwgTypeXRecord, "class XRECORD", "XRECORD", "CDwgXRecord", ClassObjectNonGraphical,
     DwgReading::ByClassName, DxfReading::ByName, MakeDwgObject<CDwgXRecord>},
    {DwgTypeSortEntsTable, "class SORTENTSTABLE", "SORTENTSTABLE", "CDwgSortEntsTable",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgSortEntsTable>},
    {DwgTypeLayerIndex, "class LAYER_INDEX", "LAYER_INDEX", "CDwgLayerIndex",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgLayerIndex>},
    {DwgTypeSpatialIndex, "class SPATIAL_INDEX", "SPATIAL_INDEX", "CDwgSpatialIndex",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName,
     MakeDwgObject<CDwgSpatialIndex>},
    {DwgTypePlotSettings, "class PLOTSETTINGS", "PLOTSETTINGS", "CDwgLayout",
     ClassObjectNonGraphical, DwgReading::ByClassName, DxfReading::ByName, MakePlotSettings},
    {DwgTypeHelix, "", "HELIX", "CDwgHelix", ClassObjectEntity, DwgReading::None,
     DxfReading::ByName, MakeDwgObject<CDwgHelix>},
    {DwgTypeAcadTable, "", "ACAD_TABLE", "CDwgTable", ClassObjectEntity, DwgReading::None,
     DxfReading::ByName, MakeDwgObject<CDwgTable>},
    {DwgTypeTableStyle, "", "TABLESTYLE", "CDwgTableStyle", ClassObjectEntity, DwgReading::None,
     DxfReading::ByName, MakeDwgObject<CDwgTableStyle>},
    {DwgTypeMultiLeader, "", "MULTILEADER", "CDwgMultiLeader", ClassObjectEntity, DwgReading::None,
     DxfReading::ByName, MakeDwgObject<CDwgMultiLeader>},
    {DwgTypeUnknown, "", "", "CDwgUnknownObject", ClassObjectOther, DwgReading::None,
     DxfReading::None, MakeDwgObject<CDwgUnknownObject>},
});

// Up to this number a record type means the same in every file. Above it, FindDwgRecordType trusts
// only the class list of the file being read, even where the table has a row of its own with that
// number.
constexpr int LastFixedType = 79;

// Says whether a row may be found by its DXF name. FindDxfType relies on it to pass over rows that
// carry a name but must not answer to it. Acceptance does not mean that the name alone is enough
// to build the object; CreateObjectByDxfName makes that narrower test.
bool IsBuiltByName(DxfReading reading) {
    switch (reading) {
    case DxfReading::ByName:
    // The names behind these three readings are each shared by several rows. They are accepted so
    // that a search for such a name ends on its first row, whose reading tells the caller that a
    // look-ahead is needed.
    case DxfReading::ByVertexFlags:
    case DxfReading::BySubclass:
    case DxfReading::ByDimensionType:
        return true;
    // ThroughClassType has to end up here. The fixed HATCH row stands before the class-based one
    // and has the same DXF name, so accepting it would make DXF objects carry the fixed type
    // number. A reading added to the enum is also refused until it gets a case above.
    default:
        return false;
    }
}

// Names of a type the table knows under another name: the R13 OLE frame, which our own DXF
// writer gives every OLE frame.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> DxfNameAliases = {{
    {"OLEFRAME", "OLE2FRAME"},
}};

// Maps an alias to the name used in the table and hands every other name back unchanged:
// "OLEFRAME" becomes "OLE2FRAME", "LINE" stays "LINE". The comparison is exact, so "oleframe" is
// not an alias. An unchanged name is still a view of the caller's characters and must not outlive
// them.
std::string_view TableName(std::string_view dxfName) {
    for (const auto& [alias, name] : DxfNameAliases) {
        if (alias == dxfName) {
            return name;
        }
    }
    return dxfName;
}

// Depends on the unknown-object row being the last one in the table. A row appended after it would
// silently become the answer for every unknown DXF name. CreateObjectByDxfName also recognises
// this row by its address, so it has to be returned by reference and not as a copy.
const DwgTypeRow& CatchAllRow() {
    return Rows.back();
}

// The row a class record's DXF name selects, compared exactly.
const DwgTypeRow* FindClassRow(std::string_view dxfName) {
    const auto found = std::find_if(Rows.begin(), Rows.end(), [&](const DwgTypeRow& row) {
        // Testing the reading first matters because some names occur twice. "HATCH" is on the
        // fixed row and on the class row, and only the second is meant for a class record. A class
        // record named "LINE" finds nothing, since LINE is read by its fixed number alone.
        return row.dwg == DwgReading::ByClassName && row.dxfName == dxfName;
    });
    return found != Rows.end() ? &*found : nullptr;
}

} // namespace

// The span views the table itself, with no copy made, and includes the catch-all row and the rows
// that only DXF can reach.
std::span<const DwgTypeRow> GetDwgTypeRows() {
    return Rows;
}

// Searches by the table's own type numbers, whatever the readers can do with the row. A result
// therefore does not mean that a DWG record of that number can be built; FindDwgRecordType adds
// that test. Where rows share a number, the later ones cannot be reached from here.
const DwgTypeRow* FindTypeRow(int type) {
    const auto found = std::find_if(Rows.begin(), Rows.end(),
                                    [type](const DwgTypeRow& row) { return row.type == type; });
    return found != Rows.end() ? &*found : nullptr;
}

// Works in two stages. A number from 1 to 79 that has a row is settled by that row and the
// version; everything else is looked up in the class list. For example, if the file's class list
// gives number 505 the DXF name "HATCH", the result is the class-based HATCH row, whatever type
// number that row has itself.
const DwgTypeRow* FindDwgRecordType(int recordType, DwgVersion version,
                                    const CDwgClassList& classes) {
    // The range test keeps class numbers away from the table's own numbers. A record number such
    // as 503 means whatever class the file lists under it, while the table's numbers from 500 up
    // are the same for every file. Without the test, FindTypeRow could return an unrelated class.
    const DwgTypeRow* fixed =
        recordType >= 1 && recordType <= LastFixedType ? FindTypeRow(recordType) : nullptr;
    // A fixed row is final: if it cannot be built for this version the answer is null, and the
    // class list is not asked. A number from 1 to 79 without a row does go on to the class list.
    if (fixed != nullptr) {
        // OLE2FRAME, HATCH and XRECORD have R2000Only on their fixed rows, so for any other
        // version their fixed numbers give null. The LWPLINE row has Yes and is built whatever the
        // version.
        const bool built = fixed->dwg == DwgReading::Yes ||
                           (fixed->dwg == DwgReading::R2000Only && version == DwgVersion::R2000);
        return built ? fixed : nullptr;
    }
    const int index = classes.IndexOfClassNumber(recordType);
    // A negative index means that the file lists no class under this number, so the name is
    // fetched only for a valid one. Null also comes back when the class is listed but its DXF name
    // has no class-based row.
    return index >= 0 ? FindClassRow(classes.GetDxfName(index)) : nullptr;
}

// Resolves the alias first, then takes the first row that may be found by name. "HATCH" passes
// over the fixed row and gives the class-based one; "VERTEX" gives the 2D vertex row, "POLYLINE"
// the 2D polyline row and "DIMENSION" the ordinate row, which only stand for their groups until
// the look-ahead has chosen. The reference points into the constant table, so callers may keep it.
const DwgTypeRow& FindDxfType(std::string_view dxfName) {
    const std::string_view name = TableName(dxfName);
    const auto found = std::find_if(Rows.begin(), Rows.end(), [&](const DwgTypeRow& row) {
        return IsBuiltByName(row.dxf) && row.dxfName == name;
    });
    // An empty name must give the catch-all row. Control objects and others without a DXF name
    // have an empty one in the table, but IsBuiltByName already refuses those rows; the extra test
    // keeps the result the same if a searchable row ever has an empty name.
    return found != Rows.end() && !name.empty() ? *found : CatchAllRow();
}

// The single place where a row turns into an object; both factories below come through here. The
// caller owns the result and has to allow for null, which a row without a constructor gives.
std::unique_ptr<CDwgObject> CreateObject(const DwgTypeRow& row) {
    if (row.make == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CDwgObject> object = row.make();
    // Set after construction because one class can serve several rows. CDwgHatch is built for the
    // fixed HATCH row and for the class-based one, and only the row knows which number applies.
    // The same holds for CDwgLayout, which serves both LAYOUT and PLOTSETTINGS.
    object->typeNumber = row.type;
    object->classObjectFlag = row.classObjectFlag;
    return object;
}

// The object's typeNumber comes from the table row, not from recordType. For a class-numbered
// record the two can differ, since files number their classes themselves; code that needs the
// number in the file has to keep recordType.
std::unique_ptr<CDwgObject> CreateObjectByDwgType(int recordType, DwgVersion version,
                                                  const CDwgClassList& classes) {
    const DwgTypeRow* row = FindDwgRecordType(recordType, version, classes);
    // Null has two sources here that the caller cannot tell apart: no row for the record, or a row
    // without a constructor.
    return row != nullptr ? CreateObject(*row) : nullptr;
}

// Three ranges are tried in order: the proxy number, class numbers, then fixed numbers. The
// function does not check that the record really was passed over, and it takes no version, so it
// also names entities that can be built. An empty string means that the record is not an entity or
// is unknown.
std::string PassedEntityName(int recordType, const CDwgClassList& classes) {
    // Answered before any lookup, so the name does not depend on the file's class list or on a
    // table row.
    if (recordType == ProxyEntityType) {
        return "ACAD_PROXY_ENTITY";
    }
    if (recordType >= DwgFirstClassType) {
        const CDwgClassRecord* record = classes.GetAt(classes.IndexOfClassNumber(recordType));
        // The name comes from the file's class record and not from the table, so entities of
        // classes the table has never heard of are named too. The class id separates entities from
        // other objects; a number without a class record gives an empty name.
        return record != nullptr && record->itemClassId == DwgEntityClassId ? record->dxfName
                                                                            : std::string();
    }
    const DwgTypeRow* row = FindTypeRow(recordType);
    // Only rows flagged as entities give a name. BLOCK, ENDBLK, SEQEND and the vertices are
    // flagged ClassObjectOther, so they give an empty string although they have DXF names, as do
    // layers, dictionaries and control objects.
    return row != nullptr && row->classObjectFlag == ClassObjectEntity ? std::string(row->dxfName)
                                                                       : std::string();
}

// Builds only when the name alone decides the class. "LINE" gives a CDwgLine and an unknown name a
// CDwgUnknownObject, while "VERTEX", "POLYLINE" and "DIMENSION" give null, and the reader has to
// pick a row itself and pass it to CreateObject.
std::unique_ptr<CDwgObject> CreateObjectByDxfName(std::string_view name) {
    const DwgTypeRow& row = FindDxfType(name);
    // The catch-all row has the reading None, so the first test would turn it down; comparing
    // addresses lets it through. This works because FindDxfType returns a reference to the row in
    // the table.
    return row.dxf == DxfReading::ByName || &row == &CatchAllRow() ? CreateObject(row) : nullptr;
}

} // namespace dwg
