/*
 * Keeps the range, position and press state of a two-half spin control and reports changes to its
 * associate. Press marks a half, steps once and selects the first timer; Timer then switches to
 * the faster repeat and steps again while the mouse is inside that half, until Release or
 * CancelMode stops it. No system timer is started here: the owner reads ActiveTimer and
 * TimerInterval and calls Timer. Style bits decide orientation, direction and end-of-range
 * behaviour, while separate state bits hold the pressed half, outside, disabled and hidden flags.
 */
#include "engine/input/spin_micro_scroll.h"

#include <optional>

namespace input {
namespace {

constexpr long MessageFailed = -1;

// An unsigned decimal number of 16 bits, the whole text.
std::optional<int> ReadRangeNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the int from overflowing however long the text is. Signs
        // and spaces are refused too.
        if (value > 0xFFFF) {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

// The associate is held as a plain pointer and never deleted here, so it must outlive its use by
// the control or be replaced first.
MicroScroll::MicroScroll(MicroScrollAssociate* associate, uint32_t style, std::string_view text)
    : m_associate(associate), m_style(style) {
    if ((m_style & MicroScrollVertical) && (m_style & MicroScrollHorizontal)) {
        m_style &= ~MicroScrollHorizontal;
    }
    m_colours.fill(-1);
    if (m_style & MicroScrollTextRange) {
        ReadTextRange(text);
    }
}

void MicroScroll::ReadTextRange(std::string_view text) {
    // All three numbers are read before any member is set, so a malformed text leaves the default
    // range and position whole. Without a comma the remainder becomes empty and the next read
    // fails, as for "1,5"; text after a third comma is ignored.
    std::optional<int> numbers[3];
    for (auto& number : numbers) {
        const size_t comma = text.find(',');
        number = ReadRangeNumber(text.substr(0, comma));
        if (!number) {
            return;
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    m_minimum = *numbers[0];
    m_maximum = *numbers[1];
    m_position = *numbers[2];
    // A position outside the range moves to the middle: "10,20,50" starts at 15.
    if (m_position < m_minimum || m_position > m_maximum) {
        m_position = (m_minimum + m_maximum) / 2;
    }
}

long MicroScroll::HandleMessage(int message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsSetRange: {
        // The old range must be packed before SetRange overwrites it. The low word of lParam is
        // the minimum and the high word the maximum, so 0x00640000 asks for 0 to 100.
        const long old = PackedRange();
        const bool set = SetRange(static_cast<uint16_t>(lParam & 0xFFFF),
                                  static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
        return set ? old : MessageFailed;
    }
    case MsGetRange:
        return PackedRange();
    case MsSetPosition: {
        const long old = m_position;
        return SetPosition(static_cast<int>(wParam)) ? old : MessageFailed;
    }
    case MsGetPosition:
        return m_position;
    case MsSetNoPeg:
        return SetStyleBit(MicroScrollNoPeg, wParam != 0);
    case MsGetNoPeg:
        // Gives the raw style bit, 4 when set, whereas MsSetNoPeg reports the previous setting as
        // 1 or 0; the inverted pair differs likewise, with 16.
        return m_style & MicroScrollNoPeg;
    case MsSetInverted:
        return SetStyleBit(MicroScrollInverted, wParam != 0);
    case MsGetInverted:
        return m_style & MicroScrollInverted;
    case MsSetColour:
        // wParam is unsigned, so a negative slot arrives as a huge number and is refused here as
        // well.
        if (wParam >= MicroScrollColourCount) {
            return 0;
        } else {
            const long old = m_colours[wParam];
            m_colours[wParam] = static_cast<int32_t>(lParam);
            return old;
        }
    case MsGetColour:
        return wParam < MicroScrollColourCount ? m_colours[wParam] : 0;
    default:
        return 0;
    }
}

MicroScrollAssociate* MicroScroll::SetAssociate(MicroScrollAssociate* associate) {
    if (associate == nullptr) {
        return nullptr;
    }
    MicroScrollAssociate* old = m_associate;
    // NotifyCommand addresses whatever m_associate holds, so the loss must be sent before the
    // assignment and the gain after it.
    NotifyCommand(MicroScrollAssociationLost);
    m_associate = associate;
    NotifyCommand(MicroScrollAssociationGained);
    return old;
}

bool MicroScroll::SetRange(uint16_t minimum, uint16_t maximum) {
    if (minimum >= maximum) {
        return false;
    }
    // Sent before the members change, so an associate that queries the control during this call
    // still sees the old range.
    NotifyCommand(MicroScrollRangeChanged);
    m_minimum = minimum;
    m_maximum = maximum;
    // A position on either limit is recentred too: at 5, a new range of 5 to 20 moves it to 12,
    // and the associate hears of it.
    if (m_position <= m_minimum || m_position >= m_maximum) {
        m_position = (m_minimum + m_maximum) / 2;
        NotifyScroll(MicroScrollPositionSet);
    }
    return true;
}

bool MicroScroll::SetPosition(int position) {
    if (position < m_minimum || position > m_maximum) {
        return false;
    }
    m_position = position;
    NotifyScroll(MicroScrollPositionSet);
    return true;
}

void MicroScroll::Press(int x, int y, int width, int height) {
    const bool bottomRight = Vertical() ? y > height / 2 : x > width / 2;
    m_state &= ~(StateTopLeft | StateBottomRight | StateOutside);
    m_state |= bottomRight ? StateBottomRight : StateTopLeft;
    // The half must be marked before this, because Step takes its direction from the state bits.
    Step();
    m_timer = MicroScrollFirstTimer;
}

void MicroScroll::Move(int x, int y, int width, int height) {
    if (PressedHalf() == MicroScrollHalf::None) {
        return;
    }
    if (InsidePressedHalf(x, y, width, height)) {
        m_state &= ~StateOutside;
    } else {
        m_state |= StateOutside;
    }
}

void MicroScroll::Release() {
    m_timer = 0;
    m_state &= ~(StateTopLeft | StateBottomRight | StateOutside);
}

// The outside bit is left as it is; the next Press clears it.
void MicroScroll::CancelMode() {
    m_timer = 0;
    m_state &= ~(StateTopLeft | StateBottomRight);
}

void MicroScroll::Timer(int timerId) {
    if (timerId != MicroScrollFirstTimer && timerId != MicroScrollRepeatTimer) {
        return;
    }
    // A timer event that arrives after the button was released finds no active timer and must not
    // step.
    if (m_timer == 0) {
        return;
    }
    m_timer = MicroScrollRepeatTimer;
    // Outside the pressed half the repeat keeps running without stepping, so stepping resumes when
    // the mouse returns.
    if ((m_state & StateOutside) == 0) {
        Step();
    }
}

int MicroScroll::TimerInterval() const {
    if (m_timer == MicroScrollFirstTimer) {
        return MicroScrollFirstDelayMs;
    }
    return m_timer == MicroScrollRepeatTimer ? MicroScrollRepeatDelayMs : 0;
}

void MicroScroll::SetEnabled(bool enabled) {
    if (enabled) {
        m_state &= ~StateDisabled;
    } else {
        m_state |= StateDisabled;
    }
}

void MicroScroll::SetVisible(bool visible) {
    if (visible) {
        m_state &= ~StateHidden;
    } else {
        m_state |= StateHidden;
    }
}

MicroScrollHalf MicroScroll::PressedHalf() const {
    if (m_state & StateTopLeft) {
        return MicroScrollHalf::TopLeft;
    }
    return (m_state & StateBottomRight) ? MicroScrollHalf::BottomRight : MicroScrollHalf::None;
}

MicroScrollHalf MicroScroll::SunkenHalf() const {
    return (m_state & StateOutside) ? MicroScrollHalf::None : PressedHalf();
}

void MicroScroll::Step() {
    const bool bottomRight = PressedHalf() == MicroScrollHalf::BottomRight;
    const bool inverted = (m_style & MicroScrollInverted) != 0;
    // Inversion swaps the halves' directions: top/left on an inverted control compares false with
    // true and moves towards the maximum.
    const bool towardsMaximum = bottomRight != inverted;
    const int end = towardsMaximum ? m_maximum : m_minimum;
    // At the end of the range the position stays put, but without the no-peg style the associate
    // is still notified, so a field it steps can go on changing.
    if (m_position != end) {
        m_position += towardsMaximum ? 1 : -1;
    } else if (m_style & MicroScrollNoPeg) {
        return;
    }
    // The code names the half pressed, not the direction: an inverted top/left press sends line up
    // although the position grows.
    NotifyScroll(bottomRight ? MicroScrollLineDown : MicroScrollLineUp);
}

void MicroScroll::NotifyCommand(int code) {
    if (m_associate != nullptr) {
        m_associate->MicroScrollCommand(*this, code);
    }
}

void MicroScroll::NotifyScroll(int code) {
    if (m_associate != nullptr) {
        m_associate->MicroScrollScroll(*this, Vertical(), code, m_position);
    }
}

long MicroScroll::SetStyleBit(uint32_t bit, bool on) {
    const long previous = (m_style & bit) ? 1 : 0;
    if (on) {
        m_style |= bit;
    } else {
        m_style &= ~bit;
    }
    return previous;
}

bool MicroScroll::InsidePressedHalf(int x, int y, int width, int height) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    const bool bottomRight = PressedHalf() == MicroScrollHalf::BottomRight;
    const int along = Vertical() ? y : x;
    // The middle coordinate counts as inside for either half, whereas Press gives it to the
    // top/left one. At height 20, y = 10 presses the top, yet a held bottom half stays sunken
    // there.
    const int middle = (Vertical() ? height : width) / 2;
    return bottomRight ? along >= middle : along <= middle;
}

long MicroScroll::PackedRange() const {
    // Same layout as the MsSetRange argument: the default 0 to 9 packs to 0x00090000.
    return (static_cast<long>(m_maximum) << 16) | (m_minimum & 0xFFFF);
}

} // namespace input
