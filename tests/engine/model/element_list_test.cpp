/*
 * Tests the element list's storage: variable-length records packed into 64K pages, with an index
 * that finds a record by its number. Appending normalises a record, works out its visibility and
 * display cache and writes it at the current position; replacing writes in place and so can't
 * outgrow the record. The fixture installs a context before creating the list, since the
 * operations take the current list, active document and layer visibility from it. Several tests
 * add up record sizes by hand to reach the exact edge of a page or of the index.
 */
#include "engine/model/element_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/element_list_context.h"
#include "engine/model/element_side_tables.h"
#include "platform/byte_order.h"
#include "tests/support/element_records.h"

namespace model {
namespace {

using test_support::ArcRecord;
using test_support::BitmapRecord;
using test_support::LineRecord;

// A text takes 110 bytes plus its string and terminator, rounded up to an even length; the tests
// steer page filling through the string's length.
ElementRecord Text(std::string string) {
    return test_support::TextRecord(
        {.x = 10, .y = 20, .width = 4, .height = 5, .string = std::move(string)});
}

// The block id ties the element to an entry in GlobalBitmapBlocks, which is released when the
// element is cut from the list.
ElementRecord Bitmap(uint32_t blockId) {
    return BitmapRecord(10, 10, 50, 30, blockId);
}

class FakeDocument : public ModifiableDocument {
public:
    bool IsModified() const override { return m_modified; }
    void SetModified() override { m_modified = true; }
    bool m_modified = false;
};

// The default context, counting the Save button's enabling.
class RecordingContext : public DefaultElementListContext {
public:
    // Keeps the arguments, so a test can count the calls and check which range of buttons was
    // meant.
    void SetCommandButtonsEnabled(int first, int last, bool enable) override {
        m_enabled.push_back({first, last, enable});
    }
    struct Call {
        int first;
        int last;
        bool enable;
    };
    std::vector<Call> m_enabled;
};

class ElementListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context has to be in place before the list is created, because creation makes the
        // context report a ready list, and destruction takes that back.
        InstallElementListContext(&m_context);
        ASSERT_EQ(CreateElementList(m_list), &m_list);
        // Makes m_list the current list, which must keep up when a copy of its header begins a new
        // page.
        m_context.SetCurrentElementList(&m_list);
    }
    void TearDown() override {
        // Some tests destroy the list themselves, and a second destroy would fail. The context is
        // removed last because destroying the list still needs it.
        if (m_context.ElementListReady()) {
            DestroyElementList(m_list);
        }
        InstallElementListContext(nullptr);
    }

    // The record is passed by value, so changes that AppendElement makes to it don't reach the
    // test's own variable.
    int32_t Append(ElementRecord record) { return Append(m_list, record); }
    int32_t Append(ElementList& list, ElementRecord record) {
        int32_t before = list.recordCount;
        EXPECT_EQ(AppendElement(list, record), ListDone);
        // Returns the new record's number, or -1 if none was stored. The count has to be compared
        // because a refused record also gives ListDone.
        return list.recordCount == before + 1 ? before : -1;
    }
    // Builds a new iterator for each call, so it sees the index as it is now, even after growth.
    StoredElementRecord Stored(int32_t n) const { return CElementIterator(m_list).GetRecord(n); }
    // Which page the record lies in, and where.
    std::pair<uint32_t, uint32_t> Place(int32_t n) const {
        // Finds the page whose address range holds the record; the end is exclusive, so a record
        // at offset 0 of one page can't be taken for the end of another.
        const uint8_t* p = Stored(n).Bytes();
        for (uint32_t slot = 0; slot < m_list.pagesInUse; ++slot) {
            const uint8_t* page = m_list.pageTable[slot];
            if (p >= page && p < page + ElementPageBytes) {
                return {slot, static_cast<uint32_t>(p - page)};
            }
        }
        ADD_FAILURE() << "record " << n << " lies in no page";
        return {0, 0};
    }

    RecordingContext m_context;
    ElementList m_list;
};

TEST_F(ElementListTest, CreateSetsUpOnePageAndTheIndex) {
    EXPECT_EQ(m_list.recordCount, 0);
    EXPECT_EQ(m_list.pagesInUse, 1u);
    EXPECT_EQ(m_list.pageFill, 0);
    // The capacity is in bytes: 65536 bytes at 4 per entry make room for 16384 records.
    EXPECT_EQ(m_list.indexCapacity, 65536u);
    EXPECT_EQ(m_list.writePosition, m_list.pageTable[0]);
    EXPECT_EQ(m_list.pageTable[1], nullptr);
    EXPECT_TRUE(m_context.ElementListReady());

    // While one list is ready a second can't be created.
    ElementList second;
    EXPECT_EQ(CreateElementList(second), nullptr);
}

TEST_F(ElementListTest, OperationsFailWithoutAReadyList) {
    ASSERT_EQ(DestroyElementList(m_list), ListDone);
    EXPECT_EQ(m_list.pageTable, nullptr);
    ElementRecord line = LineRecord(1, 1, 2, 2);
    EXPECT_EQ(DestroyElementList(m_list), ListFailed);
    EXPECT_EQ(AppendElement(m_list, line), ListFailed);
    EXPECT_EQ(ReplaceElement(m_list, 0, line), ListFailed);
    EXPECT_EQ(ReadElement(m_list, 0, line), ListFailed);
    // Returns nothing to check, so the unchanged count has to show that it did no work.
    FreeBitmapElementsFrom(m_list, 0);
    EXPECT_EQ(m_list.recordCount, 0);
}

TEST_F(ElementListTest, StoredRecordsCarryVisibilityAndDisplayCache) {
    // A3 from the origin: 30000 / 420 units per mm in x, 21214 / 297 in y.
    const double sx = 30000.0 / 420.0;
    // Cached coordinates are products of these factors with the fraction cut off: y = 2.5 gives
    // 178.57 and is stored as 178.
    const double sy = 21214.0 / 297.0;
    ElementRecord text = Text("AB");
    text.text.spacing = 0.5;
    text.text.direction = -90;
    text.text.slant = 12.345;
    std::vector<uint8_t> block(40);
    uint32_t blockId = GlobalBitmapBlocks().Add(block);
    const int32_t line = Append(LineRecord(1.5, 2.5, 100, 200));
    const int32_t outside = Append(LineRecord(-10, -10, -5, -5));
    const int32_t arc = Append(ArcRecord(100, 100, 10, 20, 30, 45.678));
    const int32_t txt = Append(text);
    const int32_t bitmap = Append(Bitmap(blockId));

    EXPECT_EQ(Stored(line).VisibilityCode(), 0);
    LineDisplayCache l = Stored(line).LineCache();
    EXPECT_EQ(l.x1, static_cast<int16_t>(1.5 * sx));
    EXPECT_EQ(l.y1, static_cast<int16_t>(2.5 * sy));
    EXPECT_EQ(l.x2, static_cast<int16_t>(100 * sx));
    EXPECT_EQ(l.y2, static_cast<int16_t>(200 * sy));
    // Both ends lie below and left of the sheet's origin, so the line is marked 2, off the paper,
    // instead of 0.
    EXPECT_EQ(Stored(outside).VisibilityCode(), 2);

    // The arc was normalised before its cache was made: a quarter turn for a < b.
    EXPECT_EQ(Stored(arc).VisibilityCode(), 0);
    // With radii 10 and 20 the larger one becomes ra, so the shape is turned by -90 degrees and
    // the start moved by +90 to compensate. Angles are cached in hundredths of a degree: start 30
    // + 90 gives 12000, rotation -90 is brought to 270 and gives 27000, and the sweep of 45.678 is
    // cut to 4567.
    ArcDisplayCache a = Stored(arc).ArcCache();
    EXPECT_EQ(a.cx, static_cast<int16_t>(100 * sx));
    EXPECT_EQ(a.ra, static_cast<int16_t>(20 * sx));
    EXPECT_EQ(a.rb, static_cast<int16_t>(10 * sy));
    EXPECT_EQ(a.start, 12000);
    EXPECT_EQ(a.sweep, 4567);
    EXPECT_EQ(a.rotation, 27000);

    EXPECT_EQ(Stored(txt).VisibilityCode(), 0);
    // Text sizes are cached four times finer than coordinates: a width of 4 gives 4 * 71.43 * 4 =
    // 1142. The direction -90 is stored as 27000, and the slant 12.345 is cut to 1234.
    TextDisplayCache t = Stored(txt).TextCache();
    EXPECT_EQ(t.x, static_cast<int16_t>(10 * sx));
    EXPECT_EQ(t.width, static_cast<int32_t>(4 * sx * 4));
    EXPECT_EQ(t.height, static_cast<int32_t>(5 * sy * 4));
    EXPECT_EQ(t.spacingX, static_cast<int32_t>(0.5 * sx * 4));
    EXPECT_EQ(t.spacingY, static_cast<int32_t>(0.5 * sy * 4));
    EXPECT_EQ(t.direction, 27000);
    EXPECT_EQ(t.slant, 1234);

    // A bitmap gets code 1 even though it lies on the sheet, and its corners use the same cache
    // layout as a line.
    EXPECT_EQ(Stored(bitmap).VisibilityCode(), 1);
    EXPECT_EQ(Stored(bitmap).LineCache().x2, static_cast<int16_t>(50 * sx));
    // Two lines of 92 bytes, an arc of 130, a text of 110 plus "AB" with terminator and pad byte,
    // and a bitmap of 68.
    EXPECT_EQ(m_list.pageFill, 92 + 92 + 130 + 110 + 4 + 68);
}

TEST_F(ElementListTest, CacheSaturatesInsteadOfOverflowing) {
    ElementRecord text = Text("A");
    text.text.slant = 360000000010.0; // leans like 10 degrees, so the text stays on the paper
    int32_t n = Append(text);
    ASSERT_EQ(Stored(n).VisibilityCode(), 0);
    // In hundredths of a degree the slant would be about 3.6e13, far beyond 32 bits, so the
    // largest value is stored.
    EXPECT_EQ(Stored(n).TextCache().slant, INT32_MAX);
}

TEST_F(ElementListTest, PageFillsToExactly64K) {
    // 710 lines (65320 bytes) and a text whose stored length is 216 fill the page exactly.
    for (int i = 0; i < 710; ++i) {
        ASSERT_GE(Append(LineRecord(i * 0.1, 1, 2, 3)), 0);
    }
    ASSERT_EQ(m_list.pageFill, 65320);
    const std::string filling(105, 'F'); // 110 + 106
    const int32_t last = Append(Text(filling));
    EXPECT_EQ(m_list.pagesInUse, 1u);
    // A page may be filled to its last byte, and the fill count then reads 65536. The next page is
    // begun only when another record arrives.
    EXPECT_EQ(m_list.pageFill, 65536);
    EXPECT_EQ(Place(last), std::make_pair(0u, 65320u));

    const int32_t next = Append(LineRecord(5, 5, 6, 6));
    EXPECT_EQ(m_list.pagesInUse, 2u);
    EXPECT_EQ(Place(next), std::make_pair(1u, 0u));
    EXPECT_EQ(m_list.pageFill, 92);

    // Read back after the new page was begun, to show that the record ending on the last byte is
    // still whole.
    ElementRecord back;
    ASSERT_EQ(ReadElement(m_list, last, back), ListDone);
    EXPECT_EQ(back.text.string, filling);
    ASSERT_EQ(ReadElement(m_list, 709, back), ListDone);
    EXPECT_DOUBLE_EQ(back.line.x1, 70.9);
}

TEST_F(ElementListTest, RecordTwoBytesTooLongBeginsANewPage) {
    for (int i = 0; i < 710; ++i) {
        ASSERT_GE(Append(LineRecord(1, 1, 2, 2)), 0);
    }
    const int32_t text = Append(Text(std::string(106, 'G'))); // 110 + 108 = 65538 in all
    // Only 216 bytes were free and a record is never split, so they stay unused. The fill count
    // covers the new page alone.
    EXPECT_EQ(m_list.pagesInUse, 2u);
    EXPECT_EQ(Place(text), std::make_pair(1u, 0u));
    EXPECT_EQ(m_list.pageFill, 218);
}

TEST_F(ElementListTest, IndexGrowsAtThe16385thAppend) {
    for (int i = 0; i < 16384; ++i) {
        ASSERT_GE(Append(LineRecord(i % 400, 1, 2, 3)), 0);
    }
    EXPECT_EQ(m_list.indexCapacity, 65536u);
    // The raw address is kept across the index growth; comparing it later shows that only the
    // index was extended.
    const uint8_t* first = Stored(0).Bytes();
    Append(LineRecord(7, 7, 8, 8));
    EXPECT_EQ(m_list.recordCount, 16385);
    EXPECT_EQ(m_list.indexEntries, 16385);
    EXPECT_EQ(m_list.indexCapacity, 131072u);
    // Records never move, even when the index does.
    EXPECT_EQ(Stored(0).Bytes(), first);
    ElementRecord back;
    ASSERT_EQ(ReadElement(m_list, 16384, back), ListDone);
    EXPECT_EQ(back.line.x1, 7);
    ASSERT_EQ(ReadElement(m_list, 16383, back), ListDone);
    EXPECT_EQ(back.line.x1, 16383 % 400);
}

TEST_F(ElementListTest, IndexKeepsGrowingOneBlockAtATime) {
    // 49153 records need 196612 bytes of index, just over three blocks of 65536, so a fourth is
    // added.
    for (int i = 0; i < 3 * 16384 + 1; ++i) {
        ASSERT_GE(Append(LineRecord(i % 400, 1, 2, 3)), 0);
    }
    EXPECT_EQ(m_list.indexCapacity, 4u * 65536u);
    CElementIterator it(m_list);
    // Checks about fifty records spread over the list; n % 400 is the x value each was given, so
    // an index entry lost or shifted by growth would be noticed.
    for (int32_t n = 0; n < m_list.recordCount; n += 997) {
        ElementRecord back;
        it.GetRecord(n).ReadRecord(back);
        ASSERT_EQ(back.line.x1, n % 400) << n;
    }
}

TEST_F(ElementListTest, TextsArePaddedToEvenLengths) {
    const int32_t odd = Append(Text("AB"));   // 2 bytes and the NUL: one pad byte
    const int32_t even = Append(Text("ABC")); // 3 bytes and the NUL: no pad
    const int32_t after = Append(LineRecord(1, 1, 2, 2));
    EXPECT_EQ(Place(odd).second, 0u);
    // "AB" takes 110 + 2 + 1 = 113 bytes, padded to 114. "ABC" takes 114 without a pad, so the
    // line begins at 228.
    EXPECT_EQ(Place(even).second, 114u);
    EXPECT_EQ(Place(after).second, 228u);
    const uint8_t* p = Stored(odd).Bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 110), 4), std::string("AB\0\0", 4));
    // The string slot of the stored image holds no id.
    EXPECT_EQ(platform::LoadLe32(p + 76), 0u);
    EXPECT_EQ(Stored(even).Text(), "ABC");
}

TEST_F(ElementListTest, ReadKeepsTheCallersStringId) {
    // The string starts with two bytes above 0x7F, which must come back unaltered.
    Append(Text("\x82\xA0 kana"));
    ElementRecord back;
    // The stored image has no string id, so reading fills in the other fields and must leave this
    // one as the caller set it.
    back.text.stringId = 42;
    ASSERT_EQ(ReadElement(m_list, 0, back), ListDone);
    EXPECT_EQ(back.type, ElementType::Text);
    EXPECT_EQ(back.text.string, "\x82\xA0 kana");
    EXPECT_EQ(back.text.stringId, 42u);
    // The list has one record, so 1 is just past the end.
    EXPECT_EQ(ReadElement(m_list, 1, back), ListFailed);
    EXPECT_EQ(ReadElement(m_list, -1, back), ListFailed);
}

TEST_F(ElementListTest, ReplaceRules) {
    const int32_t text = Append(Text("abc"));
    const int32_t line = Append(LineRecord(1, 1, 2, 2));
    const int32_t arc = Append(ArcRecord(50, 50, 5, 5, 0, 90));
    const uint32_t fill = static_cast<uint32_t>(m_list.pageFill);
    ElementRecord back;

    // A text is rewritten in the space it already has: "abc" and its terminator take 4 bytes,
    // while "abcd" would need 5 and a pad. The shorter "xy" fits, and the records behind it don't
    // move.
    EXPECT_EQ(ReplaceElement(m_list, text, Text("abcd")), ListFailed);
    EXPECT_EQ(ReplaceElement(m_list, text, Text("xy")), ListDone);
    ASSERT_EQ(ReadElement(m_list, text, back), ListDone);
    EXPECT_EQ(back.text.string, "xy");
    EXPECT_EQ(Place(line).second, 114u);

    // A replacement must have the stored record's type and an existing number. A blank text or an
    // arc without sweep gives ListFailed here, where an append would give ListDone.
    EXPECT_EQ(ReplaceElement(m_list, line, ArcRecord(1, 1, 1, 1, 0, 90)), ListFailed);
    EXPECT_EQ(ReplaceElement(m_list, line, Text("a")), ListFailed);
    EXPECT_EQ(ReplaceElement(m_list, 3, LineRecord(0, 0, 1, 1)), ListFailed);
    EXPECT_EQ(ReplaceElement(m_list, text, Text("   ")), ListFailed);
    EXPECT_EQ(ReplaceElement(m_list, arc, ArcRecord(50, 50, 5, 5, 0, 0)), ListFailed);

    // A replaced record is normalised and its cache made again; only the state may change.
    ElementRecord moved = LineRecord(-20, -20, -10, -10);
    moved.state = StateDeletedInStep;
    EXPECT_EQ(ReplaceElement(m_list, line, moved), ListDone);
    EXPECT_EQ(Stored(line).State(), StateDeletedInStep);
    EXPECT_EQ(Stored(line).VisibilityCode(), 2);
    // Normalised as on append: 6 becomes the first radius and the start moves from 0 to 90.
    EXPECT_EQ(ReplaceElement(m_list, arc, ArcRecord(60, 60, 3, 6, 0, 90)), ListDone);
    ASSERT_EQ(ReadElement(m_list, arc, back), ListDone);
    EXPECT_EQ(back.arc.ra, 6);
    EXPECT_EQ(back.arc.start, 90);
    EXPECT_EQ(m_list.recordCount, 3);
    EXPECT_EQ(static_cast<uint32_t>(m_list.pageFill), fill);
}

TEST_F(ElementListTest, RefusedRecordsLeaveTheListAlone) {
    ElementRecord nan = LineRecord(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1);
    ElementRecord blank = Text("  ");
    ElementRecord flat = ArcRecord(1, 1, 5, 5, 0, 0);
    // A NaN coordinate, a text of blanks and an arc with no sweep are skipped, not treated as
    // errors: the result is ListDone, but count and page fill stay at zero.
    for (ElementRecord* r : {&nan, &blank, &flat}) {
        EXPECT_EQ(AppendElement(m_list, *r), ListDone);
    }
    EXPECT_EQ(m_list.recordCount, 0);
    EXPECT_EQ(m_list.pageFill, 0);

    // Hiding the main layer turns away records on layer 0 only; the same line on layer 1 is
    // stored.
    m_context.SetMainLayerShown(false);
    ElementRecord onMain = LineRecord(1, 1, 2, 2);
    EXPECT_EQ(AppendElement(m_list, onMain), ListDone);
    EXPECT_EQ(m_list.recordCount, 0);
    ElementRecord onSub = LineRecord(1, 1, 2, 2);
    onSub.layer = 1;
    EXPECT_EQ(AppendElement(m_list, onSub), ListDone);
    EXPECT_EQ(m_list.recordCount, 1);
}

TEST_F(ElementListTest, AppendClearsTheCutOrderUnlessAskedToKeepIt) {
    ElementRecord line = LineRecord(1, 1, 2, 2);
    line.cutOrder = 5;
    line.cutSequence = 3;
    // Called directly rather than through the fixture's Append, which passes a copy and would hide
    // the change to the caller's record.
    ASSERT_EQ(AppendElement(m_list, line), ListDone);
    EXPECT_EQ(line.cutOrder, -1); // the caller's record too
    EXPECT_EQ(line.cutSequence, 0);
    EXPECT_EQ(Stored(0).CutOrder(), -1);

    m_context.SetKeepCutOrderOnAppend(true);
    // The first append has reset both fields in this record, so they are set again before the
    // second.
    line.cutOrder = 5;
    line.cutSequence = 3;
    ASSERT_EQ(AppendElement(m_list, line), ListDone);
    EXPECT_EQ(Stored(1).CutOrder(), 5);
    ElementRecord back;
    ReadElement(m_list, 1, back);
    EXPECT_EQ(back.cutSequence, 3);
}

TEST_F(ElementListTest, AppendAndReplaceMarkTheActiveDocumentModifiedOnce) {
    FakeDocument document;
    m_context.SetActiveDocument(&document);
    Append(LineRecord(1, 1, 2, 2));
    EXPECT_TRUE(document.m_modified);
    ASSERT_EQ(m_context.m_enabled.size(), 1u);
    EXPECT_EQ(m_context.m_enabled[0].first, 1009);
    EXPECT_EQ(m_context.m_enabled[0].last, 1009);
    EXPECT_TRUE(m_context.m_enabled[0].enable);
    ReplaceElement(m_list, 0, LineRecord(2, 2, 3, 3));
    // The document is already modified, so the replace must not enable the button a second time.
    EXPECT_EQ(m_context.m_enabled.size(), 1u);

    FakeDocument other;
    MarkDocumentModified(&other);
    EXPECT_TRUE(other.m_modified);
    EXPECT_EQ(m_context.m_enabled.size(), 2u);
    // Without an active document the call that names none has nothing to mark and leaves the
    // button alone.
    m_context.SetActiveDocument(nullptr);
    MarkDocumentModified();
    EXPECT_EQ(m_context.m_enabled.size(), 2u);
}

// A temporary rewrite (a working copy drawn by a preview) and the stored bytes put back.
TEST_F(ElementListTest, RewrittenRecordsGoBackByteForByte) {
    FakeDocument document;
    m_context.SetActiveDocument(&document);
    const int32_t line = Append(LineRecord(1, 1, 2, 2));
    const int32_t text = Append(Text("ABCDEF"));
    // The appends have set the flag; it is reset to show that RewriteElement, unlike
    // ReplaceElement, doesn't set it.
    document.m_modified = false;
    std::vector<uint8_t> lineBytes;
    std::vector<uint8_t> textBytes;
    ASSERT_TRUE(CopyStoredRecord(m_list, line, lineBytes));
    ASSERT_TRUE(CopyStoredRecord(m_list, text, textBytes));
    EXPECT_EQ(RewriteElement(m_list, line, LineRecord(5, 5, 9, 9)), ListDone);
    EXPECT_EQ(RewriteElement(m_list, text, Text("AB")), ListDone);
    EXPECT_FALSE(document.m_modified);

    // Bytes of another type or length are refused and nothing is written.
    EXPECT_EQ(RestoreStoredRecord(m_list, line, textBytes), ListFailed);
    EXPECT_EQ(RestoreStoredRecord(m_list, text, lineBytes), ListFailed);
    EXPECT_EQ(RestoreStoredRecord(m_list, 7, lineBytes), ListFailed);
    EXPECT_EQ(RestoreStoredRecord(m_list, line, {}), ListFailed);

    // The shortened text gets its whole string back.
    EXPECT_EQ(RestoreStoredRecord(m_list, line, lineBytes), ListDone);
    EXPECT_EQ(RestoreStoredRecord(m_list, text, textBytes), ListDone);
    std::vector<uint8_t> now;
    ASSERT_TRUE(CopyStoredRecord(m_list, line, now));
    EXPECT_EQ(now, lineBytes);
    ASSERT_TRUE(CopyStoredRecord(m_list, text, now));
    EXPECT_EQ(now, textBytes);
    // A failed copy also empties the output vector, so bytes from an earlier call can't be
    // mistaken for a result.
    EXPECT_FALSE(CopyStoredRecord(m_list, 7, now));
    EXPECT_TRUE(now.empty());
    // The document is a local that is gone by the time TearDown runs, so the context must let go
    // of it first.
    m_context.SetActiveDocument(nullptr);
}

TEST_F(ElementListTest, FreeBitmapElementsFromCutsTheListBack) {
    std::vector<uint32_t> blocks;
    // Odd numbers become bitmaps, so blocks[0] to blocks[3] belong to elements 1, 3, 5 and 7.
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 1) {
            blocks.push_back(GlobalBitmapBlocks().Add(std::vector<uint8_t>(40, 1)));
            Append(Bitmap(blocks.back()));
        } else {
            Append(LineRecord(i, 1, 2, 2));
        }
    }
    const uint8_t* writeBefore = m_list.writePosition;
    FreeBitmapElementsFrom(m_list, 5);
    EXPECT_EQ(m_list.recordCount, 5);
    EXPECT_EQ(m_list.indexEntries, 5);
    // Cutting the list lowers the counts but doesn't move the write position back. The next append
    // therefore takes number 5 again, yet its bytes go behind those of the removed records.
    EXPECT_EQ(m_list.writePosition, writeBefore);
    EXPECT_FALSE(GlobalBitmapBlocks().Find(blocks[0]).empty()); // element 1
    EXPECT_FALSE(GlobalBitmapBlocks().Find(blocks[1]).empty()); // element 3
    EXPECT_TRUE(GlobalBitmapBlocks().Find(blocks[2]).empty());  // element 5
    EXPECT_TRUE(GlobalBitmapBlocks().Find(blocks[3]).empty());  // element 7

    EXPECT_EQ(Append(LineRecord(9, 9, 9, 8)), 5);
    EXPECT_EQ(Stored(5).Bytes(), writeBefore);

    FreeBitmapElementsFrom(m_list, 7); // beyond the count: nothing happens
    FreeBitmapElementsFrom(m_list, -1);
    EXPECT_EQ(m_list.recordCount, 6);

    // Destroying the list releases the blocks of the bitmaps still in it.
    DestroyElementList(m_list);
    EXPECT_TRUE(GlobalBitmapBlocks().Find(blocks[0]).empty());
    EXPECT_TRUE(GlobalBitmapBlocks().Find(blocks[1]).empty());
}

TEST_F(ElementListTest, HeaderCopiesShareThePages) {
    Append(LineRecord(1, 1, 2, 2));
    ElementList copy;
    // Copies the header only: index, page table and write position point to the same memory as the
    // original's.
    copy.CopyFrom(m_list);
    EXPECT_EQ(copy.recordCount, 1);
    EXPECT_EQ(copy.index, m_list.index);
    EXPECT_EQ(copy.pageTable, m_list.pageTable);
    EXPECT_EQ(copy.writePosition, m_list.writePosition);

    // Temporary elements go behind the document's elements without changing its count.
    EXPECT_EQ(Append(copy, LineRecord(3, 3, 4, 4)), 1);
    EXPECT_EQ(m_list.recordCount, 1);
    EXPECT_EQ(copy.recordCount, 2);
    ElementRecord back;
    ASSERT_EQ(ReadElement(copy, 1, back), ListDone);
    EXPECT_EQ(back.line.x1, 3);
    EXPECT_EQ(ReadElement(m_list, 1, back), ListFailed);
}

TEST_F(ElementListTest, CurrentListFollowsPagesAndIndexBegunThroughACopy) {
    for (int i = 0; i < 712; ++i) {
        Append(LineRecord(1, 1, 2, 2));
    }
    ElementList copy;
    copy.CopyFrom(m_list);
    Append(copy, LineRecord(3, 3, 4, 4)); // 712 x 92 = 65504: this one needs a new page
    // 32 bytes are left on the first page, too few for a line. The page begun through the copy is
    // entered in the current list as well, since both use one page table. The current list doesn't
    // count the copy's record, so its fill is 0 and it would write at the start of that page.
    EXPECT_EQ(copy.pagesInUse, 2u);
    EXPECT_EQ(m_list.pagesInUse, 2u);
    EXPECT_EQ(m_list.writePosition, m_list.pageTable[1]);
    EXPECT_EQ(m_list.pageFill, 0);
}

TEST_F(ElementListTest, CopyFromNeverShrinksTheHeader) {
    // 720 lines take 66240 bytes, so the list is on its second page.
    for (int i = 0; i < 720; ++i) {
        Append(LineRecord(1, 1, 2, 2));
    }
    ElementList older;
    older.CopyFrom(m_list);
    older.pagesInUse = 1;
    older.indexCapacity = 4;
    older.recordCount = 3;
    older.indexEntries = 3;
    ElementList target;
    target.CopyFrom(m_list);
    // The counts are taken over from the older header, but the page count and index capacity keep
    // the larger values, as the shared memory has already grown to that size.
    target.CopyFrom(older);
    EXPECT_EQ(target.recordCount, 3);
    EXPECT_EQ(target.pagesInUse, 2u);
    EXPECT_EQ(target.indexCapacity, 65536u);

    // After Clear there is nothing larger to keep, so the smaller values are accepted.
    target.Clear();
    target.CopyFrom(older);
    EXPECT_EQ(target.pagesInUse, 1u);
    EXPECT_EQ(target.indexCapacity, 4u);
}

TEST_F(ElementListTest, IteratorRefreshSeesAGrownIndex) {
    Append(LineRecord(1, 1, 2, 2));
    CElementIterator it(m_list);
    for (int i = 0; i < 16384; ++i) {
        Append(LineRecord(2, 2, 3, 3));
    }
    // The iterator was made before the 16385th record enlarged the index, so it must be refreshed
    // before it is asked for a record in the new part.
    it.Refresh();
    EXPECT_EQ(it.GetRecord(16384).Type(), ElementType::Line);
    // The state is written straight into the stored record, where a separately built iterator
    // finds it.
    it.GetRecord(0).SetState(StateDeleted);
    EXPECT_EQ(Stored(0).State(), StateDeleted);
}

} // namespace
} // namespace model
