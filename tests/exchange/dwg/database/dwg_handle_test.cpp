/*
 * Pins down the arithmetic, the text forms and the bit-stream round trip of a handle, which is a
 * code plus up to sixteen bytes with the highest first, and of the list that holds handles. Most
 * tests run a table of cases and compare the bytes left after an operation, so a lost or extra
 * leading zero shows up as well as a wrong value. Status results are 0 for success and -1 for
 * failure, while appending to the list returns the new count. The stream tests feed the reader
 * with what the writer produced or with bytes set by hand.
 */
#include "exchange/dwg/database/dwg_handle.h"

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using dwg::CDwgHandle;
using dwg::CDwgHandleList;
using Bytes = std::vector<uint8_t>;

namespace {

CDwgHandle H(Bytes bytes, int code = 0) {
    return CDwgHandle(code, bytes);
}

// Copies the bytes into a vector, so they can be compared with a list of expected bytes in one
// step.
Bytes BytesOf(const CDwgHandle& handle) {
    return {handle.GetBytes().begin(), handle.GetBytes().end()};
}

TEST(CDwgHandle, ComparesByLengthThenBytesIgnoringTheCode) {
    struct Case {
        Bytes a;
        Bytes b;
        int expected;
    };
    // Length decides before value: 05 sorts below 00 01 although 5 is more than 1, so leading
    // zeros count here.
    const Case cases[] = {
        {{0x05}, {0x00, 0x01}, -1},
        {{0x01, 0x02}, {0x01, 0x03}, -1},
        {{0x01, 0x03}, {0x01, 0x02}, 1},
        {{0xFF}, {0x80}, 1},
        {{}, {}, 0},
        {{0x00, 0x01}, {0x05}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(H(c.a).Compare(H(c.b)), c.expected);
    }
    EXPECT_EQ(H({0x2F}, 3).Compare(H({0x2F}, 5)), 0);
}

TEST(CDwgHandle, IncrementAndDecrementCarryAcrossBytes) {
    struct Case {
        Bytes before;
        bool increment;
        int result;
        Bytes after;
    };
    const Bytes sixteenFF(16, 0xFF);
    // A carry out of the top byte adds a byte (FF becomes 01 00), and a top byte that falls to
    // zero is dropped (01 00 becomes FF). Where the result can't exist, as with sixteen FF bytes,
    // zero or no bytes at all, the call returns -1 and the bytes stay as they were.
    const Case cases[] = {
        {{0xFF}, true, 0, {0x01, 0x00}},
        {{0x00, 0xFF}, true, 0, {0x01, 0x00}},
        {{0x12, 0x34}, true, 0, {0x12, 0x35}},
        {sixteenFF, true, -1, sixteenFF},
        {{}, true, -1, {}},
        {{0x01, 0x00}, false, 0, {0xFF}},
        {{0x01, 0x01}, false, 0, {0x01, 0x00}},
        {{0x00}, false, -1, {0x00}},
        {{0x00, 0x00}, false, -1, {0x00, 0x00}},
        {{}, false, -1, {}},
    };
    for (const Case& c : cases) {
        CDwgHandle handle = H(c.before);
        EXPECT_EQ(c.increment ? handle.Increment() : handle.Decrement(), c.result);
        EXPECT_EQ(BytesOf(handle), c.after);
    }
}

TEST(CDwgHandle, SetOffsetWrapsAt64BitsAndDropsLeadingZeros) {
    CDwgHandle handle = H({0x00, 0x10});
    // 0x10 - 0x10 leaves a single 00 byte and not an empty handle, which would be null.
    handle.SetOffset(-0x10);
    EXPECT_EQ(BytesOf(handle), Bytes{0x00});
    handle.SetOffset(-1);
    EXPECT_EQ(BytesOf(handle), Bytes(8, 0xFF));
    // Eight FF bytes plus 2 wrap round to 1, stored again in one byte.
    handle.SetOffset(2);
    EXPECT_EQ(BytesOf(handle), Bytes{0x01});

    // Only the last eight of these ten bytes form the number, so 07 is ignored. SetOffset stores 5
    // + 0x100 = 0x105 as 01 05, and the 07 is lost.
    CDwgHandle wide = H({0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05});
    EXPECT_EQ(wide.ToUInt64(), 5u);
    EXPECT_EQ(wide.ToInt64Low8(), 5);
    wide.SetOffset(0x100);
    EXPECT_EQ(BytesOf(wide), (Bytes{0x01, 0x05}));
    EXPECT_EQ(CDwgHandle().ToUInt64(), 0u);
}

TEST(CDwgHandle, FixedEightBytesAreRightAligned) {
    EXPECT_EQ(H({0x01, 0x02}).ToFixed8Bytes(), (Bytes{0, 0, 0, 0, 0, 0, 0x01, 0x02}));
    EXPECT_EQ(CDwgHandle().ToFixed8Bytes(), Bytes(8, 0));
    const Bytes nine(9, 0x33);
    // Padding only fills up: nine bytes come back as nine and are not cut to eight.
    EXPECT_EQ(H(nine).ToFixed8Bytes(), nine);
}

TEST(CDwgHandle, ResolvesRelativeReferences) {
    struct Case {
        const char* name;
        CDwgHandle reference;
        CDwgHandle own;
        Bytes bytes;
        int code;
    };
    const Bytes sixteenFF(16, 0xFF);
    // A resolved relative reference takes the code of the own handle, while an absolute one keeps
    // its code. Failures give an empty handle with code 0. In the case for 12, 0x10 - 0x05 = 0x0B.
    const Case cases[] = {
        {"absolute copies itself", H({0x44}, 5), H({0x2F}, 3), {0x44}, 5},
        {"6 is own + 1", H({}, 6), H({0x2F}, 3), {0x30}, 3},
        {"8 is own - 1", H({}, 8), H({0x01, 0x00}, 0), {0xFF}, 0},
        {"12 subtracts the offset", H({0x05}, 12), H({0x10}), {0x0B}, 0},
        {"10 adds the offset", H({0x01}, 10), H({0xFF}, 4), {0x01, 0x00}, 4},
        {"10 without bytes is null", H({}, 10), H({0x10}), {}, 0},
        {"6 of an empty own handle is null", H({}, 6), H({}, 3), {}, 0},
        {"6 overflowing 16 bytes is null", H({}, 6), H(sixteenFF, 3), {}, 0},
        {"8 of 00 is null", H({}, 8), H({0x00}, 3), {}, 0},
        {"unknown code is null", H({0x05}, 7), H({0x10}, 3), {}, 0},
    };
    for (const Case& c : cases) {
        const CDwgHandle resolved = c.reference.Resolve(c.own);
        EXPECT_EQ(BytesOf(resolved), c.bytes) << c.name;
        EXPECT_EQ(resolved.GetCode(), c.code) << c.name;
    }
}

TEST(CDwgHandle, NullMeansNoBytesUnlessRelative) {
    EXPECT_TRUE(CDwgHandle().IsNull());
    EXPECT_TRUE(CDwgHandle(5).IsNull());
    EXPECT_FALSE(H({0x00}).IsNull());
    // These codes are relative to another handle, so they say something even without bytes.
    for (int code : {6, 8, 10, 12}) {
        EXPECT_FALSE(CDwgHandle(code).IsNull()) << code;
    }
    CDwgHandle handle = H({0x12}, 5);
    handle.Clear();
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(handle.GetCode(), 0);
}

TEST(CDwgHandle, TextForms) {
    struct Case {
        Bytes bytes;
        const char* dxf;
        const char* hex;
    };
    // The DXF form drops one leading zero digit at most, so 001F becomes 01F and not 1F. The hex
    // form keeps two digits for each byte.
    const Case cases[] = {
        {{}, "0", ""},
        {{0x00}, "0", "00"},
        {{0x01, 0x00}, "100", "0100"},
        {{0x00, 0x1F}, "01F", "001F"},
        {{0x0A, 0x0B}, "A0B", "0A0B"},
        {{0xAB, 0xCD}, "ABCD", "ABCD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(H(c.bytes).ToDxfText(), c.dxf);
        EXPECT_EQ(H(c.bytes).ToHexText(), c.hex);
    }
}

TEST(CDwgHandle, CopiesCarryCodeAndBytes) {
    const CDwgHandle named = H({0x12}, 5);
    const CDwgHandle copy(named);
    EXPECT_EQ(copy.GetCode(), 5);
    EXPECT_EQ(BytesOf(copy), Bytes{0x12});

    CDwgHandle target = H({0x99, 0x01}, 2);
    target = named;
    EXPECT_EQ(target.GetCode(), 5);
    EXPECT_EQ(BytesOf(target), Bytes{0x12});

    EXPECT_EQ(target.SetBytes(Bytes(17, 1)), -1);
    EXPECT_EQ(BytesOf(target), Bytes{0x12}) << "too many bytes change nothing";
}

TEST(CDwgHandle, ReadsWhatTheWriterWrote) {
    dwg::CDwgBitWriter writer;
    writer.WriteBit(1);
    writer.WriteHandle(H({0x01, 0x2F}, 4));
    writer.WriteHandle(CDwgHandle(6));
    // The bit and the two handles take 1 + 24 + 8 = 33 bits, so the span needs the started fifth
    // byte too. The seven bits left over are too few for a third handle.
    dwg_test::ReaderOn reader(std::span(writer.GetBytes().data(), writer.GetLength() + 1u));
    reader->ReadBit();

    CDwgHandle first;
    EXPECT_EQ(first.ReadDwg(*reader), 0);
    EXPECT_EQ(first.GetCode(), 4);
    EXPECT_EQ(BytesOf(first), (Bytes{0x01, 0x2F}));
    // Starts with a byte of its own, to show that reading a handle without bytes clears the old
    // ones.
    CDwgHandle second = H({0x77});
    EXPECT_EQ(second.ReadDwg(*reader), 0);
    EXPECT_EQ(second.GetCode(), 6);
    EXPECT_EQ(second.GetByteCount(), 0);
    CDwgHandle third;
    EXPECT_EQ(third.ReadDwg(*reader), -1) << "nothing left to read";
}

TEST(CDwgHandleList, OwnsItsHandlesInOrder) {
    CDwgHandleList list;
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list.AppendCopy(H({static_cast<uint8_t>(i)}, 5)), i + 1);
    }
    EXPECT_EQ(list.AppendCopyWithCode(H({0x0A}, 5), 3), 11);
    EXPECT_EQ(list.GetAt(10)->GetCode(), 3);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(11), nullptr);

    list.RemoveAt(0);
    // Index 20 doesn't exist and is ignored, so the count falls from 11 to 10 and not further.
    list.RemoveAt(20);
    ASSERT_EQ(list.GetCount(), 10);
    EXPECT_EQ(BytesOf(*list.GetAt(0)), Bytes{0x01});
}

TEST(CDwgHandleList, ReadDwgHandleAppendsOnlyOnSuccess) {
    // 0x31 means code 3 with one byte, which is 0x42. The second read finds the stream at its end
    // and must not leave an empty entry behind.
    dwg_test::ReaderOn reader(dwg_test::Byte(0x31) + dwg_test::Byte(0x42));
    CDwgHandleList list;
    EXPECT_EQ(list.ReadDwgHandle(*reader), 1);
    EXPECT_EQ(list.GetAt(0)->GetCode(), 3);
    EXPECT_EQ(list.ReadDwgHandle(*reader), -1);
    EXPECT_EQ(list.GetCount(), 1);
}

} // namespace
