// The search of the dictionary tree that the header fix-up takes the standard dictionaries from.
// The tree comes from a file: a dictionary may list itself, dictionaries may list each other in
// a cycle, and the tree may be deeper than the call stack would bear, so the walk keeps its own
// stack and searches each dictionary once.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <unordered_set>
#include <vector>

namespace dwg {
namespace {

constexpr std::string_view RootDictionaryName = "NAMEDOBJECT";

struct DictionaryFrame {
    const CDwgObject* dictionary;
    int nextEntry;
};

} // namespace

CDwgObject* CDwgDatabase::FindNamedDictionaryObject(std::string_view name) const {
    TypeIterator iterator{0, DwgTypeDictionary};
    CDwgObject* root = FirstOfType(iterator);
    while (root != nullptr && root->GetOwnerHandle().GetByteCount() != 0) {
        root = NextOfType(iterator);
    }
    if (root == nullptr || name == RootDictionaryName) {
        return root;
    }
    return FindInDictionaryTree(root, name);
}

// A dictionary searched once without a hit cannot give one when it is reached again: its entries
// were all compared, and every dictionary below it was searched or is still being searched.
// So skipping dictionaries already searched changes no result, ends cycles and keeps the work
// linear in the size of the tree.
CDwgObject* CDwgDatabase::FindInDictionaryTree(const CDwgObject* dictionary,
                                               std::string_view name) const {
    if (dictionary == nullptr) {
        return nullptr;
    }
    std::vector<DictionaryFrame> path{{dictionary, 0}};
    std::unordered_set<const CDwgObject*> searched{dictionary};
    while (!path.empty()) {
        DictionaryFrame& frame = path.back();
        if (frame.nextEntry >= frame.dictionary->GetEntryCount()) {
            path.pop_back();
            continue;
        }
        const int index = frame.nextEntry++;
        CDwgObject* entry = FindByHandle(frame.dictionary->GetEntryHandle(index));
        if (CDxfStream::ToUpper(frame.dictionary->GetEntryName(index)) == name) {
            return entry;
        }
        if (entry != nullptr && entry->typeNumber == DwgTypeDictionary &&
            searched.insert(entry).second) {
            path.push_back({entry, 0});
        }
    }
    return nullptr;
}

} // namespace dwg
