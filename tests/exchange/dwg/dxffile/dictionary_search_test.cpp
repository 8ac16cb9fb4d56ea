/*
 * Checks the search for a named entry through a tree of dictionaries, on small databases of fake
 * objects. Each test fills a database with AddDictionary and Add, then searches from the root with
 * FindNamedDictionaryObject or from a chosen dictionary with FindInDictionaryTree. Entries hold
 * bare handles, so a dictionary can be added before the objects it lists, and can list a handle
 * that no object has. HandleOf turns a result into a number, with 0 for null.
 */
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/exchange/dwg/database/fake_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgObject;
using dwg_test::Add;
using dwg_test::FakeObject;

namespace {

using Entries = std::vector<std::pair<std::string, uint64_t>>;

FakeObject* AddDictionary(CDwgDatabase& database, uint64_t handle, Entries entries,
                          uint64_t owner = 0) {
    FakeObject* dictionary = Add(database, dwg::DwgTypeDictionary, handle);
    dictionary->entries = std::move(entries);
    if (owner != 0) {
        dictionary->owner = dwg_test::Handle(owner);
    }
    return dictionary;
}

uint64_t HandleOf(const CDwgObject* object) {
    return object != nullptr ? object->ownHandle.ToUInt64() : 0;
}

TEST(DictionarySearch, FindsEntriesDepthFirstBelowTheRoot) {
    CDwgDatabase database;
    // A dictionary that has an owner comes first in the store but is not the root.
    AddDictionary(database, 0x30, {{"ACAD_GROUP", 0x31}}, 0x40);
    // The search goes into an entry's dictionary before it looks at the next entry. For ACAD_GROUP
    // it enters SUB (0x20), finds "acad_group" there and ends with 0x22, so the root's own 0xD is
    // not reached.
    AddDictionary(database, 0xC, {{"SUB", 0x20}, {"ACAD_GROUP", 0xD}, {"LOST", 0x99}});
    AddDictionary(database, 0x20, {{"Nested", 0x21}, {"acad_group", 0x22}, {"SHAPES", 0x23}}, 0xC);
    AddDictionary(database, 0x23, {{"ACAD_MLINESTYLE", 0x24}}, 0x20);
    Add(database, dwg::DwgTypeXRecord, 0x21);
    Add(database, dwg::DwgTypeGroup, 0x22);
    Add(database, dwg::DwgTypeGroup, 0xD);
    Add(database, dwg::DwgTypeMLineStyle, 0x24);

    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"NAMEDOBJECT", 0xC},      // the root itself
        {"SUB", 0x20},             // an entry of the root
        {"ACAD_GROUP", 0x22},      // the nested entry comes before the root's own
        {"NESTED", 0x21},          // entry names compare upper-cased
        {"ACAD_MLINESTYLE", 0x24}, // two levels down
        {"LOST", 0},               // a hit whose handle names nothing gives null
        {"MISSING", 0},
    };
    for (const auto& [name, handle] : cases) {
        EXPECT_EQ(HandleOf(database.FindNamedDictionaryObject(name)), handle) << name;
    }
    EXPECT_EQ(HandleOf(database.FindInDictionaryTree(database.FindByHandle(dwg_test::Handle(0x23)),
                                                     "ACAD_MLINESTYLE")),
              0x24u);
    EXPECT_EQ(database.FindInDictionaryTree(nullptr, "SUB"), nullptr);
}

TEST(DictionarySearch, EndsWithNullWithoutARootAndOnCycles) {
    CDwgDatabase noRoot;
    AddDictionary(noRoot, 0x30, {{"ACAD_GROUP", 0x31}}, 0x40);
    Add(noRoot, dwg::DwgTypeGroup, 0x31);
    EXPECT_EQ(noRoot.FindNamedDictionaryObject("ACAD_GROUP"), nullptr);
    EXPECT_EQ(noRoot.FindNamedDictionaryObject("NAMEDOBJECT"), nullptr);

    CDwgDatabase selfListing;
    // Both entries lead back to the dictionary that holds them. The search must not enter it
    // again, yet must still go on to the second entry, or AGAIN would not be found.
    AddDictionary(selfListing, 0xC, {{"ME", 0xC}, {"AGAIN", 0xC}});
    EXPECT_EQ(selfListing.FindNamedDictionaryObject("ACAD_GROUP"), nullptr);
    EXPECT_EQ(HandleOf(selfListing.FindNamedDictionaryObject("AGAIN")), 0xCu);

    CDwgDatabase cycle;
    AddDictionary(cycle, 0xC, {{"A", 0x20}});
    AddDictionary(cycle, 0x20, {{"BACK", 0xC}, {"A", 0x20}}, 0xC);
    EXPECT_EQ(cycle.FindNamedDictionaryObject("ACAD_LAYOUT"), nullptr);
    EXPECT_EQ(HandleOf(cycle.FindNamedDictionaryObject("BACK")), 0xCu);
}

// Shared dictionaries are searched once, and a chain deeper than a call stack would bear is
// walked without recursion.
TEST(DictionarySearch, DeepAndSharedTreesEnd) {
    constexpr uint64_t Depth = 50000;
    CDwgDatabase deep;
    for (uint64_t i = 0; i < Depth; ++i) {
        // Each level lists the next one twice, so a walk that forgot what it had visited would
        // double its work at every level. The first dictionary has no owner and is the root;
        // number i is owned by 0xFF + i, the handle of number i - 1.
        AddDictionary(deep, 0x100 + i, {{"NEXT", 0x101 + i}, {"ALSO", 0x101 + i}},
                      i == 0 ? 0 : 0xFF + i);
    }
    Add(deep, dwg::DwgTypeGroup, 0x100 + Depth);
    EXPECT_EQ(deep.FindNamedDictionaryObject("ACAD_GROUP"), nullptr);
    FakeObject* last = static_cast<FakeObject*>(deep.FindByHandle(dwg_test::Handle(0xFF + Depth)));
    ASSERT_NE(last, nullptr);
    // The new entry stands behind NEXT and ALSO in the deepest dictionary, whose handle is 0x100 +
    // 49999, so a hit proves that the walk got through all 50000 levels.
    last->entries.emplace_back("ACAD_GROUP", 0x100 + Depth);
    EXPECT_EQ(HandleOf(deep.FindNamedDictionaryObject("ACAD_GROUP")), 0x100 + Depth);
}

} // namespace
