#pragma once
// Type numbers of the objects of a drawing database. 1 to 79 are the fixed numbers of the DWG
// format; 500 to 518 the class-based types, numbered by their place in the built-in class table
// that every written file carries; 600 to 602 the types only DXF files hold; 9999 the catch-all
// object of the DXF reader.

#include <cstdint>

namespace dwg {

enum DwgObjectType : int16_t {
    DwgTypeText = 1,
    DwgTypeAttrib = 2,
    DwgTypeAttDef = 3,
    DwgTypeBlock = 4,
    DwgTypeEndBlk = 5,
    DwgTypeSeqEnd = 6,
    DwgTypeInsert = 7,
    DwgTypeMInsert = 8,
    DwgTypeVertex2d = 10,
    DwgTypeVertex3d = 11,
    DwgTypeVertexMesh = 12,
    DwgTypeVertexPface = 13,
    DwgTypeVertexPfaceFace = 14,
    DwgTypePolyline2d = 15,
    DwgTypePolyline3d = 16,
    DwgTypeArc = 17,
    DwgTypeCircle = 18,
    DwgTypeLine = 19,
    DwgTypeDimOrdinate = 20,
    DwgTypeDimLinear = 21,
    DwgTypeDimAligned = 22,
    DwgTypeDimAng3Pt = 23,
    DwgTypeDimAng2Ln = 24,
    DwgTypeDimRadius = 25,
    DwgTypeDimDiameter = 26,
    DwgTypePoint = 27,
    DwgType3dFace = 28,
    DwgTypePolylinePface = 29,
    DwgTypePolylineMesh = 30,
    DwgTypeSolid = 31,
    DwgTypeTrace = 32,
    DwgTypeShape = 33,
    DwgTypeViewport = 34,
    DwgTypeEllipse = 35,
    DwgTypeSpline = 36,
    DwgTypeRegion = 37,
    DwgType3dSolid = 38,
    DwgTypeBody = 39,
    DwgTypeRay = 40,
    DwgTypeXLine = 41,
    DwgTypeDictionary = 42,
    DwgTypeMText = 44,
    DwgTypeLeader = 45,
    DwgTypeTolerance = 46,
    DwgTypeMLine = 47,
    DwgTypeBlockControl = 48,
    DwgTypeBlockHeader = 49,
    DwgTypeLayerControl = 50,
    DwgTypeLayer = 51,
    DwgTypeStyleControl = 52,
    DwgTypeStyle = 53,
    DwgTypeLinetypeControl = 56,
    DwgTypeLinetype = 57,
    DwgTypeViewControl = 60,
    DwgTypeView = 61,
    DwgTypeUcsControl = 62,
    DwgTypeUcs = 63,
    DwgTypeVPortControl = 64,
    DwgTypeVPort = 65,
    DwgTypeAppIdControl = 66,
    DwgTypeAppId = 67,
    DwgTypeDimStyleControl = 68,
    DwgTypeDimStyle = 69,
    DwgTypeVpEntHdrControl = 70,
    DwgTypeVpEntHdr = 71,
    DwgTypeGroup = 72,
    DwgTypeMLineStyle = 73,
    DwgTypeOle2FrameFixed = 74,
    DwgTypeLwPolylineFixed = 77,
    DwgTypeHatchFixed = 78,
    DwgTypeXRecordFixed = 79,
    DwgTypeDictionaryWithDefault = 500,
    DwgTypePlaceHolder = 501,
    DwgTypeLayout = 502,
    DwgTypeLwPolyline = 503,
    DwgTypeImage = 504,
    DwgTypeOle2Frame = 505,
    DwgTypeHatch = 506,
    DwgTypeDictionaryVar = 507,
    DwgTypeRasterVariables = 508,
    DwgTypeImageDef = 509,
    DwgTypeImageDefReactor = 510,
    DwgTypeIdBuffer = 511,
    DwgTypeSpatialFilter = 512,
    DwgTypeXRecord = 513,
    DwgTypeSortEntsTable = 514,
    DwgTypeLayerIndex = 515,
    DwgTypeSpatialIndex = 516,
    DwgTypePlotSettings = 518,
    DwgTypeHelix = 600,
    DwgTypeAcadTable = 601,
    DwgTypeTableStyle = 602,
    DwgTypeMultiLeader = 602,
    DwgTypeUnknown = 9999,
};

// Values of classObjectFlag: graphical entities, objects of the OBJECTS section, and everything
// else (control objects, table records, BLOCK, ENDBLK, SEQEND, vertices, the catch-all object).
constexpr int16_t ClassObjectEntity = 2;
constexpr int16_t ClassObjectNonGraphical = 1;
constexpr int16_t ClassObjectOther = 0;

// Looks among block records at the name exactly as it was read from DXF (table look-up only).
constexpr int DwgTypeBlockHeaderByDxfName = 1049;

} // namespace dwg
