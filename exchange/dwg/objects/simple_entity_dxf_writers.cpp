// The DXF writer of the modeler entities.

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace dwg {
namespace {

// A modeler line goes into groups of this many bytes.
constexpr size_t ModelerPieceBytes = 255;

// One line of modeler text: pieces of 255 bytes in group 3 while more than 255 bytes remain,
// the rest in group 1.
void WriteModelerLine(DxfRecordWriter& w, std::string_view line) {
    while (line.size() > ModelerPieceBytes) {
        w.Text(3, line.substr(0, ModelerPieceBytes));
        line.remove_prefix(ModelerPieceBytes);
    }
    w.Text(1, line);
}

// The text cut at every carriage return and line feed; empty lines write nothing, and a last line
// without a break is written all the same.
void WriteModelerText(DxfRecordWriter& w, const std::vector<uint8_t>& data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start) {
            WriteModelerLine(w, text.substr(start, end - start));
        }
        start = end + 1;
    }
}

std::string_view ModelerName(int type) {
    switch (type) {
    case DwgTypeRegion:
        return "REGION";
    case DwgType3dSolid:
        return "3DSOLID";
    default:
        return "BODY";
    }
}

} // namespace

int CDwgModelerEntity::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, ModelerName(typeNumber)).Text(100, "AcDbModelerGeometry").Int(70, 1);
    WriteModelerText(w, modelerData);
    return w.XData(*this).Result();
}

} // namespace dwg
