/*
 * Drives a two-halved scroll control by calling its press, move, timer and release methods
 * directly, with the size passed in place of a window. A recording associate collects the
 * notifications, so the tests compare what was sent as well as where the position ended. Range
 * messages pack the maximum into the high 16 bits and the minimum into the low ones, so 0 to 9 is
 * 9 << 16.
 */
#include "engine/input/spin_micro_scroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace input {
namespace {

// One notification as the associate received it. Commands have no position and store 0.
struct Notice {
    std::string kind; // "command" or "scroll"
    int code = 0;
    int position = 0;
    bool operator==(const Notice&) const = default;
};

// Lets the test framework print a readable notice when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Notice& n) {
    return out << n.kind << " " << n.code << " " << n.position;
}

class RecordingAssociate : public MicroScrollAssociate {
public:
    void MicroScrollCommand(MicroScroll&, int code) override {
        m_notices.push_back({"command", code, 0});
    }
    void MicroScrollScroll(MicroScroll&, bool vertical, int code, int position) override {
        // Kept apart from the notices: only a scroll sets it, and it holds the direction of the
        // latest one.
        m_vertical = vertical;
        m_notices.push_back({"scroll", code, position});
    }
    std::vector<Notice> m_notices;
    bool m_vertical = false;
};

// With this size the halves meet at x = 8 and y = 10.
constexpr int Width = 16;
constexpr int Height = 20;

TEST(MicroScroll, TextGivesTheRange) {
    // A position outside its limits is replaced by the centre: 30 in 10 to 20 gives 15. Text that
    // is not exactly three acceptable numbers is dropped as a whole, leaving 0 to 9 at 5, the
    // centre 4.5 rounded up.
    const struct {
        const char* text;
        int minimum, maximum, position;
    } cases[] = {
        {"10,20,30", 10, 20, 15},
        {"10,20,12", 10, 20, 12},
        {"1,5,0", 1, 5, 3},
        {"10,20", 0, 9, 5},
        {"a,2,3", 0, 9, 5},
        {"1,2,3x", 0, 9, 5},
        {"", 0, 9, 5},
        {"1,99999,3", 0, 9, 5},
        {"-1,2,1", 0, 9, 5},
    };
    for (const auto& c : cases) {
        MicroScroll control(nullptr, MicroScrollVertical | MicroScrollTextRange, c.text);
        EXPECT_EQ(control.Minimum(), c.minimum) << c.text;
        EXPECT_EQ(control.Maximum(), c.maximum) << c.text;
        EXPECT_EQ(control.Position(), c.position) << c.text;
    }
    // The text is read only when the style asks for it.
    MicroScroll noStyle(nullptr, MicroScrollVertical, "10,20,15");
    EXPECT_EQ(noStyle.Maximum(), 9);
    // Given both directions, the control keeps the vertical one alone.
    MicroScroll both(nullptr, MicroScrollVertical | MicroScrollHorizontal, "");
    EXPECT_EQ(both.Style(), MicroScrollVertical);
}

TEST(MicroScroll, PressingAHalfStepsTowardsItsEnd) {
    // The lower half raises the position and the upper half lowers it. Inverting changes the
    // direction of the step but not the code, so the upper half still reports a line up while 5
    // becomes 6.
    const struct {
        uint32_t style;
        int y; // of the press on a vertical control
        int start;
        std::vector<Notice> notices;
        int position;
    } cases[] = {
        {MicroScrollVertical, 15, 5, {{"scroll", MicroScrollLineDown, 6}}, 6},
        {MicroScrollVertical, 5, 5, {{"scroll", MicroScrollLineUp, 4}}, 4},
        {MicroScrollVertical | MicroScrollInverted, 5, 5, {{"scroll", MicroScrollLineUp, 6}}, 6},
        // At the end nothing moves; the notification still comes unless no-peg is set.
        {MicroScrollVertical, 15, 9, {{"scroll", MicroScrollLineDown, 9}}, 9},
        {MicroScrollVertical | MicroScrollNoPeg, 15, 9, {}, 9},
        {MicroScrollVertical, 5, 0, {{"scroll", MicroScrollLineUp, 0}}, 0},
    };
    for (const auto& c : cases) {
        RecordingAssociate associate;
        MicroScroll control(&associate, c.style, "");
        ASSERT_TRUE(control.SetPosition(c.start));
        // Drops whatever placing the start position sent, so only the press is compared.
        associate.m_notices.clear();
        control.Press(8, c.y, Width, Height);
        EXPECT_EQ(associate.m_notices, c.notices) << "style " << c.style << " y " << c.y;
        EXPECT_EQ(control.Position(), c.position);
        EXPECT_TRUE(associate.m_vertical || c.notices.empty());
    }
}

TEST(MicroScroll, HoldingRepeatsAfterTheFirstDelayWhileInside) {
    RecordingAssociate associate;
    MicroScroll control(&associate, 0, ""); // horizontal
    // The press steps at once, 5 to 6, and starts the longer first delay.
    control.Press(12, 5, Width, Height);    // right half
    EXPECT_EQ(control.Position(), 6);
    EXPECT_EQ(control.ActiveTimer(), MicroScrollFirstTimer);
    EXPECT_EQ(control.TimerInterval(), 400);
    // The first tick steps too, then hands over to the faster repeat timer.
    control.Timer(MicroScrollFirstTimer);
    EXPECT_EQ(control.ActiveTimer(), MicroScrollRepeatTimer);
    EXPECT_EQ(control.TimerInterval(), 50);
    EXPECT_EQ(control.Position(), 7);
    control.Move(3, 5, Width, Height); // into the other half: steps pause
    // The sunken half shows whether the pointer is over the pressed half. The press itself goes
    // on, so moving back resumes the steps without a new one.
    EXPECT_EQ(control.SunkenHalf(), MicroScrollHalf::None);
    control.Timer(MicroScrollRepeatTimer);
    EXPECT_EQ(control.Position(), 7);
    control.Move(8, 5, Width, Height); // the middle line belongs to both halves
    EXPECT_EQ(control.SunkenHalf(), MicroScrollHalf::BottomRight);
    control.Timer(MicroScrollRepeatTimer);
    EXPECT_EQ(control.Position(), 8);
    control.Release();
    EXPECT_EQ(control.ActiveTimer(), 0);
    EXPECT_EQ(control.PressedHalf(), MicroScrollHalf::None);
    // A tick arriving after the release must not step.
    control.Timer(MicroScrollRepeatTimer);
    EXPECT_EQ(control.Position(), 8);
}

TEST(MicroScroll, RangeMessages) {
    RecordingAssociate associate;
    MicroScroll control(&associate, MicroScrollVertical, "");
    // Equal limits and a maximum below the minimum are refused with -1, and the associate hears
    // nothing.
    EXPECT_EQ(control.HandleMessage(MsSetRange, 0, (7 << 16) | 7), -1);
    EXPECT_EQ(control.HandleMessage(MsSetRange, 0, (3 << 16) | 7), -1);
    EXPECT_TRUE(associate.m_notices.empty());
    EXPECT_EQ(control.HandleMessage(MsGetRange, 0, 0), 9 << 16);
    // The old range comes back; a position not strictly inside the new one is centred.
    EXPECT_EQ(control.HandleMessage(MsSetRange, 0, (40 << 16) | 20), 9 << 16);
    // The old position 5 lies outside 20 to 40, so it becomes (20 + 40) / 2 = 30. The range change
    // is announced before the new position.
    EXPECT_EQ(associate.m_notices, (std::vector<Notice>{{"command", MicroScrollRangeChanged, 0},
                                                        {"scroll", MicroScrollPositionSet, 30}}));
    // A limit itself is accepted here, and the former position comes back. 41 is refused, leaving
    // 20 in place.
    EXPECT_EQ(control.HandleMessage(MsSetPosition, 20, 0), 30);
    EXPECT_EQ(control.HandleMessage(MsSetPosition, 41, 0), -1);
    EXPECT_EQ(control.HandleMessage(MsGetPosition, 0, 0), 20);
    // The setters return the former setting, while MsGetNoPeg gives the style bit itself.
    EXPECT_EQ(control.HandleMessage(MsSetNoPeg, 1, 0), 0);
    EXPECT_EQ(control.HandleMessage(MsGetNoPeg, 0, 0), MicroScrollNoPeg);
    EXPECT_EQ(control.HandleMessage(MsSetInverted, 1, 0), 0);
    EXPECT_EQ(control.HandleMessage(MsSetInverted, 0, 0), 1);
    EXPECT_EQ(control.HandleMessage(MsGetInverted, 0, 0), 0);
    // The former colour is -1 when none was set. Index 5 names no part, so setting and reading it
    // both give 0.
    EXPECT_EQ(control.HandleMessage(MsSetColour, MicroScrollArrow, 0x123456), -1);
    EXPECT_EQ(control.HandleMessage(MsGetColour, MicroScrollArrow, 0), 0x123456);
    EXPECT_EQ(control.HandleMessage(MsSetColour, 5, 1), 0);
    EXPECT_EQ(control.HandleMessage(MsGetColour, 5, 0), 0);
    EXPECT_EQ(control.HandleMessage(2000, 0, 0), 0);
}

TEST(MicroScroll, ANewAssociateIsTold) {
    RecordingAssociate first;
    RecordingAssociate second;
    MicroScroll control(&first, MicroScrollVertical, "");
    // Null is refused: the first associate stays and, as its single notice below shows, is told
    // nothing about the attempt.
    EXPECT_EQ(control.SetAssociate(nullptr), nullptr);
    EXPECT_EQ(control.Associate(), &first);
    EXPECT_EQ(control.SetAssociate(&second), &first);
    EXPECT_EQ(first.m_notices, (std::vector<Notice>{{"command", MicroScrollAssociationLost, 0}}));
    EXPECT_EQ(second.m_notices,
              (std::vector<Notice>{{"command", MicroScrollAssociationGained, 0}}));
}

} // namespace
} // namespace input
