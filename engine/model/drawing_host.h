#pragma once
// What the drawing model asks of the application around it: the active document, the command
// buttons, the prompt line and message boxes. The shell installs the real host; until then (and
// in tests) a silent one stands in.

namespace model {

class ModifiableDocument;

// Prompt bar messages sent when a document's drawing is created.
constexpr int PromptClearCommandName = 1028;
constexpr int PromptClearStepText = 1024;
constexpr int PromptClearPrompt = 1025;

class DrawingHost {
public:
    virtual ~DrawingHost() = default;

    // Null when no document is active.
    virtual ModifiableDocument* ActiveDocument() = 0;
    // Enables or greys the buttons and menu items of a command-id range.
    virtual void SetCommandButtonsEnabled(int first, int last, bool enable) = 0;
    virtual void RefreshSelectionModeButtons() = 0;
    virtual void SendPromptMessage(int message) = 0;
    // The error box of a module error code (negative).
    virtual void ShowErrorCode(int code) = 0;
    // The information box of a message string.
    virtual void ShowInfoMessage(int stringId) = 0;
};

class NullDrawingHost : public DrawingHost {
public:
    ModifiableDocument* ActiveDocument() override { return nullptr; }
    void SetCommandButtonsEnabled(int, int, bool) override {}
    void RefreshSelectionModeButtons() override {}
    void SendPromptMessage(int) override {}
    void ShowErrorCode(int) override {}
    void ShowInfoMessage(int) override {}
};

// The installed host, or the silent one.
DrawingHost& ActiveDrawingHost();
// Installs a host owned by the caller; null puts the silent one back.
void InstallDrawingHost(DrawingHost* host);

} // namespace model
