/*
 * Checks the packed form of an element: a 16-bit attribute word, an extension and the geometry.
 * PackElement fills the record from an element, the encode and decode calls move it to and from a
 * little-endian byte image, and UnpackElement turns it back into an element. Pens and line types
 * too large for the word survive through the extension, while machining values and cut order are
 * dropped. AppendPackedElement takes no list argument, so its tests first install a context that
 * owns the main list.
 */
#include "engine/files/packed_element_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "platform/byte_order.h"

namespace files {
namespace {

using model::ElementRecord;
using model::ElementType;

// The nine values differ from one another, so two fields swapped while packing would be noticed.
ElementRecord Line() {
    ElementRecord r;
    r.type = ElementType::Line;
    r.line = {1.5, -2.25, 30, 40.125, 3, 7, -2.5, 12, 6};
    return r;
}

ElementRecord Arc() {
    ElementRecord r;
    r.type = ElementType::Arc;
    r.arc = {5, 6, 8, 4, 30, -90, 15, 2.5, 9, 77, -1.5, 20, 8};
    return r;
}

// The string mixes single-byte letters with one double-byte character, so it also shows that such
// bytes pass through unchanged.
ElementRecord Text() {
    ElementRecord r;
    r.type = ElementType::Text;
    r.text = {10, 20, 4, 5, 0.5, 45, 10, 0x13, 99, "AB\x82\xa0"};
    return r;
}

// Takes the record by value, so the caller's element keeps its own attributes.
ElementRecord WithHead(ElementRecord r, uint8_t pen, uint8_t lineType, uint16_t layer) {
    r.pen = pen;
    r.lineType = lineType;
    r.layer = layer;
    return r;
}

// Covers both directions: the word and extension made from an element, and the attributes
// recovered from them, which differ from the originals where a value was out of range.
TEST(PackedElementRecord, AttributeWordAndExtensionFollowTheCodeTable) {
    struct Case {
        const char* what;
        ElementRecord element;
        uint16_t lineTypeCode;
        uint16_t penCode;
        uint16_t layer;
        uint16_t extension;
        uint8_t pen;      // after unpacking
        uint8_t lineType; // after unpacking
        uint16_t unpackedLayer;
    };
    ElementRecord aux = Line();
    aux.type = ElementType::Auxiliary;
    // Two bits hold the line type code and three the pen code, so larger values are folded and the
    // extension records how. Pen 12 with line type 7 becomes 12 - 6 = 6 and 7 - 4 = 3 with
    // extension 5; plain pen 6 with line type 3 has the same codes but extension 0. The layer has
    // seven bits, and 200 falls back to 1.
    const Case cases[] = {
        {"pen 12 line type 7", WithHead(Line(), 12, 7, 5), 3, 6, 5, 5, 12, 7, 5},
        {"line type 4", WithHead(Line(), 7, 4, 0), 1, 1, 0, 3, 7, 4, 0},
        {"line type 5", WithHead(Line(), 3, 5, 2), 1, 3, 2, 4, 3, 5, 2},
        {"plain pen and line type", WithHead(Line(), 6, 3, 127), 3, 6, 127, 0, 6, 3, 127},
        {"line type out of range", WithHead(Line(), 1, 9, 1), 1, 1, 1, 0, 1, 1, 1},
        {"auxiliary pen 13", WithHead(aux, 13, 0, 3), 0, 7, 3, 1, 13, 0, 3},
        {"layer above 127", WithHead(Line(), 1, 0, 200), 0, 1, 1, 0, 1, 0, 1},
        {"arc", WithHead(Arc(), 8, 6, 9), 2, 2, 9, 5, 8, 6, 9},
        {"text flag byte 5", WithHead(Text(), 2, 5, 4), 1, 2, 4, 0, 2, 1, 4},
        {"text flag byte 7, pen 9", WithHead(Text(), 9, 7, 4), 3, 3, 4, 1, 9, 3, 4},
    };
    for (const Case& c : cases) {
        PackedElementRecord packed;
        ASSERT_EQ(PackElement(packed, c.element), 1) << c.what;
        auto type = static_cast<uint16_t>(c.element.type);
        // From the low end: two state bits, zero here, then type from bit 2, line type from bit 4,
        // pen from bit 6 and layer from bit 9. The first row adds 3 << 4 = 48, 6 << 6 = 384 and 5
        // << 9 = 2560 to the type bits.
        uint16_t word =
            static_cast<uint16_t>(type << 2 | c.lineTypeCode << 4 | c.penCode << 6 | c.layer << 9);
        EXPECT_EQ(packed.attributes, word) << c.what;
        EXPECT_EQ(packed.extension, c.extension) << c.what;

        ElementRecord back;
        UnpackElement(packed, back);
        EXPECT_EQ(back.type, c.element.type) << c.what;
        EXPECT_EQ(back.pen, c.pen) << c.what;
        EXPECT_EQ(back.lineType, c.lineType) << c.what;
        EXPECT_EQ(back.layer, c.unpackedLayer) << c.what;
    }
}

TEST(PackedElementRecord, BitmapsAndOtherTypesHaveNoPackedForm) {
    for (auto type : {ElementType::Bitmap, static_cast<ElementType>(4)}) {
        ElementRecord r = Line();
        r.type = type;
        PackedElementRecord packed;
        // A marker value, so that a refused element can be shown to leave the target as it was.
        packed.attributes = 0x1234;
        EXPECT_EQ(PackElement(packed, r), 0);
        EXPECT_EQ(packed.attributes, 0x1234) << "nothing is written";
    }
}

TEST(PackedElementRecord, ImagesHoldTheGeometryAtTheirOffsets) {
    struct Case {
        ElementRecord element;
        size_t length;
        size_t pitchOffset; // 0: no pitch
    };
    // A line or arc image is 4 bytes followed by doubles: 4 + 5 * 8 = 44 and 4 + 8 * 8 = 68. The
    // pitch is the last double, at 36 and 60.
    const Case cases[] = {{Line(), 44, 36}, {Arc(), 68, 60}, {Text(), 66, 0}};
    for (const Case& c : cases) {
        ElementRecord e = c.element;
        // This state sets both low bits of the attribute word, which the mask with 3 below relies
        // on.
        e.state = model::StateDeletedInStep;
        e.pen = 4;
        e.layer = 3;
        PackedElementRecord packed;
        ASSERT_EQ(PackElement(packed, e), 1);
        ASSERT_EQ(PackedRecordLength(e.type), c.length);
        // One byte longer than the record, filled with 0xEE, so a write past the end shows up.
        std::vector<uint8_t> image(c.length + 1, 0xEE);
        ASSERT_TRUE(EncodePackedElementRecord(packed, image));
        EXPECT_EQ(image[c.length], 0xEE) << "nothing written beyond the record";
        EXPECT_EQ(platform::LoadLe16(image.data()), packed.attributes);
        EXPECT_EQ(platform::LoadLe16(image.data()) & 3, 3);
        EXPECT_EQ(platform::LoadLeDouble(image.data() + 4), packed.geometry[0]);
        if (c.pitchOffset != 0) {
            double pitch = e.type == ElementType::Arc ? e.arc.pitch : e.line.pitch;
            EXPECT_EQ(platform::LoadLeDouble(image.data() + c.pitchOffset), pitch);
        }
        // A buffer one byte short must be refused, not filled in part.
        EXPECT_FALSE(EncodePackedElementRecord(packed, std::span(image).first(c.length - 1)));
    }
    PackedElementRecord text;
    PackElement(text, Text());
    std::vector<uint8_t> image(PackedTextBytes);
    EncodePackedElementRecord(text, image);
    // The slant is the seventh double, at 4 + 6 * 8 = 52. The two-byte font word and the four-byte
    // id follow without padding, which ends the image at 66.
    EXPECT_EQ(platform::LoadLeDouble(image.data() + 52), 10.0) << "slant";
    EXPECT_EQ(platform::LoadLe16(image.data() + 60), 0x13) << "font word";
    EXPECT_EQ(platform::LoadLe32(image.data() + 62), 99u) << "string id";
}

// Goes through the byte image, so it also proves that decoding finds the same fields from the
// attribute word in the image; the type is not passed to it.
TEST(PackedElementRecord, EveryTypeRoundTripsThroughItsImage) {
    for (const ElementRecord& e : {Line(), Arc(), Text()}) {
        PackedElementRecord packed;
        ASSERT_EQ(PackElement(packed, WithHead(e, 5, 2, 77)), 1);
        std::vector<uint8_t> image(PackedRecordLength(e.type));
        ASSERT_TRUE(EncodePackedElementRecord(packed, image));
        PackedElementRecord back;
        ASSERT_TRUE(DecodePackedElementRecord(image, back));
        EXPECT_EQ(back.attributes, packed.attributes);
        EXPECT_EQ(back.extension, packed.extension);
        EXPECT_EQ(back.geometry, packed.geometry);
        EXPECT_EQ(back.font, packed.font);
        EXPECT_EQ(back.stringId, packed.stringId);
        EXPECT_TRUE(back.string.empty()) << "the image holds only the string's id";
        // Kept last because it passes the same target again, after its contents have been
        // compared.
        EXPECT_FALSE(DecodePackedElementRecord(std::span(image).first(image.size() - 1), back));
    }
}

TEST(PackedElementRecord, UnpackingDropsMachiningValuesAndCutOrder) {
    ElementRecord line = Line();
    // These are set to values other than the expected defaults, so the checks below cannot pass on
    // an element that was never changed.
    line.cutOrder = 4;
    line.cutSequence = 2;
    line.work = 9;
    line.reserved = 3;
    PackedElementRecord packed;
    PackElement(packed, line);
    ElementRecord back;
    UnpackElement(packed, back);
    EXPECT_EQ(back.line.x1, 1.5);
    EXPECT_EQ(back.line.y2, 40.125);
    EXPECT_EQ(back.line.pitch, 3);
    EXPECT_EQ(back.line.direction, 0);
    // An absent depth comes back as HUGE_VAL and not as 0, which keeps it distinct from a real
    // depth of zero. Likewise the cut order returns as -1, while the sequence number returns as 0.
    EXPECT_EQ(back.line.depth, HUGE_VAL);
    EXPECT_EQ(back.line.cutSpeed, 0);
    EXPECT_EQ(back.line.plungeSpeed, 0);
    EXPECT_EQ(back.cutOrder, -1);
    EXPECT_EQ(back.cutSequence, 0);
    EXPECT_EQ(back.work, 0);
    EXPECT_EQ(back.reserved, 0);

    // The same two records are used again for the arc and then the text, so unpacking must set the
    // expected fields despite what the previous type left behind.
    PackElement(packed, Arc());
    UnpackElement(packed, back);
    EXPECT_EQ(back.arc.sweep, -90);
    EXPECT_EQ(back.arc.rotation, 15);
    EXPECT_EQ(back.arc.pitch, 2.5);
    EXPECT_EQ(back.arc.direction, 0);
    EXPECT_EQ(back.arc.work, 0);
    EXPECT_EQ(back.arc.depth, HUGE_VAL);
    EXPECT_EQ(back.arc.cutSpeed, 0);

    PackElement(packed, Text());
    UnpackElement(packed, back);
    // The string survives here because the packed record in memory carries it; the byte image
    // would keep just its id.
    EXPECT_EQ(back.text.string, "AB\x82\xa0");
    EXPECT_EQ(back.text.slant, 10);
    EXPECT_EQ(back.text.font, 0x13);
}

// The context has to be installed before a test appends, as that is how the append finds its list.
// TearDown destroys the list first and then removes the pointer, before the context member itself
// goes away.
class PackedElementAppendTest : public ::testing::Test {
protected:
    void SetUp() override {
        model::InstallElementListContext(&m_context);
        ASSERT_EQ(model::CreateElementList(m_context.MainElementList()),
                  &m_context.MainElementList());
    }
    void TearDown() override {
        model::DestroyElementList(m_context.MainElementList());
        model::InstallElementListContext(nullptr);
    }
    model::DefaultElementListContext m_context;
};

TEST_F(PackedElementAppendTest, AppendsInTheStateTheWordCarries) {
    ElementRecord text = WithHead(Text(), 3, 0, 2);
    // The state travels in the low bits of the attribute word, and the stored record must come out
    // with it instead of a state chosen by the append.
    text.state = model::StateAdded;
    PackedElementRecord packed;
    PackElement(packed, text);
    ASSERT_EQ(AppendPackedElement(packed), model::ListDone);

    model::ElementList& list = m_context.MainElementList();
    ASSERT_EQ(list.recordCount, 1);
    ElementRecord stored;
    model::ReadElement(list, 0, stored);
    EXPECT_EQ(stored.state, model::StateAdded);
    EXPECT_EQ(stored.pen, 3);
    EXPECT_EQ(stored.layer, 2);
    EXPECT_EQ(stored.cutOrder, -1);
    EXPECT_EQ(stored.text.string, "AB\x82\xa0");
}

TEST_F(PackedElementAppendTest, FailsWithoutAReadyList) {
    // The context stays installed but its list is gone, so the failure comes from the list and not
    // from a missing context.
    model::DestroyElementList(m_context.MainElementList());
    PackedElementRecord packed;
    PackElement(packed, Line());
    EXPECT_EQ(AppendPackedElement(packed), model::ListFailed);
    // Creates the list again so that TearDown finds one to destroy.
    ASSERT_EQ(model::CreateElementList(m_context.MainElementList()), &m_context.MainElementList());
}

} // namespace
} // namespace files
