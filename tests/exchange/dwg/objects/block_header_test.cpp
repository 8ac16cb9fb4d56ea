// The layouts that block records make for their "ACAD_LAYOUTSELFREF" extension-dictionary
// entries: names and tab orders by block name, the ACAD_LAYOUT entries, and what is removed.

#include "exchange/dwg/objects/block_header.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/layouts.h"
#include "tests/exchange/dwg/database/fake_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using dwg::CDwgBlockHeader;
using dwg::CDwgDatabase;
using dwg::CDwgDictionary;
using dwg::CDwgLayout;
using dwg_test::Handle;

namespace {

constexpr int HardOwner = dwg::HandleCodeHardOwner;
// "Layout" in half-width katakana, code page 932.
const std::string LayoutStem = "\xDA\xB2\xB1\xB3\xC4";

// A database with a handle seed of 0x100, the root dictionary 0x0C and, when wanted, its
// ACAD_LAYOUT dictionary 0x1A.
class LayoutCreation : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed 0x100 lies above every handle the tests hand out themselves: the highest is
        // entry 0x98, from 0x70 + 5 * 8 for the sixth record. A handle drawn from the seed for a
        // new layout therefore cannot meet one already in use.
        database.headerVars.AddText("HANDSEED", "100");
        database.headerVars.AddShort("HANDSEED ORG", 0, "G:5,H:100");
        root = AddDictionary(0x0C, 0);
    }

    // The database owns the dictionary from AddObject on; the returned pointer does not own it and
    // dangles once the object is removed. A parent of 0 leaves parentRef unset, which is how the
    // root is made.
    CDwgDictionary* AddDictionary(uint64_t handle, uint64_t parent) {
        auto dictionary = std::make_unique<CDwgDictionary>();
        dictionary->ownHandle = Handle(handle);
        if (parent != 0) {
            dictionary->parentRef = Handle(parent, dwg::HandleCodeSoftPointer);
        }
        return static_cast<CDwgDictionary*>(database.AddObject(std::move(dictionary)));
    }

    // Name and handle lists are matched by position, so the name is appended together with its
    // handle. The case without ACAD_LAYOUT leaves this call out, and layouts stays null there.
    void AddLayoutDictionary() {
        layouts = AddDictionary(0x1A, 0x0C);
        root->entries.AddName("ACAD_LAYOUT");
        root->entries.handles.AppendCopy(Handle(0x1A, dwg::HandleCodeSoftOwner));
    }

    // A block record 0x40 + n named by its BLOCK entity, whose extension dictionary holds the
    // entries given, each naming an object the dictionary owns.
    CDwgBlockHeader* AddRecord(uint64_t n, const std::string& blockName,
                               const std::vector<std::string>& entries) {
        // The handle ranges keep apart while n stays below 16 and a record has at most eight
        // entries: n = 2 gives record 0x42, block 0x52, dictionary 0x62 and entries from 0x80 on.
        auto block = std::make_unique<dwg::CDwgBlock>();
        block->ownHandle = Handle(0x50 + n);
        block->name = blockName;
        database.AddObject(std::move(block));
        // The record joins the database before it has a handle, unlike the other objects here, so
        // InsertSorted has to follow once the handle is set.
        auto* record =
            static_cast<CDwgBlockHeader*>(database.AddObject(std::make_unique<CDwgBlockHeader>()));
        record->ownHandle = Handle(0x40 + n);
        database.InsertSorted(record);
        // Nothing here sets a name on the record itself. The block name can reach the layout only
        // through this reference to the BLOCK entity.
        record->handles.AppendCopy(Handle(0x50 + n, HardOwner));
        CDwgDictionary* xdictionary = AddDictionary(0x60 + n, 0x40 + n);
        record->xdictionaryRef = Handle(0x60 + n, HardOwner);
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint64_t handle = 0x70 + n * 8 + i;
            auto* entry = database.AddObject(
                std::make_unique<dwg_test::FakeObject>(dwg::DwgTypeXRecord, handle));
            xdictionary->AddOwnedObject(entry);
            xdictionary->entries.AddName(entries[i]);
            xdictionary->entries.handles.AppendCopy(Handle(handle, dwg::HandleCodeSoftOwner));
        }
        xdictionary->entries.count = static_cast<int32_t>(entries.size());
        return record;
    }

    CDwgDatabase database;
    CDwgDictionary* root = nullptr;
    CDwgDictionary* layouts = nullptr;
};

struct NameCase {
    const char* blockName;
    std::string layoutName;
    int16_t tabOrder;
    int16_t plotLayoutFlags;
    int16_t plotType;
};

TEST_F(LayoutCreation, LayoutNamesAndTabOrdersFollowTheBlockNames) {
    AddLayoutDictionary();
    // A number after *Paper_Space appears in the layout name raised by 2: 0 gives 2 and 7 gives 9.
    // The bare name gives 1, and a tail that is no number gives 2. The tab order does not follow
    // the number, staying at 2 for 7 as well. Block names are matched without regard to case, and
    // a block that is neither model nor paper space gets an empty layout name.
    const std::vector<NameCase> cases = {
        {"*Model_Space", "Model", 0, 1712, 0},
        {"*Paper_Space", LayoutStem + "1", 1, 688, 5},
        {"*Paper_Space0", LayoutStem + "2", 2, 688, 5},
        {"*PAPER_SPACE7", LayoutStem + "9", 2, 688, 5},
        {"*Paper_SpaceX", LayoutStem + "2", 2, 688, 5},
        {"WALLS", "", 0, 688, 5},
    };
    uint64_t n = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.blockName);
        // From here on n is one past the record, which is why the look-ups below use n - 1.
        CDwgBlockHeader* record = AddRecord(n++, c.blockName, {"ACAD_LAYOUTSELFREF"});
        ASSERT_EQ(record->PostLoad(), 1);
        const auto* layout =
            dynamic_cast<const CDwgLayout*>(database.FindByHandle(record->layoutRef));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(record->layoutRef.GetCode(), dwg::HandleCodeHardPointer);
        EXPECT_EQ(layout->typeNumber, dwg::DwgTypeLayout);
        EXPECT_EQ(layout->layoutName, c.layoutName);
        EXPECT_EQ(layout->tabOrder, c.tabOrder);
        EXPECT_EQ(layout->plotLayoutFlags, c.plotLayoutFlags);
        EXPECT_EQ(layout->plotType, c.plotType);
        EXPECT_EQ(layout->scaleType, 16);
        EXPECT_EQ(layout->paperSpaceBlockRef.Compare(record->ownHandle), 0);
        EXPECT_EQ(layout->GetOwnerHandle().ToUInt64(), 0x1Au);
        EXPECT_EQ(layout->reactorCount, 1);
        EXPECT_EQ(layouts->GetEntryName(layouts->GetEntryCount() - 1), c.layoutName);
        EXPECT_EQ(layouts->GetEntryHandle(layouts->GetEntryCount() - 1).Compare(layout->ownHandle),
                  0);
        EXPECT_EQ(database.FindByHandle(Handle(0x70 + (n - 1) * 8)), nullptr)
            << "the self-reference object is gone";
        EXPECT_EQ(database.FindByHandle(Handle(0x60 + n - 1)), nullptr)
            << "the emptied extension dictionary is gone";
        // The cleared reference keeps its hard-owner code and loses only its bytes.
        EXPECT_EQ(record->xdictionaryRef.GetByteCount(), 0);
        EXPECT_EQ(record->xdictionaryRef.GetCode(), HardOwner);
        // The first call took away the self-reference entry that asks for a layout, so a repeated
        // call finds no work and returns 0 instead of 1.
        EXPECT_EQ(record->PostLoad(), 0) << "nothing left to make";
    }
    EXPECT_EQ(layouts->GetEntryCount(), static_cast<int>(cases.size()));
}

TEST_F(LayoutCreation, OtherEntriesKeepTheExtensionDictionary) {
    AddLayoutDictionary();
    // The entry is found although its name is in lower case. It is the second one, so its object
    // is 0x71, while the KEEP object 0x70 and the dictionary have to survive.
    CDwgBlockHeader* record = AddRecord(0, "*Paper_Space", {"KEEP", "acad_layoutselfref"});
    ASSERT_EQ(record->PostLoad(), 1);
    const auto* xdictionary =
        static_cast<const CDwgDictionary*>(database.FindByHandle(Handle(0x60)));
    ASSERT_NE(xdictionary, nullptr);
    EXPECT_EQ(xdictionary->GetEntryCount(), 1);
    EXPECT_EQ(xdictionary->GetEntryName(0), "KEEP");
    EXPECT_EQ(xdictionary->GetEntryHandle(0).ToUInt64(), 0x70u);
    EXPECT_NE(database.FindByHandle(Handle(0x70)), nullptr);
    EXPECT_EQ(database.FindByHandle(Handle(0x71)), nullptr);
    EXPECT_EQ(record->PostLoad(), 0);
}

TEST_F(LayoutCreation, WithoutAnAcadLayoutDictionaryNothingIsMadeOrChanged) {
    CDwgBlockHeader* record = AddRecord(0, "*Paper_Space", {"ACAD_LAYOUTSELFREF"});
    // Counted after the set-up and before the call, so that a layout made without a dictionary to
    // hold it would show as a difference.
    const int objects = database.GetObjectCount();
    EXPECT_EQ(record->PostLoad(), 0);
    EXPECT_EQ(database.GetObjectCount(), objects);
    const auto* xdictionary =
        static_cast<const CDwgDictionary*>(database.FindByHandle(Handle(0x60)));
    ASSERT_NE(xdictionary, nullptr);
    EXPECT_EQ(xdictionary->GetEntryName(0), "ACAD_LAYOUTSELFREF");
    EXPECT_EQ(record->layoutRef.GetByteCount(), 0);
}

} // namespace
