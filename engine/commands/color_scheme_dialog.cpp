/*
 * Drives the colour scheme dialog on top of a ColorSchemeList. Picked colours go into scheme 0,
 * the working colours, and named schemes change only by registering or deleting. The preview
 * background is kept beside the list because it can differ from the working background; ShowScheme
 * resets it after a scheme is chosen, registered or deleted. HitTestColorSchemePreview needs the
 * layout LayoutPreview returned to turn a click back into a part entry.
 */
#include "engine/commands/color_scheme_dialog.h"

#include <algorithm>
#include <cstdlib>

namespace commands {

namespace {

std::string PaletteKey(int number) {
    return "Pallet" + std::to_string(number);
}

bool Contains(const std::vector<int>& rows, int row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

} // namespace

PaletteColors ReadPaletteColors() {
    PaletteColors colors{};
    for (int i = 0; i < PaletteColorCount; ++i) {
        colors[static_cast<size_t>(i)] =
            ReadPaletteColor(PaletteSection, PaletteKey(i + 1), platform::White);
    }
    return colors;
}

bool WritePaletteColors(const PaletteColors& colors) {
    bool written = true;
    for (int i = 0; i < PaletteColorCount; ++i) {
        // The write stands left of && so that a failed colour does not keep the later ones from
        // being tried; one failure still makes the result false.
        written =
            WritePaletteColor(PaletteSection, PaletteKey(i + 1), colors[static_cast<size_t>(i)]) &&
            written;
    }
    return written;
}

ColorSchemeDialog::ColorSchemeDialog(const ColorSchemeFamily& family)
    : m_schemes(ColorSchemeList::Load(family)) {
    m_previewBackground = m_schemes.Scheme(m_schemes.SelectedSchemeNumber()).colors[BackgroundSlot];
}

std::vector<std::string> ColorSchemeDialog::SchemeNames() const {
    std::vector<std::string> names;
    // Starts at 1 to leave out the working colours, so list index 0 is scheme 1.
    for (int n = 1; n < m_schemes.Count(); ++n) {
        names.push_back(m_schemes.Scheme(n).name);
    }
    return names;
}

int ColorSchemeDialog::SelectedListIndex() const {
    return m_schemes.SelectedSchemeNumber() - 1;
}

void ColorSchemeDialog::ShowScheme(int number) {
    m_previewBackground = m_schemes.Scheme(number).colors[BackgroundSlot];
}

void ColorSchemeDialog::ChooseScheme(int listIndex) {
    m_schemes.ChooseScheme(listIndex);
    ShowScheme(m_schemes.SelectedSchemeNumber());
}

void ColorSchemeDialog::SelectPart(int entry) {
    // An entry out of range is ignored, which keeps m_part valid for the unchecked index in
    // PickColor.
    if (entry >= 0 && entry < static_cast<int>(Parts().size())) {
        m_part = entry;
    }
}

bool ColorSchemeDialog::PickColor(ColorSchemePrompts& prompts) {
    PaletteColors custom = ReadPaletteColors();
    const int slot = Parts()[static_cast<size_t>(m_part)].slot;
    const std::optional<platform::Color> chosen =
        prompts.ChooseColor(m_schemes.Scheme(0).colors[static_cast<size_t>(slot)], custom);
    if (!chosen) {
        return false;
    }
    m_schemes.SetWorkingColor(slot, *chosen);
    if (slot == BackgroundSlot) {
        m_previewBackground = *chosen;
    }
    // Stored only after a confirmed pick, so custom colours changed in a cancelled chooser are
    // dropped. A failed write does not undo the pick.
    WritePaletteColors(custom);
    return true;
}

bool ColorSchemeDialog::RegisterScheme(ColorSchemePrompts& prompts) {
    const int selected = m_schemes.SelectedSchemeNumber();
    std::string proposed = selected > 0 ? m_schemes.Scheme(selected).name : std::string();
    while (true) {
        const std::optional<std::string> name = prompts.AskSchemeName(proposed);
        if (!name) {
            return false;
        }
        // When the name is refused, the next prompt starts from what the user typed.
        proposed = *name;
        RegisterResult result = m_schemes.Register(*name, false);
        if (result.outcome == RegisterOutcome::Protected) {
            prompts.ShowProtectedName(*name);
            continue;
        }
        if (result.outcome == RegisterOutcome::Exists) {
            // Asks with the stored name, which can differ from the typed one in letter case.
            if (!prompts.AskOverwrite(m_schemes.Scheme(result.schemeNumber).name)) {
                continue;
            }
            result = m_schemes.Register(*name, true);
        }
        if (result.outcome == RegisterOutcome::BadName) {
            return false;
        }
        ShowScheme(result.schemeNumber);
        return true;
    }
}

bool ColorSchemeDialog::DeleteScheme(ColorSchemePrompts& prompts) {
    const int number = m_schemes.SelectedSchemeNumber();
    // CanDelete comes first, so the user is not asked about a built-in scheme.
    if (!m_schemes.CanDelete(number) || !prompts.AskDelete(m_schemes.Scheme(number).name)) {
        return false;
    }
    m_schemes.Delete(number - 1);
    ShowScheme(m_schemes.SelectedSchemeNumber());
    return true;
}

bool ColorSchemeDialog::Accept(const std::function<void(const DisplayColors&)>& apply) const {
    const bool saved = m_schemes.Save();
    if (apply) {
        apply(m_schemes.AppliedColors());
    }
    return saved;
}

PreviewLayout ColorSchemeDialog::LayoutPreview(const PreviewRect& client, int margin) const {
    PreviewLayout layout;
    layout.client = client;
    layout.left = client.left + margin;
    layout.right = client.right - margin;
    layout.background = m_previewBackground;
    const DisplayColors& working = m_schemes.Scheme(0).colors;
    const platform::Color workingBackground = working[BackgroundSlot];
    const int rows = static_cast<int>(Parts().size());
    const int height = client.bottom - client.top;
    for (int row = 1; row < rows; ++row) {
        platform::Color color = working[static_cast<size_t>(Parts()[row].slot)];
        // The two backgrounds cancel out when equal. With a black working and a white preview
        // background, red (255,0,0) shows as (0,255,255).
        if (Contains(m_schemes.Family().exclusiveOrSlots, Parts()[row].slot)) {
            // A pen of the slot's colour exclusive-or the background, drawn in exclusive-or.
            color = color ^ workingBackground ^ m_previewBackground;
        }
        // Multiplying before dividing spreads the rounding: with 18 entries and a height of 100,
        // row 17 lies at 94, not at 17 * 5 = 85.
        layout.lines.push_back({row, client.top + row * height / rows, color});
    }
    return layout;
}

int HitTestColorSchemePreview(const PreviewLayout& layout, int x, int y) {
    const PreviewRect& client = layout.client;
    if (x < client.left || x >= client.right || y < client.top || y >= client.bottom) {
        return -1;
    }
    if (x < layout.left || x >= layout.right) {
        return 0;
    }
    // A line at y = 10 takes clicks from 8 to 12. Where lines lie closer together, the lower entry
    // wins.
    for (const PreviewLine& line : layout.lines) {
        if (std::abs(line.y - y) < PreviewHitDistance) {
            return line.entry;
        }
    }
    return 0;
}

} // namespace commands
