/*
 * Works out the layer names for one save and puts them into the layer records for as long as the
 * guard lives. The constructor gathers name, drawing layer and rule number from the records, hands
 * the whole list to OutputLayerNames, and writes the results back by index. There a name goes
 * through the ASCII conversion, the version's character rule and MakeTableName before UniqueName
 * compares it with the names already given. Earlier layers thus win a clash, and the order of the
 * records decides who gets a suffix.
 */
#include "exchange/dwg/dxffile/layer_name_guard.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/text/exchange_text_converter.h"

#include <algorithm>
#include <unordered_set>

namespace dwg {
namespace {

constexpr size_t MaxNameInput = 31;
// Leaves four of the 31 bytes for a suffix such as "_123", which ValidLayerName appends after a
// replacement.
constexpr size_t MaxNameInputAfterReplacement = 27;
// R2000; the versions below it (R13, R14) refuse many names.
constexpr int FirstVersionWithLongNames = 2;
// What R2000 and later refuse in a layer name (besides control characters).
constexpr std::string_view ForbiddenLayerCharacters = "<>/\\\":;?*|=`";

// Shift-JIS bytes that stand alone: ASCII and half-width katakana. Other bytes lead a pair, and
// the pair must be read together because a trail byte can equal an ASCII character such as the
// backslash.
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

// The name under the ASCII conversion: a name that lost double-byte characters to it is told
// apart by its drawing layer.
std::string AsciiLayerName(const LayerNameSource& layer) {
    bool doubleByte = false;
    std::string name = exchange::ExchangeTextConverter::ToDxfTextAscii(layer.name, &doubleByte);
    // Drawing layer 4 gets "_5". Layer 0 and records without a layer (-1) get no suffix here;
    // UniqueName still separates them if they clash.
    if (doubleByte && layer.drawingLayer > 0) {
        name += "_" + std::to_string(layer.drawingLayer + 1);
    }
    return name;
}

// name, or name with "_" and the number appended (and further numbers while that is taken too),
// kept within the version's name length.
std::string UniqueName(const std::string& name, int number, const CDxfStream& stream,
                       const std::unordered_set<std::string>& taken) {
    std::string candidate = name;
    // With number 3 and "WALL" taken, this tries "WALL_3", then "WALL_3_1", "WALL_3_2" and so on.
    // The keys in taken are upper case, so the candidate must be raised too.
    for (int attempt = 0; taken.contains(CDxfStream::ToUpper(candidate)); ++attempt) {
        const std::string suffix =
            "_" + std::to_string(number) + (attempt > 0 ? "_" + std::to_string(attempt) : "");
        // The name is cut, not the suffix, since the suffix is what makes the result unique.
        const std::string base = stream.GetVersion() < FirstVersionWithLongNames &&
                                         name.size() + suffix.size() > CDxfStream::TableNameLimit
                                     ? CutToBytes(name, CDxfStream::TableNameLimit - suffix.size())
                                     : name;
        candidate = base + suffix;
    }
    return candidate;
}

// The old versions' rule makes valid the names of the drawing's layers, numbered by their first
// place among them; 0 for any other layer.
int ValidNumber(const CDwgDatabase& database, const CDwgLayerTableRecord& layer) {
    // The two lists are read in parallel, so the shorter one bounds the index.
    const size_t count = std::min(database.layerRecords.size(), database.layerNames.size());
    for (size_t i = 0; i < count; ++i) {
        if (database.layerRecords[i] == &layer && !database.layerNames[i].empty()) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

} // namespace

ValidTableName MakeValidTableName(std::string_view name, int16_t flags) {
    ValidTableName result;
    for (size_t i = 0; i < name.size();) {
        // The limit counts bytes read from the input, not bytes written: a refused pair uses two
        // and yields one "_".
        const size_t limit = result.replaced ? MaxNameInputAfterReplacement : MaxNameInput;
        const auto c = static_cast<unsigned char>(name[i]);
        const bool doubleByte = !IsSingleByte(c) && i + 1 < name.size();
        if (i >= limit) {
            break;
        }
        if (!doubleByte) {
            // A lead byte at the very end has no trail byte, so it arrives here and becomes "_".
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

std::string ValidLayerName(std::string_view name, int16_t flags, int number) {
    ValidTableName valid = MakeValidTableName(name, flags);
    if (valid.replaced) {
        // "A/B" with number 5 gives "A_B_5", while "A:B" with number 6 gives "A_B_6".
        valid.name += "_" + std::to_string(number);
    }
    return std::move(valid.name);
}

std::vector<std::string> OutputLayerNames(const std::vector<LayerNameSource>& layers, int version,
                                          int16_t flags) {
    const bool ascii = (flags & TableNameNoDoubleByte) != 0;
    CDxfStream stream;
    stream.SetVersion(version);
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerNameSource& layer = layers[i];
        std::string name = ascii ? AsciiLayerName(layer) : layer.name;
        if (version >= FirstVersionWithLongNames) {
            name = CDxfStream::ReplaceNameCharacters(name, ForbiddenLayerCharacters);
        } else if (layer.validNumber != 0) {
            name = ValidLayerName(name, flags, layer.validNumber);
        }
        const int number =
            layer.drawingLayer >= 0 ? layer.drawingLayer + 1 : static_cast<int>(i) + 1;
        // Uniqueness is tested last, because each earlier step can make two different names equal.
        names.push_back(UniqueName(stream.MakeTableName(name), number, stream, taken));
        taken.insert(CDxfStream::ToUpper(names.back()));
    }
    return names;
}

LayerNameGuard::LayerNameGuard(CDwgDatabase& database, int version) {
    TypeIterator iterator{0, DwgTypeLayer};
    std::vector<LayerNameSource> sources;
    for (CDwgObject* object = database.FirstOfType(iterator); object != nullptr;
         object = database.NextOfType(iterator)) {
        if (auto* layer = dynamic_cast<CDwgLayerTableRecord*>(object)) {
            // Saved and gathered in the same branch, so index i means the same layer in m_saved,
            // sources and names.
            m_saved.emplace_back(layer, layer->head.name);
            sources.push_back(
                {layer->head.name, layer->drawingLayer, ValidNumber(database, *layer)});
        }
    }
    // No record changes until all names exist. If this throws, the destructor will not run, but
    // there is nothing to restore.
    std::vector<std::string> names = OutputLayerNames(sources, version, database.textConversion);
    for (size_t i = 0; i < names.size(); ++i) {
        m_saved[i].first->head.name = std::move(names[i]);
    }
}

LayerNameGuard::~LayerNameGuard() {
    // The saved pointers are used here, so the records must outlive the guard.
    for (auto& [layer, name] : m_saved) {
        layer->head.name = std::move(name);
    }
}

} // namespace dwg
