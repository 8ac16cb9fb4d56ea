#pragma once
// What the DXF R12 writer tests share: a drawing to write (a fresh A3 sheet), element records
// built in one line, the written file split into its groups, and entities and table records as
// readable lines ("LINE 8=0 62=1 10=0.0 ...").

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/element_records.h"

namespace exchange::testing {

struct WrittenGroup {
    int code = 0;
    std::string value;
};
using WrittenGroups = std::vector<WrittenGroup>;

// Splits the file into groups; every line must end with CR LF.
inline WrittenGroups SplitGroups(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << start;
        if (end == std::string::npos) {
            break;
        }
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare line feed in " << line;
        lines.push_back(line);
        start = end + 2;
    }
    WrittenGroups groups;
    for (size_t i = 0; i < lines.size(); i += 2) {
        // Codes are right-aligned in three characters, and so are integers in six; the group
        // without a value is the last.
        int code = std::stoi(lines[i]);
        std::string value = i + 1 < lines.size() ? lines[i + 1] : "";
        if (code >= 60 && code <= 99) {
            value.erase(0, value.find_first_not_of(' '));
        }
        groups.push_back({code, value});
    }
    return groups;
}

// The groups between "SECTION" / name and its "ENDSEC" (both left out).
inline WrittenGroups SectionGroups(const WrittenGroups& groups, std::string_view name) {
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].code == 0 && groups[i].value == "SECTION" && groups[i + 1].value == name) {
            WrittenGroups body;
            for (size_t j = i + 2; j < groups.size(); ++j) {
                if (groups[j].code == 0 && groups[j].value == "ENDSEC") {
                    return body;
                }
                body.push_back(groups[j]);
            }
        }
    }
    ADD_FAILURE() << "no section " << name;
    return {};
}

// Each run from a group 0 to the next, as "NAME code=value ...".
inline std::vector<std::string> Records(const WrittenGroups& groups) {
    std::vector<std::string> records;
    for (const WrittenGroup& group : groups) {
        if (group.code == 0) {
            records.push_back(group.value);
        } else if (!records.empty()) {
            records.back() += " " + std::to_string(group.code) + "=" + group.value;
        }
    }
    return records;
}

// The records of one table, without its TABLE head (which is the first entry when head is set).
inline std::vector<std::string> TableRecords(const WrittenGroups& tables, std::string_view name,
                                             bool head = false) {
    std::vector<std::string> all = Records(tables);
    std::string opening = "TABLE 2=" + std::string(name);
    std::vector<std::string> records;
    bool inside = false;
    for (const std::string& record : all) {
        if (record.starts_with(opening + " ")) {
            inside = true;
            if (head) {
                records.push_back(record);
            }
        } else if (inside && record == "ENDTAB") {
            return records;
        } else if (inside) {
            records.push_back(record);
        }
    }
    ADD_FAILURE() << "no table " << name;
    return {};
}

inline model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 1,
                                 uint8_t lineType = 0, double pitch = 0, uint16_t layer = 0) {
    return test_support::LineRecord(
        x1, y1, x2, y2,
        {.pen = pen, .lineType = lineType, .layer = layer, .pitch = pitch, .depth = 0});
}

inline model::ElementRecord Auxiliary(double x1, double y1, double x2, double y2) {
    model::ElementRecord r = Line(x1, y1, x2, y2, 13);
    r.type = model::ElementType::Auxiliary;
    return r;
}

inline model::ElementRecord Arc(double cx, double cy, double ra, double rb, double start,
                                double sweep, double rotation = 0, uint8_t pen = 1,
                                uint8_t lineType = 0, double pitch = 0) {
    return test_support::ArcRecord(cx, cy, ra, rb, start, sweep, rotation,
                                   {.pen = pen, .lineType = lineType, .pitch = pitch, .depth = 0});
}

inline model::ElementRecord Text(std::string string, double x, double y, double width,
                                 double height, uint8_t flags = 0, double spacing = 0,
                                 double direction = 0, double slant = 0, uint8_t pen = 1,
                                 uint16_t layer = 0) {
    return test_support::TextRecord({.x = x,
                                     .y = y,
                                     .width = width,
                                     .height = height,
                                     .spacing = spacing,
                                     .direction = direction,
                                     .slant = slant,
                                     .string = std::move(string)},
                                    {.pen = pen, .lineType = flags, .layer = layer});
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh A3 drawing to write, with records appended as they are given.
class DxfR12WriterTest : public model::testing::DrawingStateFixture {
protected:
    void Add(model::ElementRecord record) {
        int32_t count = List().recordCount;
        ASSERT_EQ(model::AppendElement(List(), record), model::ListDone);
        ASSERT_EQ(List().recordCount, count + 1) << "the record was refused";
    }
    // Every record so far deleted, so that the next ones are written alone.
    void DeleteAll() {
        model::CElementIterator it(List());
        for (int32_t n = 0; n < List().recordCount; ++n) {
            it.GetRecord(n).SetState(model::StateDeleted);
        }
    }
    // A step boundary, as a command's commit leaves it.
    void Boundary() { model::AppendStepMarker(model::StepMarkerKind::Boundary, 0); }

    std::string Path(const std::string& name) const { return (m_folder.Path() / name).string(); }

    // Writes the drawing and returns the file, or "" when the writer failed.
    std::string Write(const DxfWriteSettings& settings = {}, uint16_t layerMask = 4,
                      bool penFilter = false, DxfTextOption option = DxfTextOption::AsDrawn) {
        std::string path = Path("written.dxf");
        if (WriteDxfR12(path, layerMask, penFilter, option, settings) != DxfWriteDone) {
            return "";
        }
        return ReadWholeFile(path);
    }

    WrittenGroups WriteGroups(const DxfWriteSettings& settings = {}, uint16_t layerMask = 4,
                              bool penFilter = false,
                              DxfTextOption option = DxfTextOption::AsDrawn) {
        return SplitGroups(Write(settings, layerMask, penFilter, option));
    }

    std::vector<std::string> Entities(const DxfWriteSettings& settings = {}, uint16_t layerMask = 4,
                                      bool penFilter = false,
                                      DxfTextOption option = DxfTextOption::AsDrawn) {
        return Records(
            SectionGroups(WriteGroups(settings, layerMask, penFilter, option), "ENTITIES"));
    }

    TemporaryFolder m_folder;
};

} // namespace exchange::testing
