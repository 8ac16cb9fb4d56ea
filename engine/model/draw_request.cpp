/*
 * Builds the two starting requests and converts a request to and from its 16-byte record. Encoder
 * and decoder list the fields in the same order, so a change to one must be made in the other or
 * stored records are misread. Each fills a local copy first, so a failed call leaves the caller's
 * output as it was.
 */
#include "engine/model/draw_request.h"

#include <algorithm>
#include <vector>

#include "platform/byte_order.h"

namespace model {
namespace {

// Layer flag bits the two requests select: shown layers for drawing, editable ones for picking.
constexpr uint16_t ShownLayers = 2;
constexpr uint16_t EditableLayers = 1;

} // namespace

DrawRequest StartDefaultDrawRequest() {
    DrawRequest request;
    request.flags = DrawRequestSmallTextAsBox;
    request.layerMask = ShownLayers;
    return request;
}

DrawRequest StartPickDrawRequest() {
    DrawRequest request;
    request.state = 1;
    request.flags = DrawRequestSmallTextAsBox;
    request.layerMask = EditableLayers;
    return request;
}

bool EncodeDrawRequest(const DrawRequest& request, std::span<uint8_t> out) {
    if (out.size() < DrawRequestBytes) {
        return false;
    }
    std::vector<uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.U16(request.state);
    w.U8(request.flags);
    w.U8(request.searchMode);
    w.U8(request.penMode);
    w.U8(request.spare);
    w.U16(request.layerMask);
    w.U32(request.spare2);
    w.U32(request.spare3);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
}

bool DecodeDrawRequest(std::span<const uint8_t> in, DrawRequest& request) {
    // Longer input is cut to its first 16 bytes; shorter input is passed on as it is, and the
    // reader then runs out, which the Ok check below turns into false.
    platform::ByteReader r(in.first(std::min(in.size(), DrawRequestBytes)));
    DrawRequest decoded;
    decoded.state = r.U16();
    decoded.flags = r.U8();
    decoded.searchMode = r.U8();
    decoded.penMode = r.U8();
    decoded.spare = r.U8();
    decoded.layerMask = r.U16();
    decoded.spare2 = r.U32();
    decoded.spare3 = r.U32();
    if (!r.Ok()) {
        return false;
    }
    request = decoded;
    return true;
}

} // namespace model
