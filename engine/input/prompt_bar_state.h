#pragma once
// What the prompt bar along the bottom of the main window shows: the drawing mode, the running
// command's name and the prompt of its current step, each held as a string id (0 = empty) and
// set by messages from the commands. The bar window paints the texts these ids give.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace input {

// Prompt bar messages.
inline constexpr int SetPromptCommand = 1024; // command name id
inline constexpr int SetPromptText = 1025;    // prompt id, numeric argument
inline constexpr int RefreshPromptBar = 1026;
inline constexpr int SetPromptMode = 1028; // mode name id
inline constexpr int SavePromptState = 1029;
inline constexpr int RestorePromptState = 1030;

// The bar's colour (RGB 191, 191, 191) and its pane edges in average character widths.
inline constexpr uint8_t PromptBarGrey = 191;
inline constexpr int PromptSeparator1 = 18;
inline constexpr int PromptSeparator2 = 42;

struct PromptIds {
    int16_t mode = 0;
    int16_t command = 0;
    int16_t prompt = 0;
    bool operator==(const PromptIds&) const = default;
};

struct PromptPaneTexts {
    std::string mode;
    std::string command;
    std::string prompt;
};

class PromptBarState {
public:
    // The text of a string id, empty when there is none.
    using TextLookup = std::function<std::string(int id)>;

    // The bar's message handler: true when the bar must repaint now; false for a message that
    // is not the bar's (the window passes it on) or needs no repaint.
    bool HandleMessage(int message, long first, long second);

    // A text of the program's own for the prompt pane (what an open passed over, say), shown
    // until the next prompt or command is set.
    void SetPromptNote(std::string note) { m_note = std::move(note); }

    // The texts to paint; remembers the ids as painted.
    PromptPaneTexts Paint(const TextLookup& lookup);

    const PromptIds& Ids() const { return m_ids; }
    long Argument() const { return m_argument; }

private:
    PromptIds m_ids;
    long m_argument = 0;
    PromptIds m_painted;
    PromptIds m_saved;
    std::string m_note;
};

// The shell's texts: ShellText, with the prompt of 22218 formatted.
std::string ShellPromptText(int id);

} // namespace input
