/*
 * Keeps header variables in insertion order and finds them again by a linear search on the exact
 * name. The Add overloads build a typed value and pass it to Append; lookups go through FindFrom,
 * so the getters see the first value of a name and fall back on the caller's default. A handle is
 * stored as a 16-bit reference code plus its bytes as hexadecimal text in the "H:" tag.
 * GetHeaderHandle rebuilds the handle from these two, and GetHeaderDxfText turns it into a record
 * name through the lookup it is given.
 */
#include "exchange/dwg/database/header_vars.h"

#include "exchange/dwg/database/record_lookup.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <algorithm>
#include <array>

namespace dwg {
namespace {

// Type numbers of the table records whose names a handle-valued variable is written as.
constexpr std::array<int, 10> NamedTableRecordTypes = {
    51, // LAYER
    53, // STYLE
    57, // LTYPE
    61, // VIEW
    63, // UCS
    65, // VPORT
    67, // APPID
    69, // DIMSTYLE
    71, // VP_ENT_HDR
    73, // MLINESTYLE
};

// Fills in what every type shares. The caller must then set the one value member that matches
// type, since the getters read that member alone.
std::unique_ptr<CDwgHeaderValue> NewValue(std::string_view name, std::string_view tags, int code,
                                          DwgHeaderType type) {
    auto value = std::make_unique<CDwgHeaderValue>();
    value->name = name;
    value->tags = tags;
    value->groupCode = code;
    value->type = type;
    return value;
}

// A plain 16-bit value, or the name of the table record its handle tag points at.
std::string ShortDxfText(const CDwgHeaderValue& value, std::string_view defaultText,
                         const DwgRecordLookup& records) {
    // Without an "H:" tag the 16-bit value is an ordinary number; with one it is a handle's
    // reference code and must not be written out as a number.
    if (!CDxfStream::HasTag(value.tags, "H:")) {
        return CDxfStream::FormatInt(value.shortValue);
    }
    const std::string hex = CDxfStream::GetTagValue(value.tags, "H:");
    std::vector<uint8_t> bytes;
    CDxfStream::HexToByteArray(hex, bytes);
    CDwgHandle handle(value.shortValue);
    // A tag without digits, or with bytes the handle refuses, gives the default before any record
    // is looked up.
    if (hex.empty() || handle.SetBytes(bytes) < 0) {
        return std::string(defaultText);
    }
    const auto record = records.FindRecord(handle);
    // Finding an object is not enough: its type must be in the list. A handle to a LINE (19) or a
    // block record (49) is found but still gives the default.
    const bool named =
        record.has_value() && std::find(NamedTableRecordTypes.begin(), NamedTableRecordTypes.end(),
                                        record->typeNumber) != NamedTableRecordTypes.end();
    return named ? record->name : std::string(defaultText);
}

} // namespace

CDwgHeaderVars::CDwgHeaderVars() {
    // Clear also reserves the first slots, so a new store and a cleared one start alike.
    Clear();
}

// The store grows geometrically: a DXF header is outside input, and growing by a fixed step
// would make a huge one quadratic to load.
int CDwgHeaderVars::Append(std::unique_ptr<CDwgHeaderValue> value) {
    m_values.push_back(std::move(value));
    // The count is one more than the slot just filled: the first value returns 1 and sits in slot
    // 0.
    return GetCount();
}

int CDwgHeaderVars::AddReal(std::string_view name, double value) {
    return AddReal(name, value, {});
}

int CDwgHeaderVars::AddReal(std::string_view name, double value, std::string_view tags) {
    auto entry = NewValue(name, tags, 0, DwgHeaderType::Real);
    entry->real = value;
    return Append(std::move(entry));
}

// The overloads that begin with a code record the group code and leave the tags empty; those that
// begin with the name do the reverse and leave the code 0.
int CDwgHeaderVars::AddReal(int code, std::string_view name, double value) {
    auto entry = NewValue(name, {}, code, DwgHeaderType::Real);
    entry->real = value;
    return Append(std::move(entry));
}

int CDwgHeaderVars::AddLong(std::string_view name, int32_t value) {
    return AddLong(name, value, {});
}

int CDwgHeaderVars::AddLong(std::string_view name, int32_t value, std::string_view tags) {
    auto entry = NewValue(name, tags, 0, DwgHeaderType::Long);
    entry->longValue = value;
    return Append(std::move(entry));
}

int CDwgHeaderVars::AddLong(int code, std::string_view name, int32_t value) {
    auto entry = NewValue(name, {}, code, DwgHeaderType::Long);
    entry->longValue = value;
    return Append(std::move(entry));
}

int CDwgHeaderVars::AddShort(std::string_view name, int16_t value) {
    return AddShort(name, value, {});
}

// This overload can store a handle: value 5 with the tag "H:1F" is reference code 5 and the single
// byte 1F, which GetHeaderHandle reads back.
int CDwgHeaderVars::AddShort(std::string_view name, int16_t value, std::string_view tags) {
    auto entry = NewValue(name, tags, 0, DwgHeaderType::Short);
    entry->shortValue = value;
    return Append(std::move(entry));
}

int CDwgHeaderVars::AddShort(int code, std::string_view name, int16_t value) {
    auto entry = NewValue(name, {}, code, DwgHeaderType::Short);
    entry->shortValue = value;
    return Append(std::move(entry));
}

int CDwgHeaderVars::AddText(std::string_view name, std::string_view text) {
    return AddText(name, text, {});
}

int CDwgHeaderVars::AddText(std::string_view name, std::string_view text, std::string_view tags) {
    auto entry = NewValue(name, tags, 0, DwgHeaderType::Text);
    entry->text = text;
    return Append(std::move(entry));
}

int CDwgHeaderVars::AddText(int code, std::string_view name, std::string_view text) {
    auto entry = NewValue(name, {}, code, DwgHeaderType::Text);
    entry->text = text;
    return Append(std::move(entry));
}

// A negative start counts as 0, and a start at or past the end finds nothing. Empty slots are
// skipped.
int CDwgHeaderVars::FindFrom(int start, std::string_view name) const {
    for (int i = std::max(0, start); i < GetCount(); ++i) {
        const CDwgHeaderValue* value = m_values[static_cast<size_t>(i)].get();
        if (value != nullptr && value->name == name) {
            return i;
        }
    }
    return -1;
}

// The pointer stays good while further values are appended, because each value has its own
// allocation and only the vector's pointers move. Clear ends its life.
CDwgHeaderValue* CDwgHeaderVars::Find(std::string_view name) {
    const int slot = FindFrom(0, name);
    return slot >= 0 ? m_values[static_cast<size_t>(slot)].get() : nullptr;
}

const CDwgHeaderValue* CDwgHeaderVars::Find(std::string_view name) const {
    const int slot = FindFrom(0, name);
    return slot >= 0 ? m_values[static_cast<size_t>(slot)].get() : nullptr;
}

// For a point stored in slots 4, 5 and 6, this call returns slot 4 and sets position to 5; two
// calls of FindNext return the others and leave 7, and the next one gives null.
CDwgHeaderValue* CDwgHeaderVars::FindFirst(int& position, std::string_view name) {
    position = 0;
    return FindNext(position, name);
}

CDwgHeaderValue* CDwgHeaderVars::FindNext(int& position, std::string_view name) {
    const int slot = FindFrom(position, name);
    if (slot < 0) {
        position = GetCount();
        return nullptr;
    }
    position = slot + 1;
    return m_values[static_cast<size_t>(slot)].get();
}

void CDwgHeaderVars::Clear() {
    // Clearing a vector keeps its capacity, so the shrink request comes before the reserve to let
    // go of the room a large header took.
    m_values.clear();
    m_values.shrink_to_fit();
    m_values.reserve(InitialSlots);
}

int32_t CDwgHeaderVars::GetHeaderLong(std::string_view name, int32_t defaultValue) const {
    const CDwgHeaderValue* value = Find(name);
    // A value stored with AddShort is not widened here: it gives the default, even though it would
    // fit.
    return value != nullptr && value->type == DwgHeaderType::Long ? value->longValue : defaultValue;
}

int16_t CDwgHeaderVars::GetHeaderShort(std::string_view name, int16_t defaultValue) const {
    const CDwgHeaderValue* value = Find(name);
    return value != nullptr && value->type == DwgHeaderType::Short ? value->shortValue
                                                                   : defaultValue;
}

double CDwgHeaderVars::GetHeaderReal(std::string_view name, double defaultValue) const {
    const CDwgHeaderValue* value = Find(name);
    return value != nullptr && value->type == DwgHeaderType::Real ? value->real : defaultValue;
}

CDwgHandle CDwgHeaderVars::GetHeaderHandle(std::string_view name) const {
    const CDwgHeaderValue* value = Find(name);
    // Only 16-bit values can carry a handle, so a text or real of that name gives the empty handle
    // even if its tags hold "H:".
    if (value == nullptr || value->type != DwgHeaderType::Short) {
        return CDwgHandle();
    }
    std::vector<uint8_t> bytes;
    CDxfStream::HexToByteArray(CDxfStream::GetTagValue(value->tags, "H:"), bytes);
    CDwgHandle handle(value->shortValue);
    handle.SetBytes(bytes);
    return handle;
}

std::string CDwgHeaderVars::GetHeaderDxfText(std::string_view name, std::string_view defaultText,
                                             const DwgRecordLookup& records, int realDigits) const {
    const CDwgHeaderValue* value = Find(name);
    // "UNKNOWN" must be the whole tag string, while "NOOUT" may stand among other tags. The other
    // typed getters ignore both, so such a value can still be read through them.
    if (value == nullptr || value->tags == "UNKNOWN" || CDxfStream::HasTag(value->tags, "NOOUT")) {
        return std::string(defaultText);
    }
    switch (value->type) {
    case DwgHeaderType::Text:
        return value->text;
    case DwgHeaderType::Real:
        return FormatRealTrimmed(value->real, realDigits);
    case DwgHeaderType::Long:
        return CDxfStream::FormatInt(value->longValue);
    case DwgHeaderType::Short:
        return ShortDxfText(*value, defaultText, records);
    }
    // Reached only if type holds none of the four enumerators.
    return std::string(defaultText);
}

} // namespace dwg
