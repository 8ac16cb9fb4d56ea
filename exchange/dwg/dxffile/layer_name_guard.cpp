#include "exchange/dwg/dxffile/layer_name_guard.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_records.h"

namespace dwg {
namespace {

constexpr size_t MaxNameInput = 31;
constexpr size_t MaxNameInputAfterReplacement = 27;

bool IsSingleByte(unsigned char c) {
    return c < 0x80 || (c >= 0xA0 && c <= 0xDF) || c == 0xFF;
}

bool IsNameCharacter(unsigned char c) {
    return c == '$' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

// Double-byte characters that the old versions take in names: full-width digits and letters,
// kana, and the kanji rows.
bool IsNameDoubleByte(unsigned char lead, unsigned char trail) {
    return (lead == 0x82 && trail >= 0x4F && trail <= 0xF1) ||
           (lead == 0x83 && trail >= 0x40 && trail <= 0x96) || (lead == 0x88 && trail > 0x9E) ||
           (lead >= 0x89 && lead <= 0xEF);
}

} // namespace

ValidTableName MakeValidTableName(std::string_view name, int16_t flags) {
    ValidTableName result;
    for (size_t i = 0; i < name.size();) {
        const size_t limit = result.replaced ? MaxNameInputAfterReplacement : MaxNameInput;
        const auto c = static_cast<unsigned char>(name[i]);
        const bool doubleByte = !IsSingleByte(c) && i + 1 < name.size();
        if (i >= limit) {
            break;
        }
        if (!doubleByte) {
            const bool kept = IsSingleByte(c) && IsNameCharacter(c);
            result.name += kept ? name[i] : '_';
            result.replaced |= !kept;
            ++i;
            continue;
        }
        const auto trail = static_cast<unsigned char>(name[i + 1]);
        if ((flags & TableNameNoDoubleByte) == 0 && IsNameDoubleByte(c, trail)) {
            result.name.append(name.substr(i, 2));
        } else {
            result.name += '_';
            result.replaced = true;
        }
        i += 2;
    }
    return result;
}

LayerNameGuard::LayerNameGuard(CDwgDatabase& database, bool active) {
    if (!active) {
        return;
    }
    TypeIterator iterator{0, DwgTypeLayer};
    for (CDwgObject* object = database.FirstOfType(iterator); object != nullptr;
         object = database.NextOfType(iterator)) {
        if (auto* layer = dynamic_cast<CDwgLayerTableRecord*>(object)) {
            m_saved.emplace_back(layer, layer->head.name);
        }
    }
    database.SanitizeLayerNames(database.textConversion);
}

LayerNameGuard::~LayerNameGuard() {
    for (auto& [layer, name] : m_saved) {
        layer->head.name = std::move(name);
    }
}

} // namespace dwg
