#pragma once
// A small database for the conversion tests: a layer table of layer "0" (colour 7) and layer
// "WALLS" (colour 3), a linetype record, and entities added on either layer.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/database/fake_objects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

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

// Every call of one object's conversion until it no longer leaves itself pending, as the walk
// makes them: the result codes and the elements of the calls that gave one, with what counting
// mode promised.
struct ConvertedRun {
    int counted = 0;
    std::vector<int> codes;
    std::vector<model::ElementRecord> elements;
};

inline ConvertedRun ConvertAll(dwg::CDwgObject& object) {
    ConvertedRun run;
    dwg::CDwgConvertContext counting;
    run.counted = object.ConvertToDrawing(counting);
    dwg::CDwgConvertContext context;
    // More calls than any fixture needs: an object that never lets go fails the test.
    for (int call = 0; call < 100000; ++call) {
        model::ElementRecord record;
        context.target = &record;
        context.pendingObject = nullptr;
        const int code = object.ConvertToDrawing(context);
        run.codes.push_back(code);
        if (code > 0 && code != dwg::ConversionFinishedEmpty) {
            run.elements.push_back(record);
        }
        if (context.pendingObject != &object) {
            break;
        }
    }
    return run;
}

// The line ends of an element, for comparisons of whole runs.
struct LineEnds {
    double x1, y1, x2, y2;
    bool operator==(const LineEnds&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LineEnds& l) {
    return out << "(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
}

inline std::vector<LineEnds> LinesOf(const ConvertedRun& run) {
    std::vector<LineEnds> lines;
    for (const model::ElementRecord& r : run.elements) {
        lines.push_back({r.line.x1, r.line.y1, r.line.x2, r.line.y2});
    }
    return lines;
}

// What the conversion promises of every chain: counting mode tells the number of elements, and
// the object is idle after its last element, so a second conversion gives the same elements.
inline ConvertedRun ConvertRepeatably(dwg::CDwgObject& object) {
    const ConvertedRun first = ConvertAll(object);
    const ConvertedRun second = ConvertAll(object);
    EXPECT_EQ(first.counted, static_cast<int>(first.elements.size()));
    EXPECT_EQ(second.codes, first.codes);
    EXPECT_EQ(second.elements.size(), first.elements.size());
    for (size_t i = 0; i < std::min(first.elements.size(), second.elements.size()); ++i) {
        const model::ElementRecord& a = first.elements[i];
        const model::ElementRecord& b = second.elements[i];
        EXPECT_EQ(a.type, b.type) << "element " << i;
        EXPECT_EQ(a.pen, b.pen) << "element " << i;
        EXPECT_EQ(a.layer, b.layer) << "element " << i;
        EXPECT_EQ(a.lineType, b.lineType) << "element " << i;
        EXPECT_EQ(a.line.x1, b.line.x1) << "element " << i;
        EXPECT_EQ(a.line.y2, b.line.y2) << "element " << i;
        EXPECT_EQ(a.arc.cx, b.arc.cx) << "element " << i;
        EXPECT_EQ(a.arc.sweep, b.arc.sweep) << "element " << i;
    }
    return first;
}

} // namespace dwg_test
