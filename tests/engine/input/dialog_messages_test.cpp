#include "engine/input/dialog_messages.h"

#include <gtest/gtest.h>

#include "engine/settings/dialog_texts.h"
#include "tests/engine/input/dialog_test_support.h"

namespace input {
namespace {

using testing::RecordingBoxes;

TEST(DialogMessages, ErrorCodesShowTheirTextsUnderTheModuleCaption) {
    // The text id cannot be computed from the code: -22 gives 25522, which is 25500 + 22, but -23
    // gives 25524 and -25 gives 25526.
    const struct {
        int code;
        int textId;
    } cases[] = {{-7, 25507},  {-9, 25509},  {-15, 25515}, {-20, 25520},
                 {-22, 25522}, {-23, 25524}, {-25, 25526}};
    for (const auto& c : cases) {
        RecordingBoxes boxes;
        ShowErrorCode(boxes, c.code);
        ASSERT_EQ(boxes.m_shown.size(), 1u) << c.code;
        EXPECT_EQ(boxes.m_shown[0].text, settings::DialogText(c.textId));
        EXPECT_FALSE(boxes.m_shown[0].text.empty());
        EXPECT_EQ(boxes.m_shown[0].caption, "KESTREL CAM");
        EXPECT_EQ(boxes.m_shown[0].icon, MessageIcon::Error);
    }
}

TEST(DialogMessages, OtherCodesShowNothing) {
    RecordingBoxes boxes;
    for (int code : {0, -1, -2, -6, -16, -17, -18, -19, -26, 5}) {
        ShowErrorCode(boxes, code);
    }
    EXPECT_TRUE(boxes.m_shown.empty());
}

TEST(DialogMessages, InfoMessagesAreOwnedByTheMainWindow) {
    RecordingBoxes boxes;
    boxes.m_result = 7;
    EXPECT_EQ(ShowInfoMessage(boxes, 0), 0);
    EXPECT_TRUE(boxes.m_shown.empty());
    EXPECT_EQ(ShowInfoMessage(boxes, 25509), 7);
    ASSERT_EQ(boxes.m_shown.size(), 1u);
    EXPECT_EQ(boxes.m_shown[0].icon, MessageIcon::Information);
    EXPECT_TRUE(boxes.m_shown[0].ownedByMainWindow);
}

} // namespace
} // namespace input
