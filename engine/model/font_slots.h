#pragma once
// The TrueType faces of the current drawing's texts: entering a face into the drawing's font
// slot table, moving texts from another drawing onto this drawing's slots, freeing the slots no
// text uses, and checking which faces the system has.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/model/drawing_header.h"
#include "engine/model/element_list.h"
#include "engine/model/element_record.h"
#include "engine/model/layer_display_table.h"

namespace model {

class FontCatalog;
class ModifiableDocument;

// Font word bits.
constexpr uint16_t FontSlotBits = 0x000F;
constexpr uint16_t FontBoldBit = 0x0010;
constexpr uint16_t FontItalicBit = 0x0020;

// The slot (1 to 12) of the face in the current drawing's table, entering it into the first
// free slot when it is not there; 0 when the table is full (nothing changes then) or the face is
// empty. Faces are cut to the 31 bytes a slot holds before they are compared. A found or entered
// face marks the document (the active one when null) modified.
int FindOrAddFontName(std::string_view face, ModifiableDocument* document);

// For a font word that names a TrueType slot of the source header: enters that face into the
// current drawing and puts its slot into the word, or makes the word 0 (the stroke font, without
// bold and italic) when the face cannot be entered.
void RemapFontWord(const DrawingHeader& source, uint16_t& fontWord, ModifiableDocument* document);
// The same for a text record.
void RemapTextFontSlot(const DrawingHeader& source, ElementRecord& text,
                       ModifiableDocument* document);

// Frees every slot of the current drawing that no text of the list uses (a deleted text, state
// 2, uses none), except the slots of the default faces "DefaultFont" and "DefaultSFont"; then
// marks the document modified.
void PurgeUnusedFontNames(const ElementList& list, ModifiableDocument* document);

// Sets flag n - 1 when the system has a family of the kinds of the font-kind mask whose face is
// the face of slot n; the others are cleared.
void EnumerateSystemFonts(const FontCatalog& catalog, std::array<bool, FontSlotCount>& flags);

} // namespace model
