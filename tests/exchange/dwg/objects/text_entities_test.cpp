// TEXT, ATTRIB, ATTDEF and MTEXT decode their DWG records and parse their DXF groups; the
// post-load step widens their texts and gives their STYLE a font.

#include "exchange/dwg/objects/text_entities.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/text/exchange_text_converter.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::DwgVersion;

namespace {

// Passed by Decode as the writer of the record's own handles, so each record decoded through it
// names its STYLE by a hard pointer to 0x11. The tests compare styleHandle with that number; a
// decoder that misread the handles would miss it.
void WriteStyleRef(CDwgBitWriter& w) {
    dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x11);
}

template <typename T>
std::unique_ptr<T> Decode(int type, DwgVersion version, const dwg_test::FieldWriter& fields) {
    // A null result or an object of another class comes out of the dynamic_cast as null, so every
    // test asserts the pointer before it reads a field.
    auto object = dwg_test::DecodeEntity(type, version, fields, WriteStyleRef);
    EXPECT_NE(object, nullptr);
    return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// The R2000 text fields after the flags, for a record whose flags leave every optional field out.
void WriteR2000Mandatory(CDwgBitWriter& w, const char* text) {
    // The order is that of the R2000 record and must not change: the stream has no field marks, so
    // a value moved here shifts everything decoded after it. The caller writes the flags byte
    // first.
    w.WriteRawDouble(3.0); // insertion
    w.WriteRawDouble(4.0);
    w.WriteBitExtrusion(0, 0, 1);
    w.WriteBitThickness(0.0);
    w.WriteRawDouble(2.5); // height
    w.WriteText(text);
}

// A set flag bit means the field is absent from the record. With 0xFF nothing optional is written,
// and the decoded object must show the defaults: alignment 0, width factor 1.
TEST(TextDwg, R2000FlagsAllSetReadOnlyTheMandatoryFields) {
    auto text = Decode<dwg::CDwgText>(dwg::DwgTypeText, DwgVersion::R2000, [](CDwgBitWriter& w) {
        w.WriteRawChar(0xFF);
        WriteR2000Mandatory(w, "ABC");
    });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->dataFlags, -1) << "sign-extended";
    EXPECT_EQ(text->insertionX, 3.0);
    EXPECT_EQ(text->insertionY, 4.0);
    // With its flag set the alignment point stays at 0 and does not take the insertion point (3,
    // 4). Only an alignment that is present in the record is read against the insertion point, as
    // in the next test.
    EXPECT_EQ(text->alignmentX, 0.0);
    EXPECT_EQ(text->alignmentY, 0.0);
    EXPECT_EQ(text->widthFactor, 1.0);
    EXPECT_EQ(text->height, 2.5);
    EXPECT_EQ(text->text, "ABC");
    EXPECT_EQ(text->styleHandle.ToUInt64(), 0x11u);
    EXPECT_EQ(text->styleHandle.GetCode(), dwg::HandleCodeHardPointer);
}

TEST(TextDwg, R2000AlignmentPointDefaultsToTheInsertionPoint) {
    auto text = Decode<dwg::CDwgText>(dwg::DwgTypeText, DwgVersion::R2000, [](CDwgBitWriter& w) {
        // 0xFD is 0xFF without bit 0x02, so the alignment point is the only optional field in this
        // record.
        w.WriteRawChar(0xFD);
        w.WriteRawDouble(3.0);
        w.WriteRawDouble(4.0);
        w.WriteBitDoubleDefault(3.0, 3.0); // the 00 form: the insertion x itself
        // 9.5 differs from its default 4.0, so this value travels in the stream, while x above is
        // taken from the insertion point. The decoder must pass each insertion coordinate as the
        // default of its own axis.
        w.WriteBitDoubleDefault(9.5, 4.0);
        w.WriteBitExtrusion(0, 0, 1);
        w.WriteBitThickness(0.0);
        w.WriteRawDouble(2.5);
        w.WriteText("T");
    });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->alignmentX, 3.0);
    EXPECT_EQ(text->alignmentY, 9.5);
}

TEST(TextDwg, R2000FlagsClearReadEveryOptionalField) {
    auto text = Decode<dwg::CDwgText>(dwg::DwgTypeText, DwgVersion::R2000, [](CDwgBitWriter& w) {
        // All bits clear, so every optional field follows in its place. Elevation comes before the
        // insertion point, and the width factor between the height and the text.
        w.WriteRawChar(0x00);
        w.WriteRawDouble(1.5); // elevation
        w.WriteRawDouble(3.0);
        w.WriteRawDouble(4.0);
        w.WriteBitDoubleDefault(5.0, 3.0);
        w.WriteBitDoubleDefault(6.0, 4.0);
        w.WriteBitExtrusion(0, 0, 1);
        w.WriteBitThickness(0.25);
        w.WriteRawDouble(0.1); // oblique
        w.WriteRawDouble(0.2); // rotation
        w.WriteRawDouble(2.5);
        w.WriteRawDouble(0.8); // width factor
        w.WriteText("T");
        // Generation, horizontal and vertical alignment get the distinct values 2, 1 and 3, so a
        // decoder that swaps two of them fails.
        w.WriteBitShort(2);
        w.WriteBitShort(1);
        w.WriteBitShort(3);
    });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->elevation, 1.5);
    EXPECT_EQ(text->thickness, 0.25);
    EXPECT_EQ(text->obliqueAngle, 0.1);
    EXPECT_EQ(text->rotation, 0.2);
    EXPECT_EQ(text->widthFactor, 0.8);
    EXPECT_EQ(text->generation, 2);
    EXPECT_EQ(text->horizontalAlignment, 1);
    EXPECT_EQ(text->verticalAlignment, 3);
}

// The R13 and R14 layout has no flags byte and leaves nothing out. TEXT, ATTRIB and ATTDEF fields
// start alike, so the attribute tests append their tag, length, flags and prompt to this.
void WriteR14TextFields(CDwgBitWriter& w) {
    w.WriteBitDouble(1.0);
    // Insertion point (3, 4), then alignment point (5, 6), here as plain raw doubles and not as
    // defaults against each other.
    for (double v : {3.0, 4.0, 5.0, 6.0}) {
        w.WriteRawDouble(v);
    }
    // Extrusion (0, 0, 1), thickness 0.5, oblique angle 0.1, rotation 0.2, height 2.5 and width
    // factor 0.9, in the same order as in R2000 but without the short forms.
    for (double v : {0.0, 0.0, 1.0, 0.5, 0.1, 0.2, 2.5, 0.9}) {
        w.WriteBitDouble(v);
    }
    w.WriteText("VALUE");
    // Generation 0, horizontal alignment 2, vertical alignment 1. The generation must stay 0,
    // since the ATTRIB test expects it to be the one field flagged as default.
    w.WriteBitShort(0);
    w.WriteBitShort(2);
    w.WriteBitShort(1);
}

TEST(TextDwg, R14AttributeReadsAllFieldsAndItsTag) {
    auto attrib =
        Decode<dwg::CDwgAttrib>(dwg::DwgTypeAttrib, DwgVersion::R14, [](CDwgBitWriter& w) {
            WriteR14TextFields(w);
            w.WriteText("TAG");
            w.WriteBitShort(12);
            w.WriteRawChar(0x88);
        });
    ASSERT_NE(attrib, nullptr);
    // The record carries no flags, so the decoder has to derive them from the values it read.
    EXPECT_EQ(attrib->dataFlags, dwg::TextDataNoGeneration)
        << "an R2000 copy leaves out only the generation, the one field at its default";
    EXPECT_EQ(attrib->alignmentX, 5.0);
    EXPECT_EQ(attrib->thickness, 0.5);
    EXPECT_EQ(attrib->widthFactor, 0.9);
    EXPECT_EQ(attrib->text, "VALUE");
    EXPECT_EQ(attrib->horizontalAlignment, 2);
    EXPECT_EQ(attrib->tag, "TAG");
    EXPECT_EQ(attrib->fieldLength, 12);
    // The byte 0x88 is 136 unsigned; read as a signed byte it is 136 - 256 = -120.
    EXPECT_EQ(attrib->attributeFlags, -120) << "sign-extended";
    EXPECT_EQ(attrib->styleHandle.ToUInt64(), 0x11u);
}

// The prompt follows the attribute flags as the last field of the data, and the style handle read
// after it shows that the record was consumed to the right place.
TEST(TextDwg, R13AttributeDefinitionReadsItsPrompt) {
    auto attdef =
        Decode<dwg::CDwgAttDef>(dwg::DwgTypeAttDef, DwgVersion::R13, [](CDwgBitWriter& w) {
            WriteR14TextFields(w);
            w.WriteText("TAG");
            w.WriteBitShort(0);
            w.WriteRawChar(2);
            w.WriteText("Enter a value");
        });
    ASSERT_NE(attdef, nullptr);
    EXPECT_EQ(attdef->attributeFlags, 2);
    EXPECT_EQ(attdef->prompt, "Enter a value");
    EXPECT_EQ(attdef->styleHandle.ToUInt64(), 0x11u);
}

TEST(TextDwg, R2000MTextReadsTheLineSpacing) {
    auto mtext = Decode<dwg::CDwgMText>(dwg::DwgTypeMText, DwgVersion::R2000, [](CDwgBitWriter& w) {
        // Insertion point (1, 2, 0), extrusion (0, 0, 1), x axis direction (0, 1, 0), rectangle
        // width 10 and text height 2.5.
        for (double v : {1.0, 2.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 10.0, 2.5}) {
            w.WriteBitDouble(v);
        }
        w.WriteBitShort(5);
        w.WriteBitShort(1);
        // The extents come as height 4, then width 9; the check on extentsWidth would catch the
        // two being swapped.
        w.WriteBitDouble(4.0);
        w.WriteBitDouble(9.0);
        w.WriteText("{\\fArial;Hi}");
        // The line spacing style, factor and bit close the data in R2000 only; records of R13 and
        // R14 end with the contents.
        w.WriteBitShort(2);
        w.WriteBitDouble(1.5);
        w.WriteBit(1);
    });
    ASSERT_NE(mtext, nullptr);
    EXPECT_EQ(mtext->insertionPoint.y, 2.0);
    EXPECT_EQ(mtext->xAxisDirection.y, 1.0);
    EXPECT_EQ(mtext->rectangleWidth, 10.0);
    EXPECT_EQ(mtext->textHeight, 2.5);
    EXPECT_EQ(mtext->attachment, 5);
    EXPECT_EQ(mtext->extentsWidth, 9.0);
    EXPECT_EQ(mtext->contents, "{\\fArial;Hi}");
    EXPECT_EQ(mtext->lineSpacingStyle, 2);
    EXPECT_EQ(mtext->lineSpacingFactor, 1.5);
    EXPECT_EQ(mtext->lineSpacingBit, 1);
    EXPECT_EQ(mtext->styleHandle.ToUInt64(), 0x11u);
}

// A database with the STANDARD style (0x20, no font) and a style "SIMPLEX" (0x21, vertical).
struct StyledDatabase {
    StyledDatabase() {
        database.dxfsave9Mode = 1;
        // The vertical mark also selects the font: SIMPLEX is vertical and has simplex.shx,
        // STANDARD is horizontal and has none. The post-load test relies on that difference.
        for (auto [name, handle, vertical] :
             {std::tuple{"STANDARD", 0x20, 0}, std::tuple{"SIMPLEX", 0x21, 1}}) {
            auto style = std::make_unique<dwg::CDwgTextStyleTableRecord>();
            style->head.name = name;
            style->vertical = static_cast<int16_t>(vertical);
            style->fontFile = vertical != 0 ? "simplex.shx" : "";
            style->ownHandle = CDwgDatabase::MakeHandle(static_cast<uint64_t>(handle));
            database.AddObject(std::move(style));
        }
    }

    // The tests never free the returned pointer; use it only while the fixture lives.
    template <typename T> T* Parse(const dwg_test::DxfGroups& groups) {
        return dwg_test::ParseEntity<T>(database, "ENTITY", groups);
    }

    CDwgDatabase database;
};

TEST(TextDxf, DataFlagsTellWhichOptionalGroupsCame) {
    struct Case {
        dwg_test::DxfGroups groups;
        int16_t flags;
    };
    // Each group that arrives clears its bit, starting from 0xFF. Groups 10, 20, 40 and 1 are
    // mandatory and clear none. Groups 11 and 21 clear 0x02; 30, 51, 50 and 41 clear 0x01, 0x04,
    // 0x08 and 0x10 together, and 0xFF - 0x1D = 0xE2; 71, 72 and 73 clear 0xE0, which leaves 0x1F.
    const std::vector<Case> cases = {
        {{{10, "1"}, {20, "2"}, {40, "2.5"}, {1, "A"}}, 0xFF},
        {{{11, "1"}, {21, "2"}}, 0xFD},
        {{{30, "1"}, {51, "10"}, {50, "90"}, {41, "0.5"}}, 0xE2},
        {{{71, "2"}, {72, "1"}, {73, "3"}}, 0x1F},
    };
    for (const Case& c : cases) {
        // A new database for each case, so nothing parsed earlier can affect the flags.
        StyledDatabase fixture;
        const auto* text = fixture.Parse<dwg::CDwgText>(c.groups);
        // The parser leaves the flags as a positive 0xFF, whereas the DWG decoder gives -1 for the
        // same byte; mask with 0xFF before comparing the two.
        EXPECT_EQ(text->dataFlags, c.flags);
    }
}

TEST(TextDxf, AnglesInRadiansAndTheStyleByName) {
    StyledDatabase fixture;
    // DXF gives degrees: 90 becomes pi/2 and 15 becomes pi/12. The style name is found regardless
    // of case, "simplex" matching SIMPLEX at 0x21.
    const auto* text = fixture.Parse<dwg::CDwgText>({{50, "90"}, {51, "15"}, {7, "simplex"}});
    EXPECT_DOUBLE_EQ(text->rotation, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(text->obliqueAngle, std::numbers::pi / 12);
    EXPECT_EQ(text->styleHandle.ToUInt64(), 0x21u);
    EXPECT_EQ(text->styleHandle.GetCode(), dwg::HandleCodeHardPointer);

    const auto* unknown = fixture.Parse<dwg::CDwgText>({{7, "NO SUCH STYLE"}});
    EXPECT_EQ(unknown->styleHandle.ToUInt64(), 0x20u) << "STANDARD stays";
}

// An ATTRIB has its escapes resolved, \U+0041 to A and "^ " to a plain caret; an ATTDEF keeps the
// same characters untouched. Here group 73 is the field length and 74 the vertical alignment,
// while a TEXT has its vertical alignment in 73.
TEST(TextDxf, AttributeDefinitionKeepsItsValueAsTheFileGivesIt) {
    StyledDatabase fixture;
    const auto* attrib = fixture.Parse<dwg::CDwgAttrib>(
        {{1, "\\U+0041^ B"}, {2, "TAG"}, {73, "8"}, {74, "2"}, {70, "1"}, {39, "0.5"}});
    EXPECT_EQ(attrib->text, "A^B");
    EXPECT_EQ(attrib->tag, "TAG");
    EXPECT_EQ(attrib->fieldLength, 8);
    EXPECT_EQ(attrib->verticalAlignment, 2);
    EXPECT_EQ(attrib->attributeFlags, 1);
    EXPECT_EQ(attrib->thickness, 0.5);

    const auto* attdef = fixture.Parse<dwg::CDwgAttDef>({{1, "\\U+0041^ B"}, {3, "Prompt"}});
    EXPECT_EQ(attdef->text, "\\U+0041^ B");
    EXPECT_EQ(attdef->prompt, "Prompt");
}

TEST(TextDxf, MTextJoinsItsChunksInFileOrder) {
    StyledDatabase fixture;
    const auto* mtext = fixture.Parse<dwg::CDwgMText>({{3, "first "},
                                                       {3, "second "},
                                                       {1, "last \\U+0041"},
                                                       {10, "1"},
                                                       {11, "0"},
                                                       {21, "1"},
                                                       {40, "2"},
                                                       {41, "30"},
                                                       {42, "99"},
                                                       {44, "1.5"},
                                                       {50, "45"},
                                                       {71, "7"},
                                                       {73, "2"}});
    // The group 3 chunks are appended as they come and group 1 closes the text, with the escape in
    // it resolved.
    EXPECT_EQ(mtext->contents, "first second last A");
    EXPECT_EQ(mtext->insertionPoint.x, 1.0);
    EXPECT_EQ(mtext->xAxisDirection.x, 0.0);
    // The direction comes from groups 11 and 21. Group 50, which follows them with 45 degrees,
    // must not turn it.
    EXPECT_EQ(mtext->xAxisDirection.y, 1.0);
    EXPECT_EQ(mtext->textHeight, 2.0);
    EXPECT_EQ(mtext->rectangleWidth, 30.0);
    EXPECT_EQ(mtext->lineSpacingFactor, 1.5);
    EXPECT_EQ(mtext->attachment, 7);
    EXPECT_EQ(mtext->lineSpacingStyle, 2);
    EXPECT_EQ(mtext->colour, 256) << "groups 42 and 50 are passed over, not handled as common";
}

TEST(TextDxf, TheEndOfTheFileInsideATextFails) {
    StyledDatabase fixture;
    // The stream stops after the value with no further group 0 to end the entity, so the parser
    // reports -1 and does not accept a partial TEXT.
    dwg_test::GroupStream stream({{0, "TEXT"}, {1, "A"}});
    dwg::CDwgText text;
    EXPECT_EQ(fixture.database.ParseDxfObject(text, stream.stream), -1);
}

// Expected values are built with the converter itself, so the tests below check which characters
// are widened and which are left, not the conversion table.
std::string Wide(std::string_view text) {
    return exchange::ExchangeTextConverter::Widen(text);
}

// Backslash codes with arguments, such as \f and \H, are copied up to their semicolon, or to the
// end of the text if there is none. \S keeps its frame but has its characters widened. Escaped
// backslashes and braces become widened characters. A lone backslash at the end and a cut-off \U+
// are dropped.
TEST(TextPostLoad, WidenContentsKeepsCodesAndWidensCharacters) {
    struct Case {
        std::string contents;
        std::string widened;
    };
    // A single percent sign is a character, while %%d is a code and stays. %%065 is character 65,
    // a widened A; %%300 exceeds a byte and gives the double-byte space. An unknown code such as
    // %%z vanishes, as does a bare %% at the end.
    const std::vector<Case> cases = {
        {"a{\\fArial;b}", Wide("a") + "{\\fArial;" + Wide("b") + "}"},
        {"12%%d", Wide("12") + "%%d"},
        {"50%", Wide("50%")},
        {"x%%", Wide("x")},
        {"%%%", Wide("%")},
        {"%%065", Wide("A")},
        {"%%300", "\x81\x40"},
        {"%%zq", Wide("q")},
        {"a\\Pb", Wide("a") + "\\P" + Wide("b")},
        {"\\\\\\{\\}", Wide("\\{}")},
        {"\\~", Wide("~")},
        {"end\\", Wide("end")},
        {"\\H2.5x;T", "\\H2.5x;" + Wide("T")},
        {"\\Hno end", "\\Hno end"},
        {"\\S1^2;", "\\S" + Wide("1") + "^" + Wide("2") + ";"},
        {"\\U+0041z", "\\U+0041" + Wide("z")},
        {"\\U+00", ""},
        {"\\Uz", Wide("z")},
        {"\x82\xa0"
         "a",
         "\x82\xa0" + Wide("a")},
        {"a\x82", Wide("a")},
    };
    CDwgDatabase database;
    database.dxfsave8Mode = 0;
    // The object is added to the database because WidenContents takes its mode from there.
    auto* mtext = database.AddObject(std::make_unique<dwg::CDwgMText>());
    for (const Case& c : cases) {
        // Double-byte pairs pass unchanged and a lead byte without its second byte is dropped. The
        // literal with \xa0 is split in the table because a following "a" would be read as another
        // hex digit.
        EXPECT_EQ(static_cast<dwg::CDwgMText*>(mtext)->WidenContents(c.contents), c.widened)
            << c.contents;
    }
    // The mode is looked up at each call, so the same object now returns its contents as they are.
    database.dxfsave8Mode = 1;
    EXPECT_EQ(static_cast<dwg::CDwgMText*>(mtext)->WidenContents("abc"), "abc");
}

TEST(TextPostLoad, TextsAreWidenedAndTheirStyleGetsTheDefaultFont) {
    StyledDatabase fixture;
    // Both settings must be in place before DecodeLoadedText, which reads the mode and the default
    // font.
    fixture.database.dxfsave8Mode = 0;
    fixture.database.shxFontName = "default.shx";
    // Without a group 7 this TEXT uses STANDARD, whose empty font is then filled with default.shx.
    // The other two use SIMPLEX, whose own font must survive.
    auto* text = fixture.Parse<dwg::CDwgText>({{1, "ab"}});
    auto* attdef = fixture.Parse<dwg::CDwgAttDef>({{1, "v"}, {2, "tag"}, {3, "p"}, {7, "SIMPLEX"}});
    auto* mtext = fixture.Parse<dwg::CDwgMText>({{1, "m"}, {7, "SIMPLEX"}});
    text->DecodeLoadedText();
    attdef->DecodeLoadedText();
    mtext->DecodeLoadedText();
    EXPECT_EQ(text->text, Wide("ab"));
    EXPECT_EQ(attdef->text, Wide("v"));
    EXPECT_EQ(attdef->tag, "tag") << "only the value is converted";
    EXPECT_EQ(attdef->prompt, "p");
    EXPECT_EQ(mtext->contents, Wide("m"));
    const auto* standard = dynamic_cast<const dwg::CDwgTextStyleTableRecord*>(
        fixture.database.FindTableRecord(dwg::DwgTypeStyle, "STANDARD"));
    const auto* simplex = dynamic_cast<const dwg::CDwgTextStyleTableRecord*>(
        fixture.database.FindTableRecord(dwg::DwgTypeStyle, "SIMPLEX"));
    EXPECT_EQ(standard->fontFile, "default.shx");
    EXPECT_EQ(simplex->fontFile, "simplex.shx");
    EXPECT_EQ(mtext->IsVerticalStyle(), 1);
}

TEST(TextPostLoad, ALongTextIsCutByTheConversion) {
    CDwgDatabase database;
    database.dxfsave8Mode = 0;
    auto* text = static_cast<dwg::CDwgText*>(database.AddObject(std::make_unique<dwg::CDwgText>()));
    // Widened in full, 300 characters would take 600 bytes. The bounds allow a result of 256 to
    // 258 bytes, so the cut must fall there. The database holds no STYLE, so the conversion must
    // also work without one.
    text->text = std::string(300, 'x');
    text->DecodeLoadedText();
    EXPECT_LE(text->text.size(), 258u);
    EXPECT_GT(text->text.size(), 255u);
}

} // namespace
