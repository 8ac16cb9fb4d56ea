#pragma once
// The reading steps that every non-graphical object of the OBJECTS section shares: the frame of
// its DWG record around the class's own data, and the DXF group loop.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

namespace dwg {

// The DWG frame: size, own handle, extended data, reactor count, then the class's data (a
// callable giving 0 or -1), then the parent handle, the reactors and the extension dictionary.
// The class reads its own handles after it. 0, or -1 at the first failing read.
template <typename Data>
int ReadObjectFrame(CDwgObject& object, CDwgBitReader& reader, CDwgHandle& parent, Data data) {
    if (object.ReadCommonObjectData(reader) != 0 || data() != 0 || reader.HasError()) {
        return -1;
    }
    if (parent.ReadDwg(reader) != 0 || object.ReadDwgReactors(reader) != 0) {
        return -1;
    }
    return object.xdictionaryRef.ReadDwg(reader);
}

// The group loop of every DXF parser, from the result of a first read: reads groups up to the
// next group 0 (left current; 0). Extended data ends the loop with its reader's result, the end of
// the file fails, a failed read ends it with the stream's error; handle takes every other group
// and returns false to fail the object.
template <typename Handle>
int ReadDxfGroupLoop(CDwgObject& object, CDxfStream& stream, int firstRead, Handle handle) {
    for (int read = firstRead;; read = stream.ReadGroup()) {
        if (read != 0) {
            return read;
        }
        const CDxfGroup& group = stream.Group();
        if (group.code == 0) {
            return 0;
        }
        if (group.code >= 1000) {
            return object.ReadDxfXData(stream);
        }
        if (group.code == DxfEndGroupCode) {
            return -1;
        }
        if (!handle(group)) {
            return -1;
        }
    }
}

// Reads groups up to the next group 0. take says whether a group is one of the class's own;
// every other group goes to the common object groups (own handle, 102 blocks).
template <typename Take> int ReadObjectGroups(CDwgObject& object, CDxfStream& stream, Take take) {
    return ReadDxfGroupLoop(object, stream, stream.ReadGroup(), [&](const CDxfGroup& group) {
        return take(group) || object.ReadDxfCommonObjectGroup(stream) == 0;
    });
}

} // namespace dwg
