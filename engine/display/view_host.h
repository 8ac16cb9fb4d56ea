#pragma once
// What the view commands of the display ask of the windows around them: the beep, repainting
// the active view and the cursor marks of the document's views. The user interface implements
// it; tests record the calls.

namespace display {

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The default message beep.
    virtual void MessageBeep() = 0;
    virtual void InvalidateActiveView(bool eraseBackground) = 0;
    virtual void HideCursorMarkInAllViews() = 0;
    virtual void ShowCursorMarkInAllViews() = 0;
    // The cursor marks of the active view's document in its other views.
    virtual void EraseCursorMarkInOtherViews() = 0;
};

// Every cursor, snap, view-memory and ruler command sounds it first. The beep is always on: no
// command or setting turns it off.
void CommandBeep(ViewHost& host);

// The handler of commands that are handled and have no effect.
void NoOperation();

} // namespace display
