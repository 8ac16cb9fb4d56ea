#include "print/pdf_page_import.h"

#include "engine/commands/attribute_settings.h"
#include "engine/commands/display_colors.h"
#include "engine/files/drawing_file.h"
#include "exchange/dwg/database/dwg_database.h"
#include "platform/process_memory.h"
#include "print/pdf_reader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace print {
namespace {

// Each element goes into the database as the export build takes it, lines one by one as LINE
// entities.
class DatabaseSink final : public PdfPageSink {
public:
    explicit DatabaseSink(dwg::CDwgDatabase& database) : m_database(database) {}
    void AddElement(model::ElementRecord& record) override {
        m_database.AddDrawingElement(&record, 1, 0);
    }
    // The database's progress counts in thousandths of the page: the walk that counts the
    // elements fills the first CountedThousandths, for it takes a small part of the time that
    // making them takes.
    bool GoOn(int64_t done, int64_t total) override {
        const int64_t from = m_counting ? 0 : CountedThousandths;
        const int64_t span = m_counting ? CountedThousandths : 1000 - CountedThousandths;
        const int64_t thousandths = total > 0 ? from + std::min(done, total) * span / total : 1000;
        return m_database.Progress(static_cast<int>(thousandths), 1000) != -2;
    }
    void SetCounting(bool counting) { m_counting = counting; }

private:
    static constexpr int64_t CountedThousandths = 100;
    dwg::CDwgDatabase& m_database;
    bool m_counting = false;
};

static_assert(PdfOpenNoMemory == files::NoMemoryError);

// The import's result for the interpreter's: its own codes for a cancel, a page past its
// allowance and a page the memory left cannot hold, -1 for any other failure.
int ImportResult(int interpreted) {
    if (interpreted == 0 || interpreted == PdfImportCancelled ||
        interpreted == PdfImportTooManyElements || interpreted == PdfOpenNoMemory) {
        return interpreted;
    }
    return -1;
}

// The settings with what they leave open: the page's allowance by the file's size, and the
// memory left now that the page's content is read.
PdfImportSettings BoundedSettings(const PdfImportSettings& settings, const std::string& path) {
    PdfImportSettings bounded = settings;
    if (bounded.maxCost == 0) {
        std::error_code error;
        const uintmax_t fileSize = std::filesystem::file_size(path, error);
        bounded.maxCost = PdfPageCostAllowance(error ? 0 : fileSize);
    }
    if (!bounded.memoryLeft) {
        bounded.memoryLeft = platform::ProcessMemoryLeft();
    }
    return bounded;
}

// The bytes of units at bytesPerUnit and the margin; UINT64_MAX past what a number holds.
uint64_t BytesWithMargin(int64_t units, int64_t bytesPerUnit) {
    const auto counted = static_cast<uint64_t>(std::max<int64_t>(units, 0));
    const auto perHundredUnits =
        static_cast<uint64_t>(bytesPerUnit * (100 + PdfPageMemoryMarginPercent));
    return counted > UINT64_MAX / perHundredUnits ? UINT64_MAX : counted * perHundredUnits / 100;
}

uint64_t SaturatingSum(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The page is walked once for its cost before anything is made: a page past its allowance, or
// one whose elements the memory left cannot hold, is refused without building an entity of the
// database, which is where the time and the memory of a page go, at the cost of reading its
// content up to its allowance.
int CountThenMake(PdfContentInterpreter& interpreter, DatabaseSink& sink,
                  std::span<const uint8_t> content, const PdfPageFrame& frame,
                  const platform::MemoryLeft& memoryLeft) {
    sink.SetCounting(true);
    const int counted = interpreter.CountPdfPage(content, frame);
    sink.SetCounting(false);
    if (counted != 0) {
        return counted;
    }
    if (!PdfPageFitsMemory(PdfPageMemory(interpreter.Cost(), interpreter.TextCost()), memoryLeft)) {
        return PdfOpenNoMemory;
    }
    return interpreter.InterpretPdfPage(content, frame);
}

int InterpretInto(dwg::CDwgDatabase& database, const std::string& path, int pageNumber,
                  const PdfImportSettings& settings) {
    if (database.CreateDefaultObjects() == -1) {
        return -1;
    }
    PdfReader document;
    std::vector<uint8_t> content;
    PdfPageBox box;
    const int16_t opened = document.OpenPdf(path, content, box, pageNumber);
    if (opened != PdfOpenOk) {
        return opened;
    }
    const PdfPageFrame frame = PdfPageFrameOf(box, document.m_pageRotation);
    document.m_pageOriginX = frame.originX;
    document.m_pageOriginY = frame.originY;
    database.SetExtentsFromDrawing(0.0, 0.0, frame.width, frame.height);
    database.SetPaperFormat(-1, frame.width, frame.height);
    database.SetPlotUnits(1.0, 1.0, 1.0);
    database.SetExportDashPatterns(settings.dashPatterns);
    DatabaseSink sink(database);
    const PdfImportSettings bounded = BoundedSettings(settings, path);
    PdfContentInterpreter interpreter(document, bounded, sink);
    const int interpreted = CountThenMake(interpreter, sink, content, frame, *bounded.memoryLeft);
    if (interpreted != 0) {
        return ImportResult(interpreted);
    }
    database.AddDrawingElement(nullptr, 1, 0);
    // A database whose build cannot be finished must not pass for an imported page.
    return database.FinishBuild() == -1 ? -1 : 0;
}

} // namespace

PdfPageFrame PdfPageFrameOf(const PdfPageBox& box, double rotation) {
    const double left = std::min(box.left, box.right) * PdfPointToMillimetre;
    const double right = std::max(box.left, box.right) * PdfPointToMillimetre;
    const double bottom = std::min(box.bottom, box.top) * PdfPointToMillimetre;
    const double top = std::max(box.bottom, box.top) * PdfPointToMillimetre;
    PdfPageFrame frame{right - left, top - bottom, std::fmod(rotation, 360.0), left, bottom};
    if (frame.rotation < 0.0) {
        frame.rotation += 360.0;
    }
    if (std::fabs(frame.rotation - 90.0) < 1e-7 || std::fabs(frame.rotation - 270.0) < 1e-7) {
        std::swap(frame.width, frame.height);
        std::swap(frame.originX, frame.originY);
    }
    return frame;
}

PdfPageMemoryNeed PdfPageMemory(int64_t cost, int64_t textCost) {
    const int64_t lineCost = cost - textCost;
    return {SaturatingSum(BytesWithMargin(lineCost, PdfLineUnitBytes.resident),
                          BytesWithMargin(textCost, PdfTextUnitBytes.resident)),
            SaturatingSum(BytesWithMargin(lineCost, PdfLineUnitBytes.addressSpace),
                          BytesWithMargin(textCost, PdfTextUnitBytes.addressSpace))};
}

bool PdfPageFitsMemory(const PdfPageMemoryNeed& need, const platform::MemoryLeft& left) {
    const uint64_t beyondReserve = left.shared - std::min(left.shared, PdfSharedMemoryReserve);
    return need.addressSpace <= left.own &&
           need.resident <= std::max(left.shared / 2, beyondReserve);
}

PdfImportSettings ProgramPdfImportSettings() {
    PdfImportSettings settings;
    const auto& dashes = commands::GlobalAttributeSettings().dashPatterns;
    std::copy_n(dashes.begin(), std::min(dashes.size(), settings.dashPatterns.size()),
                settings.dashPatterns.begin());
    const commands::DisplayColors& colors = commands::GlobalDisplayColorTable().colors;
    std::copy_n(colors.begin(), settings.penColors.size(), settings.penColors.begin());
    return settings;
}

int CountPdfPages(const std::string& path) {
    PdfReader document;
    std::vector<uint8_t> content;
    PdfPageBox box;
    const int16_t opened = document.OpenPdf(path, content, box, 1);
    return opened == PdfOpenOk ? static_cast<int>(document.m_pageObjectNumbers.size()) : opened;
}

int ImportPdfPage(dwg::CDwgDatabase& database, const std::string& path, int pageNumber,
                  const PdfImportSettings& settings) {
    try {
        return InterpretInto(database, path, pageNumber, settings);
    } catch (const std::bad_alloc&) {
        return PdfOpenNoMemory;
    } catch (const std::exception&) {
        return -1;
    }
}

int PdfImportModules::ImportPdfPage(model::DrawingDocument*, dwg::CDwgDatabase& database,
                                    const std::string& path) {
    return print::ImportPdfPage(database, path, m_pdfImportPageNumber, ProgramPdfImportSettings());
}

} // namespace print
