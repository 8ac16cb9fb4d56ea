// The drawing-to-database build: what each element becomes, the chaining of lines and arcs into
// light-weight polylines, and the LTYPE and STYLE records made on demand.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "platform/companion_files.h"
#include "platform/cp932.h"
#include "tests/exchange/dwg/test_file_path.h"
#include "tests/support/element_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dwg;
using test_support::ArcRecord;
using test_support::LineRecord;

// The tests below pin down the fifth and sixth values, which serve line type 1: 60 and 40 are
// shares of their sum, so a pitch of 10 gives a dash of 6 and a gap of 4.
constexpr std::array<double, 30> DefaultPatterns = {0,  3, 15, 15, 60, 40, 70, 10, 10, 10,
                                                    75, 5, 5,  5,  5,  5,  5,  95, 80, 20,
                                                    85, 5, 5,  5,  90, 2,  2,  2,  2,  2};

class DrawingBuild : public ::testing::Test {
protected:
    // Tests that build several drawings call this again after a reset, so whatever a build needs
    // has to be set here. Drawing layer 1 gets a record so that an element on it lies on another
    // layer than layer "0".
    void SetUp() override {
        m_database.SetExportDashPatterns(DefaultPatterns);
        m_database.CreateDefaultObjects();
        m_database.AddLayerForDrawingLayer(1, "cut", -1);
    }

    // Takes the element by value because the build wants a pointer to a modifiable record, while
    // the tests pass temporaries. By default lines and arcs are chained and texts become MTEXT.
    void Add(model::ElementRecord element, int16_t noChaining = 0, int16_t mtext = 1) {
        m_database.AddDrawingElement(&element, noChaining, mtext);
    }
    // A null element ends the chain still being collected. Lines and arcs are held back until it
    // is known whether the next one joins them, so without this call the last of them would be
    // missing from model space.
    void Close() { m_database.AddDrawingElement(nullptr, 0, 0); }

    // The entities of model space in order, by type name.
    std::vector<std::string> Entities() const {
        std::vector<std::string> names;
        for (const CDwgObject* entity : m_database.GetModelSpaceRecord()->GetChildren()) {
            names.push_back(Name(*entity));
        }
        return names;
    }

    // Polylines are written with their point count and flags, as in "LWPOLYLINE3/256", so one
    // string shows both how much was chained and how. In the cases below 512 is added for a closed
    // chain and 16 for one with an arc: 768 = 256 + 512 and 272 = 256 + 16.
    static std::string Name(const CDwgObject& entity) {
        if (const auto* polyline = dynamic_cast<const CDwgLwPolyline*>(&entity)) {
            return "LWPOLYLINE" + std::to_string(polyline->pointCount) + "/" +
                   std::to_string(polyline->flags);
        }
        if (dynamic_cast<const CDwgLine*>(&entity) != nullptr)
            return "LINE";
        if (dynamic_cast<const CDwgPoint*>(&entity) != nullptr)
            return "POINT";
        if (dynamic_cast<const CDwgArc*>(&entity) != nullptr)
            return "ARC";
        if (dynamic_cast<const CDwgCircle*>(&entity) != nullptr)
            return "CIRCLE";
        if (dynamic_cast<const CDwgEllipse*>(&entity) != nullptr)
            return "ELLIPSE";
        if (dynamic_cast<const CDwgMText*>(&entity) != nullptr)
            return "MTEXT";
        if (dynamic_cast<const CDwgText*>(&entity) != nullptr)
            return "TEXT";
        if (dynamic_cast<const CDwgImage*>(&entity) != nullptr)
            return "IMAGE";
        // An entity of another kind shows up in the comparison instead of being dropped from the
        // list.
        return "?";
    }

    // Gives the first entity of the type in the order of model space. It throws when there is
    // none, since a function that returns a reference can't use the fatal assertions.
    template <typename T> const T& First() const {
        for (const CDwgObject* entity : m_database.GetModelSpaceRecord()->GetChildren()) {
            if (const auto* found = dynamic_cast<const T*>(entity)) {
                return *found;
            }
        }
        throw std::runtime_error("no such entity");
    }

    CDwgDatabase m_database;
};

// Each case is a small drawing of its own, and the expected names show where chains join, close or
// break and what degenerate lines and arcs turn into.
TEST_F(DrawingBuild, ChainsAndTheirBreaks) {
    using Elements = std::vector<model::ElementRecord>;
    const model::ElementRecord text =
        test_support::TextRecord({.width = 4, .height = 4, .string = "A"});
    struct Case {
        const char* name;
        Elements elements;
        std::vector<std::string> expected;
    };
    // Ends join below a gap of 1e-7: 9e-8 still joins, 1e-7 itself does not. A chain that returns
    // to its start keeps three points for three lines and gets the closed flag instead of a fourth
    // point. A text, circle or elliptic arc in between ends the chain and keeps its place in the
    // order, so the lines around it stay single although they touch. A line of no length becomes a
    // point if solid but stays a line if patterned, and a sweep within a millionth of a degree of
    // 360 becomes a circle.
    const std::vector<Case> cases = {
        {"touching lines",
         {LineRecord(0, 0, 10, 0), LineRecord(10, 0.00000009, 10, 10)},
         {"LWPOLYLINE3/256"}},
        {"a gap of 1e-7",
         {LineRecord(0, 0, 10, 0), LineRecord(10, 1e-7, 10, 10)},
         {"LINE", "LINE"}},
        {"back to the start",
         {LineRecord(0, 0, 10, 0), LineRecord(10, 0, 10, 10), LineRecord(10, 10, 0, 0)},
         {"LWPOLYLINE3/768"}},
        {"a single line and a single arc", {LineRecord(0, 0, 10, 0)}, {"LINE"}},
        {"a single arc", {ArcRecord(0, 0, 5, 5, 0, 90)}, {"ARC"}},
        {"line then arc",
         {LineRecord(-5, 0, 5, 0), ArcRecord(0, 0, 5, 5, 0, 90)},
         {"LWPOLYLINE3/272"}},
        {"another layer",
         {LineRecord(0, 0, 10, 0), LineRecord(10, 0, 10, 10, {.layer = 1})},
         {"LINE", "LINE"}},
        {"another pen",
         {LineRecord(0, 0, 10, 0), LineRecord(10, 0, 10, 10, {.pen = 2})},
         {"LINE", "LINE"}},
        {"another pattern",
         {LineRecord(0, 0, 10, 0), LineRecord(10, 0, 10, 10, {.lineType = 1, .pitch = 3})},
         {"LINE", "LINE"}},
        {"a text between",
         {LineRecord(0, 0, 10, 0), text, LineRecord(10, 0, 10, 10)},
         {"LINE", "MTEXT", "LINE"}},
        {"a full circle between",
         {LineRecord(0, 0, 10, 0), test_support::CircleRecord(0, 0, 3), LineRecord(10, 0, 10, 10)},
         {"LINE", "CIRCLE", "LINE"}},
        {"an elliptic arc between",
         {LineRecord(0, 0, 10, 0), ArcRecord(0, 0, 5, 3, 0, 90), LineRecord(10, 0, 10, 10)},
         {"LINE", "ELLIPSE", "LINE"}},
        {"a zero line solid and patterned",
         {LineRecord(1, 1, 1, 1), LineRecord(5, 5, 5, 5, {.lineType = 1, .pitch = 3})},
         {"POINT", "LINE"}},
        {"a sweep of 359.9999995", {ArcRecord(0, 0, 5, 5, 0, 359.9999995)}, {"CIRCLE"}},
        {"a flat elliptic arc", {ArcRecord(0, 0, 5, 3, 10, 0.000001)}, {"LINE"}},
    };
    for (const Case& c : cases) {
        // Reset and set-up give each case an empty model space and no chain left over from the
        // case before.
        m_database.Reset();
        SetUp();
        for (const model::ElementRecord& element : c.elements) {
            Add(element);
        }
        Close();
        EXPECT_EQ(Entities(), c.expected) << c.name;
    }
}

// Traces the one chain that is left: the two lines touch at (10, 0) but stay apart, while the arc
// from (5, 0) to (0, 5) is held back and takes in the line that starts at (0, 5). That makes three
// points and the arc flag, 256 + 16.
TEST_F(DrawingBuild, NoChainingAddsLinesAtOnceButArcsStillTakeAFollowingLine) {
    Add(LineRecord(0, 0, 10, 0), 1);
    Add(LineRecord(10, 0, 10, 10), 1);
    Add(ArcRecord(0, 0, 5, 5, 0, 90), 1);
    Add(LineRecord(0, 5, -5, 5), 1);
    Close();
    EXPECT_EQ(Entities(), (std::vector<std::string>{"LINE", "LINE", "LWPOLYLINE3/272"}));
}

// The arc starts at 90 degrees and sweeps by -90, so it runs clockwise from (0, 5) to (5, 0),
// where the line begins. The polyline keeps this direction; an ARC on its own runs
// counter-clockwise and needs its ends swapped.
TEST_F(DrawingBuild, ANegativeSweepIsStoredSwappedAndChainsFromItsOwnStart) {
    Add(ArcRecord(0, 0, 5, 5, 90, -90));
    Add(LineRecord(5, 0, 5, -5));
    Close();
    const auto& polyline = First<CDwgLwPolyline>();
    ASSERT_EQ(polyline.pointCount, 3);
    EXPECT_NEAR(polyline.xValues[0], 0.0, 1e-12);
    EXPECT_NEAR(polyline.yValues[0], 5.0, 1e-12);
    // A bulge is the tangent of a quarter of the sweep: 90 / 4 = 22.5 degrees, or pi / 8, negative
    // for clockwise.
    EXPECT_NEAR(polyline.bulges[0], -std::tan(std::numbers::pi / 8), 1e-12);
    // Once one segment is curved there is a bulge for every point, the straight ones included.
    EXPECT_EQ(polyline.bulgeCount, 3);

    m_database.Reset();
    SetUp();
    Add(ArcRecord(0, 0, 5, 5, 90, -90));
    Close();
    const auto& arc = First<CDwgArc>();
    // Stored from 0 to 90 degrees, the arc has lost its direction; this mark keeps it, and the
    // bulge below gets its negative sign back from it.
    EXPECT_EQ(arc.reversed, 1);
    EXPECT_NEAR(arc.startAngle, 0.0, 1e-12);
    EXPECT_NEAR(arc.endAngle, std::numbers::pi / 2, 1e-12);
    EXPECT_LT(arc.GetBulge(), 0.0);
}

TEST_F(DrawingBuild, ColoursByPenAuxiliaryRuleAndLegacyMapping) {
    struct Case {
        int16_t legacy;
        model::ElementRecord element;
        int16_t colour;
    };
    // Drawn as a line but of auxiliary type: it still becomes a LINE, and its type outranks pen 5
    // when the colour is chosen.
    model::ElementRecord auxiliary = LineRecord(0, 0, 1, 1, {.pen = 5});
    auxiliary.type = model::ElementType::Auxiliary;
    // Without the legacy mode a pen's number is its colour, 6 for pen 6, and auxiliary lines get
    // 99. With it the pens go through a mapping, 1 to 3 and 6 to 2, and auxiliary lines get 256.
    const std::vector<Case> cases = {
        {0, auxiliary, 99},
        {1, auxiliary, 256},
        {0, LineRecord(0, 0, 1, 1, {.pen = 6}), 6},
        {1, LineRecord(0, 0, 1, 1, {.pen = 1}), 3},
        {1, LineRecord(0, 0, 1, 1, {.pen = 6}), 2},
    };
    for (const Case& c : cases) {
        m_database.Reset();
        // Set after the reset and before the set-up, so that the default objects and the element
        // are made under the same mode.
        m_database.dxfsave5Mode = c.legacy;
        SetUp();
        Add(c.element);
        Close();
        EXPECT_EQ(First<CDwgLine>().colour, c.colour) << c.legacy;
        // Compare gives 0 for equal handles. The colour is stored on the line itself, and the
        // layer stays "0" in both modes.
        EXPECT_EQ(First<CDwgLine>().layerRef.Compare(m_database.GetLayerZeroHandle()), 0);
    }
}

TEST_F(DrawingBuild, TextsAsMTextOrText) {
    m_database.textAlignH = 3; // right, baseline
    // Three texts: a horizontal and a vertical MTEXT, the vertical one marked by a flag in its
    // line type, and a slanted text that the last argument turns into a TEXT.
    Add(test_support::TextRecord({.x = 10, .y = 20, .width = 4, .height = 5, .string = "AB"}));
    Add(test_support::TextRecord({.x = 10, .y = 20, .width = 4, .height = 5, .string = "AB"},
                                 {.lineType = model::TextVerticalFlag}));
    Add(test_support::TextRecord(
            {.x = 1, .y = 2, .width = 4, .height = 5, .slant = 10, .string = "AB"}),
        0, 0);
    Close();
    std::vector<const CDwgMText*> mtexts;
    for (const CDwgObject* entity : m_database.GetModelSpaceRecord()->GetChildren()) {
        if (const auto* mtext = dynamic_cast<const CDwgMText*>(entity)) {
            mtexts.push_back(mtext);
        }
    }
    // The loop above has picked out the MTEXT entities in their order; two are needed for the
    // indexes below, and the third text must not be among them.
    ASSERT_EQ(mtexts.size(), 2u);
    EXPECT_EQ(mtexts[0]->attachment, 9);
    EXPECT_EQ(mtexts[0]->drawingDirection, 1);
    // A half-width character takes half of the width 4, so "AB" is 2 x 2 = 4 wide, and a
    // right-aligned text is attached at 10 + 4.
    EXPECT_DOUBLE_EQ(mtexts[0]->insertionPoint.x, 14.0); // two half-width characters
    // The alignment set above is right, yet the vertical text gets attachment 1: the setting
    // applies to the horizontal one.
    EXPECT_EQ(mtexts[1]->attachment, 1);
    EXPECT_EQ(mtexts[1]->drawingDirection, 3);
    EXPECT_EQ(mtexts[1]->faceName, "");
    const auto& text = First<CDwgText>();
    EXPECT_EQ(text.text, "AB");
    EXPECT_EQ(text.dataFlags, 226);
    // The element holds the slant in degrees, the entity in radians.
    EXPECT_DOUBLE_EQ(text.obliqueAngle, 10 * std::numbers::pi / 180);
    // The text gets a style of its own made on demand, not the Standard style of the default
    // objects.
    EXPECT_NE(text.styleHandle.Compare(m_database.GetStandardStyleHandle()), 0);
}

// The PDF page import adds no layers and asks for TEXT: everything lies on layer "0".
TEST_F(DrawingBuild, ABuildWithoutLayersPutsEverythingOnLayerZeroAndTextsAsText) {
    // The set-up is not repeated here because it would add the layer "cut" again; this build has
    // nothing but the default objects.
    m_database.Reset();
    m_database.CreateDefaultObjects();
    // Ending a chain before anything was added must do nothing; the list of entities below would
    // show a stray one.
    m_database.AddDrawingElement(nullptr, 0, 0);
    // Layers 7 and 9 have no record in this database. Such elements are not dropped but go to
    // layer "0".
    model::ElementRecord text =
        test_support::TextRecord({.width = 4, .height = 4, .string = "A"}, {.layer = 7});
    model::ElementRecord line = LineRecord(0, 0, 5, 5, {.layer = 9});
    m_database.AddDrawingElement(&text, 0, 0);
    m_database.AddDrawingElement(&line, 0, 0);
    Close();
    EXPECT_EQ(Entities(), (std::vector<std::string>{"TEXT", "LINE"}));
    for (const CDwgObject* entity : m_database.GetModelSpaceRecord()->GetChildren()) {
        EXPECT_EQ(entity->layerRef.Compare(m_database.GetLayerZeroHandle()), 0);
    }
}

// The file names of the IMAGE definitions of a build for an output of that name, its pictures
// going to folder (empty: not looked at).
std::vector<std::string> PictureNames(const std::string& outputName, const std::string& folder) {
    // Each call builds a database of its own, so the numbering starts again with every output
    // name. Name and folder are set before the first element, since the picture names are chosen
    // during the build.
    CDwgDatabase database;
    database.CreateDefaultObjects();
    database.outputName = outputName;
    database.pictureFolder = folder;
    // Two bitmaps, so that the result also shows how the number goes on.
    for (int i = 0; i < 2; ++i) {
        model::ElementRecord bitmap = test_support::BitmapRecord(0, 0, 10, 10);
        database.AddDrawingElement(&bitmap, 0, 1);
    }
    database.AddDrawingElement(nullptr, 0, 0);
    std::vector<std::string> names;
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        // The definitions are not entities of model space, so the whole object list is searched.
        // The order of the result is that of their creation.
        if (const auto* definition = dynamic_cast<const CDwgImageDef*>(database.GetObjectAt(i))) {
            names.push_back(definition->filePath);
        }
    }
    return names;
}

// Pictures are named after their output up to its first ".", and take no name a file in their
// folder has unless that file holds the very same picture (an export of the same drawing again):
// the DXF and the DWG of one name share a picture only where it is the same.
TEST_F(DrawingBuild, ImagesAreNamedAfterTheOutputUpToItsFirstDotAndNoOtherFile) {
    const std::filesystem::path folder = dwg_test::TestFilePath("picture_names");
    // Files left by an interrupted run would change which names are free.
    std::filesystem::remove_all(folder);
    // A directory, not a file: its name is taken all the same, so with the file below the
    // numbering for "taken" starts at 3.
    std::filesystem::create_directories(folder / "taken_0002.BMP");
    std::ofstream(folder / "taken_0001.BMP") << "someone else's picture";
    // The picture of an empty bitmap: its 14-byte file header alone.
    const std::array<uint8_t, 14> header = BmpFileHeader({});
    // Binary mode keeps the bytes as they are, since the file has to equal the picture exactly to
    // be shared. The stream is a temporary and closes at the end of the statement, so the file is
    // complete before the build compares it.
    std::ofstream(folder / "same_0001.BMP", std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), header.size());
    struct Case {
        const char* output;
        std::string folder;
        std::vector<std::string> names;
    };
    // The stem ends at the first dot, so "a.b.dwg" gives "a" and ".dwg" an empty stem. The output
    // name is UTF-8 and the stored name code page 932: three bytes become two. Cases with an empty
    // folder don't look at existing files, which is why the DWG and the DXF of PLAN get equal
    // names.
    const Case cases[] = {
        {"PLAN.DWG", "", {"PLAN_0001.BMP", "PLAN_0002.BMP"}},
        {"PLAN.DXF", "", {"PLAN_0001.BMP", "PLAN_0002.BMP"}},
        {"a.b.dwg", "", {"a_0001.BMP", "a_0002.BMP"}},
        {".dwg", "", {"_0001.BMP", "_0002.BMP"}},
        {"\xe5\x9b\xb3.dxf", "", {"\x90\x7d_0001.BMP", "\x90\x7d_0002.BMP"}},
        {"taken.dxf", folder.string(), {"taken_0003.BMP", "taken_0004.BMP"}},
        {"same.dwg", folder.string(), {"same_0001.BMP", "same_0002.BMP"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureNames(c.output, c.folder), c.names) << c.output;
    }
    // The build must have passed over the foreign file without writing to it.
    std::stringstream kept;
    kept << std::ifstream(folder / "taken_0001.BMP").rdbuf();
    EXPECT_EQ(kept.str(), "someone else's picture");
    std::filesystem::remove_all(folder);

    // Names the code page lacks characters of: Hangul of one length, an emoji. Each keeps a
    // name of its own, in characters every code page holds.
    std::set<std::string> stems;
    // The first two names have one character of the same length, so a replacement that went by
    // length alone would give both the same stem. The set below collapses equal names and reveals
    // this by its size.
    for (const char* output : {"\xea\xb0\x80.dxf", "\xeb\x82\x98.dxf", "\xf0\x9f\x98\x80.dxf"}) {
        const std::vector<std::string> names = PictureNames(output, "");
        ASSERT_EQ(names.size(), 2U);
        EXPECT_TRUE(names[0].ends_with("_0001.BMP")) << names[0];
        // Holds for printable ASCII without the space. A byte from 0x80 up fails whether char is
        // signed or not: as a negative number at the first comparison, otherwise at the second.
        EXPECT_TRUE(std::all_of(names[0].begin(), names[0].end(), [](char c) {
            return c > ' ' && c < 0x7F;
        })) << names[0];
        stems.insert(names[0]);
    }
    EXPECT_EQ(stems.size(), 3U) << "two outputs share their pictures";

    // From here on the fixture's own database is used, to look at the class list and at the entity
    // that shows the picture.
    m_database.outputName = "a.b.dwg";
    Add(test_support::BitmapRecord(0, 0, 10, 10));
    Close();
    EXPECT_EQ(m_database.classList.FindClassNumber("IMAGE"), 513);
    EXPECT_EQ(m_database.classList.GetCount(), 3) << "the classes are added once";
    const auto& image = First<CDwgImage>();
    EXPECT_EQ(image.preview.size(), 140u);
    EXPECT_EQ(image.colour, 99);
}

// The UTF-8 text repeated count times.
std::string Repeated(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

// A stem too long for the file system's names once the number is added (counted in the file
// system's bytes, room left for the temporaries beside the picture) loses whole characters at its
// end, as many as it must and no more; a stem the code page lacks characters of keeps its mark.
TEST_F(DrawingBuild, PicturesOfALongOutputNameFitTheFileSystemsNames) {
    const std::string kanji = "\xe5\x9b\xb3";  // three bytes here, two in the code page
    const std::string kana = "\xef\xbd\xb1";   // half-width: three bytes here, one in the code page
    const std::string hangul = "\xea\xb0\x80"; // none in the code page
    struct Case {
        std::string stem;
        const char* extension;
        bool marked;
    };
    // The number "_0001.BMP" adds 9 bytes to a stem, so 82 characters of three bytes, 246 in all,
    // already come to 255 before any room for temporaries. The leading "a" shifts the characters
    // by one byte, so a cut at a fixed byte position would split one.
    const Case cases[] = {
        {Repeated(kanji, 82), ".dwg", false},       // 246 bytes
        {"a" + Repeated(kanji, 83), ".dxf", false}, // 250 bytes, characters off the even bytes
        {std::string(251, 'p'), ".dxf", false},     // a whole name of 255 bytes
        {Repeated(kana, 85), "", false},            // 255 bytes
        {Repeated(kanji, 78) + hangul, ".dwg", true},
    };
    const size_t longest = platform::CompanionFiles::LongestName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem.size());
        const std::vector<std::string> names = PictureNames(c.stem + c.extension, "");
        ASSERT_EQ(names.size(), 2U);
        for (size_t i = 0; i < names.size(); ++i) {
            // Converted back to UTF-8 because the limit counts the file system's bytes: a kanji
            // has two in the stored name but three on disk. The conversion has no result if a
            // double-byte character was cut in half.
            const std::optional<std::string> name = platform::Cp932ToUtf8(names[i]);
            ASSERT_TRUE(name.has_value()) << "a character was cut in two";
            EXPECT_LE(name->size(), longest) << *name;
            // The longest character in these stems takes three bytes, so if three more would still
            // fit, a character was dropped without need. For the stem of single-byte letters this
            // allows up to two bytes of slack.
            EXPECT_GT(name->size() + 3, longest) << "more was cut than needed: " << *name;
            const std::string number = "_000" + std::to_string(i + 1) + ".BMP";
            ASSERT_TRUE(name->ends_with(number)) << *name;
            // What is left in front of the number: the shortened stem, with its mark where there
            // is one.
            const std::string kept = name->substr(0, name->size() - number.size());
            if (c.marked) {
                // The mark is the last nine characters, "~" and eight more. It has to survive the
                // shortening whole, so the cut is made in the stem before it, and that part must
                // still be a beginning of the stem.
                EXPECT_EQ(kept[kept.size() - 9], '~') << *name;
                EXPECT_TRUE(c.stem.starts_with(kept.substr(0, kept.size() - 9))) << *name;
            } else {
                EXPECT_TRUE(c.stem.starts_with(kept)) << *name;
            }
        }
    }
}

TEST_F(DrawingBuild, LinetypeRecordsByTableAndLegacyFlag) {
    // With shares of 60 and 40 a pitch of 10 gives a dash of 6 and a gap of 4; gaps are stored as
    // negative lengths, and the pattern length is the pitch.
    CDwgLinetypeTableRecord* first = m_database.LinetypeForLineType(1, 10.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->head.name, "LTYPE1");
    EXPECT_EQ(first->description, "HIDDEN");
    EXPECT_DOUBLE_EQ(first->patternLength, 10.0);
    ASSERT_EQ(first->dashes.size(), 2u);
    EXPECT_DOUBLE_EQ(first->dashes[0].length, 6.0);
    EXPECT_DOUBLE_EQ(first->dashes[1].length, -4.0);
    // Asking again gives the same record, so entities with one pattern share a linetype. A pitch
    // that differs by 0.000001 already makes a new one.
    EXPECT_EQ(m_database.LinetypeForLineType(1, 10.0), first);
    EXPECT_EQ(m_database.LinetypeForLineType(1, 10.000001)->head.name, "LTYPE2");
    // Line type 0 is the solid line and leads to the default record, whatever the pitch.
    EXPECT_EQ(m_database.LinetypeForLineType(0, 5.0)->head.name, "Continuous");

    // Shares don't need to add up to 100: 1 and 3 at a pitch of 8 give a dash of 8 x 1 / 4 = 2.
    // The pitches 8 and 20 were not asked for before, so no record made from the earlier table can
    // answer.
    std::array<double, 30> odd = DefaultPatterns;
    odd[4] = 1;
    odd[5] = 3;
    m_database.SetExportDashPatterns(odd);
    EXPECT_DOUBLE_EQ(m_database.LinetypeForLineType(1, 8.0)->dashes[0].length, 2.0);
    // A share of 0 makes the pair unusable and the built-in 60 and 40 take over: 20 x 0.6 = 12.
    // Taken literally, the dash would have no length.
    odd[4] = 0;
    m_database.SetExportDashPatterns(odd);
    EXPECT_DOUBLE_EQ(m_database.LinetypeForLineType(1, 20.0)->dashes[0].length, 12.0);
    m_database.SetExportDashPatterns(DefaultPatterns);
    m_database.dxfsave5Mode = 1;
    // Six values mean three dashes and three gaps by turns; the second value is a gap of 0.2, a
    // fiftieth of the pitch.
    EXPECT_EQ(m_database.LinetypeForLineType(7, 10.0)->dashes.size(), 6u);
    EXPECT_DOUBLE_EQ(m_database.LinetypeForLineType(7, 10.0)->dashes[1].length, -0.2);
}

TEST_F(DrawingBuild, TextStylesSharedAndSplitByTheirKeyAndSizedByWidthCompensation) {
    // "あ" in code page 932 is double-byte.
    const std::string wide = "\x82\xA0";
    // The style depends on the measures and on whether the characters are single- or double-byte,
    // not on the text itself: "XY" shares the style of "AB", while a double-byte character of the
    // same size needs another.
    auto* narrow = m_database.TextStyleForText("AB", 0, 4, 5, 1, 0, 0, "");
    EXPECT_EQ(m_database.TextStyleForText("XY", 0, 4, 5, 1, 0, 0, ""), narrow);
    auto* doubled = m_database.TextStyleForText(wide, 0, 4, 5, 1, 0, 0, "");
    EXPECT_NE(doubled, narrow);
    EXPECT_EQ(narrow->head.name, "KANJI0");
    EXPECT_EQ(doubled->head.name, "KANJI1");
    // The factor is character width over height: a single-byte character is half of 4 wide, 2 / 5
    // = 0.4, and a double-byte one 4 / 5 = 0.8.
    EXPECT_DOUBLE_EQ(narrow->widthFactor, 2.0 / 5);
    EXPECT_DOUBLE_EQ(doubled->widthFactor, 4.0 / 5);
    EXPECT_EQ(narrow->fontFile, "txt.shx");
    EXPECT_EQ(narrow->bigFontFile, "extfont.shx");

    // With the compensation on, 0.82 goes into the height of a vertical text and into the width of
    // a horizontal one. Vertical: height 0.82 x 6 = 4.92 and factor 4 / 4.92, about 0.813.
    // Horizontal: the height stays 5 and the factor becomes 0.82.
    m_database.dxfsavemwMode = 1;
    auto* vertical = m_database.TextStyleForText(wide, 1, 4, 5, 1, 0, 0, "");
    EXPECT_DOUBLE_EQ(vertical->fixedHeight, 0.82 * 6);
    EXPECT_DOUBLE_EQ(vertical->widthFactor, 4.0 / 6 / 0.82);
    EXPECT_EQ(vertical->vertical, 1);
    auto* horizontal = m_database.TextStyleForText(wide, 0, 4, 5, 1, 15, 0, "");
    EXPECT_DOUBLE_EQ(horizontal->fixedHeight, 5.0);
    EXPECT_DOUBLE_EQ(horizontal->widthFactor, 0.82 * 5 / 5);
    EXPECT_DOUBLE_EQ(horizontal->obliqueAngle, 15 * std::numbers::pi / 180);
    // A face that no installed font has keeps the SHX fonts.
    auto* unknown = m_database.TextStyleForText("AB", 0, 4, 5, 1, 0, 1, "No Such Face");
    EXPECT_EQ(unknown->fontFile, "txt.shx");
}

TEST_F(DrawingBuild, AJapaneseSystemFaceGetsItsFileAndItsExtendedData) {
    // The Windows file names of the Japanese system fonts are known whether installed or not.
    auto* style = m_database.TextStyleForText("AB", 0, 4, 5, 1, 0, 1, "MS Gothic");
    // The font file is named after the face. The big font has to be empty here, as it belongs to
    // the SHX fonts that other styles fall back on.
    ASSERT_EQ(style->fontFile, "MS Gothic.ttf");
    EXPECT_EQ(style->bigFontFile, "");
    ASSERT_NE(style->xdata, nullptr);
    // The entries at 1 and 2 are read below, so another count ends the test first. They carry the
    // face name and a number that goes with it, which the file name alone doesn't tell.
    ASSERT_EQ(style->xdata->GetCount(), 3);
    EXPECT_EQ(style->xdata->GetAt(1)->text, "MS Gothic");
    EXPECT_EQ(style->xdata->GetAt(2)->longValue, 32817);
}

TEST_F(DrawingBuild, FinishBuildLinksTheEntitiesAndCompletesTheHeader) {
    Add(LineRecord(0, 0, 10, 0));
    Add(test_support::CircleRecord(0, 0, 3));
    Close();
    // A fixed clock makes the dates predictable. It has to be in place before the build is
    // finished, which is when the header's dates are filled in.
    m_database.dxfHeaderSources.julianDay = [] { return 2461388.75; };
    EXPECT_EQ(m_database.FinishBuild(), 0);
    for (const char* date : {"TDCREATE", "TDUPDATE"}) {
        const CDwgHeaderValue* day = m_database.headerVars.Find(std::string(date) + "(DATE)");
        const CDwgHeaderValue* time = m_database.headerVars.Find(std::string(date) + "(TIME)");
        ASSERT_NE(day, nullptr) << date;
        ASSERT_NE(time, nullptr) << date;
        // The Julian day is split into whole days and milliseconds of the day: 2461388.75 gives
        // day 2461388 and 0.75 x 86400000 = 64800000. Creation and update get the same moment.
        EXPECT_EQ(day->longValue, 2461388) << date;
        EXPECT_EQ(time->longValue, 64800000) << date;
    }
    const auto& line = First<CDwgLine>();
    const auto& circle = First<CDwgCircle>();
    // The entities are linked by handle in the order of model space, so the line, added first,
    // leads to the circle.
    EXPECT_EQ(line.nextEntityRef.Compare(circle.ownHandle), 0);
    EXPECT_NE(m_database.headerVars.Find("HANDSEED ORG"), nullptr);
}

} // namespace
