/*
 * Fills the CAM parameter block with defaults or profile values and converts it to and from two
 * little-endian byte forms of 1200 bytes each. Both forms go through the same four array helpers
 * and differ only in which array comes first, so the integers start at byte 800 of the memory
 * image and the doubles at byte 400 of the file form. The public functions check the buffer length
 * before they call the helpers, which check nothing themselves.
 */
#include "cam/cam_output_params.h"

#include "platform/byte_order.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace cam {
namespace {

// Profile texts are read into a buffer of this size.
constexpr size_t ParamTextBytes = 256;
constexpr size_t RealBytes = 8;
constexpr size_t IntBytes = 4;

// Writes all 100 slots, used or not, so out must have room for 800 bytes.
void StoreReals(const CamOutputParams& params, uint8_t* out) {
    for (double value : params.reals) {
        platform::StoreLeDouble(out, value);
        out += RealBytes;
    }
}

void StoreInts(const CamOutputParams& params, uint8_t* out) {
    for (int32_t value : params.ints) {
        // The cast keeps the bit pattern, so a negative value survives the round trip: -1 is
        // stored as four FF bytes and LoadInts turns it back into -1.
        platform::StoreLe32(out, static_cast<uint32_t>(value));
        out += IntBytes;
    }
}

void LoadReals(const uint8_t* in, CamOutputParams& params) {
    for (double& value : params.reals) {
        value = platform::LoadLeDouble(in);
        in += RealBytes;
    }
}

void LoadInts(const uint8_t* in, CamOutputParams& params) {
    for (int32_t& value : params.ints) {
        value = static_cast<int32_t>(platform::LoadLe32(in));
        in += IntBytes;
    }
}

constexpr size_t RealsBytes = CamParamSlots * RealBytes;
constexpr size_t IntsBytes = CamParamSlots * IntBytes;
static_assert(CamOutputParamsBytes == RealsBytes + IntsBytes);

} // namespace

// The slot counts within the array that isInt chooses, and key numbers do not follow slot numbers:
// "CamOutParm4" fills ints[3], "CamOutParm10" fills reals[5]. The default texts agree with
// ConstructorDefaults, so change both together.
const std::array<CamOutputParamKey, 14> CamOutputParamKeys = {{
    {"CamOutParm1", true, EndPositionSlot, "0"},
    {"CamOutParm2", true, CutSpeedSlot, "10"},
    {"CamOutParm3", true, PlungeSpeedSlot, "5"},
    {"CamOutParm4", true, SpindleSpeedSlot, "30000"},
    {"CamOutParm5", false, DepthSlot1, "2.0"},
    {"CamOutParm6", false, DepthSlot2, "3.0"},
    {"CamOutParm7", false, DepthSlot3, "4.0"},
    {"CamOutParm8", false, EscapeHeightSlot, "10.0"},
    {"CamOutParm9", false, ToolUpLowerSlot, "1.0"},
    {"CamOutParm10", false, DepthSlot4, "0.0"},
    {"CamOutParm11", false, DepthSlot5, "0.0"},
    {"CamOutParm12", false, EndXSlot, "0.0"},
    {"CamOutParm13", false, EndYSlot, "0.0"},
    {"CamOutParm14", false, CutReturnSlot, "0.0"},
}};

CamOutputParams CamOutputParams::ConstructorDefaults() {
    CamOutputParams params;
    params.ints[CutSpeedSlot] = 10;
    params.ints[PlungeSpeedSlot] = 5;
    params.ints[SpindleSpeedSlot] = 30000;
    params.reals[DepthSlot1] = 2.0;
    params.reals[DepthSlot2] = 3.0;
    params.reals[DepthSlot3] = 4.0;
    params.reals[EscapeHeightSlot] = 10.0;
    params.reals[ToolUpLowerSlot] = 1.0;
    return params;
}

void LoadCamOutputParams(CamOutputParams& params) {
    // Slots without a profile key end up zero instead of keeping what the caller's block held
    // before.
    params = CamOutputParams{};
    for (const CamOutputParamKey& key : CamOutputParamKeys) {
        const std::string text = platform::ProfileGetText(CamOutputParamSection, key.key,
                                                          key.defaultText, ParamTextBytes);
        if (key.isInt) {
            params.ints[key.slot] = platform::TextToInt(text);
        } else {
            params.reals[key.slot] = platform::TextToReal(text);
        }
    }
}

bool EncodeCamOutputParamsImage(const CamOutputParams& params, std::span<uint8_t> out) {
    // Checked before the first write, so a refused call leaves out untouched; in a longer buffer
    // the bytes after the block keep their contents.
    if (out.size() < CamOutputParamsBytes) {
        return false;
    }
    StoreReals(params, out.data());
    StoreInts(params, out.data() + RealsBytes);
    return true;
}

bool DecodeCamOutputParamsImage(std::span<const uint8_t> in, CamOutputParams& params) {
    if (in.size() < CamOutputParamsBytes) {
        return false;
    }
    LoadReals(in.data(), params);
    LoadInts(in.data() + RealsBytes, params);
    return true;
}

bool EncodeCamOutputParamsFile(const CamOutputParams& params, std::span<uint8_t> out) {
    if (out.size() < CamOutputParamsBytes) {
        return false;
    }
    StoreInts(params, out.data());
    StoreReals(params, out.data() + IntsBytes);
    return true;
}

// Both forms have the same length, so the size check cannot tell an image from a file block; the
// caller must pick the matching decoder. On failure params stays unchanged.
bool DecodeCamOutputParamsFile(std::span<const uint8_t> in, CamOutputParams& params) {
    if (in.size() < CamOutputParamsBytes) {
        return false;
    }
    LoadInts(in.data(), params);
    LoadReals(in.data() + IntsBytes, params);
    return true;
}

} // namespace cam
