/*
 * Carries an NC export from element records to checked text. A test makes its records with Line,
 * Arc or Text and gives them to Add, which appends them to the fixture's drawing. Moves then calls
 * Export, which writes the file into the test's folder and reads it back, and ProgramLines cuts
 * the text apart. Export and Moves report a failure themselves and return something empty, so the
 * calling test goes on to its own comparison. The folder exists only once SetUp has run, so Path
 * and Export depend on it.
 */
#pragma once
// What the NC export tests share: a fresh A3 drawing to export, element records in one line, a
// folder of its own for the written files, and the written program split into its lines.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cam/nc_export.h"
#include "engine/model/element_list.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/element_records.h"

namespace cam::testing {

// Binary mode keeps the CR LF pairs that ProgramLines looks for. A file that cannot be opened
// reads as an empty string.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a program; every line must end with CR LF.
inline std::vector<std::string> ProgramLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << start;
        // The unfinished tail is dropped, because the next start cannot be reckoned from npos.
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 1,
                                 uint16_t layer = 0) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen, .layer = layer});
}

inline model::ElementRecord Arc(double cx, double cy, double ra, double rb, double start,
                                double sweep, double rotation = 0) {
    return test_support::ArcRecord(cx, cy, ra, rb, start, sweep, rotation);
}

// The flags, such as TextVerticalFlag, travel in the record's lineType. A slant or a negative
// width is set on the returned record.
inline model::ElementRecord Text(std::string string, double x, double y, double width,
                                 double height, double spacing = 0, uint8_t flags = 0) {
    return test_support::TextRecord({.x = x,
                                     .y = y,
                                     .width = width,
                                     .height = height,
                                     .spacing = spacing,
                                     .string = std::move(string)},
                                    {.lineType = flags});
}

class NcExportTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        // mkdtemp replaces the six X in place, so it needs a writable string; m_folder takes the
        // name only after that.
        std::string folder = (std::filesystem::temp_directory_path() / "nc_export_XXXXXX");
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override {
        // With an error code remove_all reports trouble instead of throwing, so a leftover file
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        DrawingStateFixture::TearDown();
    }

    void Add(model::ElementRecord record) {
        int32_t count = List().recordCount;
        // ListDone alone does not prove that the record went in, hence the count as well.
        ASSERT_EQ(model::AppendElement(List(), record), model::ListDone);
        ASSERT_EQ(List().recordCount, count + 1) << "the record was refused";
    }

    std::filesystem::path Path(const std::string& name) const { return m_folder / name; }

    // Exports the drawing and returns the file, or "" when the export failed.
    std::string Export(const NcExportSettings& settings = {}) {
        std::filesystem::path path = Path("written.nc");
        if (ExportNcFile(path.string(), settings) != NcExportDone) {
            ADD_FAILURE() << "the export failed";
            return "";
        }
        return ReadWholeFile(path);
    }

    // The lines between "%", "G90" and the closing "%".
    std::vector<std::string> Moves(const NcExportSettings& settings = {}) {
        std::vector<std::string> lines = ProgramLines(Export(settings));
        // The size is tested first, so that back() and the iterators below are valid. A bare frame
        // of three lines gives an empty list.
        if (lines.size() < 3 || lines[0] != "%" || lines[1] != "G90" || lines.back() != "%") {
            ADD_FAILURE() << "not framed by %, G90 and %";
            return {};
        }
        return {lines.begin() + 2, lines.end() - 1};
    }

    std::filesystem::path m_folder;
};

} // namespace cam::testing
