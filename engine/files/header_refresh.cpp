#include "engine/files/header_refresh.h"

#include "engine/model/font_slots.h"

namespace files {
namespace {

void SetBit(std::array<uint8_t, 16>& bits, int index) {
    bits[index / 8] |= static_cast<uint8_t>(1u << (index % 8));
}

// Copies the layer flags and the hidden pens into the header, where the file keeps them.
void RefreshHeaderDisplayBits(model::DrawingState& s) {
    model::DrawingHeader& h = s.document.header;
    const model::LayerDisplayTable& display = s.document.layerDisplay;
    h.layerEditableBits.fill(0);
    h.layerShownBits.fill(0);
    for (int layer = 0; layer < model::LayerCount; ++layer) {
        if (display.layerFlags[layer] & model::LayerEditable) {
            SetBit(h.layerEditableBits, layer);
        }
        if (display.layerFlags[layer] & model::LayerShown) {
            SetBit(h.layerShownBits, layer);
        }
    }
    h.hiddenPenMask = 0;
    for (int pen = 0; pen < model::PenCount; ++pen) {
        if (s.hiddenPens[pen] != 0) {
            h.hiddenPenMask |= static_cast<uint16_t>(1u << pen);
        }
    }
}

} // namespace

HeaderRefreshScope::HeaderRefreshScope(model::DrawingState& state, const model::ElementList& list)
    : m_state(state) {
    for (int kind = 0; kind < model::DefaultFontKindCount; ++kind) {
        uint16_t word = state.document.defaultFonts.words[kind];
        m_faces[kind] = state.document.header.fontSlots.Face(word & model::FontSlotBits);
    }
    RefreshHeaderDisplayBits(state);
    model::PurgeUnusedFontNames(list, nullptr);
}

// A font word whose face the purge removed gets its face back, in whichever slot is free; it
// becomes the stroke font when no slot is left.
HeaderRefreshScope::~HeaderRefreshScope() {
    for (int kind = 0; kind < model::DefaultFontKindCount; ++kind) {
        uint16_t& word = m_state.document.defaultFonts.words[kind];
        if ((word & model::FontSlotBits) == 0) {
            continue;
        }
        int slot = model::FindOrAddFontName(m_faces[kind], nullptr);
        word = slot == 0 ? 0 : static_cast<uint16_t>((word & ~model::FontSlotBits) | slot);
    }
}

} // namespace files
