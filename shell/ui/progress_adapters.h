#pragma once
// The busy dialogs as the file reader and the CAM generator see them: each engine reports to its
// own small progress interface, and these carry the reports to the program's busy dialogs.

#include <functional>
#include <string>

#include "cam/cam_output_ui.h"
#include "engine/files/drawing_file.h"
#include "engine/input/busy_dialogs.h"

namespace shell {

// The text of a string id.
using ProgressTextLookup = std::function<std::string(int id)>;

// A drawing read under the file-read busy dialog that its caller opened.
class BusyReadProgress final : public files::ReadProgress {
public:
    BusyReadProgress(input::BusyDialogs& busy, ProgressTextLookup lookup)
        : m_busy(busy), m_lookup(std::move(lookup)) {}

    void SetBusyText(int stringId) override;
    void DrawProgressBar(uint64_t total, uint64_t done) override;
    void YieldToMessagesKeepDocument(model::DrawingDocument* document) override;
    bool BusyNotCancelled() const override;

private:
    input::BusyDialogs& m_busy;
    ProgressTextLookup m_lookup;
};

// A CAM run under the plotter output dialog, keeping its document's drawing while messages run.
class BusyCamProgress final : public cam::CamProgress {
public:
    BusyCamProgress(input::BusyDialogs& busy, ProgressTextLookup lookup, std::string outputName,
                    model::DrawingDocument* document)
        : m_busy(busy), m_lookup(std::move(lookup)), m_outputName(std::move(outputName)),
          m_document(document) {}

    void Begin(int captionId) override;
    void Update(int64_t total, int64_t done) override;
    void YieldToMessages() override;
    bool BusyNotCancelled() override;
    void End() override;

private:
    input::BusyDialogs& m_busy;
    ProgressTextLookup m_lookup;
    std::string m_outputName;
    model::DrawingDocument* m_document;
};

} // namespace shell
