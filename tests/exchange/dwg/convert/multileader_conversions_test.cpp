// MULTILEADER into lines and texts: the drawn arrowhead and the arrow block at the tip, the
// leader line to the landing point and the dogleg, the text lines by attachment, and ezdxf's
// rendering of the multileaders it writes as the judge of where the leader lines end.

#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dwg_test::ConvertRepeatably;
using dwg_test::Handle;
using dwg_test::LineEnds;
using model::ElementRecord;
using model::ElementType;

constexpr double HalfAngle = 9.5 * std::numbers::pi / 180.0;

class MultiLeaderFixture : public dwg_test::TextConversionDatabase {
public:
    // A leader of the given vertices landing at (20, 10) with a dogleg of 5 along x, an
    // arrowhead of size 2, texts of height 3 at (25, 12) in the plain style.
    dwg::CDwgMultiLeader& AddMultiLeader(const std::vector<std::array<double, 2>>& vertices,
                                         const std::string& text) {
        auto& leader = AddEntity<dwg::CDwgMultiLeader>(m_next++);
        dwg::DwgMultiLeaderRoot root;
        root.landingX = 20.0;
        root.landingY = 10.0;
        root.doglegDirectionX = 1.0;
        root.doglegLength = 5.0;
        root.lines.emplace_back();
        for (const auto& v : vertices) {
            root.lines.back().x.push_back(v[0]);
            root.lines.back().y.push_back(v[1]);
        }
        leader.leaders.push_back(root);
        leader.arrowheadSize = 2.0;
        leader.textHeight = 3.0;
        leader.textX = 25.0;
        leader.textY = 12.0;
        leader.textAttachment = 1;
        leader.textContents = text;
        leader.textStyleRef = Handle(dwg_test::PlainStyleHandle, dwg::HandleCodeHardPointer);
        return leader;
    }

private:
    uint64_t m_next = 0x100;
};

void ExpectEnds(const ElementRecord& record, const LineEnds& want) {
    ASSERT_EQ(record.type, ElementType::Line);
    const LineEnds got{record.line.x1, record.line.y1, record.line.x2, record.line.y2};
    EXPECT_NEAR(got.x1, want.x1, 1e-9) << got;
    EXPECT_NEAR(got.y1, want.y1, 1e-9) << got;
    EXPECT_NEAR(got.x2, want.x2, 1e-9) << got;
    EXPECT_NEAR(got.y2, want.y2, 1e-9) << got;
}

std::vector<ElementRecord> OfType(const std::vector<ElementRecord>& elements, ElementType type) {
    std::vector<ElementRecord> found;
    for (const ElementRecord& record : elements) {
        if (record.type == type) {
            found.push_back(record);
        }
    }
    return found;
}

TEST(MultiLeaderConversions, TwoVerticesGiveTheArrowheadTheLegsTheDoglegAndTheTexts) {
    MultiLeaderFixture fixture;
    auto& leader = fixture.AddMultiLeader({{0, 0}, {10, 0}}, "one\\Ptwo");
    leader.leaderLineColour = static_cast<int32_t>(0xC2000005);
    const auto run = ConvertRepeatably(leader);
    EXPECT_EQ(run.counted, 8);
    EXPECT_EQ(run.codes, (std::vector<int>{dwg::ConversionFirst, dwg::ConversionFurther,
                                           dwg::ConversionFurther, dwg::ConversionFurther,
                                           dwg::ConversionFurther, dwg::ConversionFurther,
                                           dwg::ConversionFurther, dwg::ConversionLast}));
    ASSERT_EQ(run.elements.size(), 8u);
    // The arrowhead opens 9.5 degrees either side of the line towards the second vertex.
    const double side = 2.0 / std::cos(HalfAngle);
    const double ax = side * std::cos(-HalfAngle);
    const double ay = side * std::sin(-HalfAngle);
    ExpectEnds(run.elements[0], {0, 0, ax, ay});
    ExpectEnds(run.elements[1], {ax, ay, ax, -ay});
    ExpectEnds(run.elements[2], {ax, -ay, 0, 0});
    ExpectEnds(run.elements[3], {0, 0, 10, 0});
    ExpectEnds(run.elements[4], {10, 0, 20, 10});
    ExpectEnds(run.elements[5], {20, 10, 25, 10});
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(run.elements[i].pen, 5) << i;
        EXPECT_EQ(run.elements[i].lineType, 0) << i;
    }
    // The first line's baseline one text height below the text location, the next 5/3 of the
    // height lower; the entity's layer and pen (WALLS, colour 3 by layer).
    const auto texts = OfType(run.elements, ElementType::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.string, "one");
    EXPECT_EQ(texts[1].text.string, "two");
    EXPECT_DOUBLE_EQ(texts[0].text.x, 25.0);
    EXPECT_DOUBLE_EQ(texts[0].text.y, 9.0);
    EXPECT_DOUBLE_EQ(texts[1].text.x, 25.0);
    EXPECT_DOUBLE_EQ(texts[1].text.y, 4.0);
    EXPECT_DOUBLE_EQ(texts[0].text.height, 3.0);
    EXPECT_DOUBLE_EQ(texts[0].text.width, 3.0);
    EXPECT_EQ(texts[0].text.direction, 0.0);
    EXPECT_EQ(texts[0].pen, 3);
    EXPECT_EQ(texts[0].layer, run.elements[0].layer);

    // With the line colour by layer, the leader lines take the entity's pen too.
    leader.leaderLineColour = static_cast<int32_t>(0xC0000000);
    EXPECT_EQ(ConvertRepeatably(leader).elements[0].pen, 3);
}

TEST(MultiLeaderConversions, AnArrowBlockIsPlacedAtTheTipScaledAndTurned) {
    MultiLeaderFixture fixture;
    auto block = std::make_unique<dwg::CDwgBlockHeader>();
    block->ownHandle = Handle(0x50);
    block->name = "_DOT";
    auto& dot = static_cast<dwg::CDwgBlockHeader&>(*fixture.database.AddObject(std::move(block)));
    for (uint64_t handle : {0x51, 0x52}) {
        auto& line = fixture.AddEntity<dwg::CDwgLine>(handle);
        line.entityMode = dwg::EntityModeOwnerGiven;
        line.end = {1, handle == 0x51 ? 0.0 : 1.0, 0};
        dot.AddChildEntity(&line);
    }
    auto& leader = fixture.AddMultiLeader({{5, 5}, {5, 15}}, "");
    leader.arrowBlockRef = Handle(0x50, dwg::HandleCodeHardPointer);
    const auto run = ConvertRepeatably(leader);
    EXPECT_EQ(run.counted, 5);
    ASSERT_EQ(run.elements.size(), 5u);
    // The block's unit lines, scaled by 2 and turned from the second vertex to the tip
    // (pointing down), come first; the leader line starts at the tip itself.
    ExpectEnds(run.elements[0], {5, 5, 5, 3});
    ExpectEnds(run.elements[1], {5, 5, 7, 3});
    ExpectEnds(run.elements[2], {5, 5, 5, 15});
    ExpectEnds(run.elements[3], {5, 15, 20, 10});
    ExpectEnds(run.elements[4], {20, 10, 25, 10});
    // The block's entities on layer WALLS keep their own layer; the empty text ends the
    // multileader with its dogleg.
    EXPECT_EQ(run.codes.back(), dwg::ConversionLast);
    EXPECT_TRUE(OfType(run.elements, ElementType::Text).empty());
}

TEST(MultiLeaderConversions, WithoutVerticesTheArrowPointsLeftAtTheLandingPoint) {
    MultiLeaderFixture fixture;
    auto& leader = fixture.AddMultiLeader({}, "x");
    const auto run = ConvertRepeatably(leader);
    EXPECT_EQ(run.counted, 5);
    ASSERT_EQ(run.elements.size(), 5u);
    const double side = 2.0 / std::cos(HalfAngle);
    const double ax = 20.0 + side * std::cos(-HalfAngle);
    const double ay = 10.0 + side * std::sin(-HalfAngle);
    ExpectEnds(run.elements[0], {20, 10, ax, ay});
    ExpectEnds(run.elements[1], {ax, ay, ax, 20.0 - ay});
    ExpectEnds(run.elements[2], {ax, 20.0 - ay, 20, 10});
    ExpectEnds(run.elements[3], {20, 10, 25, 10});
    EXPECT_EQ(run.elements[4].type, ElementType::Text);

    // A leader line of one vertex points from the vertex to the landing point.
    auto& single = fixture.AddMultiLeader({{20, 0}}, "");
    const auto one = ConvertRepeatably(single);
    ASSERT_EQ(one.elements.size(), 5u);
    EXPECT_NEAR(one.elements[0].line.x2, 20.0 + side * std::sin(HalfAngle), 1e-9);
    EXPECT_NEAR(one.elements[0].line.y2, side * std::cos(HalfAngle), 1e-9);
    ExpectEnds(one.elements[3], {20, 0, 20, 10});
}

TEST(MultiLeaderConversions, TheAttachmentPlacesTheTextLines) {
    MultiLeaderFixture fixture;
    auto& leader = fixture.AddMultiLeader({{0, 0}, {10, 0}}, "abcd\\Pab");
    // "abcd" is 4 single-byte characters of width 3: 6 long.
    struct Case {
        int16_t attachment;
        double firstX;
        double firstY;
    };
    for (const Case& c : {Case{1, 25, 9}, Case{2, 22, 9}, Case{3, 19, 9}, Case{0, 25, 12}}) {
        leader.textAttachment = c.attachment;
        const auto texts = OfType(ConvertRepeatably(leader).elements, ElementType::Text);
        ASSERT_EQ(texts.size(), 2u) << c.attachment;
        EXPECT_DOUBLE_EQ(texts[0].text.x, c.firstX) << c.attachment;
        EXPECT_DOUBLE_EQ(texts[0].text.y, c.firstY) << c.attachment;
        EXPECT_DOUBLE_EQ(texts[1].text.y, c.firstY - 5.0) << c.attachment;
    }
    // With attachment 3 the longest line ends at the text location.
    leader.textAttachment = 3;
    const auto right = OfType(ConvertRepeatably(leader).elements, ElementType::Text);
    EXPECT_DOUBLE_EQ(right[0].text.x + dwg::ElementTextLength("abcd", 3.0, 0.0), 25.0);

    // The line-spacing factor stretches the step; a vertical style steps to the right.
    leader.textAttachment = 1;
    leader.lineSpacingFactor = 2.0;
    EXPECT_DOUBLE_EQ(OfType(ConvertRepeatably(leader).elements, ElementType::Text)[1].text.y,
                     9.0 - 10.0);
    leader.textStyleRef = Handle(dwg_test::VerticalStyleHandle, dwg::HandleCodeHardPointer);
    const auto vertical = OfType(ConvertRepeatably(leader).elements, ElementType::Text);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_EQ(vertical[0].lineType, model::TextVerticalFlag);
    EXPECT_DOUBLE_EQ(vertical[0].text.x, 25.0);
    EXPECT_DOUBLE_EQ(vertical[0].text.y, 12.0);
    EXPECT_DOUBLE_EQ(vertical[1].text.x, 35.0);
}

TEST(MultiLeaderConversions, TheStylesObliqueAngleSlantsTheTexts) {
    MultiLeaderFixture fixture;
    auto& style = dynamic_cast<dwg::CDwgTextStyleTableRecord&>(
        *fixture.database.FindByHandle(Handle(dwg_test::PlainStyleHandle)));
    style.obliqueAngle = 15.0 * std::numbers::pi / 180.0;
    style.widthFactor = 0.5;
    auto& leader = fixture.AddMultiLeader({{0, 0}, {10, 0}}, "ab");
    const auto texts = OfType(ConvertRepeatably(leader).elements, ElementType::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].text.slant, 15.0);
    EXPECT_EQ(texts[0].text.direction, 0.0);
    EXPECT_DOUBLE_EQ(texts[0].text.width, 1.5);
}

// Each leader line of each leader gets its arrowhead and runs to its own leader's landing point;
// a multileader without leaders gives its texts alone.
TEST(MultiLeaderConversions, LeadersAndLinesStayApart) {
    MultiLeaderFixture fixture;
    auto& leader = fixture.AddMultiLeader({{0, 0}}, "t");
    leader.leaders[0].lines.push_back({{0}, {20}});
    dwg::DwgMultiLeaderRoot other;
    other.landingX = 50.0;
    other.landingY = 10.0;
    other.doglegDirectionX = -1.0;
    other.doglegLength = 5.0;
    other.lines.push_back({{60}, {0}});
    leader.leaders.push_back(other);
    const auto run = ConvertRepeatably(leader);
    const auto lines = OfType(run.elements, ElementType::Line);
    ASSERT_EQ(lines.size(), 4u + 4u + 1u + 4u + 1u);
    ExpectEnds(lines[3], {0, 0, 20, 10});
    ExpectEnds(lines[7], {0, 20, 20, 10});
    ExpectEnds(lines[8], {20, 10, 25, 10});
    EXPECT_NEAR(lines[9].line.x1, 60.0, 1e-9);
    ExpectEnds(lines[12], {60, 0, 50, 10});
    ExpectEnds(lines[13], {50, 10, 45, 10});

    leader.leaders.clear();
    const auto alone = ConvertRepeatably(leader);
    EXPECT_EQ(alone.codes, std::vector<int>{dwg::ConversionOnly});
    ASSERT_EQ(alone.elements.size(), 1u);
    EXPECT_EQ(alone.elements[0].type, ElementType::Text);
}

// Where ezdxf places a multileader's MTEXT.
struct EzdxfMText {
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
    int attachment = 0;
};

// The segments of ezdxf's rendering: each ends where one of ours ends, on the same line; the
// texts stand where ezdxf's MTEXT stands.
TEST(MultiLeaderConversions, EzdxfsMultileadersEndWhereEzdxfDrawsThem) {
    const fs::path folder = fs::path(test_support::BinaryFolder()) / "multileader_conversion";
    fs::create_directories(folder);
    const fs::path file = folder / "ezdxf_multileaders.dxf";
    const test_support::ProgramRun script = test_support::RunProgram(
        {"/usr/bin/python3",
         test_support::SourceFolder() + "/tests/data/exchange/dwg/make_multileader_dxf.py",
         file.string()});
    ASSERT_EQ(script.status, 0);
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(file.string()), 0);
    std::map<std::string, std::vector<LineEnds>> expectedLines;
    std::map<std::string, std::vector<std::string>> expectedTexts;
    std::map<std::string, EzdxfMText> expectedMTexts;
    std::istringstream report(script.out);
    for (std::string line; std::getline(report, line);) {
        std::istringstream fields(line);
        std::string kind;
        std::string handle;
        fields >> kind >> handle;
        if (kind == "LINE") {
            LineEnds ends{};
            fields >> ends.x1 >> ends.y1 >> ends.x2 >> ends.y2;
            expectedLines[handle].push_back(ends);
        } else if (kind == "MTEXT") {
            EzdxfMText& mtext = expectedMTexts[handle];
            fields >> mtext.x >> mtext.y >> mtext.height >> mtext.attachment;
        } else {
            std::string text;
            std::getline(fields >> std::ws, text);
            expectedTexts[handle].push_back(text);
        }
    }
    ASSERT_EQ(expectedLines.size(), 3u);
    for (const auto& [handle, segments] : expectedLines) {
        SCOPED_TRACE("MULTILEADER " + handle);
        dwg::CDwgObject* object =
            database.FindByHandle(dwg::CDwgDatabase::MakeHandle(std::stoull(handle, nullptr, 16)));
        ASSERT_NE(dynamic_cast<dwg::CDwgMultiLeader*>(object), nullptr);
        const auto run = ConvertRepeatably(*object);
        const auto ours = OfType(run.elements, ElementType::Line);
        for (const LineEnds& theirs : segments) {
            const bool found = std::any_of(ours.begin(), ours.end(), [&](const ElementRecord& r) {
                const double cross = (r.line.x2 - r.line.x1) * (theirs.y1 - r.line.y1) -
                                     (r.line.y2 - r.line.y1) * (theirs.x1 - r.line.x1);
                return std::abs(r.line.x2 - theirs.x2) < 1e-9 &&
                       std::abs(r.line.y2 - theirs.y2) < 1e-9 && std::abs(cross) < 1e-6;
            });
            EXPECT_TRUE(found) << theirs;
        }
        std::vector<std::string> texts;
        double longest = 0.0;
        for (const ElementRecord& r : OfType(run.elements, ElementType::Text)) {
            texts.push_back(r.text.string);
            longest = std::max(longest, dwg::ElementTextLength(r.text.string, r.text.width, 0.0));
        }
        EXPECT_EQ(texts, expectedTexts[handle]);
        // The first line hangs one text height below ezdxf's top-left, top-centre or top-right
        // insertion point, the longest line starting, centred on or ending at it.
        const EzdxfMText& mtext = expectedMTexts[handle];
        ASSERT_GE(mtext.attachment, 1);
        ASSERT_LE(mtext.attachment, 3);
        const ElementRecord first = OfType(run.elements, ElementType::Text).front();
        EXPECT_NEAR(first.text.y, mtext.y - mtext.height, 1e-9);
        EXPECT_NEAR(first.text.x + longest * (mtext.attachment - 1) / 2.0, mtext.x, 1e-9);
    }
}

// The multileader of a corpus drawing: its one leader line of one vertex runs to the landing
// point ezdxf reads and on along the dogleg; its text is right-attached.
TEST(MultiLeaderConversions, TheCorpusMultileaderLandsWhereEzdxfReadsIt) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(test_support::TestDataFolder() + "/exchange/dwg/2000_Leader.dxf"),
              0);
    auto* leader = dynamic_cast<dwg::CDwgMultiLeader*>(
        database.FindByHandle(dwg::CDwgDatabase::MakeHandle(0x732)));
    ASSERT_NE(leader, nullptr);
    const auto run = ConvertRepeatably(*leader);
    const auto lines = OfType(run.elements, ElementType::Line);
    ASSERT_EQ(lines.size(), 5u);
    ExpectEnds(lines[3],
               {20.35815762854747, 13.73800829099032, 18.21036876255964, 14.54310949558873});
    ExpectEnds(lines[4],
               {18.21036876255964, 14.54310949558873, 17.85036876255964, 14.54310949558873});
    const auto texts = OfType(run.elements, ElementType::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.string, "LEADER");
    EXPECT_LT(texts[0].text.x, 17.76036876255964);
    EXPECT_NEAR(texts[0].text.y, 14.63310949558874 - 0.18, 1e-9);
}

} // namespace
