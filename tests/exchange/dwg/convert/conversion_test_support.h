#pragma once
// A small database for the conversion tests: a layer table of layer "0" (colour 7) and layer
// "WALLS" (colour 3), a linetype record, and entities added on either layer.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/database/fake_objects.h"

#include <memory>
#include <utility>

namespace dwg_test {

constexpr uint64_t LayerZeroHandle = 0x10;
constexpr uint64_t WallsLayerHandle = 0x11;
constexpr uint64_t DashedHandle = 0x20;

class ConversionDatabase {
public:
    ConversionDatabase() {
        FakeObject* control = Add(database, dwg::DwgTypeLayerControl, 0x02);
        control->AddHandle(LayerZeroHandle);
        control->AddHandle(WallsLayerHandle);
        AddLayer(LayerZeroHandle, "0", 7);
        AddLayer(WallsLayerHandle, "WALLS", 3);
        auto linetype = std::make_unique<dwg::CDwgLinetypeTableRecord>();
        linetype->ownHandle = Handle(DashedHandle);
        linetype->head.name = "DASHED";
        linetype->patternLength = 10.0;
        linetype->AddDash(5.0, 0, 0, 0, 0, 0, 0);
        linetype->AddDash(-5.0, 0, 0, 0, 0, 0, 0);
        database.AddObject(std::move(linetype));
    }

    // An entity of class T on layer "WALLS" unless told otherwise, colour ByLayer.
    template <typename T> T& AddEntity(uint64_t handle, uint64_t layer = WallsLayerHandle) {
        auto entity = std::make_unique<T>();
        entity->ownHandle = Handle(handle);
        entity->layerRef = Handle(layer);
        entity->entityMode = dwg::EntityModeModelSpace;
        return static_cast<T&>(*database.AddObject(std::move(entity)));
    }

    dwg::CDwgDatabase database;

private:
    void AddLayer(uint64_t handle, const char* name, int16_t colour) {
        auto layer = std::make_unique<dwg::CDwgLayerTableRecord>();
        layer->ownHandle = Handle(handle);
        layer->head.name = name;
        layer->colour = colour;
        database.AddObject(std::move(layer));
    }
};

// The element one call of the object's conversion gives, and its result code.
struct Converted {
    int code = 0;
    model::ElementRecord record;
};

inline Converted Convert(dwg::CDwgObject& object) {
    Converted converted;
    dwg::CDwgConvertContext context;
    context.target = &converted.record;
    converted.code = object.ConvertToDrawing(context);
    return converted;
}

} // namespace dwg_test
