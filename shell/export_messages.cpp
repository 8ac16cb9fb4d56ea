/*
 * Turns an export report into the text shown to the user, choosing between two kinds of message. A
 * stop yields a single text about the failure, while a finished export yields up to two texts
 * about what was left out. Both paths share one helper that joins strings with line breaks.
 */
#include "shell/export_messages.h"

#include "engine/settings/shell_texts.h"
#include "exchange/bridge/exchange_bridge.h"

#include <string>
#include <vector>

namespace shell {

namespace {

// The break goes in front of a line once something has been joined, so the result has no trailing
// newline: "a" and "b" give "a\nb", and an empty list gives "".
std::string Lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return joined;
}

std::string StopMessage(const exchange::ExportReport& report, const std::string& target) {
    switch (report.stop) {
    case exchange::ExportStop::NotWritten:
        return settings::FormatShellText(settings::ExportNotWrittenText, target);
    case exchange::ExportStop::PicturesNotWritten:
        return settings::FormatShellText(settings::PicturesNotWrittenText,
                                         Lines(report.unwrittenPictures));
    case exchange::ExportStop::NotReadBack:
        return settings::FormatShellText(settings::ExportNotReadBackText, target);
    case exchange::ExportStop::NotPlaced:
        return settings::FormatShellText(settings::ExportNotPlacedText, target);
    case exchange::ExportStop::None:
        break;
    }
    return {};
}

} // namespace

std::string ExportReportMessage(const exchange::ExportReport& report,
                                const std::filesystem::path& target) {
    // A stop returns before the left-out counts are looked at, so a failed export never mentions
    // them.
    if (report.stop != exchange::ExportStop::None) {
        return StopMessage(report, target.string());
    }
    std::vector<std::string> lines;
    if (report.elementsLeftOut > 0) {
        lines.push_back(settings::FormatShellText(settings::ExportElementsLeftOutText,
                                                  std::to_string(report.elementsLeftOut)));
    }
    if (report.bitmapsLeftOut > 0) {
        // The kind comes first and the count second, the order in which the text receives them.
        lines.push_back(settings::FormatShellText(
            settings::ExportBitmapsLeftOutText,
            {report.bitmaplessKind, std::to_string(report.bitmapsLeftOut)}));
    }
    return Lines(lines);
}

} // namespace shell
