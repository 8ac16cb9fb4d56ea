// Texts of real drawings and of a drawing ezdxf writes: TEXTs sit where ezdxf computes their
// alignment, MTEXT runs give the plain text ezdxf reads from the contents, and the texts of the
// corpus drawings agree with what LibreDWG (dwg_peer.mjs) reads from them.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dwg_test::ConvertCalls;
using dwg_test::CountOf;
using model::ElementType;

// Factor from radians to degrees: the peer gives a rotation in radians, the converted elements
// hold degrees, so pi/6 becomes 30.
constexpr double Degrees = 180.0 / std::numbers::pi;

// Collects the standard output of a shell command. The exit status is dropped, and a pipe that
// can't be opened gives an empty string, so callers have to notice a failure by missing lines. The
// unique_ptr closes the pipe with pclose on every way out and skips that for a null pipe.
std::string RunCommand(const std::string& command) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in several pieces, which the appending puts together
    // again.
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    return output;
}

// The blank at the end is needed, as callers append their arguments directly. The quotes keep a
// source folder with spaces in one piece.
std::string ScriptCommand() {
    return "/usr/bin/python3 '" + test_support::SourceFolder() +
           "/tests/data/exchange/dwg/make_text_dxf.py' ";
}

// Turns two digits at a time into one byte, so "4142" gives "AB". A single digit left at the end
// is ignored, an empty string gives an empty one, and std::stoi throws on a pair that doesn't
// start with a number.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The plain text of ezdxf has line feeds between lines, while Joined puts runs together without
// any separator. The expected side loses its line feeds here so that both can be compared.
std::string WithoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

// Reads the handle as a hexadecimal number, so "1F" is object 31. The result can be null, which
// the callers assert against before they use it.
dwg::CDwgObject* ObjectOf(dwg::CDwgDatabase& database, const std::string& handle) {
    return database.FindByHandle(dwg::CDwgDatabase::MakeHandle(std::stoull(handle, nullptr, 16)));
}

// The texts of the elements, empty ones left out (the import drops them).
std::vector<model::ElementRecord> TextElements(const std::vector<dwg_test::Converted>& all) {
    std::vector<model::ElementRecord> texts;
    for (const auto& converted : all) {
        if (converted.record.type == ElementType::Text && !converted.record.text.string.empty()) {
            texts.push_back(converted.record);
        }
    }
    return texts;
}

// Every text element, empty ones too: one per run of an MTEXT.
int TextCount(const std::vector<dwg_test::Converted>& all) {
    // Calls that returned ConversionNothing don't count, even if their record has the type Text.
    // The result is thus comparable with CountOf, which TextElements with its dropped empty texts
    // isn't.
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& converted) {
        return converted.code != dwg::ConversionNothing &&
               converted.record.type == ElementType::Text;
    }));
}

std::string Joined(const std::vector<model::ElementRecord>& texts) {
    std::string joined;
    for (const auto& text : texts) {
        joined += text.text.string;
    }
    return joined;
}

// The script prints one line per entity to check: the kind, the handle in hexadecimal and then
// fields that depend on the kind. Each test gets its own run of the script and its own database.
class EzdxfTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path folder = fs::path(test_support::BinaryFolder()) / "text_conversion";
        fs::create_directories(folder);
        const fs::path file = folder / "ezdxf_texts.dxf";
        // The script has to run before LoadDxf, as it gets the path of the drawing that is loaded
        // below.
        std::istringstream lines(RunCommand(ScriptCommand() + "'" + file.string() + "'"));
        for (std::string line; std::getline(lines, line);) {
            m_expected.push_back(line);
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests don't see a
        // database that failed to load.
        ASSERT_EQ(m_database.LoadDxf(file.string()), 0);
        // Comes after the load and before the conversions, because the test compares the fonts of
        // elements with the indexes in this list.
        m_database.BuildFontList();
    }

    std::vector<std::string> m_expected;
    dwg::CDwgDatabase m_database;
};

// Walks the script's lines and reads the remaining fields by kind: "text" has x and y, "mtext" the
// plain text in hexadecimal and a list of colours, "tolerance" the two size values and the
// position. The counts at the end matter, since a script that printed nothing would otherwise
// pass.
TEST_F(EzdxfTexts, TextsMtextsAndTheFrameAgreeWithEzdxf) {
    int texts = 0;
    int mtexts = 0;
    int tolerances = 0;
    for (const std::string& line : m_expected) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string kind;
        std::string handle;
        fields >> kind >> handle;
        dwg::CDwgObject* object = ObjectOf(m_database, handle);
        ASSERT_NE(object, nullptr);
        const auto all = ConvertCalls(*object);
        const auto elements = TextElements(all);
        if (kind == "text") {
            double x = 0.0;
            double y = 0.0;
            fields >> x >> y;
            ASSERT_EQ(all.size(), 1u);
            ASSERT_EQ(elements.size(), 1u);
            EXPECT_NEAR(elements[0].text.x, x, 1e-6);
            EXPECT_NEAR(elements[0].text.y, y, 1e-6);
            // Rotation and contents are the same for all TEXTs of the drawing; just the position
            // differs and comes from the script.
            EXPECT_NEAR(elements[0].text.direction, 30.0, 1e-9);
            EXPECT_EQ(elements[0].text.string, "AB12");
            ++texts;
        } else if (kind == "mtext") {
            std::string plain;
            fields >> plain;
            // Hexadecimal keeps blanks and line feeds of the text inside one field, which the
            // stream would otherwise split.
            plain = FromHex(plain);
            EXPECT_EQ(Joined(elements), WithoutLineFeeds(plain));
            EXPECT_EQ(TextCount(all), CountOf(*object));
            // Neighbouring elements with the same pen give one entry, so pens 1, 1, 3, 1 become 1,
            // 3, 1. The script lists colours, not runs, and a colour may span several runs.
            std::vector<int> pens;
            for (const auto& element : elements) {
                if (pens.empty() || pens.back() != element.pen) {
                    pens.push_back(element.pen);
                }
            }
            std::vector<int> expectedPens;
            for (int aci = 0; fields >> aci;) {
                // The value -1 stands for the colour of the entity itself. Colours go through
                // ColourToPen with the entity's layer, so both sides hold pens.
                expectedPens.push_back(
                    m_database.ColourToPen(aci == -1 ? object->colour : aci, object->layerRef));
            }
            EXPECT_EQ(pens, expectedPens);
            if (plain.starts_with("Arial")) {
                ASSERT_FALSE(elements.empty());
                EXPECT_EQ(elements[0].text.font,
                          m_database.FindFontIndex("Arial") | dwg::ListedFontBit);
                // Without this the check above would also pass for index 0, where the font is
                // nothing but the bit.
                EXPECT_NE(m_database.FindFontIndex("Arial"), 0);
            }
            ++mtexts;
        } else if (kind == "tolerance") {
            double dimTxt = 0.0;
            double dimScale = 0.0;
            double x = 0.0;
            double y = 0.0;
            fields >> dimTxt >> dimScale >> x >> y;
            // The sizes of a frame are multiples of h. The unit tests have h = 2.5, where the
            // circle's centre at 1.2 h lies at x = 3.
            const double h = dimTxt * dimScale;
            // Two rows: the position frame of the unit tests and a straightness frame below.
            ASSERT_EQ(all.size(), 18u);
            // The circle of the position symbol follows the two lines of its cross. The last
            // primitive is the right edge of the lower row, which spans from 3 h to 1 h below the
            // insertion point.
            EXPECT_EQ(all[2].record.type, ElementType::Arc);
            EXPECT_NEAR(all[2].record.arc.cx, x + 1.2 * h, 1e-9);
            EXPECT_NEAR(all[2].record.arc.cy, y, 1e-9);
            const model::ElementRecord& last = all.back().record;
            EXPECT_NEAR(last.line.x1, x + 6.35 * h, 1e-9);
            EXPECT_NEAR(last.line.y1, y - 3 * h, 1e-9);
            EXPECT_NEAR(last.line.y2, y - h, 1e-9);
            ++tolerances;
        }
    }
    EXPECT_EQ(texts, 15);
    EXPECT_EQ(mtexts, 4);
    EXPECT_EQ(tolerances, 1);
}

// For TEXT and ATTRIB the values start with x, y, height and rotation in radians. For MTEXT the
// first is x and the fourth the text height.
struct PeerText {
    int type = 0;
    std::string handle;
    std::vector<double> values;
    std::string text; // UTF-8 as hexadecimal
};

// Scans the peer's output line by line instead of parsing it as a whole, so each key must stand on
// a line of its own. A "type" starts a new object and the pairs after it belong to that object.
std::vector<PeerText> PeerTexts(const std::string& output) {
    std::vector<PeerText> found;
    std::istringstream lines(output);
    bool inObjects = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"objects\": [") != std::string::npos) {
            inObjects = true;
            continue;
        }
        const auto pair = dwg_test::PeerPair(line);
        if (!inObjects || !pair) {
            // A line without a pair ends the section if it holds a closing bracket; other such
            // lines, like braces, leave the state as it is.
            inObjects = inObjects && line.find(" ]") == std::string::npos;
            continue;
        }
        const std::string& value = pair->second;
        if (pair->first == "type") {
            found.push_back({std::stoi(value), {}, {}, {}});
        } else if (found.empty()) {
            continue;
        } else if (pair->first == "handle") {
            // Cuts off the first and the last character, here the quotes, below also the brackets
            // of the list.
            found.back().handle = value.substr(1, value.size() - 2);
        } else if (pair->first == "values") {
            std::istringstream numbers(value.substr(1, value.size() - 2));
            for (double number = 0; numbers >> number;) {
                found.back().values.push_back(number);
            }
        } else if (pair->first == "text") {
            found.back().text = value.substr(1, value.size() - 2);
        }
    }
    // The types are 1 for TEXT, 2 for ATTRIB and 44 for MTEXT. Filtering waits until all lines are
    // read: if an unwanted object were skipped at its "type", its later pairs would overwrite
    // those of the object before it.
    std::erase_if(found,
                  [](const PeerText& p) { return p.type != 1 && p.type != 2 && p.type != 44; });
    return found;
}

// Besides bytes from 0x80 on, this rules out the per cent sign and the backslash, which start
// control codes such as "%%d", so the converted string may differ from the stored one. The cast is
// needed where char is signed and such bytes are negative.
bool IsPlainAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '%' || c == '\\') {
            return false;
        }
    }
    return true;
}

// A failed ASSERT leaves just this function; the caller goes on with the next text.
void ExpectSingleLineText(dwg::CDwgTextEntity& entity, const PeerText& peer) {
    const auto all = ConvertCalls(entity);
    ASSERT_EQ(all.size(), 1u);
    if (entity.invisibility == 1) {
        EXPECT_EQ(all[0].code, dwg::ConversionNothing);
        return;
    }
    ASSERT_EQ(all[0].code, dwg::ConversionOnly);
    const model::TextTail& text = all[0].record.text;
    EXPECT_NEAR(text.height, peer.values[2], 1e-9);
    EXPECT_NEAR(text.direction, peer.values[3] * Degrees, 1e-9);
    // Only left-aligned baseline texts start at their insertion point. For other alignments the
    // start is computed, and a mirroring extrusion changes x, so the peer's raw point wouldn't
    // match.
    if (entity.horizontalAlignment == 0 && entity.verticalAlignment == 0 &&
        !dwg::CDwgObject::IsMirroring(entity.extrusion)) {
        EXPECT_NEAR(text.x, peer.values[0], 1e-6);
        EXPECT_NEAR(text.y, peer.values[1], 1e-6);
    }
    const std::string value = FromHex(peer.text);
    const auto* attribute = dynamic_cast<dwg::CDwgAttrib*>(&entity);
    // Bit 1 of the attribute flags marks an invisible attribute. It still gives one element, but
    // with an empty string.
    const bool hidden = attribute != nullptr && (attribute->attributeFlags & 1) != 0;
    if (IsPlainAscii(value) && value.size() <= 256) {
        EXPECT_EQ(text.string, hidden ? std::string() : value);
    }
}

class CorpusTexts : public ::testing::TestWithParam<std::string> {};

// Checks the texts against the peer first and collects the MTEXTs on the way. Then one run of the
// script yields the plain texts of them all, matched by order alone, so mtexts and mtextArguments
// must grow together.
TEST_P(CorpusTexts, TextsAgreeWithLibreDwgAndMTextRunsWithEzdxf) {
    const fs::path dwgFile = dwg_test::CorpusDir / (GetParam() + ".dwg");
    const std::vector<PeerText> peers = PeerTexts(dwg_test::PeerOutput(dwgFile));
    ASSERT_FALSE(peers.empty()) << "the peer read no text";
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(dwgFile.string()), 0);

    std::string mtextArguments;
    std::vector<dwg::CDwgMText*> mtexts;
    for (const PeerText& peer : peers) {
        SCOPED_TRACE("handle " + peer.handle);
        dwg::CDwgObject* object = ObjectOf(database, peer.handle);
        ASSERT_NE(object, nullptr);
        if (peer.type == 44) {
            auto* mtext = dynamic_cast<dwg::CDwgMText*>(object);
            ASSERT_NE(mtext, nullptr);
            EXPECT_NEAR(mtext->insertionPoint.x, peer.values[0], 1e-9);
            EXPECT_NEAR(mtext->textHeight, peer.values[3], 1e-9);
            mtexts.push_back(mtext);
            // Empty contents are passed as one zero byte, because an empty argument would vanish
            // in the shell and shift the answers of all later MTEXTs.
            mtextArguments += " " + (peer.text.empty() ? std::string("00") : peer.text);
        } else {
            auto* entity = dynamic_cast<dwg::CDwgTextEntity*>(object);
            ASSERT_NE(entity, nullptr);
            ExpectSingleLineText(*entity, peer);
        }
    }

    std::istringstream plains(RunCommand(ScriptCommand() + "--plain" + mtextArguments));
    int compared = 0;
    for (dwg::CDwgMText* mtext : mtexts) {
        std::string plain;
        ASSERT_TRUE(std::getline(plains, plain));
        SCOPED_TRACE(mtext->contents);
        // Counting comes before converting to show that it leaves the entity ready for a full
        // conversion. After the last run textRuns has to be empty again.
        const int runs = CountOf(*mtext);
        const auto all = ConvertCalls(*mtext);
        EXPECT_EQ(TextCount(all), runs);
        EXPECT_TRUE(mtext->textRuns.empty());
        // The readers keep the bytes of the file's own code page beyond ASCII as they are
        // ("°" of code page 1252 stays 0xB0), so only plain ASCII texts compare.
        const std::string expected = plain == "-" ? std::string() : FromHex(plain);
        if (!expected.empty() && std::ranges::all_of(expected, [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            })) {
            EXPECT_EQ(Joined(TextElements(all)), WithoutLineFeeds(expected));
            ++compared;
        }
    }
    // Skipping non-ASCII texts must not skip them all: a drawing with MTEXTs needs at least one
    // real comparison, one without them needs none.
    EXPECT_EQ(compared > 0, !mtexts.empty());
}

// Names of corpus files without their extension. A drawing in which the peer finds no text can't
// be listed, as the test asserts that there is one.
INSTANTIATE_TEST_SUITE_P(TextDrawings, CorpusTexts,
                         ::testing::Values("2000_Text", "example_2000", "example_r14",
                                           "example_r13", "2000_TS1", "2000_entities-2d"));

// A plain TEST, so it runs once and doesn't use the parameterised class of the same name. It goes
// through the database's own walk instead of ConvertCalls; a negative code ends the walk.
TEST(CorpusTexts, TheWalkOfTheTextDrawingGivesItsRuns) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg((dwg_test::CorpusDir / "2000_Text.dwg").string()), 0);
    model::ElementRecord record;
    std::string joined;
    int texts = 0;
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        if (code > 0 && code != dwg::ConversionFinishedEmpty && record.type == ElementType::Text) {
            joined += record.text.string;
            ++texts;
        }
        // A fresh record keeps the type and string of one step from being taken for the result of
        // the next.
        record = model::ElementRecord();
    }
    // Holds because texts are all that this drawing has to draw. The runs are joined before the
    // comparison below, so the place where they split doesn't matter.
    EXPECT_EQ(texts, database.CountDrawableEntities());
    EXPECT_GE(texts, 1);
    EXPECT_EQ(joined.substr(0, 20), "This a multiline tex");
}

} // namespace
