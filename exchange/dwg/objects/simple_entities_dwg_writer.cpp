// The DWG encoder of the modeler entities REGION, 3DSOLID and BODY.

#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <algorithm>

namespace dwg {
namespace {

constexpr size_t ModelerChunkBytes = 4096;
constexpr int16_t ModelerFormat = 1;

// One chunk of modeler text, each blank written as a tab.
int WriteModelerChunk(CDwgBitWriter& writer, const uint8_t* bytes, size_t count) {
    writer.WriteBitLong(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        writer.WriteRawChar(bytes[i] == ' ' ? uint8_t{'\t'} : bytes[i]);
    }
    return 0;
}

} // namespace

// The modeler text in the form the decoders read: a flag for none, the format, chunks of at
// most 4096 bytes each led by its size, a size 0, the flag of a wire frame (none) and the flag
// of a second block of modeler data (none), without which readers take the record as damaged.
int CDwgModelerEntity::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(writer, *this, [&] {
        if (modelerVersion != StoredModelerVersion) {
            return writer.WriteBit(1);
        }
        writer.WriteBit(0);
        writer.WriteBitShort(ModelerFormat);
        for (size_t at = 0; at < modelerData.size(); at += ModelerChunkBytes) {
            const size_t count = std::min(ModelerChunkBytes, modelerData.size() - at);
            WriteModelerChunk(writer, modelerData.data() + at, count);
        }
        writer.WriteBitLong(0);
        writer.WriteBit(0);
        return writer.WriteBit(1);
    });
}

} // namespace dwg
