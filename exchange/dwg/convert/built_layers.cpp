// The LAYER records of the drawing's 128 layers, and the extents and fixed header variables of
// a built database.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/table_groups.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace dwg {
namespace {

// The variables that name a table record: placeholders here, which the header fix-up turns
// into references to the records of the build.
constexpr std::array<std::string_view, 10> RecordPlaceholderVariables = {
    "PUCSNAME",    "PUCSBASE",  "PUCSORTHOREF", "UCSNAME", "UCSBASE",
    "UCSORTHOREF", "DIMLDRBLK", "DIMBLK",       "DIMBLK1", "DIMBLK2",
};
constexpr int16_t RecordPlaceholder = 5;

// With dxfsave5Mode set the given name is ignored and the layer is named by its index counted from
// 0. Otherwise index 0 is fixed as "0" and an unnamed layer counts from 1: index 4 gives "5" here
// but "4" in the other mode.
std::string BuiltLayerName(const CDwgDatabase& database, int32_t drawingLayer,
                           std::string_view name) {
    if (database.dxfsave5Mode != 0) {
        return std::to_string(drawingLayer);
    }
    if (drawingLayer == 0) {
        return "0";
    }
    return name.empty() ? std::to_string(drawingLayer + 1) : std::string(name);
}

// Scans the slots filled so far, ignoring case; a null slot is a layer without a record yet. The
// layer's own slot is left out, so naming an existing record again does not clash with its former
// name.
bool IsNameTaken(const CDwgDatabase& database, int32_t drawingLayer, std::string_view name) {
    for (int32_t other = 0; other < CDwgDatabase::DrawingLayerCount; ++other) {
        const CDwgObject* record = database.layerRecords[static_cast<size_t>(other)];
        if (other != drawingLayer && record != nullptr &&
            CompareNoCase(record->GetRecordName(), name) == 0) {
            return true;
        }
    }
    return false;
}

// Two LAYER records of one name would leave a reader to pick one of them; layer 0 keeps "0".
std::string UniqueLayerName(const CDwgDatabase& database, int32_t drawingLayer, std::string name) {
    // The suffix is added again until the name is free: for index 4, "Wall" becomes "Wall_5" and,
    // if that is taken too, "Wall_5_5". Each pass lengthens the name, so the loop ends.
    while (drawingLayer != 0 && IsNameTaken(database, drawingLayer, name)) {
        name += "_" + std::to_string(drawingLayer + 1);
    }
    return name;
}

CDwgLayerTableRecord* MakeBuiltLayer(CDwgDatabase& database, int32_t drawingLayer,
                                     int64_t handleValue) {
    auto made = std::make_unique<CDwgLayerTableRecord>();
    made->ownHandle = database.BuildHandle(handleValue);
    made->drawingLayer = drawingLayer;
    made->linetypeRef = WithCode(database.GetContinuousLinetypeHandle(), HandleCodeHardPointer);
    // The plot style is referred to when its handle resolves to an object in this database;
    // otherwise plotStyleRef keeps its initial value.
    if (database.FindByHandle(database.plotStyleHandle) != nullptr) {
        made->plotStyleRef = WithCode(database.plotStyleHandle, HandleCodeHardPointer);
    }
    auto* record = static_cast<CDwgLayerTableRecord*>(database.AddObject(std::move(made)));
    LinkToControl(*record, database.GetLayerControl(), record->layerControlRef);
    return record;
}

CDwgVPortTableRecord* FindActiveViewport(const CDwgDatabase& database) {
    const CDwgObject* control = database.GetVPortControl();
    const CDwgHandleList* entries = control != nullptr ? control->GetHandleList() : nullptr;
    // Without a viewport control, entries is null and the loop does not run, giving null. The type
    // is checked first, so the cast below meets only VPORT records; the first match wins.
    for (int i = 0; entries != nullptr && i < entries->GetCount(); ++i) {
        CDwgObject* record = database.FindByHandle(*entries->GetAt(i));
        if (record != nullptr && record->typeNumber == DwgTypeVPort &&
            CDxfStream::ToUpper(record->GetRecordName()) == "*ACTIVE") {
            return static_cast<CDwgVPortTableRecord*>(record);
        }
    }
    return nullptr;
}

void AddPlaneVariable(CDwgHeaderVars& headerVars, std::string_view name, double x, double y) {
    headerVars.AddReal(10, name, x);
    headerVars.AddReal(20, name, y);
}

// Sets the point variable's values of groups 10 and 20, or adds them when it has none.
void SetPlaneVariable(CDwgHeaderVars& headerVars, std::string_view name, double x, double y) {
    bool found = false;
    int position = 0;
    // The two coordinates are separate values under one variable name, so the walk goes on after
    // the first match to reach the other.
    for (CDwgHeaderValue* value = headerVars.FindFirst(position, name); value != nullptr;
         value = headerVars.FindNext(position, name)) {
        if (value->groupCode == 10 || value->groupCode == 20) {
            value->real = value->groupCode == 10 ? x : y;
            found = true;
        }
    }
    if (!found) {
        AddPlaneVariable(headerVars, name, x, y);
    }
}

} // namespace

// Finds or makes the layer's record and names it anew on each call; null for an index outside the
// table. handleValue counts only when the record is made, so a second call for the same layer
// keeps the first handle.
CDwgLayerTableRecord* CDwgDatabase::AddLayerForDrawingLayer(int32_t drawingLayer,
                                                            std::string_view name,
                                                            int64_t handleValue) {
    if (drawingLayer < 0 || drawingLayer >= DrawingLayerCount) {
        return nullptr;
    }
    // A reference to the slot, so the assignment below also enters the new record in layerRecords,
    // where IsNameTaken finds it when later layers are named.
    CDwgObject*& slot = layerRecords[static_cast<size_t>(drawingLayer)];
    if (slot == nullptr) {
        slot = MakeBuiltLayer(*this, drawingLayer, handleValue);
    }
    auto* record = static_cast<CDwgLayerTableRecord*>(slot);
    record->head.name =
        UniqueLayerName(*this, drawingLayer, BuiltLayerName(*this, drawingLayer, name));
    // Layer 0 is named "0" in this mode whatever name is given, so secondName keeps the given one.
    if (drawingLayer == 0 && dxfsave5Mode == 0) {
        record->secondName = name;
    }
    // Taken from the record, after any suffix, so that both tables tell the same name.
    layerNames[static_cast<size_t>(drawingLayer)] = record->head.name;
    return record;
}

int CDwgDatabase::SetExtentsFromDrawing(double minX, double minY, double maxX, double maxY) {
    AddPlaneVariable(headerVars, "EXTMIN", minX, minY);
    AddPlaneVariable(headerVars, "EXTMAX", maxX, maxY);
    AddPlaneVariable(headerVars, "LIMMIN", minX, minY);
    AddPlaneVariable(headerVars, "LIMMAX", maxX, maxY);
    headerVars.AddReal(40, "LTSCALE", 1.0);
    headerVars.AddShort(70, "PDMODE", 0);
    headerVars.AddText(8, "CLAYER", "0");
    headerVars.AddText(6, "CELTYPE", "ByLayer");
    headerVars.AddText(2, "CMLSTYLE", "Standard");
    headerVars.AddText(7, "TEXTSTYLE", "Standard");
    headerVars.AddText(2, "DIMSTYLE", "ISO-25");
    headerVars.AddText(7, "DIMTXSTY", "Standard");
    for (std::string_view variable : RecordPlaceholderVariables) {
        headerVars.AddShort(variable, RecordPlaceholder);
    }
    CDwgVPortTableRecord* active = FindActiveViewport(*this);
    if (active == nullptr) {
        return 0;
    }
    // Extents at both ends of the range are further apart than a number reaches: the view
    // takes the largest number instead, and its centre is taken half by half.
    const auto span = [](double low, double high) {
        // From -1e308 to 1e308 the difference overflows to infinity, and min cuts it to about
        // 1.8e308; from 0 to 420 it stays 420.
        return std::min(high - low, std::numeric_limits<double>::max());
    };
    active->viewHeight = span(minY, maxY);
    active->viewWidth = span(minX, maxX);
    // Adding 1e308 and 1.5e308 before halving would give infinity; halved first they give
    // 1.25e308.
    active->viewCentre = {minX / 2 + maxX / 2, minY / 2 + maxY / 2};
    active->viewDirection = {0.0, 0.0, 1.0};
    active->lensLength = 50.0;
    active->lowerLeft = {0.0, 0.0};
    active->upperRight = {1.0, 1.0};
    active->snapSpacing = {10.0, 10.0};
    return 0;
}

// Called after SetExtentsFromDrawing, this overwrites the LIMMIN and LIMMAX values added there,
// while the extents keep the drawing's bounds.
void CDwgDatabase::SetSheetLimits(double minX, double minY, double maxX, double maxY) {
    SetPlaneVariable(headerVars, "LIMMIN", minX, minY);
    SetPlaneVariable(headerVars, "LIMMAX", maxX, maxY);
    SetPlaneVariable(headerVars, "PLIMMIN", minX, minY);
    SetPlaneVariable(headerVars, "PLIMMAX", maxX, maxY);
}

} // namespace dwg
