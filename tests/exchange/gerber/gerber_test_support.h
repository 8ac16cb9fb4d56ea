#pragma once
// What the Gerber tests share: files in a fresh folder, a drawing to read into, and the records
// read as short readable lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "exchange/gerber/gerber_interpreter.h"
#include "exchange/gerber/gerber_reader.h"
#include "platform/number_text.h"
#include "tests/engine/model/drawing_test_support.h"

namespace exchange::testing {

// A folder of its own for each test, removed afterwards.
class GerberFolder {
public:
    GerberFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gerber_XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~GerberFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    GerberFolder(const GerberFolder&) = delete;
    GerberFolder& operator=(const GerberFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Write(const std::string& name, const std::string& content) const {
        std::filesystem::path path = m_path / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

private:
    std::filesystem::path m_path;
};

inline std::string Num(double value) {
    return platform::FormatRealTrimmed(value, 4);
}

inline std::string Point(double x, double y) {
    return "(" + Num(x) + "," + Num(y) + ")";
}

// "line (x1,y1)-(x2,y2)" or "arc (cx,cy) r=R start=S sweep=W".
inline std::string Describe(const model::ElementRecord& r) {
    if (r.type == model::ElementType::Line) {
        return "line " + Point(r.line.x1, r.line.y1) + "-" + Point(r.line.x2, r.line.y2);
    }
    if (r.type == model::ElementType::Arc) {
        std::string radius = Num(r.arc.ra);
        if (r.arc.rb != r.arc.ra) {
            radius += "/" + Num(r.arc.rb);
        }
        return "arc " + Point(r.arc.cx, r.arc.cy) + " r=" + radius + " start=" + Num(r.arc.start) +
               " sweep=" + Num(r.arc.sweep);
    }
    return "type " + std::to_string(static_cast<int>(r.type));
}

// Every outline element of one flash.
inline std::vector<std::string> FlashOutline(CGerberAperture& aperture, double x, double y) {
    std::vector<std::string> lines;
    for (const model::ElementRecord* e = aperture.NextFlashElement(x, y); e != nullptr;
         e = aperture.NextFlashElement(NextFlashPosition, NextFlashPosition)) {
        lines.push_back(Describe(*e));
    }
    return lines;
}

// A drawing to read Gerber files into.
class GerberDrawingTest : public model::testing::DrawingStateFixture {
protected:
    // Interprets the text as one Gerber file read by a fresh reader.
    int16_t Interpret(const std::string& text, const std::string& name = "board.gbr") {
        CGerberReader reader;
        EXPECT_EQ(reader.OpenFile(m_folder.Write(name, text)), GerberFileOpened);
        return InterpretGerber(reader, m_state);
    }

    // The drawing's elements, in list order.
    static std::vector<model::ElementRecord> Records() {
        std::vector<model::ElementRecord> records;
        const model::ElementList& list = List();
        for (int32_t n = 0; n < list.recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(list, n, record);
            if (!model::IsStepMarker(record)) {
                records.push_back(record);
            }
        }
        return records;
    }

    static std::vector<std::string> Elements() {
        std::vector<std::string> lines;
        for (const model::ElementRecord& record : Records()) {
            lines.push_back(Describe(record));
        }
        return lines;
    }

    GerberFolder m_folder;
    GerberImportState m_state;
};

} // namespace exchange::testing
