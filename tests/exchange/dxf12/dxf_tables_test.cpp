/*
 * Builds small DXF texts in memory, reads one section of each into the work buffers and checks
 * what look-ups by name then give for layers, line types, text styles and blocks. The helpers make
 * lists of groups, Read wraps them in a section and parses it, and Apply turns the resulting
 * attributes into one short string to compare. Options and the line type scale have to be set
 * before Read, which builds a new context from them, and Apply needs the context that Read leaves
 * behind.
 */
#include "exchange/dxf12/dxf_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/dxf12/dxf_byte_source.h"
#include "exchange/dxf12/dxf_read_context.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"

namespace exchange {
namespace {

using testing::DxfText;
using testing::Groups;
using testing::Section;

// The numbers are passed as text, so a case can hold a count such as "-4" or one that disagrees
// with the dashes given.
Groups LineType(const std::string& name, const std::string& elements, const std::string& length,
                const std::vector<std::string>& dashes = {}) {
    Groups groups = {{0, "LTYPE"}, {2, name}, {70, "0"}, {73, elements}, {40, length}};
    for (const std::string& dash : dashes) {
        groups.push_back({49, dash});
    }
    return groups;
}

Groups Layer(const std::string& name, int color, const std::string& lineType = "CONTINUOUS") {
    return {{0, "LAYER"}, {2, name}, {70, "0"}, {62, std::to_string(color)}, {6, lineType}};
}

// The records one after another; in TABLES inside a TABLE record, as files have them.
Groups Join(const std::string& section, const std::vector<Groups>& records) {
    Groups all;
    // Layers and styles are put into this LTYPE table too, and its count stays 1, so the tests
    // pass only if records are told apart by their own group 0.
    if (section == "TABLES") {
        all = {{0, "TABLE"}, {2, "LTYPE"}, {70, "1"}};
    }
    for (const Groups& record : records) {
        all.insert(all.end(), record.begin(), record.end());
    }
    if (section == "TABLES") {
        all.push_back({0, "ENDTAB"});
    }
    return all;
}

// Reads one section of a DXF text the way the R12 reader does: from the group that names it.
class DxfTablesTest : public ::testing::Test {
protected:
    int16_t Read(const std::string& section, const std::vector<Groups>& records) {
        m_text = DxfText({Section(section, Join(section, records))});
        m_source = std::make_unique<DxfMemorySource>(m_text);
        m_reader = std::make_unique<DxfGroupReader>(*m_source);
        m_context = std::make_unique<DxfReadContext>(*m_reader, m_tables, m_options);
        m_context->lineTypeScale = m_lineTypeScale;
        // EXPECT is used because the ASSERT macros need a function that returns void. A failure
        // here is recorded, but reading goes on.
        EXPECT_TRUE(AllocDxfWorkBuffers(m_tables));
        // Steps over the SECTION group and the group with its name, since the section readers
        // start from the name group as the current one.
        EXPECT_TRUE(m_context->Next() && m_context->Next());
        return section == "BLOCKS" ? ReadDxfBlocks(*m_context) : ReadDxfTables(*m_context);
    }

    // "layer/pen/lt/pitch" after the layer, then the line type, if given, are applied.
    std::string Apply(const std::string& layer, const std::string& lineType = {}) {
        DxfAttributes attributes;
        ApplyDxfLayer(*m_context, attributes, layer);
        if (!lineType.empty()) {
            ApplyDxfLineType(*m_context, attributes, lineType);
        }
        return std::to_string(attributes.layer) + "/" + std::to_string(attributes.pen) + "/" +
               std::to_string(attributes.lineType) + "/" + testing::Num(attributes.pitch);
    }

    // Tests that call Read again run this by hand first, and the framework runs it once more at
    // the end, so freeing buffers that are already freed has to be harmless.
    void TearDown() override { FreeDxfWorkBuffers(m_tables); }

    DxfReadOptions m_options;
    double m_lineTypeScale = 1;
    std::string m_text;
    DxfWorkBuffers m_tables;
    std::unique_ptr<DxfMemorySource> m_source;
    std::unique_ptr<DxfGroupReader> m_reader;
    std::unique_ptr<DxfReadContext> m_context;
};

struct DashCase {
    std::string elements;
    std::string length;
    std::vector<std::string> dashes;
    bool compat;
    int lineType;
};

// The first dash is judged against the pattern length: with two elements of length 10, a dash of 5
// gives type 1, 0.5 gives type 4 and 8 gives type 5. The element count matters as well, as a first
// dash of 9 with six elements gives 7. A length of 0 must not upset that comparison, and a
// negative count gives the plain type 0 although the pitch is kept.
TEST_F(DxfTablesTest, TellsDashedDottedLongDashAndChainLineTypesByTheirFirstDash) {
    const std::vector<DashCase> cases = {
        {"0", "0", {}, false, 0},
        {"2", "10", {"5", "-5"}, false, 1},
        {"2", "10", {"0.5", "-9.5"}, false, 4},
        {"2", "10", {"8", "-2"}, false, 5},
        {"4", "10", {"8.5", "-0.5", "0.5", "-0.5"}, false, 6},
        {"6", "10", {"9", "-0.25"}, false, 7},
        {"10", "10", {}, false, 5},
        {"10", "10", {"5"}, false, 3},
        {"10", "10", {"9"}, false, 7},
        {"2", "0", {"1"}, false, 1},
        {"-4", "10", {"1"}, false, 0},
        // The compatibility mapping skips the analysis and knows the plain types only.
        {"2", "10", {"0.5"}, true, 1},
        {"10", "10", {"9"}, true, 0},
    };
    for (const DashCase& c : cases) {
        SCOPED_TRACE("73=" + c.elements + " 40=" + c.length + (c.compat ? " compat" : ""));
        m_options.compatMapping = c.compat;
        ASSERT_EQ(
            Read("TABLES", {LineType("L", c.elements, c.length, c.dashes), Layer("A", 1, "L")}), 0);
        // Layer A has colour 1. The normal mapping gives it layer 0 and pen 1, the compatibility
        // mapping layer 1 and pen 2.
        EXPECT_EQ(Apply("A"),
                  (c.compat ? "1/2/" : "0/1/") + std::to_string(c.lineType) + "/" + c.length);
        TearDown();
    }
}

TEST_F(DxfTablesTest, ScalesPatternsByTheLineTypeScale) {
    m_lineTypeScale = 2;
    ASSERT_EQ(Read("TABLES", {LineType("DOT", "2", "10", {"0.5", "-9.5"}), Layer("A", 5, "DOT")}),
              0);
    // The pitch is the pattern length times the scale, 10 * 2 = 20, while the type still comes
    // from the unscaled ratio of 0.5 to 10.
    EXPECT_EQ(Apply("A"), "0/5/4/20");
}

// Normally a layer's number is its place in the table, whatever the order of use. With the
// compatibility mapping numbers are given out from 1 at first use, so D becomes 1, B becomes 2 and
// D stays 1 when asked for again, while layer "0" is always 0. The pens differ too: colour 3 is
// pen 3 in the first mapping and pen 1 in the second, but 30 and -3 give pen 12 in both.
TEST_F(DxfTablesTest, NumbersLayersByTheirPlaceOrByFirstUse) {
    std::vector<Groups> layers = {Layer("0", 7), Layer("B", 3), Layer("C", -3), Layer("D", 30)};
    ASSERT_EQ(Read("TABLES", layers), 0);
    EXPECT_EQ(Apply("D"), "3/12/0/0");
    EXPECT_EQ(Apply("B"), "1/3/0/0");
    EXPECT_EQ(Apply("C"), "2/12/0/0");
    EXPECT_EQ(Apply("0"), "0/7/0/0");
    EXPECT_EQ(Apply("unknown"), "0/1/0/0");
    TearDown();

    m_options.compatMapping = true;
    ASSERT_EQ(Read("TABLES", layers), 0);
    EXPECT_EQ(Apply("D"), "1/12/0/0");
    EXPECT_EQ(Apply("B"), "2/1/0/0");
    EXPECT_EQ(Apply("D"), "1/12/0/0");
    EXPECT_EQ(Apply("0"), "0/1/0/0");
    EXPECT_TRUE(m_context->lookup.layerZero);
    EXPECT_EQ(Apply("C"), "3/12/0/0");
    // The flag describes the latest look-up only, so a named layer has to clear it.
    EXPECT_FALSE(m_context->lookup.layerZero);
}

// Numbers run from 0 to 127. L128 is therefore treated like an unknown name and gets layer 0 with
// pen 1. In the compatibility mapping L1 to L127 use up the numbers from 1, so L0 falls back to
// layer 0 but keeps the pen 6 of its own colour.
TEST_F(DxfTablesTest, KeepsOneLayerForEachDrawingLayer) {
    std::vector<Groups> layers;
    for (int n = 0; n < 130; ++n) {
        layers.push_back(Layer("L" + std::to_string(n), 2));
    }
    ASSERT_EQ(Read("TABLES", layers), 0);
    EXPECT_EQ(Apply("L127"), "127/2/0/0");
    EXPECT_EQ(Apply("L128"), "0/1/0/0");
    TearDown();

    m_options.compatMapping = true;
    ASSERT_EQ(Read("TABLES", layers), 0);
    for (int n = 1; n <= 127; ++n) {
        ASSERT_EQ(Apply("L" + std::to_string(n)), std::to_string(n) + "/6/0/0");
    }
    EXPECT_EQ(Apply("L0"), "0/6/0/0");
    EXPECT_EQ(Apply("L0"), "0/6/0/0");
}

TEST_F(DxfTablesTest, FindsLayersByTheirNamesCutToTheField) {
    // 78 bytes and a double-byte character: the character does not fit into 79 and is cut
    // whole, in the table and in the look-up alike.
    std::string name = std::string(78, 'N') + "\x90\xA1" + "tail";
    ASSERT_EQ(Read("TABLES", {Layer("0", 7), Layer(name, 4)}), 0);
    EXPECT_EQ(m_tables.layers.At(1)->name.View(), std::string(78, 'N'));
    EXPECT_EQ(Apply(name), "1/4/0/0");
    // This name differs only in the character that is cut off, so it finds the same record.
    EXPECT_EQ(Apply(std::string(78, 'N') + "\x90\xA2"), "1/4/0/0");
}

TEST_F(DxfTablesTest, MarksTheByBlockLineType) {
    ASSERT_EQ(Read("TABLES", {LineType("DASHED", "2", "10", {"5"}), Layer("A", 1, "DASHED")}), 0);
    // The layer has already set type 1 and pitch 10, so BYBLOCK must put both back to 0 as well as
    // set the flag.
    EXPECT_EQ(Apply("A", "BYBLOCK"), "0/1/0/0");
    EXPECT_TRUE(m_context->lookup.byBlock);
    EXPECT_EQ(Apply("A", "DASHED"), "0/1/1/10");
    EXPECT_FALSE(m_context->lookup.byBlock);
}

TEST_F(DxfTablesTest, TakesStyleSizesFromTheLastHeightUsedAndTheRecordBefore) {
    Groups first = {{0, "STYLE"}, {2, "S1"}, {70, "4"}, {40, "0"}, {41, "0.8"}, {42, "2.5"}};
    Groups second = {{0, "STYLE"}, {2, "S2"}, {70, "0"}, {50, "15"}};
    ASSERT_EQ(Read("TABLES", {first, second}), 0);
    auto style = [&](const std::string& name) {
        DxfTextStyleValues values;
        values.spacing = 1;
        ApplyDxfTextStyle(*m_context, values, name);
        return std::to_string(values.flags) + " " + testing::Num(values.width) + "x" +
               testing::Num(values.height) + " " + testing::Num(values.slant) + " " +
               testing::Num(values.spacing);
    };
    EXPECT_EQ(style("S1"), "1 2x2.5 0 1");
    EXPECT_EQ(style("S2"), "0 2x2.5 15 1");
    EXPECT_EQ(style("STANDARD"), "0 3x3 0 0");
}

TEST_F(DxfTablesTest, IndexesBlocksAtTheOffsetTheyAreReadAgainFrom) {
    auto block = [](const std::string& name) {
        return Groups{{0, "BLOCK"}, {8, "0"},    {2, name},     {70, "0"}, {10, "0"},
                      {20, "0"},    {0, "LINE"}, {8, "0"},      {10, "0"}, {20, "0"},
                      {11, "1"},    {21, "1"},   {0, "ENDBLK"}, {8, "0"}};
    };
    ASSERT_EQ(Read("BLOCKS", {block("A"), block("B"), block("C")}), 0);
    const DxfBlockTable& blocks = m_tables.blocks;
    ASSERT_EQ(blocks.Count(), 3u);
    for (size_t i = 0; i < blocks.Count(); ++i) {
        // The offset may lie somewhat before the BLOCK group, but it must lie after the previous
        // block's, or the first name met would be the wrong one.
        ASSERT_TRUE(m_reader->Seek(blocks.At(i)->fileOffset));
        do {
            ASSERT_TRUE(m_context->Next());
        } while (!m_context->At(0, "BLOCK"));
        do {
            ASSERT_TRUE(m_context->Next());
        } while (m_context->group.code != 2);
        EXPECT_EQ(m_context->group.text, blocks.At(i)->name.View());
    }
    TearDown();

    ASSERT_EQ(Read("BLOCKS", {}), 0);
    EXPECT_EQ(m_tables.blocks.Count(), 0u);
}

TEST_F(DxfTablesTest, FailsWhenTheSectionIsCutShort) {
    // The groups are listed without the Section helper so that the text can stop inside a record,
    // with no ENDSEC. Reading then returns 1 instead of 0.
    m_text = DxfText({Groups{{0, "SECTION"}, {2, "TABLES"}, {0, "LTYPE"}, {2, "L"}}}, false);
    m_source = std::make_unique<DxfMemorySource>(m_text);
    m_reader = std::make_unique<DxfGroupReader>(*m_source);
    m_context = std::make_unique<DxfReadContext>(*m_reader, m_tables, m_options);
    ASSERT_TRUE(AllocDxfWorkBuffers(m_tables));
    ASSERT_TRUE(m_context->Next() && m_context->Next());
    EXPECT_EQ(ReadDxfTables(*m_context), 1);
}

} // namespace
} // namespace exchange
