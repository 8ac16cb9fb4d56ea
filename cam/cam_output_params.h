#pragma once
// The block of CAM output parameters that every document carries: 100 doubles and 100 signed
// 32-bit integers, of which the CAM output dialog and the settings use the first few. New
// documents take their values from the profile keys "CamOutParm1" to "CamOutParm14" of section
// "Attribute". The block has two byte forms: the document's memory image holds the doubles
// first, the drawing file the integers first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cam {

constexpr size_t CamParamSlots = 100;
constexpr size_t CamOutputParamsBytes = CamParamSlots * 8 + CamParamSlots * 4;

// The integer slots in use.
enum CamIntSlot : size_t {
    EndPositionSlot = 0,  // 0 left back, 1 right back, 2 left front, 3 right front, 4 any position
    CutSpeedSlot = 1,     // mm/s
    PlungeSpeedSlot = 2,  // mm/s
    SpindleSpeedSlot = 3, // rpm
};

// The double slots in use (millimetres).
enum CamRealSlot : size_t {
    DepthSlot1 = 0,
    DepthSlot2 = 1,
    DepthSlot3 = 2,
    EscapeHeightSlot = 3,
    ToolUpLowerSlot = 4,
    DepthSlot4 = 5,
    DepthSlot5 = 6,
    EndXSlot = 7, // with end position 4
    EndYSlot = 8,
    CutReturnSlot = 9, // cut-element return value at path ends
};

struct CamOutputParams {
    std::array<double, CamParamSlots> reals{};
    std::array<int32_t, CamParamSlots> ints{};

    // The values of a document before any profile is read: end position 0, speeds 10 and 5,
    // spindle 30000, depths 2, 3 and 4, escape height 10, tool-up lower position 1.
    static CamOutputParams ConstructorDefaults();
};

// One profile key of the block: section "Attribute", the slot it fills and its default text.
struct CamOutputParamKey {
    std::string_view key;
    bool isInt;
    size_t slot;
    std::string_view defaultText;
};

inline constexpr std::string_view CamOutputParamSection = "Attribute";
extern const std::array<CamOutputParamKey, 14> CamOutputParamKeys;

// Clears the whole block and fills the slots of the profile keys (the C run time's atoi and
// atof of the stored texts, or of the defaults when a key is missing).
void LoadCamOutputParams(CamOutputParams& params);

// The memory image: the 100 doubles, then the 100 integers, little-endian. Encode fails when
// out is shorter than CamOutputParamsBytes, Decode when in is.
bool EncodeCamOutputParamsImage(const CamOutputParams& params, std::span<uint8_t> out);
bool DecodeCamOutputParamsImage(std::span<const uint8_t> in, CamOutputParams& params);
// The drawing-file form: the 100 integers, then the 100 doubles, little-endian.
bool EncodeCamOutputParamsFile(const CamOutputParams& params, std::span<uint8_t> out);
bool DecodeCamOutputParamsFile(std::span<const uint8_t> in, CamOutputParams& params);

} // namespace cam
