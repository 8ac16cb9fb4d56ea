#pragma once
// What the user is told of a DWG or DXF export: the exchange bridge's report in the program's
// texts.

#include <filesystem>
#include <string>

namespace exchange {
struct ExportReport;
}

namespace shell {

// Why the export failed, naming the target or the pictures not written; or what an export that
// succeeded left out, one text a line. Empty when there is nothing to tell.
std::string ExportReportMessage(const exchange::ExportReport& report,
                                const std::filesystem::path& target);

} // namespace shell
