#pragma once
// The one-line strip along the bottom of the main window: mode, command name and prompt, set by
// the prompt bar messages and painted in three panes.

#include <QWidget>

#include "engine/input/prompt_bar_state.h"

namespace shell {

class PromptBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit PromptBarWidget(QWidget* parent = nullptr);

    // The bar's messages (1024 to 1030); other messages are ignored.
    void SendMessage(int message, long first = 0, long second = 0);
    // Shows a text of the program's own in the prompt pane until the next prompt or command.
    void ShowNote(const std::string& note);
    const input::PromptBarState& State() const { return m_state; }
    // The texts as they were painted last.
    const input::PromptPaneTexts& PaintedTexts() const { return m_painted; }
    // How many times the bar has painted.
    int PaintCount() const { return m_paintCount; }

    void SetTextLookup(input::PromptBarState::TextLookup lookup) { m_lookup = std::move(lookup); }
    // Where the two separators stand, in average character widths; the texts start one width
    // after each.
    void SetSeparators(int first, int second) {
        m_separator1 = first;
        m_separator2 = second;
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    input::PromptBarState m_state;
    input::PromptBarState::TextLookup m_lookup = input::ShellPromptText;
    input::PromptPaneTexts m_painted;
    int m_paintCount = 0;
    int m_separator1 = input::PromptSeparator1;
    int m_separator2 = input::PromptSeparator2;
};

} // namespace shell
