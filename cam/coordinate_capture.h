#pragma once
// Command 4205, the coordinate capture: the user moves the machine's tool to a point, presses
// "座標取り込み" in dialog 857, and the tool position read from the machine's device library
// becomes an auxiliary point, or one end of a single line, in the drawing. The dialog opens again
// after every capture and shows what the reading said, until the user presses "終了".

#include <cstdint>
#include <string>

namespace input {
class CommandTables;
}

namespace cam {

class ToolPositionDevices;

inline constexpr int CoordinateCaptureCommandId = 4205;
inline constexpr int CoordCaptureDialogCaption = 857;
inline constexpr int DrawingModeText = 1067; // "作図"
inline constexpr int CaptureGuideText = 26933;

enum CoordCaptureControl : int {
    VktDeviceRadio = 1008,
    TlqDeviceRadio = 1009,
    AuxiliaryPointRadio = 1010,
    SingleLineRadio = 1011,
    CaptureMessageText = 1416,
};

// What the capture draws with a reading.
inline constexpr int32_t CaptureAuxiliaryPoint = 0;
inline constexpr int32_t CaptureSingleLine = 1;

// What dialog 857 shows and gives back: the message of the last reading, the device radio
// (0 VKT-710, 1 TLQ-220) and the drawing radio (0 auxiliary point, 1 single line).
struct CoordCaptureValues {
    std::string message;
    int32_t device = -1;
    int32_t drawing = -1;
};

// What the command asks of the windows.
class CoordCaptureHost {
public:
    virtual ~CoordCaptureHost() = default;
    virtual void SendPromptMessage(int message, long argument) = 0;
    // Dialog 857 over the values; false when the user ended it with "終了".
    virtual bool RunCaptureDialog(CoordCaptureValues& values) = 0;
    virtual ToolPositionDevices& Devices() = 0;
    // The active document's context around a reading, which may take a while.
    virtual void SaveDocumentContext() = 0;
    virtual void LoadDocumentContext() = 0;
    // A marked point (kind 0) in the views; the marked points taken off the views.
    virtual void AddMarkedPoint(double x, double y) = 0;
    virtual void RemoveMarkedPoints() = 0;
    virtual void Beep() = 0;
    // The view window recomputed (SetViewScale -2) and the active document's views updated.
    virtual void UpdateViewsAfterCapture() = 0;
    // The active view zoomed by a code of SetViewScale and repainted.
    virtual void ApplyZoom(double code) = 0;
    // The prompt line emptied and every view refreshed, which ends the command.
    virtual void RefreshAllViews() = 0;
};

class CoordinateCaptureCommand {
public:
    explicit CoordinateCaptureCommand(CoordCaptureHost& host) : m_host(host) {}
    CoordinateCaptureCommand(const CoordinateCaptureCommand&) = delete;
    CoordinateCaptureCommand& operator=(const CoordinateCaptureCommand&) = delete;

    // One call of the running command with its step and click code; the new step.
    int OnCaptureCoordinate();

    // The drawing radio remembered until the program ends.
    int32_t DrawingChoice() const { return m_drawing; }

private:
    void ShowPrompt();
    void RunCaptureLoop();
    // One reading and what it draws; a failed reading leaves its message and draws nothing.
    void Capture(CoordCaptureValues& values);
    void AddAuxiliaryPoint(double x, double y);
    void AddSingleLine(double x, double y);
    void RemoveMarkedPoints();
    void RedrawAfterCaptures();

    CoordCaptureHost& m_host;
    int32_t m_drawing = CaptureAuxiliaryPoint;
    bool m_hasFirstPoint = false;
    double m_firstX = 0;
    double m_firstY = 0;
};

// The step after a call: a click code of 0 or more goes on, not beyond 2; -1 goes back, not
// below 1.
int16_t NextCaptureStep(int16_t step, int16_t subState);

void BindCoordinateCaptureCommand(input::CommandTables& tables, CoordinateCaptureCommand& command);

} // namespace cam
