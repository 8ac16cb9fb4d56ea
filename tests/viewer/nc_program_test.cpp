// A small NC program read into the drawing through the real element list, compared whole with
// the records it must give.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "platform/number_text.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/test_paths.h"
#include "tests/viewer/path_recorder.h"
#include "viewer/nc_reader.h"
#include "viewer/path_element_sink.h"
#include "viewer/path_elements.h"

namespace viewer {
namespace {

using model::ElementRecord;
using model::ElementType;

// Six decimals with trailing zeros trimmed, so the dump doesn't depend on stream precision and 10
// is written as 10, not 10.000000.
std::string Num(double v) {
    return platform::FormatRealTrimmed(v, 6);
}

// Writes one record as a line of text in the form the expected file uses. An arc keeps its height
// apart from its coordinates, so it is fetched with PathArcHeight; a line shows its four numbers
// as they are stored.
std::string DumpRecord(int32_t index, const ElementRecord& r) {
    std::ostringstream out;
    out << "e i=" << index << " state=" << r.state << " type=" << static_cast<int>(r.type)
        << " lt=" << static_cast<int>(r.lineType) << " pen=" << static_cast<int>(r.pen)
        << " layer=" << r.layer;
    if (r.type == ElementType::Arc) {
        out << " cx=" << Num(r.arc.cx) << " cy=" << Num(r.arc.cy) << " a=" << Num(r.arc.ra)
            << " b=" << Num(r.arc.rb) << " start=" << Num(r.arc.start)
            << " sweep=" << Num(r.arc.sweep) << " rot=" << Num(r.arc.rotation)
            << " z=" << Num(PathArcHeight(r));
    } else {
        out << " x1=" << Num(r.line.x1) << " y1=" << Num(r.line.y1) << " x2=" << Num(r.line.x2)
            << " y2=" << Num(r.line.y2);
    }
    return out.str();
}

// Dumps the whole list by index, records from before the read included. The check inside the loop
// is an EXPECT because the fatal ASSERT macros only compile in functions that return void.
std::string DumpList(const model::ElementList& list) {
    std::string dump;
    for (int32_t i = 0; i < list.recordCount; ++i) {
        ElementRecord r;
        EXPECT_EQ(model::ReadElement(list, i, r), model::ListDone);
        dump += DumpRecord(i, r) + "\n";
    }
    return dump;
}

// A file that can't be opened gives an empty string, so a missing expected file shows up as a
// failed comparison.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class NcProgramTest : public model::testing::DrawingStateFixture {};

TEST_F(NcProgramTest, SampleProgramGivesItsPathAsOneEditingStep) {
    // This line is in the list before the read starts and DumpList begins at index 0, so the
    // expected file must hold its record ahead of the program's own.
    ElementRecord earlier = model::testing::MakeLine(1, 2, 3, 4);
    ASSERT_EQ(model::AddElement(earlier), model::ListDone);

    CurrentListPathSink elements;
    testing::ErrorRecorder errors;
    ASSERT_EQ(ReadNcFile((test_support::TestDataFolder() + "/viewer/sample_program.nc"), elements,
                         errors),
              NcReadDone);
    EXPECT_TRUE(errors.m_codes.empty());
    EXPECT_EQ(DumpList(List()),
              ReadText((test_support::TestDataFolder() + "/viewer/sample_program.expected")));
}

TEST_F(NcProgramTest, RefusedElementStopsTheReadWithTheReadError) {
    // The store refuses records on the machining layer while it is hidden.
    State().document.layerDisplay.layerFlags[0] = 0;
    CurrentListPathSink elements;
    testing::ErrorRecorder errors;
    EXPECT_EQ(ReadNcFile((test_support::TestDataFolder() + "/viewer/sample_program.nc"), elements,
                         errors),
              NcReadFailed);
    // One entry in the list also proves that the message came once and the read did not go on
    // reporting further refusals.
    EXPECT_EQ(errors.m_codes, std::vector<int>{-13});
}

} // namespace
} // namespace viewer
