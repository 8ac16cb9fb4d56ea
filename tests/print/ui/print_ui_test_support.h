#pragma once
// The offscreen application of the print widget tests and the pen colours they paint with.

#include <QApplication>

#include "engine/commands/display_colors.h"

namespace print::testing {

inline QApplication& Qt() {
    static int argc = 1;
    static char name[] = "print_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Gives table entries 1 to 12 colours of their own for the life of the object.
class ScopedPenColours {
public:
    ScopedPenColours() : m_saved(commands::GlobalDisplayColorTable()) {
        for (int slot = 1; slot <= 12; ++slot) {
            commands::GlobalDisplayColorTable().colors[static_cast<size_t>(slot)] = Entry(slot);
        }
    }
    ~ScopedPenColours() { commands::GlobalDisplayColorTable() = m_saved; }
    ScopedPenColours(const ScopedPenColours&) = delete;
    ScopedPenColours& operator=(const ScopedPenColours&) = delete;

    static platform::Color Entry(int slot) {
        return platform::Rgb(static_cast<uint8_t>(20 * slot), static_cast<uint8_t>(200 - slot),
                             static_cast<uint8_t>(7 * slot));
    }
    static QColor EntryColour(int slot) {
        const platform::Color colour = Entry(slot);
        return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
    }

private:
    commands::DisplayColorTable m_saved;
};

} // namespace print::testing

