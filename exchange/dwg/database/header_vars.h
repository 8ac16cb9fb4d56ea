#pragma once
// The header-variable store of a drawing: an ordered list of named, typed values that holds the
// header variables between reading a file and writing one. Readers append as they find values;
// writers read them back by name through the typed getters, each with a default for a value
// that is missing or of another type.
//
// Each value carries a tag string, a comma-separated annotation that tells the DXF side whether
// and how the value is exchanged: "G:<group code>", "N:<point name>", "H:<handle hex>" (the
// value then holds the handle's reference code), "V:R13R14", "NOOUT" and the whole tag
// "UNKNOWN" (a DWG field with no DXF counterpart).

#include "exchange/dwg/database/dwg_handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

class DwgRecordLookup;

// The store's own type letters ('S' is a 16-bit integer here, unlike the DXF group letters).
enum class DwgHeaderType : char {
    Real = 'D',
    Long = 'L',
    Short = 'S',
    Text = 'C',
};

// One header variable. Users may change a value found in the store in place (rename it,
// replace its tags or its text).
struct CDwgHeaderValue {
    std::string name; // without the leading "$"; compared exactly
    std::string tags;
    int32_t groupCode = 0; // the DXF group code it came or goes with; 0 when none
    DwgHeaderType type = DwgHeaderType::Real;
    double real = 0.0;      // type Real
    int32_t longValue = 0;  // type Long
    int16_t shortValue = 0; // type Short
    std::string text;       // type Text
};

class CDwgHeaderVars {
public:
    // Room made for this many values up front; a DWG or DXF header holds a few hundred.
    static constexpr int InitialSlots = 100;

    CDwgHeaderVars();

    // Stores the value after the others; returns the new count (the value's 1-based position).
    int Append(std::unique_ptr<CDwgHeaderValue> value);

    int AddReal(std::string_view name, double value);
    int AddReal(std::string_view name, double value, std::string_view tags);
    int AddReal(int code, std::string_view name, double value);
    int AddLong(std::string_view name, int32_t value);
    int AddLong(std::string_view name, int32_t value, std::string_view tags);
    int AddLong(int code, std::string_view name, int32_t value);
    int AddShort(std::string_view name, int16_t value);
    int AddShort(std::string_view name, int16_t value, std::string_view tags);
    int AddShort(int code, std::string_view name, int16_t value);
    int AddText(std::string_view name, std::string_view text);
    int AddText(std::string_view name, std::string_view text, std::string_view tags);
    int AddText(int code, std::string_view name, std::string_view text);

    // The first value of that name, or null. Duplicates are kept in insertion order (a DXF
    // point is three values of one name).
    CDwgHeaderValue* Find(std::string_view name);
    const CDwgHeaderValue* Find(std::string_view name) const;
    // Walk over every value of a name: position becomes the slot after a hit, or the count
    // when there is no further one.
    CDwgHeaderValue* FindFirst(int& position, std::string_view name);
    CDwgHeaderValue* FindNext(int& position, std::string_view name);

    void Clear();
    int GetCount() const { return static_cast<int>(m_values.size()); }
    // The value in slot (insertion order), or null for a slot outside the store.
    const CDwgHeaderValue* GetAt(int slot) const {
        return slot >= 0 && slot < GetCount() ? m_values[static_cast<size_t>(slot)].get() : nullptr;
    }

    // Typed getters for the writers: the first value of the name when it has the getter's type,
    // else the default. There is no conversion between types.
    int32_t GetHeaderLong(std::string_view name, int32_t defaultValue) const;
    int16_t GetHeaderShort(std::string_view name, int16_t defaultValue) const;
    double GetHeaderReal(std::string_view name, double defaultValue) const;
    // A 16-bit value holds the reference code and its "H:" tag the handle's bytes; any other
    // value gives the empty handle.
    CDwgHandle GetHeaderHandle(std::string_view name) const;
    // The value as the DXF HEADER writes it, or the default when the value is missing, kept out
    // of DXF ("NOOUT", "UNKNOWN") or a handle that names no table record. Reals take realDigits
    // decimals.
    std::string GetHeaderDxfText(std::string_view name, std::string_view defaultText,
                                 const DwgRecordLookup& records, int realDigits) const;

private:
    int FindFrom(int start, std::string_view name) const;

    std::vector<std::unique_ptr<CDwgHeaderValue>> m_values;
};

} // namespace dwg
