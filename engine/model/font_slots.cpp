/*
 * Works on the font slot table in the header of the global drawing state, to which text records
 * refer by the low four bits of their font word. A face is cut to the length a slot holds and then
 * searched for, and entered only when it is not there. Texts from another drawing go from slot
 * number to face through their own header, then from face to slot number here. Slots count from 1
 * and the faces array from 0, so direct access uses slot - 1; slot 0 means no TrueType face.
 */
#include "engine/model/font_slots.h"

#include "engine/model/default_fonts.h"
#include "engine/model/drawing_state.h"
#include "engine/model/font_catalog.h"

namespace model {
namespace {

FontSlotTable& CurrentFontSlots() {
    return GlobalDrawingState().document.header.fontSlots;
}

// The face as a slot keeps it.
std::string_view SlotForm(std::string_view face) {
    // Without the same cut that storing applies, a face longer than a slot would never match its
    // own entry and would be entered again.
    return face.substr(0, ShiftJisCutLength(face, FontFaceBytes - 1));
}

// The slot of the default font's face, or 0 when it names the stroke font or no entered face.
int DefaultFontSlot(DefaultFontKind kind, const FontSlotTable& table) {
    const DefaultFontSetting& setting = DefaultFontRecord(kind);
    if ((setting.fontWord & FontSlotBits) == 0 || setting.face.Empty()) {
        return 0;
    }
    std::string_view face = SlotForm(setting.face.View());
    for (int slot = 1; slot <= FontSlotCount; ++slot) {
        if (table.Face(slot) == face) {
            return slot;
        }
    }
    return 0;
}

} // namespace

int FindOrAddFontName(std::string_view face, ModifiableDocument* document) {
    std::string_view name = SlotForm(face);
    if (name.empty()) {
        return 0;
    }
    FontSlotTable& table = CurrentFontSlots();
    int freeSlot = 0;
    for (int slot = 1; slot <= FontSlotCount; ++slot) {
        if (table.Face(slot) == name) {
            MarkDocumentModified(document);
            return slot;
        }
        // The first free slot is only remembered, since the face may still follow in a later one.
        // With "A", an empty slot and "B", a search for "B" gives 3, not 2.
        if (freeSlot == 0 && table.faces[slot - 1].Empty()) {
            freeSlot = slot;
        }
    }
    if (freeSlot == 0) {
        return 0;
    }
    table.faces[freeSlot - 1].Set(name);
    MarkDocumentModified(document);
    return freeSlot;
}

void RemapFontWord(const DrawingHeader& source, uint16_t& fontWord, ModifiableDocument* document) {
    int sourceSlot = fontWord & FontSlotBits;
    if (sourceSlot == 0) {
        return;
    }
    int slot = FindOrAddFontName(source.fontSlots.Face(sourceSlot), document);
    if (slot == 0) {
        fontWord = 0;
        return;
    }
    // Only the slot bits change: a word 0x0035 whose face lands in slot 2 becomes 0x0032, still
    // with bold and italic.
    fontWord = static_cast<uint16_t>((fontWord & ~FontSlotBits) | slot);
}

void RemapTextFontSlot(const DrawingHeader& source, ElementRecord& text,
                       ModifiableDocument* document) {
    if (text.type == ElementType::Text) {
        RemapFontWord(source, text.text.font, document);
    }
}

void PurgeUnusedFontNames(const ElementList& list, ModifiableDocument* document) {
    FontSlotTable& table = CurrentFontSlots();
    // Sized for every value the slot bits can take (0 to 15), so a font word naming no real slot
    // still indexes inside the array.
    std::array<bool, FontSlotBits + 1> used{};
    CElementIterator it(list);
    for (int32_t n = 0; n < list.recordCount; ++n) {
        StoredElementRecord stored = it.GetRecord(n);
        if (stored.Type() != ElementType::Text || stored.State() == StateDeleted) {
            continue;
        }
        ElementRecord record;
        stored.ReadRecord(record);
        used[record.text.font & FontSlotBits] = true;
    }
    // A result of 0 marks entry 0, which the loop below does not look at.
    used[DefaultFontSlot(DefaultFontKind::Font, table)] = true;
    used[DefaultFontSlot(DefaultFontKind::SFont, table)] = true;
    for (int slot = 1; slot <= FontSlotCount; ++slot) {
        if (!used[slot]) {
            table.faces[slot - 1].Clear();
        }
    }
    MarkDocumentModified(document);
}

void EnumerateSystemFonts(const FontCatalog& catalog, std::array<bool, FontSlotCount>& flags) {
    flags.fill(false);
    const FontSlotTable& table = CurrentFontSlots();
    uint32_t mask = GlobalDrawingState().fontKindMask;
    for (const FontFamily& family : catalog.Families()) {
        if ((family.kinds & mask) == 0) {
            continue;
        }
        for (int slot = 1; slot <= FontSlotCount; ++slot) {
            // The test for an empty slot keeps a family with an empty name from flagging unused
            // slots.
            if (!table.faces[slot - 1].Empty() && table.Face(slot) == family.faceName) {
                flags[slot - 1] = true;
            }
        }
    }
}

} // namespace model
