#pragma once
// The MicroScroll spin control: a small window of two halves with an arrow each. Pressing a
// half steps the control's position and notifies its associate (normally the dialog holding it),
// which steps a numeric field; holding the button repeats the step on timers. This is the
// control's behaviour without a window: the widget feeds it mouse and timer events and messages
// and paints what it reports.

#include <array>
#include <cstdint>
#include <string_view>

namespace input {

class MicroScroll;

// Style bits of the control.
inline constexpr uint32_t MicroScrollVertical = 1;   // halves top and bottom
inline constexpr uint32_t MicroScrollHorizontal = 2; // dropped when vertical is given too
inline constexpr uint32_t MicroScrollNoPeg = 4;      // no notification at the end of the range
inline constexpr uint32_t MicroScrollTextRange = 8;  // the window text gives min,max,position
inline constexpr uint32_t MicroScrollInverted = 16;  // the top/left half increases

// Messages of the control.
enum MicroScrollMessage : int {
    MsSetRange = 1027,
    MsGetRange = 1028,
    MsSetPosition = 1029,
    MsGetPosition = 1030,
    MsSetNoPeg = 1031,
    MsGetNoPeg = 1032,
    MsSetInverted = 1033,
    MsGetInverted = 1034,
    MsSetColour = 1035,
    MsGetColour = 1036,
};

// Codes of the associate's command notifications.
inline constexpr int MicroScrollAssociationGained = 1;
inline constexpr int MicroScrollAssociationLost = 2;
inline constexpr int MicroScrollRangeChanged = 3;
// Codes of the scroll notifications: a step of the top/left or bottom/right half, and a position
// set by a message.
inline constexpr int MicroScrollLineUp = 0;
inline constexpr int MicroScrollLineDown = 1;
inline constexpr int MicroScrollPositionSet = 5;

// Repeat timers: the first repeat after 400 ms, then every 50 ms.
inline constexpr int MicroScrollFirstTimer = 500;
inline constexpr int MicroScrollRepeatTimer = 501;
inline constexpr int MicroScrollFirstDelayMs = 400;
inline constexpr int MicroScrollRepeatDelayMs = 50;

// Colour slots; -1 is the default colour of the slot.
enum MicroScrollColourSlot : int {
    MicroScrollFace,
    MicroScrollArrow,
    MicroScrollShadow,
    MicroScrollHighlight,
    MicroScrollFrame,
};
inline constexpr int MicroScrollColourCount = 5;

class MicroScrollAssociate {
public:
    virtual ~MicroScrollAssociate() = default;
    virtual void MicroScrollCommand(MicroScroll& control, int code) = 0;
    // code MicroScrollLineUp/Down with the position after the step, or MicroScrollPositionSet.
    virtual void MicroScrollScroll(MicroScroll& control, bool vertical, int code, int position) = 0;
};

enum class MicroScrollHalf { None, TopLeft, BottomRight };

class MicroScroll {
public:
    // The associate is the control's parent at creation (may be null). With the text-range
    // style, a text of three unsigned numbers "min,max,position" sets the range; otherwise the
    // range is 0 to 9 at 5.
    MicroScroll(MicroScrollAssociate* associate, uint32_t style, std::string_view text);

    // The range, position, style and colour messages: their result; 0 for every other message
    // of 1024 or more (the associate is set through SetAssociate).
    long HandleMessage(int message, uintptr_t wParam, intptr_t lParam);

    // Tells the old associate it lost the control and the new one it gained it; gives the old
    // one. A null associate changes nothing and gives null.
    MicroScrollAssociate* SetAssociate(MicroScrollAssociate* associate);
    // False (and nothing changes) unless minimum < maximum.
    bool SetRange(uint16_t minimum, uint16_t maximum);
    bool SetPosition(int position);

    // Mouse and timers, in client coordinates of a width x height control.
    void Press(int x, int y, int width, int height);
    void Move(int x, int y, int width, int height);
    void Release();
    void CancelMode();
    void Timer(int timerId);
    // The running repeat timer (0 none) and its interval.
    int ActiveTimer() const { return m_timer; }
    int TimerInterval() const;

    void SetEnabled(bool enabled);
    void SetVisible(bool visible);

    bool Vertical() const { return (m_style & MicroScrollVertical) != 0; }
    uint32_t Style() const { return m_style; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    int Position() const { return m_position; }
    bool Enabled() const { return (m_state & StateDisabled) == 0; }
    bool Visible() const { return (m_state & StateHidden) == 0; }
    // The half drawn sunken: pressed with the mouse inside it.
    MicroScrollHalf SunkenHalf() const;
    MicroScrollHalf PressedHalf() const;
    // The colour of a slot, -1 for its default.
    int32_t Colour(int slot) const { return m_colours[slot]; }
    MicroScrollAssociate* Associate() const { return m_associate; }

private:
    static constexpr uint32_t StateDisabled = 1;
    static constexpr uint32_t StateHidden = 2;
    static constexpr uint32_t StateOutside = 4;
    static constexpr uint32_t StateTopLeft = 8;
    static constexpr uint32_t StateBottomRight = 16;

    void ReadTextRange(std::string_view text);
    void Step();
    void NotifyCommand(int code);
    void NotifyScroll(int code);
    long SetStyleBit(uint32_t bit, bool on);
    bool InsidePressedHalf(int x, int y, int width, int height) const;
    long PackedRange() const;

    MicroScrollAssociate* m_associate;
    uint32_t m_style;
    int m_minimum = 0;
    int m_maximum = 9;
    int m_position = 5;
    uint32_t m_state = 0;
    int m_timer = 0;
    std::array<int32_t, MicroScrollColourCount> m_colours;
};

} // namespace input
