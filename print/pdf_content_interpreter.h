#pragma once
// The page interpreter of the PDF import: it walks a page's decoded content token by token, keeps
// a small graphics and text state, and hands every path segment as a line and every shown string
// as a text to a page sink. Nothing is filled, clipped or shaded: painted paths become their
// outlines whatever painting operator paints them, a path ended by "n" (a clipping path) gives
// nothing, colours choose pens, dash arrays choose line types.
//
// All state (the operand stacks, the content cursor, the element head) belongs to one
// interpreter object, so two imports never share it. The operand stack keeps at most
// PdfOperandStackLimit entries, dropping the oldest: operators only ever take from the top.

#include "engine/model/curve_evaluator.h"
#include "engine/model/element_record.h"
#include "platform/draw_device.h"
#include "platform/process_memory.h"
#include "print/pdf_font.h"
#include "print/pdf_matrix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace print {

class PdfReader;

// PDF user-space units (points) to millimetres.
constexpr double PdfPointToMillimetre = 0.352777778;
constexpr size_t PdfOperandStackLimit = 65536;
// Tokens are cut to one byte less than this, as the scanner's buffer holds them.
constexpr size_t PdfContentTokenCapacity = 1000;
// The layer the page's elements are given; the placement puts them on the current layer.
constexpr uint16_t PdfImportLayer = 999;
constexpr int PdfSavedMatrixLimit = 10;
constexpr int PdfDashSlotCount = 30;
constexpr int PdfPenCount = 12;
// The offset of a text array, in thousandths of the font size, from which on it moves the next
// glyph by a word gap rather than a kern.
constexpr double WordGapThousandths = 100.0;

// The tokens read between two questions to the sink whether the page goes on: few enough that a
// cancel is answered at once, many enough that asking costs nothing against reading.
constexpr int PdfProgressTokens = 4096;
// The interpretation's result when the sink answered that the user cancelled.
constexpr int PdfImportCancelled = -2;
// The interpretation's result when the page would cost more than its allowance.
constexpr int PdfImportTooManyElements = -27;

// Where the interpreter's records go: the page's database in the import, a list in tests.
class PdfPageSink {
public:
    virtual ~PdfPageSink() = default;
    // The record may be changed by the sink.
    virtual void AddElement(model::ElementRecord& record) = 0;
    // Asked every PdfProgressTokens tokens with the content bytes read so far of total; false
    // ends the page as cancelled.
    virtual bool GoOn(int64_t done, int64_t total) {
        (void)done;
        (void)total;
        return true;
    }
};

// The settings the import follows: the dash percentage table of the attribute settings and the
// pen colour table (entries 0 to 12, red in the low byte).
struct PdfImportSettings {
    std::array<double, PdfDashSlotCount> dashPatterns{};
    std::array<platform::Color, PdfPenCount + 1> penColors{};
    // The cost one page may reach (see PdfPageCostAllowance); 0: the work allowance of a read of
    // the content's size.
    int64_t maxCost = 0;
    // The memory left to the process (see PdfPageFitsMemory); none: as the system tells it once
    // the page's content is read.
    std::optional<platform::MemoryLeft> memoryLeft;
};

// What a page costs, counted in lines, so that a unit takes about the time and the memory of a
// line whatever makes it: every line costs one, every text PdfTextCost (its entity and its
// element hold the text beside what a line holds: a short text takes the time and the memory of
// one to two lines, also when code page 932 lacks its characters and they convert one by one),
// and every PdfUnitsPerCost UTF-16 units that its conversion looked up (ToUnicode destinations,
// characters of simple fonts and Unicode encodings) one more, for a text of long destinations
// takes the time of many lines.
inline constexpr int64_t PdfTextCost = 2;
inline constexpr int64_t PdfUnitsPerCost = 32;
// The cost a page of a file of fileBytes may reach: well above what a real page of the file's
// size costs. Real prints of circuit boards cost the most for their files' size: gerbv's print
// of the drill file of its example board ekf2 makes 2,963 lines a kilobyte, its prints of the
// copper layers some two thousand. A page may cost PdfCostPerFileKilobyte, three times the
// densest, so that denser real pages open too, and a small page PdfPageFixedCost, for pages of
// hatched copper compress a hundred times and more.
inline constexpr int64_t PdfPageFixedCost = 200000;
inline constexpr int64_t PdfCostPerFileKilobyte = 9000;
int64_t PdfPageCostAllowance(uint64_t fileBytes);

// The page box in millimetres (0, 0, width, height after a turn by 90 or 270 exchanged the
// sides), the page's rotation in degrees and the origin subtracted from every point.
struct PdfPageFrame {
    double width = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    double originX = 0.0;
    double originY = 0.0;
};

// Colour class 1 to 7 of an RGB colour (components 0 to 1).
int ClassifyRgb(double r, double g, double b);
struct PdfRgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};
PdfRgb CmykToRgb(double c, double m, double y, double k);
// Pen 1 to 12 of a CMYK colour, pens 1 and 4 exchanged.
int PenForCmyk(double c, double m, double y, double k,
               const std::array<platform::Color, PdfPenCount + 1>& penColors);
// Turns the record's points (and a text's angle) from page space by the page's rotation.
void RotateElementForPage(model::ElementRecord& record, const PdfPageFrame& page);

// The operand stack: at most PdfOperandStackLimit texts, the oldest giving its slot to the
// newest once it is full. Its slots are kept while a page is read, so that a long page leaving its
// painting operators on the stack costs no allocation once the stack is full.
class PdfOperandStack {
public:
    void Push(std::string token);
    // False when the stack is empty.
    bool Pop(std::string& token);
    size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    // Clears the stack and frees its slots.
    void Release();

private:
    // The slot of the entry i places above the bottom.
    size_t Slot(size_t i) const;

    std::vector<std::string> m_slots;
    size_t m_first = 0; // the bottom's slot; moves only once every slot is taken
    size_t m_count = 0;
};

class PdfContentInterpreter {
public:
    PdfContentInterpreter(const PdfReader& document, const PdfImportSettings& settings,
                          PdfPageSink& sink);

    // 0, -1 when an operator found too few operands, PdfImportTooManyElements when the page
    // would cost more than the settings allow, or PdfImportCancelled when the sink answered a
    // cancel.
    int InterpretPdfPage(std::span<const uint8_t> content, const PdfPageFrame& page);
    // The same walk and result, with the cost counted against the allowance and nothing made:
    // the sink is only asked whether the page goes on. A page past its allowance is found out at
    // the cost of reading it, without the memory of what it would make.
    int CountPdfPage(std::span<const uint8_t> content, const PdfPageFrame& page);
    // What the last walk counted, up to where it stopped, and the part of it its texts counted
    // (the rest its lines did).
    int64_t Cost() const { return m_allowance - m_costLeft; }
    int64_t TextCost() const { return m_textCost; }

    // The next token of the content cursor and its length, or -1 at the end.
    int NextContentToken(std::string& token);

    void ResetOperandStacks();
    void ClearOperandStacks();
    void PushOperand(std::string token);
    // False when the stack is empty.
    bool PopOperand(std::string& token);
    size_t OperandCount() const { return m_operands.Size(); }
    void ResetSecondStack();
    void PushSecondStack(std::string token);
    bool PopSecondStack(std::string& token);

    // Pops the dash array (the phase was popped before) and sets the line type and pitch.
    void ReadDashPattern(uint8_t& lineType, double& pitch);

private:
    struct TextRun {
        std::string source;
        double adjustment = 0.0; // text space, along the writing direction
        // Where in source an array's offset moves the next glyph on by a word gap.
        std::vector<size_t> wordGaps;
    };

    void ResetState();
    int WalkPdfPage(std::span<const uint8_t> content, const PdfPageFrame& page);
    // 1 when the token was an operator of the table, 0 when not, -1 when it lacked operands.
    int RunOperator(const std::string& token);
    int RunPathOperator(char op, bool& known);
    int RunStateOperator(const std::string& token, bool& known);
    int RunTextOperator(const std::string& token, bool& known);
    bool PopNumbers(std::span<double> values);
    bool PopMatrix(CPdfMatrix& matrix);
    // Hands the record, turned for the page, to the sink while the page's budget lasts.
    void Emit(model::ElementRecord& record, int64_t cost);
    void Deliver(model::ElementRecord& record);
    // The lines of the path under construction go to the sink when a painting operator paints
    // it, and nowhere when "n" ends it unpainted (a clipping path).
    void PaintPath();
    void DropPath();
    void AddLine(double x1, double y1, double x2, double y2);
    void AddCurve(std::span<const double> points);
    void NextLine();
    int ShowString();
    int ShowArray();
    void AddText(const TextRun& run, bool fromArray);
    // The run's text in Shift-JIS, a blank at each word gap; blanks counts the blanks put in,
    // vertical tells whether the font's encoding is a vertical one.
    std::string ConvertRun(const TextRun& run, int& blanks, bool& vertical);
    double SpaceAdjustment(std::string_view source) const;
    // A record with the head every new element of the page gets: state 0, layer
    // PdfImportLayer, no cut order.
    model::ElementRecord PdfImportHead(model::ElementType type, uint8_t lineType,
                                       uint8_t pen) const;

    const PdfReader& m_document;
    const PdfImportSettings& m_settings;
    PdfPageSink& m_sink;
    PdfPageFrame m_page;

    std::span<const uint8_t> m_content;
    int64_t m_position = 0;
    PdfOperandStack m_operands;
    std::vector<std::string> m_arrayStack;

    CPdfMatrix m_ctm;
    CPdfMatrix m_textMatrix;
    CPdfMatrix m_lineMatrix;
    std::vector<CPdfMatrix> m_savedMatrices;
    double m_currentX = 0.0;
    double m_currentY = 0.0;
    double m_startX = 0.0;
    double m_startY = 0.0;
    double m_charSpacing = 0.0;
    double m_wordSpacing = 0.0;
    double m_horizontalScale = 100.0;
    double m_leading = 0.0;
    double m_fontSize = 0.0;
    std::string m_fontName;
    double m_rise = 0.0;
    uint8_t m_strokePen = 1;
    uint8_t m_fillPen = 1;
    uint8_t m_lineType = 0;
    double m_dashPitch = 0.0;
    int64_t m_allowance = 0;
    int64_t m_costLeft = 0;
    int64_t m_textCost = 0;
    std::vector<model::ElementRecord> m_path; // counted against the budget already
    // Counting only: no record is made, the path under construction is its count of lines.
    bool m_countOnly = false;
    int64_t m_pathCount = 0;
    model::CCurveEvaluator m_curve; // reused, so that a curve costs no allocation of its own
    PdfTextConverter m_text;
};

} // namespace print
