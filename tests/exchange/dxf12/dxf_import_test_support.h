#pragma once
// What the DXF import tests share: DXF texts built group by group, files for them in a fresh
// folder, a drawing to import into, and the imported records as readable lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "platform/cp932.h"
#include "platform/number_text.h"
#include "tests/engine/model/drawing_test_support.h"

namespace exchange::testing {

struct Group {
    int code;
    std::string value;
};
using Groups = std::vector<Group>;

// A section with its SECTION and ENDSEC groups.
inline Groups Section(const std::string& name, const Groups& body) {
    Groups groups = {{0, "SECTION"}, {2, name}};
    groups.insert(groups.end(), body.begin(), body.end());
    groups.push_back({0, "ENDSEC"});
    return groups;
}

// The sections one after another, ended by the EOF group unless told otherwise.
inline std::string DxfText(const std::vector<Groups>& sections, bool endOfFile = true) {
    std::string text;
    for (const Groups& section : sections) {
        for (const Group& group : section) {
            text += std::to_string(group.code) + "\r\n" + group.value + "\r\n";
        }
    }
    if (endOfFile) {
        text += "0\r\nEOF\r\n";
    }
    return text;
}

// A folder of its own for each test, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dxf_import_XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Write(const std::string& name, const std::string& content) const {
        std::filesystem::path path = m_path / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

private:
    std::filesystem::path m_path;
};

inline std::string Num(double value) {
    return platform::FormatRealTrimmed(value, 6);
}

inline std::string Point(double x, double y) {
    return "(" + Num(x) + "," + Num(y) + ")";
}

// One record as a line: "sep" for a group separator, else its kind, attributes and geometry.
inline std::string Describe(const model::ElementRecord& r) {
    using model::ElementType;
    if (model::IsStepMarker(r)) {
        return r.layer == static_cast<uint16_t>(model::StepMarkerKind::GroupSeparator)
                   ? "sep"
                   : "marker " + std::to_string(r.layer);
    }
    std::string head = " pen=" + std::to_string(r.pen) + " layer=" + std::to_string(r.layer);
    switch (r.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        return (r.type == ElementType::Line ? "line" : "aux") + head +
               " lt=" + std::to_string(r.lineType) + " pitch=" + Num(r.line.pitch) + " " +
               Point(r.line.x1, r.line.y1) + "-" + Point(r.line.x2, r.line.y2);
    case ElementType::Arc:
        return "arc" + head + " lt=" + std::to_string(r.lineType) + " pitch=" + Num(r.arc.pitch) +
               " c=" + Point(r.arc.cx, r.arc.cy) + " r=" + Point(r.arc.ra, r.arc.rb) +
               " start=" + Num(r.arc.start) + " sweep=" + Num(r.arc.sweep) +
               " rot=" + Num(r.arc.rotation);
    case ElementType::Text:
        return "text" + head + " flags=" + std::to_string(r.lineType) + " " +
               Point(r.text.x, r.text.y) + " w=" + Num(r.text.width) + " h=" + Num(r.text.height) +
               " sp=" + Num(r.text.spacing) + " dir=" + Num(r.text.direction) +
               " slant=" + Num(r.text.slant) + " \"" + platform::Cp932ToUtf8Lossy(r.text.string) +
               "\"";
    default:
        return "type " + std::to_string(static_cast<int>(r.type));
    }
}

// A drawing to import into, on a fresh A3 sheet.
class DxfImportTest : public model::testing::DrawingStateFixture {
protected:
    int16_t Import(const std::string& text, const DxfReadOptions& options = {},
                   DxfProgressReporter* progress = nullptr) {
        return ReadDxfR12(progress, m_folder.Write("import.dxf", text), options, m_sheet);
    }

    // The records after the last step boundary: those of the last import.
    std::vector<std::string> Imported() const {
        std::vector<std::string> lines;
        const model::ElementList& list = List();
        for (int32_t n = 0; n < list.recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(list, n, record);
            if (model::IsStepMarker(record) &&
                record.layer == static_cast<uint16_t>(model::StepMarkerKind::Boundary)) {
                lines.clear();
            } else {
                lines.push_back(Describe(record));
            }
        }
        return lines;
    }

    // The live elements of the drawing.
    int32_t LiveElements() const {
        int32_t count = 0;
        const model::ElementList& list = List();
        for (int32_t n = 0; n < list.recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(list, n, record);
            count += !model::IsStepMarker(record) && (record.state & model::StateDeletedBit) == 0;
        }
        return count;
    }

    TemporaryFolder m_folder;
    DxfImportSheet m_sheet;
};

} // namespace exchange::testing
