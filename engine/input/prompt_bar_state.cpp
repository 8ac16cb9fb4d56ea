/*
 * Messages change the current string ids, and Paint turns those ids into pane texts and records
 * them as painted. RefreshPromptBar compares the two sets, so it asks for a repaint only when an
 * id differs from the last Paint. SetPromptText always asks for one itself, so a new argument
 * under an unchanged id still reaches the screen.
 */
#include "engine/input/prompt_bar_state.h"

#include "engine/settings/shell_texts.h"

namespace input {

bool PromptBarState::HandleMessage(int message, long first, long second) {
    switch (message) {
    case SetPromptCommand:
        m_ids.command = static_cast<int16_t>(first);
        m_note.clear();
        return true;
    case SetPromptText:
        m_note.clear();
        m_ids.prompt = static_cast<int16_t>(first);
        m_argument = second;
        return true;
    case RefreshPromptBar:
        return !(m_ids == m_painted);
    case SetPromptMode:
        m_ids.mode = static_cast<int16_t>(first);
        return true;
    case SavePromptState:
        // There is one saved slot, so a second save replaces the first; the note and the argument
        // are not part of it.
        m_saved = m_ids;
        return false;
    case RestorePromptState:
        m_ids = m_saved;
        return true;
    default:
        return false;
    }
}

PromptPaneTexts PromptBarState::Paint(const TextLookup& lookup) {
    PromptPaneTexts texts;
    if (m_ids.mode != 0) {
        texts.mode = settings::CutAtParenthesis(lookup(m_ids.mode));
    }
    if (m_ids.command != 0) {
        texts.command = settings::CutAtParenthesis(lookup(m_ids.command));
    }
    // A note wins over the prompt id, which stays stored underneath.
    if (!m_note.empty()) {
        texts.prompt = m_note;
    } else if (m_ids.prompt != 0) {
        texts.prompt = m_ids.prompt == settings::ProcessingPercentText
                           ? settings::FormatPromptText(m_ids.prompt, m_argument)
                           : lookup(m_ids.prompt);
    }
    m_painted = m_ids;
    return texts;
}

std::string ShellPromptText(int id) {
    return std::string(settings::ShellText(id));
}

} // namespace input
