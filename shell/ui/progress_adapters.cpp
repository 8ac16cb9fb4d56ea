/*
 * Passes progress reports of the file reader and the CAM generator on to the program's busy
 * dialogs. Both adapters look up caption texts by id and turn the dialogs' cancel answer into a
 * bool. For a CAM run, Begin opens the dialog that the later calls report to and End closes it;
 * the read adapter neither opens nor closes one.
 */
#include "shell/ui/progress_adapters.h"

#include <limits>

namespace shell {
namespace {

// Sizes beyond the signed range are halved together, which keeps their ratio.
void FitSigned(uint64_t& total, uint64_t& done) {
    while (total > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
           done > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        // A total of 2^63 with 2^62 done becomes 2^62 with 2^61 done, which is still one half.
        total /= 2;
        done /= 2;
    }
}

} // namespace

void BusyReadProgress::SetBusyText(int stringId) {
    m_busy.SetBusyDialogText(m_lookup(stringId));
}

void BusyReadProgress::DrawProgressBar(uint64_t total, uint64_t done) {
    FitSigned(total, done);
    m_busy.DrawProgressBar(static_cast<int64_t>(total), static_cast<int64_t>(done));
}

void BusyReadProgress::YieldToMessagesKeepDocument(model::DrawingDocument* document) {
    m_busy.YieldToMessagesKeepDocument(document);
}

bool BusyReadProgress::BusyNotCancelled() const {
    return m_busy.BusyNotCancelled() != 0;
}

void BusyCamProgress::Begin(int captionId) {
    m_busy.ShowPlotterOutputDialog(m_outputName);
    m_busy.SetBusyDialogText(m_lookup(captionId));
}

void BusyCamProgress::Update(int64_t total, int64_t done) {
    m_busy.DrawProgressBar(total, done);
}

void BusyCamProgress::YieldToMessages() {
    m_busy.YieldToMessagesKeepDocument(m_document);
}

bool BusyCamProgress::BusyNotCancelled() {
    return m_busy.BusyNotCancelled() != 0;
}

void BusyCamProgress::End() {
    m_busy.EndBusyDialog();
}

} // namespace shell
