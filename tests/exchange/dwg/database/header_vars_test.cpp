/*
 * Exercises the header variable list through its public calls, with a fresh list in each test.
 * Values are appended under a name, a type and optional tags, then found again by exact name, by a
 * moving position or by typed getters that take a default. Two further readings build on the tags:
 * GetHeaderHandle parses the hex digits after "H:", and GetHeaderDxfText formats a value, asking a
 * record lookup for the name behind a handle. FakeRecords answers that lookup from a fixed map.
 */
#include "exchange/dwg/database/header_vars.h"

#include "exchange/dwg/database/record_lookup.h"

#include <gtest/gtest.h>

#include <map>

using dwg::CDwgHandle;
using dwg::CDwgHeaderValue;
using dwg::CDwgHeaderVars;
using dwg::DwgHeaderType;

namespace {

// Records by handle value: a layer "WALLS" at 0F and a block record at 1F.
class FakeRecords : public dwg::DwgRecordLookup {
public:
    std::optional<dwg::DwgRecordInfo> FindRecord(const CDwgHandle& handle) const override {
        const auto found = m_records.find(handle.ToUInt64());
        // A handle without bytes finds nothing whatever its numeric value, and a value outside the
        // map, such as 2F, gives nullopt too.
        if (handle.GetByteCount() == 0 || found == m_records.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::map<uint64_t, dwg::DwgRecordInfo> m_records = {{0x0F, {51, "WALLS"}},
                                                        {0x1F, {49, "*MODEL_SPACE"}}};
};

TEST(CDwgHeaderVars, AddOperationsFillEveryField) {
    // Each add returns the number of values held after it, so the results run from 1 to 12 across
    // all four types.
    CDwgHeaderVars vars;
    EXPECT_EQ(vars.AddReal("A", 1.5), 1);
    EXPECT_EQ(vars.AddReal("B", 2.5, "G:40"), 2);
    EXPECT_EQ(vars.AddReal(40, "C", 3.5), 3);
    EXPECT_EQ(vars.AddLong("D", -7), 4);
    EXPECT_EQ(vars.AddLong("E", 8, "G:90"), 5);
    EXPECT_EQ(vars.AddLong(90, "F", 9), 6);
    EXPECT_EQ(vars.AddShort("G", 10), 7);
    EXPECT_EQ(vars.AddShort("H", 11, "G:70"), 8);
    EXPECT_EQ(vars.AddShort(70, "I", 12), 9);
    EXPECT_EQ(vars.AddText("J", "j"), 10);
    EXPECT_EQ(vars.AddText("K", "k", "G:1"), 11);
    EXPECT_EQ(vars.AddText(1, "L", "l"), 12);

    // A group code passed as the leading number lands in groupCode. One written as a "G:" tag
    // stays as text in tags and leaves groupCode at 0, so "B" has code 0 with "G:40" while "C" has
    // code 40 with no tags.
    struct Expected {
        const char* name;
        DwgHeaderType type;
        int code;
        const char* tags;
    };
    const Expected expected[] = {
        {"A", DwgHeaderType::Real, 0, ""},     {"B", DwgHeaderType::Real, 0, "G:40"},
        {"C", DwgHeaderType::Real, 40, ""},    {"D", DwgHeaderType::Long, 0, ""},
        {"E", DwgHeaderType::Long, 0, "G:90"}, {"F", DwgHeaderType::Long, 90, ""},
        {"G", DwgHeaderType::Short, 0, ""},    {"H", DwgHeaderType::Short, 0, "G:70"},
        {"I", DwgHeaderType::Short, 70, ""},   {"J", DwgHeaderType::Text, 0, ""},
        {"K", DwgHeaderType::Text, 0, "G:1"},  {"L", DwgHeaderType::Text, 1, ""},
    };
    for (const Expected& e : expected) {
        const CDwgHeaderValue* value = vars.Find(e.name);
        ASSERT_NE(value, nullptr) << e.name;
        EXPECT_EQ(value->type, e.type) << e.name;
        EXPECT_EQ(value->groupCode, e.code) << e.name;
        EXPECT_EQ(value->tags, e.tags) << e.name;
    }
    EXPECT_EQ(vars.Find("C")->real, 3.5);
    EXPECT_EQ(vars.Find("D")->longValue, -7);
    EXPECT_EQ(vars.Find("I")->shortValue, 12);
    EXPECT_EQ(vars.Find("L")->text, "l");
}

TEST(CDwgHeaderVars, DuplicatesKeepInsertionOrder) {
    CDwgHeaderVars vars;
    vars.AddReal("LTSCALE", 1.0);
    vars.AddShort("OTHER", 1);
    vars.AddReal("LTSCALE", 2.0);
    EXPECT_EQ(vars.Find("LTSCALE")->real, 1.0);
    EXPECT_EQ(vars.GetHeaderReal("LTSCALE", 0.0), 1.0);

    // The position is both input and output. FindFirst begins at the front even with -5 in it and
    // leaves it one past the match, so the hit at index 0 gives 1. FindNext goes on from there to
    // index 2, and a search that fails leaves the position at the count, here 3.
    int position = -5;
    const CDwgHeaderValue* first = vars.FindFirst(position, "LTSCALE");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->real, 1.0);
    EXPECT_EQ(position, 1);
    const CDwgHeaderValue* second = vars.FindNext(position, "LTSCALE");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->real, 2.0);
    EXPECT_EQ(vars.FindNext(position, "LTSCALE"), nullptr);
    EXPECT_EQ(position, vars.GetCount());

    EXPECT_EQ(vars.Find("ltscale"), nullptr) << "names compare exactly";
    EXPECT_EQ(vars.Find("$LTSCALE"), nullptr) << "no \"$\" is added or stripped";
    position = -3;
    EXPECT_NE(vars.FindNext(position, "OTHER"), nullptr) << "a negative position starts at 0";
}

TEST(CDwgHeaderVars, GettersGiveTheDefaultForAnotherType) {
    CDwgHeaderVars vars;
    vars.AddShort("ORTHOMODE", 1);
    vars.AddLong("TDINDWG", 77);
    vars.AddReal("LTSCALE", 2.5);
    vars.AddText("ACADVER", "AC1015");

    // The getters do not convert between types: ORTHOMODE is a short, so asking for it as a real
    // or a long gives the default, just as a missing name does.
    EXPECT_EQ(vars.GetHeaderReal("ORTHOMODE", 0.5), 0.5);
    EXPECT_EQ(vars.GetHeaderShort("ORTHOMODE", 0), 1);
    EXPECT_EQ(vars.GetHeaderLong("ORTHOMODE", -1), -1);
    EXPECT_EQ(vars.GetHeaderLong("TDINDWG", -1), 77);
    EXPECT_EQ(vars.GetHeaderShort("TDINDWG", -1), -1);
    EXPECT_EQ(vars.GetHeaderReal("LTSCALE", 0.0), 2.5);
    EXPECT_EQ(vars.GetHeaderReal("MISSING", 4.0), 4.0);
    // There is no default to pass for a handle, so a real value gives a null handle with code 0.
    EXPECT_TRUE(vars.GetHeaderHandle("LTSCALE").IsNull());
    EXPECT_EQ(vars.GetHeaderHandle("LTSCALE").GetCode(), 0);
}

TEST(CDwgHeaderVars, GrowsPastItsFirstSlotsAndClearStartsOver) {
    CDwgHeaderVars vars;
    // Every value carries its own insertion index, so an entry lost or moved while the storage
    // grows shows up as a mismatch in the loop below.
    for (int i = 0; i < 100; ++i) {
        vars.AddShort("V", static_cast<int16_t>(i));
    }
    EXPECT_EQ(vars.AddShort("V", 100), 101);
    int position = 0;
    int seen = 0;
    for (auto* value = vars.FindFirst(position, "V"); value != nullptr;
         value = vars.FindNext(position, "V")) {
        EXPECT_EQ(value->shortValue, seen++);
    }
    EXPECT_EQ(seen, 101);

    vars.Clear();
    EXPECT_EQ(vars.GetCount(), 0);
    EXPECT_EQ(vars.Find("V"), nullptr);
    // Counting restarts at 1, which shows that Clear resets the insertion point as well as the
    // visible count.
    EXPECT_EQ(vars.AddReal("W", 1.0), 1);
}

TEST(CDwgHeaderVars, HandlesComeFromTheHexTag) {
    CDwgHeaderVars vars;
    // The short value becomes the handle's code and the digits after "H:" become its bytes. The
    // "H:" tag may come first or after another tag, with a comma between them.
    vars.AddShort("CLAYER", 5, "G:8,H:010F");
    vars.AddShort("DIMSTYLE", 5, "H:0F,NOOUT");
    vars.AddShort("PUCSNAME", 5);
    vars.AddShort("ODD", 3, "H:ABC");
    vars.AddShort("ZERO", 3, "H:00");
    vars.AddShort("BAD", 3, "H:1G");
    vars.AddShort("LONG", 3, "H:" + std::string(34, 'A'));

    struct Case {
        const char* name;
        int code;
        std::vector<uint8_t> bytes;
    };
    // An odd number of digits is filled up in front, so "ABC" becomes 0A BC. A zero value, a digit
    // that is not hex and 34 digits, which would need 17 bytes, all give no bytes, yet the code is
    // kept in each case.
    const Case cases[] = {
        {"CLAYER", 5, {0x01, 0x0F}},
        {"DIMSTYLE", 5, {0x0F}},
        {"PUCSNAME", 5, {}},
        {"ODD", 3, {0x0A, 0xBC}},
        {"ZERO", 3, {}},
        {"BAD", 3, {}},
        {"LONG", 3, {}},
    };
    for (const Case& c : cases) {
        const CDwgHandle handle = vars.GetHeaderHandle(c.name);
        EXPECT_EQ(handle.GetCode(), c.code) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(handle.GetBytes().begin(), handle.GetBytes().end()), c.bytes)
            << c.name;
    }
}

TEST(CDwgHeaderVars, DxfTextOfEachKindOfValue) {
    CDwgHeaderVars vars;
    vars.AddShort("CECOLOR", 256, "G:62");
    vars.AddShort("ORTHOMODE", 1);
    vars.AddShort("PUCSNAME", 5);
    // With an "H:" tag the text is the name of the record, not the number 5. The group code has to
    // suit the record too: CLAYER with "G:8" gets the layer's name, while CELTYPE with "G:6"
    // points at a block record and falls back to the default.
    vars.AddShort("CLAYER", 5, "G:8,H:0F");
    vars.AddShort("CELTYPE", 5, "G:6,H:1F");
    vars.AddShort("CMLSTYLE", 5, "G:2,H:2F");
    vars.AddShort("EMPTYHANDLE", 5, "G:8,H:");
    vars.AddShort("DIMSTYLE", 5, "H:0F,NOOUT");
    vars.AddReal("UNKNOWNREAL", 3.0, "UNKNOWN");
    vars.AddLong("TDINDWG", -12);
    vars.AddLong("HUGE", 1234567);
    vars.AddReal("LTSCALE", 1.0);
    vars.AddReal("TINY", -0.000000000001);
    vars.AddReal("PRECISE", 123.456);
    vars.AddText("ACADVER", "AC1015");

    const FakeRecords records;
    struct Case {
        const char* name;
        const char* text;
    };
    // Integers are right-aligned in six columns, and a longer one such as 1234567 is written in
    // full. Reals lose trailing zeros but keep one decimal, so 1.0 stays "1.0", and a tiny
    // negative value rounded to nine places keeps its sign as "-0.0". PUCSNAME has no "H:" tag and
    // is therefore written as a plain number.
    const Case cases[] = {
        {"CECOLOR", "   256"},      {"ORTHOMODE", "     1"}, {"PUCSNAME", "     5"},
        {"CLAYER", "WALLS"},        {"CELTYPE", "default"},  {"CMLSTYLE", "default"},
        {"EMPTYHANDLE", "default"}, {"DIMSTYLE", "default"}, {"UNKNOWNREAL", "default"},
        {"TDINDWG", "   -12"},      {"HUGE", "1234567"},     {"LTSCALE", "1.0"},
        {"TINY", "-0.0"},           {"PRECISE", "123.456"},  {"ACADVER", "AC1015"},
        {"MISSING", "default"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vars.GetHeaderDxfText(c.name, "default", records, 9), c.text) << c.name;
    }
    // The last argument is the number of decimals: 123.456 rounds to 123.5 with one, and with none
    // the decimal point goes as well.
    EXPECT_EQ(vars.GetHeaderDxfText("PRECISE", "", records, 1), "123.5");
    EXPECT_EQ(vars.GetHeaderDxfText("PRECISE", "", records, 0), "123");
    EXPECT_EQ(vars.GetHeaderHandle("DIMSTYLE").GetByteCount(), 1)
        << "a value kept out of DXF still yields its handle";
}

TEST(CDwgHeaderVars, ValuesChangeInPlace) {
    CDwgHeaderVars vars;
    vars.AddText("HANDSEED", "20");
    // Find returns a pointer to the stored value itself, so the edits below need no call to write
    // them back, and a changed name counts from the next lookup on.
    CDwgHeaderValue* seed = vars.Find("HANDSEED");
    seed->text = "2A";
    seed->name = "HANDSEED ORG";
    seed->tags = "H:2A";
    EXPECT_EQ(vars.Find("HANDSEED"), nullptr);
    EXPECT_EQ(vars.Find("HANDSEED ORG")->text, "2A");
}

} // namespace
