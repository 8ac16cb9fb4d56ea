// The modeler entities REGION, 3DSOLID and BODY: their modeler text as DWG chunks and as DXF
// lines, kept as read so that a drawing written again carries it unchanged.

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dwg {
namespace {

using Modeler = CDwgModelerEntity;
using ModelerRows = DxfGroups<Modeler>;

constexpr size_t ModelerChunkBytes = 4096;
constexpr int16_t ModelerFormat = 1;
// A modeler line goes into DXF groups of this many bytes.
constexpr size_t ModelerPieceBytes = 255;

// count bytes of the modeler text from at, each blank as a tab.
std::vector<uint8_t> ModelerChunk(const std::vector<uint8_t>& data, size_t at, size_t count) {
    std::vector<uint8_t> chunk(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(at + count));
    std::replace(chunk.begin(), chunk.end(), uint8_t{' '}, uint8_t{'\t'});
    return chunk;
}

// A flag for no modeler data, the format and, for format 1, the modeler text in chunks of at most
// 4096 bytes, each led by its size, up to a size 0. Each local starts as the value the writer
// gives the file and the reader reads over it. After the chunks the writer adds the flag of a wire
// frame (none) and the flag of a second block of modeler data (none), without which readers take
// the record as damaged; the reader passes over what follows the chunks on the way to the handles.
constexpr auto ModelerFields = [](auto& v, Modeler& e) {
    int16_t noData = e.modelerVersion != Modeler::StoredModelerVersion ? 1 : 0;
    if (!v.B(noData)) {
        return false;
    }
    if (noData != 0) {
        return true;
    }
    int16_t format = ModelerFormat;
    if (!v.BS(format)) {
        return false;
    }
    if (format != ModelerFormat) {
        return true;
    }
    for (size_t at = 0;;) {
        auto size = static_cast<int32_t>(std::min(ModelerChunkBytes, e.modelerData.size() - at));
        if (!v.BL(size)) {
            return false;
        }
        if (size == 0) {
            int16_t wireFrame = 0;
            int16_t noSecondBlock = 1;
            return v.OnWrite([&] { return v.B(wireFrame) && v.B(noSecondBlock); });
        }
        std::vector<uint8_t> chunk;
        v.OnWrite([&] { chunk = ModelerChunk(e.modelerData, at, static_cast<size_t>(size)); });
        if (!v.Bytes(chunk, size)) {
            return false;
        }
        v.OnRead([&] {
            e.modelerData.insert(e.modelerData.end(), chunk.begin(), chunk.end());
            e.modelerVersion = Modeler::StoredModelerVersion;
        });
        at += static_cast<size_t>(size);
    }
};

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
void WriteModelerText(DxfRecordWriter& w, Modeler& e) {
    const std::string_view text(reinterpret_cast<const char*>(e.modelerData.data()),
                                e.modelerData.size());
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start) {
            WriteModelerLine(w, text.substr(start, end - start));
        }
        start = end + 1;
    }
}

// The lines of modeler text are read by the record's hook.
constexpr auto ModelerGroups = std::to_array({
    ModelerRows::Marker("AcDbModelerGeometry"),
    ModelerRows::Written(70, [](DxfRecordWriter& w, Modeler&) { w.Int(70, 1); }),
    ModelerRows::Written(1, WriteModelerText),
});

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

CDwgRegion::CDwgRegion() {
    SetEntityType(*this, DwgTypeRegion);
}

CDwg3dSolid::CDwg3dSolid() {
    SetEntityType(*this, DwgType3dSolid);
    modelerValue = 1.0;
}

CDwgBody::CDwgBody() {
    SetEntityType(*this, DwgTypeBody);
}

int CDwgModelerEntity::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, ModelerFields);
}

int CDwgModelerEntity::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, ModelerFields);
}

bool CDwgModelerEntity::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, ModelerFields);
}

// Each group 1 is one line of the modeler text; the pieces of group 3 before it are not kept.
int CDwgModelerEntity::ReadDxf(CDxfStream& stream) {
    modelerData.clear();
    return ReadEntityGroupTable(*this, stream, ModelerGroups, [this](const CDxfGroup& group) {
        if (group.code == 1) {
            modelerData.insert(modelerData.end(), group.text.begin(), group.text.end());
            modelerData.push_back('\n');
            modelerVersion = StoredModelerVersion;
            return true;
        }
        return group.code == 3;
    });
}

int CDwgModelerEntity::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, ModelerName(typeNumber), ModelerGroups);
}

} // namespace dwg
