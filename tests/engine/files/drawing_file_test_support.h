#pragma once
// What the drawing-file tests share: a fresh global drawing in a document (the model's fixture),
// a temporary folder, file helpers, element makers and a progress that can cancel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/drawing_file.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/new_drawing.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/element_records.h"
#include "tests/support/test_paths.h"

namespace files::testing {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline fs::path FixturePath(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "engine" / "files" / name;
}

inline model::ElementRecord MakeLine(uint8_t pen, uint16_t layer, double x1, double y1, double x2,
                                     double y2) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen, .layer = layer});
}

// Counts the yields of the read and cancels from the given one on (0: never).
class CancellingProgress : public ReadProgress {
public:
    explicit CancellingProgress(int cancelAtYield) : m_cancelAtYield(cancelAtYield) {}
    void SetBusyText(int stringId) override { m_busyText = stringId; }
    void DrawProgressBar(uint64_t total, uint64_t done) override {
        m_lastTotal = total;
        m_lastDone = done;
    }
    void YieldToMessagesKeepDocument(model::DrawingDocument*) override { ++m_yields; }
    bool BusyNotCancelled() const override {
        return m_cancelAtYield == 0 || m_yields < m_cancelAtYield;
    }

    int m_cancelAtYield;
    int m_yields = 0;
    int m_busyText = 0;
    uint64_t m_lastTotal = 0;
    uint64_t m_lastDone = 0;
};

class DrawingFileFixture : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        std::string folder = ::testing::TempDir() + "drawing_file_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_preview.fill(0);
    }
    void TearDown() override {
        fs::remove_all(m_folder);
        DrawingStateFixture::TearDown();
    }

    // Appends as the list holds it, cut order and all.
    void Append(model::ElementRecord record) {
        State().keepCutOrderOnAppend = true;
        ASSERT_EQ(model::AppendElement(List(), record), model::ListDone);
        State().keepCutOrderOnAppend = false;
    }

    int16_t Write(const fs::path& path, bool displayedOnly = false) {
        return WriteDrawingFile(path, path, m_preview, SaveFilterFor(displayedOnly), false, m_cam,
                                platform::FileAccess::Shared);
    }

    // Replaces the document's drawing by a fresh, empty one, as the loader does before a read.
    void StartFreshDrawing() {
        model::SaveStateToDocument(&m_document);
        model::DestroyDocumentDrawing(m_document);
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        ASSERT_EQ(model::CreateDocumentDrawing(m_document), 1);
        model::InitNewDrawing();
        model::SetUpDrawingSheet(&m_document, model::OriginAtPaperCorner);
        model::SaveStateToDocument(&m_document);
    }

    int16_t Read(const fs::path& path) {
        CancellingProgress never(0);
        return Read(path, never);
    }
    int16_t Read(const fs::path& path, ReadProgress& progress) {
        int16_t result = ReadDrawingFile(&m_document, path, m_readCam, progress, m_fonts);
        if (result == DrawingReadComplete) {
            // As the document loader does after a complete read.
            model::SaveStateToDocument(&m_document);
        }
        return result;
    }

    // The records of the list that are not step markers.
    std::vector<model::ElementRecord> Elements() {
        std::vector<model::ElementRecord> out;
        for (int32_t n = 0; n < List().recordCount; ++n) {
            model::ElementRecord r;
            model::ReadElement(List(), n, r);
            if (!model::IsStepMarker(r)) {
                out.push_back(r);
            }
        }
        return out;
    }

    fs::path m_folder;
    std::array<uint8_t, PreviewBlockBytes> m_preview{};
    CamParameterTables m_cam;
    CamParameterTables m_readCam;
    model::testing::FakeFontCatalog m_fonts;
};

} // namespace files::testing
