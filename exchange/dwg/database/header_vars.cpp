#include "exchange/dwg/database/header_vars.h"

#include "exchange/dwg/database/record_lookup.h"
#include "platform/number_text.h"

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

std::unique_ptr<CDwgHeaderValue> NewValue(std::string_view name, std::string_view tags, int code,
                                          DwgHeaderType type) {
    auto value = std::make_unique<CDwgHeaderValue>();
    value->name = name;
    value->tags = tags;
    value->groupCode = code;
    value->type = type;
    return value;
}

// The text after the first occurrence of key up to the next comma; "" when key is absent.
std::string_view TagValue(std::string_view tags, std::string_view key) {
    const size_t at = tags.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = tags.substr(at + key.size());
    return rest.substr(0, rest.find(','));
}

bool HasTag(std::string_view tags, std::string_view word) {
    return tags.find(word) != std::string_view::npos;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Two digits a byte from the left, an odd first digit alone; a bad first digit of a pair counts
// as 0, a bad second digit makes the byte 0. A lone zero byte is the empty handle.
std::vector<uint8_t> HandleBytesFromHex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    if (hex.size() % 2 == 1) {
        bytes.push_back(static_cast<uint8_t>(std::max(0, HexDigitValue(hex[0]))));
        pos = 1;
    }
    for (; pos + 1 < hex.size(); pos += 2) {
        const int high = std::max(0, HexDigitValue(hex[pos]));
        const int low = HexDigitValue(hex[pos + 1]);
        bytes.push_back(low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low));
    }
    if (bytes.size() == 1 && bytes[0] == 0) {
        bytes.clear();
    }
    return bytes;
}

// Integers right-aligned in six characters, wider when needed.
std::string FormatInt6(int value) {
    std::string text = std::to_string(value);
    if (text.size() < 6) {
        text.insert(0, 6 - text.size(), ' ');
    }
    return text;
}

// Fixed-point with the given decimals, trailing zeros removed but one decimal kept ("1.0").
std::string FormatDxfReal(double value, int decimals) {
    std::string text = platform::FormatRealFixed(value, std::max(0, decimals));
    const size_t point = text.find('.');
    if (point == std::string::npos || text.find('e') != std::string::npos) {
        return text;
    }
    while (text.size() > point + 2 && text.back() == '0') {
        text.pop_back();
    }
    return text;
}

// A plain 16-bit value, or the name of the table record its handle tag points at.
std::string ShortDxfText(const CDwgHeaderValue& value, std::string_view defaultText,
                         const DwgRecordLookup& records) {
    if (!HasTag(value.tags, "H:")) {
        return FormatInt6(value.shortValue);
    }
    const std::string_view hex = TagValue(value.tags, "H:");
    const std::vector<uint8_t> bytes = HandleBytesFromHex(hex);
    CDwgHandle handle(value.shortValue);
    if (hex.empty() || handle.SetBytes(bytes) < 0) {
        return std::string(defaultText);
    }
    const auto record = records.FindRecord(handle);
    const bool named =
        record.has_value() && std::find(NamedTableRecordTypes.begin(), NamedTableRecordTypes.end(),
                                        record->typeNumber) != NamedTableRecordTypes.end();
    return named ? record->name : std::string(defaultText);
}

} // namespace

CDwgHeaderVars::CDwgHeaderVars() {
    Clear();
}

// The store grows geometrically: a DXF header is outside input, and growing by a fixed step
// would make a huge one quadratic to load.
int CDwgHeaderVars::Append(std::unique_ptr<CDwgHeaderValue> value) {
    m_values.push_back(std::move(value));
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

int CDwgHeaderVars::FindFrom(int start, std::string_view name) const {
    for (int i = std::max(0, start); i < GetCount(); ++i) {
        const CDwgHeaderValue* value = m_values[static_cast<size_t>(i)].get();
        if (value != nullptr && value->name == name) {
            return i;
        }
    }
    return -1;
}

CDwgHeaderValue* CDwgHeaderVars::Find(std::string_view name) {
    const int slot = FindFrom(0, name);
    return slot >= 0 ? m_values[static_cast<size_t>(slot)].get() : nullptr;
}

const CDwgHeaderValue* CDwgHeaderVars::Find(std::string_view name) const {
    const int slot = FindFrom(0, name);
    return slot >= 0 ? m_values[static_cast<size_t>(slot)].get() : nullptr;
}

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
    m_values.clear();
    m_values.shrink_to_fit();
    m_values.reserve(InitialSlots);
}

int32_t CDwgHeaderVars::GetHeaderLong(std::string_view name, int32_t defaultValue) const {
    const CDwgHeaderValue* value = Find(name);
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
    if (value == nullptr || value->type != DwgHeaderType::Short) {
        return CDwgHandle();
    }
    CDwgHandle handle(value->shortValue);
    handle.SetBytes(HandleBytesFromHex(TagValue(value->tags, "H:")));
    return handle;
}

std::string CDwgHeaderVars::GetHeaderDxfText(std::string_view name, std::string_view defaultText,
                                             const DwgRecordLookup& records, int realDigits) const {
    const CDwgHeaderValue* value = Find(name);
    if (value == nullptr || value->tags == "UNKNOWN" || HasTag(value->tags, "NOOUT")) {
        return std::string(defaultText);
    }
    switch (value->type) {
    case DwgHeaderType::Text:
        return value->text;
    case DwgHeaderType::Real:
        return FormatDxfReal(value->real, realDigits);
    case DwgHeaderType::Long:
        return FormatInt6(value->longValue);
    case DwgHeaderType::Short:
        return ShortDxfText(*value, defaultText, records);
    }
    return std::string(defaultText);
}

} // namespace dwg
