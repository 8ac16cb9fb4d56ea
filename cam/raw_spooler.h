#pragma once
// Sending the work file to the machine's printer driver as the raw print job "Dout" through
// CUPS. The file goes line by line: carriage returns and the byte 0x03 are dropped and every line,
// the last one too when no line feed ends it, reaches the printer ended by carriage return and
// line feed.
//
// The driver names of the machine's model ("Varnel TLQ-220") name CUPS queues, whose names cannot
// hold blanks: a driver name finds the queue whose name is that text with blanks turned into
// underscores, or whose description (printer-info) is that text.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cam {

class CamMessageSink;

inline constexpr std::string_view SpoolJobName = "Dout";

// Results of SpoolFileRaw.
constexpr int SpoolDone = 1;
constexpr int SpoolPrinterMissing = -1; // no such queue, or the job could not be created
constexpr int SpoolWriteFailed = -2;    // the document, the file or a write failed

// Codes of ShowCommError.
constexpr int CommErrorCheckCam = 15;  // "接続CAMを確認してください。"
constexpr int CommErrorQueueFull = 14; // "送信キューがいっぱいです。"

// Turns file bytes into printer bytes, across pieces of any size.
class SpoolLineTransform {
public:
    // Appends the printer bytes of the piece to out.
    void Feed(std::string_view piece, std::string& out);
    // Ends the last line when bytes follow the last line feed.
    void Finish(std::string& out);

private:
    bool m_lineOpen = false;
};

// The printer bytes of a whole file.
std::string TransformForSpooler(std::string_view bytes);

struct PrinterQueue {
    std::string name;
    std::string info; // printer-info
};

// The queue a driver name finds among the queues (see above), or nullopt.
std::optional<std::string> MatchPrinterQueue(std::string_view driverName,
                                             std::span<const PrinterQueue> queues);

// Sends the file as a raw job to the queue of the driver name: SpoolDone, SpoolPrinterMissing or
// SpoolWriteFailed. The CUPS server is the one the environment names (CUPS_SERVER, client.conf).
int SpoolFileRaw(std::string_view printer, const std::filesystem::path& path);

// Spools the file to the model's first printer driver, then to its second one; shows
// ShowCommError when no driver is set or neither took the job. The last spool result, or
// SpoolPrinterMissing when no driver is set.
int PrintTextFile(const std::filesystem::path& path, CamMessageSink& messages);

// The message box of a communication error code (CommErrorCheckCam, CommErrorQueueFull); other
// codes show nothing.
void ShowCommError(int code, CamMessageSink& messages);

} // namespace cam
