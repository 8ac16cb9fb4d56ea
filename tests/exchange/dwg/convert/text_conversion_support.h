#pragma once
// The text styles and dimension style of the text conversion tests, and the elements of an object
// that hands over several in a row.

#include "exchange/dwg/objects/dim_style.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <vector>

namespace dwg_test {

constexpr uint64_t PlainStyleHandle = 0x30;
constexpr uint64_t VerticalStyleHandle = 0x31;
constexpr uint64_t DimStyleHandle = 0x32;

// A conversion database with an upright STYLE record, a vertical one (both of an SHX font, so
// they name no face of the font list) and a DIMSTYLE of DIMTXT 2.5 and DIMSCALE 1.
class TextConversionDatabase : public ConversionDatabase {
public:
    TextConversionDatabase() {
        AddStyle(PlainStyleHandle, 0);
        AddStyle(VerticalStyleHandle, 1);
        auto style = std::make_unique<dwg::CDwgDimStyleTableRecord>();
        style->ownHandle = Handle(DimStyleHandle);
        style->head.name = "STANDARD";
        style->dimTxt = 2.5;
        style->dimScale = 1.0;
        database.AddObject(std::move(style));
    }

private:
    void AddStyle(uint64_t handle, int16_t vertical) {
        auto style = std::make_unique<dwg::CDwgTextStyleTableRecord>();
        style->ownHandle = Handle(handle);
        style->head.name = vertical != 0 ? "TATE" : "STANDARD";
        style->fontFile = "txt.shx";
        style->vertical = vertical;
        database.AddObject(std::move(style));
    }
};

// Every element the object gives while it leaves itself pending, with each call's result code.
inline std::vector<Converted> ConvertCalls(dwg::CDwgObject& object) {
    std::vector<Converted> all;
    dwg::CDwgConvertContext context;
    dwg::CDwgObject* next = &object;
    while (next != nullptr && all.size() < 10000) {
        Converted converted;
        context.target = &converted.record;
        context.pendingObject = nullptr;
        converted.code = next->ConvertToDrawing(context);
        all.push_back(converted);
        next = context.pendingObject;
    }
    return all;
}

// The object's result in counting mode.
inline int CountOf(dwg::CDwgObject& object) {
    dwg::CDwgConvertContext context;
    return object.ConvertToDrawing(context);
}

} // namespace dwg_test
