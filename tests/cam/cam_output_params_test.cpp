/*
 * Checks the block of output parameters on its way from the profile into memory, and from there
 * into bytes and back. The loader reads numbered text keys and puts a default where a key is
 * missing; the encoders write the block in one of two 1200-byte layouts. The file form has the
 * integers at 0 and the reals at 400, the image form the reals at 0 and the integers at 800. A
 * test that loads must set up its ScopedProfile first, since the loader reads the current profile.
 */
#include "cam/cam_output_params.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/profile.h"
#include "tests/cam/scoped_profile.h"

namespace cam {
namespace {

// Little-endian bytes of the values a fresh profile gives, at their places in a 1200-byte form.
std::vector<uint8_t> FreshProfileBytes(size_t intsAt, size_t realsAt) {
    std::vector<uint8_t> bytes(CamOutputParamsBytes, 0);
    // Written out by hand and not made with the encoder, so a wrong byte order or place cannot
    // cancel itself out. 0x30, 0x75 reads as 0x7530, the spindle speed of 30000.
    const uint8_t ints[4][4] = {{0, 0, 0, 0}, {0x0A, 0, 0, 0}, {0x05, 0, 0, 0}, {0x30, 0x75, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        std::copy(ints[i], ints[i] + 4, bytes.begin() + static_cast<long>(intsAt + 4 * i));
    }
    // 2.0, 3.0, 4.0, 10.0 and 1.0 as IEEE doubles: only the two top bytes are not zero.
    const uint8_t tops[5][2] = {
        {0x00, 0x40}, {0x08, 0x40}, {0x10, 0x40}, {0x24, 0x40}, {0xF0, 0x3F}};
    for (size_t i = 0; i < 5; ++i) {
        // In little-endian order bytes 6 and 7 hold the sign, the exponent and the first mantissa
        // bits; 0x24, 0x40 reads as 0x4024, the top of 10.0.
        bytes[realsAt + 8 * i + 6] = tops[i][0];
        bytes[realsAt + 8 * i + 7] = tops[i][1];
    }
    return bytes;
}

TEST(CamOutputParams, FreshProfileGivesTheTableDefaults) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    CamOutputParams params;
    // Set beforehand to show that loading also clears slots that no key fills.
    params.ints[50] = 7;
    params.reals[99] = 7;
    LoadCamOutputParams(params);
    EXPECT_EQ(params.ints[EndPositionSlot], 0);
    EXPECT_EQ(params.ints[CutSpeedSlot], 10);
    EXPECT_EQ(params.ints[PlungeSpeedSlot], 5);
    EXPECT_EQ(params.ints[SpindleSpeedSlot], 30000);
    const double reals[10] = {2.0, 3.0, 4.0, 10.0, 1.0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(params.reals[i], reals[i]) << i;
    }
    EXPECT_EQ(params.ints[50], 0);
    EXPECT_EQ(params.reals[99], 0);

    // The constructor's defaults and the loader's must agree in every slot, so a change to one
    // needs the same change to the other.
    const CamOutputParams constructed = CamOutputParams::ConstructorDefaults();
    EXPECT_EQ(constructed.ints, params.ints);
    EXPECT_EQ(constructed.reals, params.reals);
}

TEST(CamOutputParams, FreshProfileBytesInBothForms) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    CamOutputParams params;
    LoadCamOutputParams(params);
    // The 0xCC fill reveals a byte that the encoder skips; in a zeroed buffer a missed zero would
    // pass.
    std::vector<uint8_t> file(CamOutputParamsBytes, 0xCC);
    ASSERT_TRUE(EncodeCamOutputParamsFile(params, file));
    EXPECT_EQ(file, FreshProfileBytes(0, 400));
    std::vector<uint8_t> image(CamOutputParamsBytes, 0xCC);
    ASSERT_TRUE(EncodeCamOutputParamsImage(params, image));
    EXPECT_EQ(image, FreshProfileBytes(800, 0));
}

TEST(CamOutputParams, StoredTextsAreReadLikeTheCRunTime) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    // Reading stops at the first character that does not fit, as with atoi and atof: "25abc" gives
    // 25, "2,5" gives 2.0, and "x" gives 0 and not the default 5. Leading spaces are skipped.
    const struct {
        const char* key;
        const char* text;
    } stored[] = {
        {"CamOutParm1", "4"},       {"CamOutParm2", "25abc"}, {"CamOutParm3", "x"},
        {"CamOutParm4", " 12000"},  {"CamOutParm5", "1.250"}, {"CamOutParm8", "2,5"},
        {"CamOutParm12", "-3.5e1"}, {"CamOutParm9", ""},
    };
    for (const auto& s : stored) {
        ASSERT_TRUE(platform::ProfilePutText("Attribute", s.key, s.text));
    }
    CamOutputParams params;
    LoadCamOutputParams(params);
    EXPECT_EQ(params.ints[EndPositionSlot], 4);
    EXPECT_EQ(params.ints[CutSpeedSlot], 25);
    EXPECT_EQ(params.ints[PlungeSpeedSlot], 0);
    EXPECT_EQ(params.ints[SpindleSpeedSlot], 12000);
    EXPECT_EQ(params.reals[DepthSlot1], 1.25);
    EXPECT_EQ(params.reals[EscapeHeightSlot], 2.0);
    EXPECT_EQ(params.reals[EndXSlot], -35.0);
    EXPECT_EQ(params.reals[ToolUpLowerSlot], 0.0); // stored empty, not missing
    EXPECT_EQ(params.reals[DepthSlot2], 3.0);      // not stored: its default
}

TEST(CamOutputParams, BothFormsReadBackAndRefuseShortBuffers) {
    CamOutputParams params;
    for (size_t i = 0; i < CamParamSlots; ++i) {
        // The integers are negative and all different, -1, -1001 and so on, so a lost sign or a
        // swapped slot shows. The thirds also fill low mantissa bytes that the defaults leave at
        // 0.
        params.ints[i] = static_cast<int32_t>(i) * -1000 - 1;
        params.reals[i] = static_cast<double>(i) / 3.0;
    }
    std::vector<uint8_t> bytes(CamOutputParamsBytes);
    CamOutputParams back;
    ASSERT_TRUE(EncodeCamOutputParamsFile(params, bytes));
    ASSERT_TRUE(DecodeCamOutputParamsFile(bytes, back));
    EXPECT_EQ(back.ints, params.ints);
    EXPECT_EQ(back.reals, params.reals);
    ASSERT_TRUE(EncodeCamOutputParamsImage(params, bytes));
    ASSERT_TRUE(DecodeCamOutputParamsImage(bytes, back));
    EXPECT_EQ(back.ints, params.ints);
    EXPECT_EQ(back.reals, params.reals);

    // One byte too few is enough for all four functions to refuse, so a caller has to bring room
    // for the whole block.
    std::vector<uint8_t> shortBytes(CamOutputParamsBytes - 1);
    EXPECT_FALSE(EncodeCamOutputParamsFile(params, shortBytes));
    EXPECT_FALSE(EncodeCamOutputParamsImage(params, shortBytes));
    EXPECT_FALSE(DecodeCamOutputParamsFile(shortBytes, back));
    EXPECT_FALSE(DecodeCamOutputParamsImage(shortBytes, back));
}

} // namespace
} // namespace cam
