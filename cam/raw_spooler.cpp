/*
 * Sends a text file to a CUPS queue as a raw job, with its line ends made uniform on the way.
 * PrintTextFile tries one printer driver and then a second; SpoolFileRaw matches a driver name to
 * a server queue, opens a job and streams the file through SpoolLineTransform piece by piece. The
 * CUPS calls share the default connection, so a job must run in the order create, start, write,
 * finish.
 */
#include "cam/raw_spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "cam/cam_output_ui.h"
#include "cam/custom_cam_model.h"
#include "platform/ascii_text.h"

namespace cam {
namespace {

constexpr size_t ReadChunk = 1 << 16;
constexpr char EndOfText = 0x03;

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return platform::ToLowerAscii(x) == platform::ToLowerAscii(y);
           });
}

// The queues of the server with their descriptions.
std::vector<PrinterQueue> ListPrinterQueues() {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const wanted[] = {"printer-name", "printer-info"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::vector<PrinterQueue> queues;
    // A failed request looks like a server without queues, which SpoolFileRaw reports as a missing
    // printer.
    if (response == nullptr) {
        return queues;
    }
    ipp_attribute_t* attribute = ippFirstAttribute(response);
    while (attribute != nullptr) {
        // Skips the attributes ahead of the printers and the separators between them; each
        // unbroken run of printer attributes is one queue.
        if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            attribute = ippNextAttribute(response);
            continue;
        }
        PrinterQueue queue;
        for (; attribute != nullptr && ippGetGroupTag(attribute) == IPP_TAG_PRINTER;
             attribute = ippNextAttribute(response)) {
            const char* name = ippGetName(attribute);
            const char* value = ippGetString(attribute, 0, nullptr);
            if (name == nullptr || value == nullptr) {
                continue;
            }
            if (std::string_view(name) == "printer-name") {
                queue.name = value;
            } else if (std::string_view(name) == "printer-info") {
                queue.info = value;
            }
        }
        if (!queue.name.empty()) {
            queues.push_back(std::move(queue));
        }
    }
    ippDelete(response);
    return queues;
}

bool FinishedWell(ipp_status_t status) {
    // The IPP success codes run from 0 up to this one, so a job accepted with ignored attributes
    // also counts.
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Ends an open document and cancels its job.
void CancelJob(const std::string& queue, int job) {
    // The document is still being sent on this connection, so it has to end before the cancel
    // request can go out.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
}

// Sends the file's printer bytes; false when a read or a write failed.
bool SendFile(std::ifstream& file) {
    SpoolLineTransform transform;
    std::vector<char> piece(ReadChunk);
    std::string out;
    // Worst case: a piece of nothing but line feeds doubles to 131072 bytes, and Finish may add 2.
    out.reserve(ReadChunk * 2 + 2);
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::streamsize got = file.gcount();
        // A short last piece sets the eof and fail bits but not bad, so its bytes are still sent
        // below.
        if (file.bad()) {
            return false;
        }
        out.clear();
        transform.Feed(std::string_view(piece.data(), static_cast<size_t>(got)), out);
        // A file of exactly 65536 bytes reaches its end only on a second, empty read; Finish then
        // still closes the last line.
        if (file.eof()) {
            transform.Finish(out);
        }
        if (!out.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, out.data(), out.size()) !=
                                HTTP_STATUS_CONTINUE) {
            return false;
        }
    }
    return true;
}

} // namespace

// Carriage returns and EndOfText are dropped and each line feed becomes CR LF, so "A\r\nB" gives
// "A\r\nB" and not a doubled CR. The open-line flag outlives the call, so a line may span pieces.
void SpoolLineTransform::Feed(std::string_view piece, std::string& out) {
    for (const char c : piece) {
        if (c == '\r' || c == EndOfText) {
            continue;
        }
        if (c == '\n') {
            out.append("\r\n");
            m_lineOpen = false;
        } else {
            out.push_back(c);
            m_lineOpen = true;
        }
    }
}

void SpoolLineTransform::Finish(std::string& out) {
    if (m_lineOpen) {
        out.append("\r\n");
        m_lineOpen = false;
    }
}

std::string TransformForSpooler(std::string_view bytes) {
    SpoolLineTransform transform;
    std::string out;
    // Room for one line feed in eight bytes; shorter lines only cost a reallocation.
    out.reserve(bytes.size() + bytes.size() / 8 + 2);
    transform.Feed(bytes, out);
    transform.Finish(out);
    return out;
}

// A name match anywhere in the list wins over a description match, hence two passes. Driver "Cam
// Out 2" finds queue "cam_out_2" by name, while a description must agree exactly, case and spaces
// included.
std::optional<std::string> MatchPrinterQueue(std::string_view driverName,
                                             std::span<const PrinterQueue> queues) {
    std::string queueName(driverName);
    std::replace(queueName.begin(), queueName.end(), ' ', '_');
    for (const PrinterQueue& queue : queues) {
        if (EqualIgnoringAsciiCase(queue.name, queueName)) {
            return queue.name;
        }
    }
    for (const PrinterQueue& queue : queues) {
        // Without the empty test, an empty driver name would match the first queue that has no
        // description.
        if (!driverName.empty() && queue.info == driverName) {
            return queue.name;
        }
    }
    return std::nullopt;
}

int SpoolFileRaw(std::string_view printer, const std::filesystem::path& path) {
    const std::vector<PrinterQueue> queues = ListPrinterQueues();
    const std::optional<std::string> queue = MatchPrinterQueue(printer, queues);
    if (!queue) {
        return SpoolPrinterMissing;
    }
    // Opened before the job is created, so an unreadable file leaves no job behind.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return SpoolWriteFailed;
    }
    const std::string title(SpoolJobName);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue->c_str(), title.c_str(), 0, nullptr);
    if (job == 0) {
        return SpoolPrinterMissing;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue->c_str(), job, title.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        // No document is open yet, so the job is cancelled directly and not through CancelJob.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue->c_str(), job, 0);
        return SpoolWriteFailed;
    }
    if (!SendFile(file)) {
        CancelJob(*queue, job);
        return SpoolWriteFailed;
    }
    return FinishedWell(cupsFinishDocument(CUPS_HTTP_DEFAULT, queue->c_str())) ? SpoolDone
                                                                               : SpoolWriteFailed;
}

int PrintTextFile(const std::filesystem::path& path, CamMessageSink& messages) {
    const std::string first = GetModelPrinterDriver(false);
    if (first.empty()) {
        ShowCommError(CommErrorCheckCam, messages);
        return SpoolPrinterMissing;
    }
    int result = SpoolFileRaw(first, path);
    if (result == SpoolDone) {
        return result;
    }
    const std::string second = GetModelPrinterDriver(true);
    if (!second.empty()) {
        // The file is sent again from its start, and this result replaces the first, so the
        // message below describes the last attempt made.
        result = SpoolFileRaw(second, path);
        if (result == SpoolDone) {
            return result;
        }
    }
    ShowCommError(result == SpoolPrinterMissing ? CommErrorCheckCam : CommErrorQueueFull, messages);
    return result;
}

void ShowCommError(int code, CamMessageSink& messages) {
    if (code == CommErrorCheckCam) {
        messages.ShowMessage({CheckConnectedCamId, CommErrorCaptionId,
                              "接続CAMを確認してください。", CamMessageIcon::Information});
    } else if (code == CommErrorQueueFull) {
        messages.ShowMessage({SendQueueFullId, CommErrorCaptionId, "送信キューがいっぱいです。",
                              CamMessageIcon::Information});
    }
}

} // namespace cam
