/*
 * Walks the content stream of a PDF page and turns its lines, curves and strings into drawing
 * elements in millimetres for the page sink. WalkPdfPage reads token after token: one that no
 * operator handler consumes goes on the operand stack, and the handlers pop their operands from
 * there, last one first. Path pieces wait in m_path until a painting operator delivers them or n
 * drops them, while a text goes out as soon as it is shown. Both are charged to one cost
 * allowance, and running out of it ends the page. A counting walk spends the same cost but
 * delivers no elements.
 */
#include "print/pdf_content_interpreter.h"

#include "engine/model/editing_steps.h"
#include "engine/model/text_metrics.h"
#include "engine/model/text_runs.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/text_to_number.h"
#include "print/pdf_font.h"
#include "print/pdf_items.h"
#include "print/pdf_reader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace print {
namespace {

constexpr double Tolerance = 1e-7;
// Looser than Tolerance, for dash fractions compared with those of line types 5 to 7.
constexpr double DashTolerance = 0.001;
// As many numbers as the longest patterns in LineTypeSlots, those of types 3 and 7, have.
constexpr int MaxDashNumbers = 6;
// The texts of the drawing hold at most this many bytes.
constexpr size_t MaxTextBytes = 256;

// The slots of the dash percentage table that line types 1 to 7 use.
struct DashSlots {
    int first;
    int count;
};
// Indexed by line type. Type 0 is the solid line and has no slots; type 3, for one, reads slots 10
// to 15.
constexpr std::array<DashSlots, 8> LineTypeSlots = {
    {{0, 0}, {4, 2}, {6, 4}, {10, 6}, {16, 2}, {18, 2}, {20, 4}, {24, 6}}};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double ReadNumber(const std::string& token) {
    return platform::TextToReal(token);
}

// Judges by the first character alone. It keeps numbers from being tried as operators and parts
// offsets from strings in a TJ array.
bool IsNumberToken(std::string_view token) {
    if (token.empty()) {
        return false;
    }
    const char c = token.front();
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// The fractions of line type k's dashes; empty when they sum to nothing.
std::vector<double> LineTypeFractions(const PdfImportSettings& settings, int lineType) {
    const DashSlots slots = LineTypeSlots[static_cast<size_t>(lineType)];
    std::vector<double> values(settings.dashPatterns.begin() + slots.first,
                               settings.dashPatterns.begin() + slots.first + slots.count);
    double sum = 0.0;
    for (double value : values) {
        sum += value;
    }
    // Dividing by a zero sum would give no usable fractions; the empty result matches no pattern,
    // since FractionsMatch compares the sizes first.
    if (sum <= 0.0) {
        return {};
    }
    for (double& value : values) {
        // Fractions compare patterns by shape and not by length: 3 and 1 become 0.75 and 0.25, as
        // do 6 and 2.
        value /= sum;
    }
    return values;
}

bool FractionsMatch(const std::vector<double>& fractions, const PdfImportSettings& settings,
                    int lineType, double tolerance) {
    const std::vector<double> expected = LineTypeFractions(settings, lineType);
    if (expected.size() != fractions.size()) {
        return false;
    }
    for (size_t i = 0; i < fractions.size(); ++i) {
        if (std::fabs(fractions[i] - expected[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

// The number of fractions picks the pair of candidates, and the settings decide between them:
// types 4 to 7 need a match, otherwise the count alone gives 1, 2 or 3. Type 4 is tried before 5
// and within the tighter tolerance, so a pattern close to both becomes 4 only when it fits almost
// exactly. Any other count, such as three, gives the solid type 0.
uint8_t LineTypeOfFractions(const std::vector<double>& fractions,
                            const PdfImportSettings& settings) {
    switch (fractions.size()) {
    case 2:
        if (FractionsMatch(fractions, settings, 4, Tolerance)) {
            return 4;
        }
        return FractionsMatch(fractions, settings, 5, DashTolerance) ? 5 : 1;
    case 4:
        return FractionsMatch(fractions, settings, 6, DashTolerance) ? 6 : 2;
    case 6:
        return FractionsMatch(fractions, settings, 7, DashTolerance) ? 7 : 3;
    default:
        return 0;
    }
}

// Red sits in the lowest byte, so 0x0000FF is pure red. The parts run from 0 to 255, while
// CmykToRgb gives 0 to 1.
PdfRgb RgbOf(platform::Color color) {
    return {static_cast<double>(color & 0xFF), static_cast<double>((color >> 8) & 0xFF),
            static_cast<double>((color >> 16) & 0xFF)};
}

int SwapPens1And4(int pen) {
    return pen == 1 ? 4 : pen == 4 ? 1 : pen;
}

void TurnPoint(double& x, double& y, const PdfPageFrame& page, double angle, double offsetX,
               double offsetY) {
    x -= page.originX;
    y -= page.originY;
    if (angle != 0.0) {
        const double c = std::cos(Radians(angle));
        const double s = std::sin(Radians(angle));
        // The turned x waits in a variable of its own because the next line still needs the old x.
        const double turnedX = x * c - y * s;
        y = x * s + y * c;
        x = turnedX;
    }
    x += offsetX;
    y += offsetY;
}

bool Near(double value, double target) {
    return std::fabs(value - target) < Tolerance;
}

// The bytes a string operand shows.
std::string StringBytes(const std::string& token) {
    if (token.size() >= 2 && token.front() == '(' && token.back() == ')') {
        return token.substr(1, token.size() - 2);
    }
    if (token.size() >= 2 && token.front() == '<' && token.back() == '>') {
        // The angle brackets go along to ParseHexCode; only the parentheses above are stripped
        // here.
        return ParseHexCode(token);
    }
    return token;
}

} // namespace

// Splits each part at the middle between the lowest and the highest, so the scale does not matter:
// both 0 to 1 and 0 to 255 are passed in. Pure red, 1 0 0, has its middle at 0.5, sets only the 4
// bit and gives class 2. Equal parts all reach the middle, so black, grey and white share class 7.
int ClassifyRgb(double r, double g, double b) {
    const double high = std::max({0.0, r, g, b});
    const double low = std::min({r, g, b});
    const double mid = (low + high) / 2.0;
    const int key = (r >= mid ? 4 : 0) | (g >= mid ? 2 : 0) | (b >= mid ? 1 : 0);
    // Indexed by red, green and blue high (4, 2, 1).
    constexpr std::array<int, 8> Classes = {7, 4, 1, 5, 2, 3, 6, 7};
    return Classes[static_cast<size_t>(key)];
}

PdfRgb CmykToRgb(double c, double m, double y, double k) {
    // Black adds to each ink and the sum stops at 1, so heavy ink gives 0 and not a negative part:
    // 0 1 1 0 becomes pure red, 1 0 0.
    return {1.0 - std::min(1.0, c + k), 1.0 - std::min(1.0, m + k), 1.0 - std::min(1.0, y + k)};
}

// Goes through the pen table twice: first for a pen of nearly the same colour, then for one of the
// same ClassifyRgb class. In both passes the lowest matching pen wins, and entry 0 of the table is
// not looked at. The pen found is passed through SwapPens1And4, so the fallback of pen 1 comes out
// as 4.
int PenForCmyk(double c, double m, double y, double k,
               const std::array<platform::Color, PdfPenCount + 1>& penColors) {
    PdfRgb rgb = CmykToRgb(c, m, y, k);
    rgb = {rgb.r * 255.0, rgb.g * 255.0, rgb.b * 255.0};
    for (int pen = 1; pen <= PdfPenCount; ++pen) {
        const PdfRgb table = RgbOf(penColors[static_cast<size_t>(pen)]);
        // The table holds whole steps of 0 to 255 but the ink sums do not, so a difference below
        // one step counts as equal.
        if (std::fabs(table.r - rgb.r) < 1.0 && std::fabs(table.g - rgb.g) < 1.0 &&
            std::fabs(table.b - rgb.b) < 1.0) {
            return SwapPens1And4(pen);
        }
    }
    const int wanted = ClassifyRgb(rgb.r, rgb.g, rgb.b);
    for (int pen = 1; pen <= PdfPenCount; ++pen) {
        const PdfRgb table = RgbOf(penColors[static_cast<size_t>(pen)]);
        if (ClassifyRgb(table.r, table.g, table.b) == wanted) {
            return SwapPens1And4(pen);
        }
    }
    return SwapPens1And4(1);
}

void RotateElementForPage(model::ElementRecord& record, const PdfPageFrame& page) {
    double turn = 0.0;
    if (page.rotation != 0.0) {
        // The page's rotation is undone by turning the rest of the circle: 90 gives 270, and 360
        // gives 0. A rotation of 450 gives -90 here, which the next step lifts to 270.
        turn = std::fmod(360.0 - page.rotation, 360.0);
        if (turn < 0.0) {
            turn += 360.0;
        }
    }
    double offsetX = 0.0;
    double offsetY = 0.0;
    // Turning about the origin moves the page out of the positive quadrant, and the offset brings
    // it back. With rotation 90, height 200 and the origin at zero, the point 10, 20 turns to 20,
    // -10 and lands at 20, 190.
    if (Near(turn, 90.0)) {
        offsetX = page.width;
    } else if (Near(turn, 180.0)) {
        offsetX = page.width;
        offsetY = page.height;
    } else if (Near(turn, 270.0)) {
        offsetY = page.height;
    }
    if (record.type == model::ElementType::Text) {
        TurnPoint(record.text.x, record.text.y, page, turn, offsetX, offsetY);
        // Only the position and direction of a text turn; its width and height are measured along
        // its own direction.
        record.text.direction = std::fmod(record.text.direction + turn, 360.0);
        return;
    }
    TurnPoint(record.line.x1, record.line.y1, page, turn, offsetX, offsetY);
    TurnPoint(record.line.x2, record.line.y2, page, turn, offsetX, offsetY);
}

PdfContentInterpreter::PdfContentInterpreter(const PdfReader& document,
                                             const PdfImportSettings& settings, PdfPageSink& sink)
    : m_document(document), m_settings(settings), m_sink(sink), m_text(MaxTextBytes) {}

void PdfOperandStack::Push(std::string token) {
    // A full stack gives up its oldest operand: the new token takes that slot and m_first moves on
    // to the next oldest. Operators pop the newest operands, so what is lost is what lies deepest.
    if (m_count == PdfOperandStackLimit) {
        m_slots[m_first] = std::move(token);
        m_first = (m_first + 1) % PdfOperandStackLimit;
        return;
    }
    const size_t slot = Slot(m_count);
    // Slots are added only when the stack grows deeper than before; otherwise a slot left by an
    // earlier pop is reused.
    if (slot == m_slots.size()) {
        m_slots.push_back(std::move(token));
    } else {
        m_slots[slot] = std::move(token);
    }
    ++m_count;
}

bool PdfOperandStack::Pop(std::string& token) {
    if (m_count == 0) {
        return false;
    }
    token = std::move(m_slots[Slot(--m_count)]);
    return true;
}

void PdfOperandStack::Clear() {
    m_first = 0;
    m_count = 0;
}

// Clear leaves the old strings in their slots for reuse; this drops them as well.
void PdfOperandStack::Release() {
    Clear();
    m_slots = {};
}

size_t PdfOperandStack::Slot(size_t i) const {
    // m_first leaves 0 only once the slots have reached the limit, so below that the index needs
    // no wrapping.
    return m_slots.size() == PdfOperandStackLimit ? (m_first + i) % PdfOperandStackLimit : i;
}

void PdfContentInterpreter::ResetOperandStacks() {
    m_operands.Clear();
    m_arrayStack.clear();
}

void PdfContentInterpreter::ClearOperandStacks() {
    ResetOperandStacks();
    m_operands.Release();
    m_arrayStack.shrink_to_fit();
}

void PdfContentInterpreter::PushOperand(std::string token) {
    m_operands.Push(std::move(token));
}

bool PdfContentInterpreter::PopOperand(std::string& token) {
    return m_operands.Pop(token);
}

void PdfContentInterpreter::ResetSecondStack() {
    m_arrayStack.clear();
}

void PdfContentInterpreter::PushSecondStack(std::string token) {
    m_arrayStack.push_back(std::move(token));
}

bool PdfContentInterpreter::PopSecondStack(std::string& token) {
    if (m_arrayStack.empty()) {
        return false;
    }
    token = std::move(m_arrayStack.back());
    m_arrayStack.pop_back();
    return true;
}

// The scanner is made anew for each token, so m_position alone carries the scan from one call to
// the next. A negative length ends the loop in WalkPdfPage.
int PdfContentInterpreter::NextContentToken(std::string& token) {
    CPdfObject scratch;
    scratch.SetScanBuffer(m_content.data(), m_content.size());
    int64_t next = m_position;
    const int length = scratch.ScanContentToken(m_position, token, PdfContentTokenCapacity, next);
    m_position = next;
    return length;
}

// Puts back what an earlier page may have changed. m_countOnly is left alone, as InterpretPdfPage
// and CountPdfPage set it before the walk.
void PdfContentInterpreter::ResetState() {
    ResetOperandStacks();
    m_position = 0;
    m_ctm = CPdfMatrix{};
    m_textMatrix = CPdfMatrix{};
    m_lineMatrix = CPdfMatrix{};
    m_savedMatrices.clear();
    m_path.clear();
    m_pathCount = 0;
    m_currentX = m_currentY = m_startX = m_startY = 0.0;
    m_charSpacing = m_wordSpacing = m_leading = m_fontSize = m_rise = 0.0;
    // A percentage: 100 leaves the widths as they are.
    m_horizontalScale = 100.0;
    m_fontName.clear();
    m_strokePen = m_fillPen = 1;
    m_lineType = 0;
    m_dashPitch = 0.0;
}

int64_t PdfPageCostAllowance(uint64_t fileBytes) {
    // The cap on the kilobytes leaves room for the multiplication below. A file under 1024 bytes
    // counts as 0 kilobytes and gets PdfPageFixedCost, which is a floor and not an addition.
    const uint64_t kilobytes = std::min<uint64_t>(fileBytes / 1024, INT32_MAX);
    return std::max(PdfPageFixedCost, static_cast<int64_t>(kilobytes) * PdfCostPerFileKilobyte);
}

int PdfContentInterpreter::InterpretPdfPage(std::span<const uint8_t> content,
                                            const PdfPageFrame& page) {
    m_countOnly = false;
    return WalkPdfPage(content, page);
}

// The result is the status of the walk, as for InterpretPdfPage, not a count; what the page costs
// shows in m_costLeft and m_textCost. The flag is taken back afterwards so that a later walk
// delivers again.
int PdfContentInterpreter::CountPdfPage(std::span<const uint8_t> content,
                                        const PdfPageFrame& page) {
    m_countOnly = true;
    const int result = WalkPdfPage(content, page);
    m_countOnly = false;
    return result;
}

int PdfContentInterpreter::WalkPdfPage(std::span<const uint8_t> content, const PdfPageFrame& page) {
    ResetState();
    m_content = content;
    m_page = page;
    // A positive maxCost from the settings decides; otherwise the allowance follows from the size
    // of this page's content.
    m_allowance =
        m_settings.maxCost > 0 ? m_settings.maxCost : model::ReadWorkAllowance(content.size());
    m_costLeft = m_allowance;
    m_textCost = 0;
    int result = 0;
    std::string token;
    int tokensToAsk = PdfProgressTokens;
    while (result == 0 && NextContentToken(token) >= 0) {
        // The sink is asked only once in PdfProgressTokens tokens whether to go on, and a refusal
        // stops the page before the token at hand is run.
        if (--tokensToAsk == 0) {
            tokensToAsk = PdfProgressTokens;
            if (!m_sink.GoOn(m_position, static_cast<int64_t>(content.size()))) {
                result = PdfImportCancelled;
                break;
            }
        }
        // A handler answers below 0 when operands are missing, above 0 when it has consumed the
        // token, and 0 when the token is to be pushed as an operand. The cost is looked at after
        // each operator, so a curve may overrun it within one step, but no further operator is
        // run.
        const int step = RunOperator(token);
        if (step < 0) {
            result = -1;
        } else if (m_costLeft < 0) {
            result = PdfImportTooManyElements;
        } else if (step == 0) {
            PushOperand(token);
        }
    }
    // A path still open where the content ends (or the page stopped) lacks only its painting
    // operator: what it drew is kept, unless the user cancelled the page.
    if (result == PdfImportCancelled) {
        DropPath();
    } else {
        PaintPath();
    }
    ClearOperandStacks();
    m_savedMatrices.clear();
    // m_content only views the caller's bytes, so it must not outlive the walk.
    m_content = {};
    return result;
}

int PdfContentInterpreter::RunOperator(const std::string& token) {
    // Operators of three letters are not looked up either: they end on the operand stack like any
    // unknown token. That does no harm to the next operator, which takes its own operands from the
    // top.
    if (token.empty() || token.size() > 2 || IsNumberToken(token)) {
        return 0;
    }
    bool known = false;
    // The handlers are tried in turn until one sets known. The one-character text operators ' and
    // \" fall through the path and state handlers to RunTextOperator.
    int result = token.size() == 1 ? RunPathOperator(token.front(), known) : 0;
    if (!known) {
        result = RunStateOperator(token, known);
    }
    if (!known) {
        result = RunTextOperator(token, known);
    }
    return known ? result : 0;
}

bool PdfContentInterpreter::PopNumbers(std::span<double> values) {
    std::string token;
    // The last operand lies on top, so the values fill from the back: for 10 20 m, 20 goes to the
    // second place and 10 to the first. If the stack runs empty, the operands popped so far are
    // gone.
    for (size_t i = values.size(); i-- > 0;) {
        if (!PopOperand(token)) {
            return false;
        }
        values[i] = ReadNumber(token);
    }
    return true;
}

bool PdfContentInterpreter::PopMatrix(CPdfMatrix& matrix) {
    std::array<double, 6> v{};
    if (!PopNumbers(v)) {
        return false;
    }
    matrix.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

int PdfContentInterpreter::RunPathOperator(char op, bool& known) {
    known = true;
    std::array<double, 6> v{};
    switch (op) {
    case 'm':
        if (!PopNumbers(std::span(v).first(2))) {
            return -1;
        }
        // Moving draws nothing; it also sets the start point to which h closes the path.
        m_currentX = m_startX = v[0];
        m_currentY = m_startY = v[1];
        return 1;
    case 'l':
        if (!PopNumbers(std::span(v).first(2))) {
            return -1;
        }
        AddLine(m_currentX, m_currentY, v[0], v[1]);
        m_currentX = v[0];
        m_currentY = v[1];
        return 1;
    case 'c':
        if (!PopNumbers(v)) {
            return -1;
        }
        AddCurve(v);
        return 1;
    case 'v':
    case 'y':
        if (!PopNumbers(std::span(v).first(4))) {
            return -1;
        }
        AddCurve(std::span(v).first(4));
        return 1;
    case 'h':
        // A path already back at its start gets no closing line, which would have no length.
        if (std::fabs(m_currentX - m_startX) > Tolerance ||
            std::fabs(m_currentY - m_startY) > Tolerance) {
            AddLine(m_currentX, m_currentY, m_startX, m_startY);
        }
        m_currentX = m_startX;
        m_currentY = m_startY;
        return 1;
    case 'd': {
        // The phase lies above the array and is popped only to reach the array; its value is not
        // used.
        std::string phase;
        if (!PopOperand(phase)) {
            return -1;
        }
        ReadDashPattern(m_lineType, m_dashPitch);
        return 1;
    }
    case 'q':
        if (m_savedMatrices.size() < static_cast<size_t>(PdfSavedMatrixLimit)) {
            m_savedMatrices.push_back(m_ctm);
        }
        return 1;
    case 'Q':
        // A Q without a saved matrix leaves the current one as it is.
        if (!m_savedMatrices.empty()) {
            m_ctm = m_savedMatrices.back();
            m_savedMatrices.pop_back();
        }
        return 1;
    case 'S':
    case 's':
    case 'f':
    case 'F':
    case 'B':
    case 'b':
        // Painting operators stay on the operand stack as every operator without a table row.
        PaintPath();
        return 0;
    case 'n':
        // A path that is not painted, such as one used only for clipping, also gives its cost
        // back.
        DropPath();
        return 0;
    case 'K':
    case 'k':
        // The stroke pen draws the lines of a path, even of one that is only filled; the fill pen
        // is used for text.
        if (!PopNumbers(std::span(v).first(4))) {
            return -1;
        }
        (op == 'K' ? m_strokePen : m_fillPen) =
            static_cast<uint8_t>(PenForCmyk(v[0], v[1], v[2], v[3], m_settings.penColors));
        return 1;
    default:
        known = false;
        return 0;
    }
}

int PdfContentInterpreter::RunStateOperator(const std::string& token, bool& known) {
    known = true;
    std::array<double, 4> v{};
    if (token == "re") {
        if (!PopNumbers(v)) {
            return -1;
        }
        // The third and fourth numbers are width and height: 10 20 30 40 has its far corner at 40,
        // 60.
        const double x2 = v[0] + v[2];
        const double y2 = v[1] + v[3];
        AddLine(v[0], v[1], x2, v[1]);
        AddLine(x2, v[1], x2, y2);
        AddLine(x2, y2, v[0], y2);
        AddLine(v[0], y2, v[0], v[1]);
        // The current point ends at the corner where the outline closed, so an h after the
        // rectangle adds no fifth line.
        m_currentX = m_startX = v[0];
        m_currentY = m_startY = v[1];
        return 1;
    }
    if (token == "f*" || token == "B*" || token == "b*") {
        PaintPath();
        return 0;
    }
    // The colour class is the pen number itself here: neither the pen table nor the swap of
    // PenForCmyk comes in.
    if (token == "RG" || token == "rg") {
        if (!PopNumbers(std::span(v).first(3))) {
            return -1;
        }
        (token == "RG" ? m_strokePen : m_fillPen) =
            static_cast<uint8_t>(ClassifyRgb(v[0], v[1], v[2]));
        return 1;
    }
    if (token == "cm") {
        CPdfMatrix matrix;
        if (!PopMatrix(matrix)) {
            return -1;
        }
        // The new matrix goes before the current one, so points pass through it first; the reverse
        // order would scale and turn the earlier offsets as well.
        matrix.Concat(m_ctm);
        m_ctm = matrix;
        return 1;
    }
    known = false;
    return 0;
}

void PdfContentInterpreter::NextLine() {
    CPdfMatrix move;
    // The step starts from the beginning of the line, not from the current text position, and a
    // positive leading goes down.
    move.SetTranslation(0.0, -m_leading);
    move.Concat(m_lineMatrix);
    m_lineMatrix = m_textMatrix = move;
}

int PdfContentInterpreter::RunTextOperator(const std::string& token, bool& known) {
    known = true;
    std::array<double, 2> v{};
    std::string operand;
    if (token == "BT" || token == "ET") {
        m_textMatrix = m_lineMatrix = CPdfMatrix{};
        return 1;
    }
    if (token == "Td" || token == "TD") {
        if (!PopNumbers(v)) {
            return -1;
        }
        if (token == "TD") {
            // TD also sets the leading: 0 -14 TD makes it 14, so a following T* goes down another
            // 14.
            m_leading = -v[1];
        }
        CPdfMatrix move;
        move.SetTranslation(v[0], v[1]);
        move.Concat(m_lineMatrix);
        m_lineMatrix = m_textMatrix = move;
        return 1;
    }
    if (token == "Tm") {
        if (!PopMatrix(m_textMatrix)) {
            return -1;
        }
        // Tm replaces the matrix and does not add to it; the line start must follow, or the next
        // Td would move from the old line.
        m_lineMatrix = m_textMatrix;
        return 1;
    }
    if (token == "T*") {
        NextLine();
        return 1;
    }
    if (token == "Tj") {
        return ShowString();
    }
    if (token == "'") {
        NextLine();
        return ShowString();
    }
    if (token == "\"") {
        std::string shown;
        // The string lies above the two spacings, so it is taken off first and pushed back
        // afterwards for ShowString to find.
        if (!PopOperand(shown) || !PopNumbers(v)) {
            return -1;
        }
        m_wordSpacing = v[0];
        m_charSpacing = v[1];
        PushOperand(std::move(shown));
        NextLine();
        return ShowString();
    }
    if (token == "TJ") {
        return ShowArray();
    }
    if (token == "Tf") {
        // The size lies above the font name and comes off first.
        if (!PopNumbers(std::span(v).first(1)) || !PopOperand(operand)) {
            return -1;
        }
        m_fontSize = v[0];
        m_fontName = operand;
        return 1;
    }
    // These operators take one number each and differ only in where it goes. For Tr it goes to the
    // spare v[1]: the operand is consumed and its value is dropped.
    double* target = token == "Tc"   ? &m_charSpacing
                     : token == "Tw" ? &m_wordSpacing
                     : token == "Tz" ? &m_horizontalScale
                     : token == "TL" ? &m_leading
                     : token == "Ts" ? &m_rise
                     : token == "Tr" ? &v[1]
                                     : nullptr;
    if (target == nullptr) {
        known = false;
        return 0;
    }
    if (!PopNumbers(std::span(v).first(1))) {
        return -1;
    }
    *target = v[0];
    return 1;
}

void PdfContentInterpreter::ReadDashPattern(uint8_t& lineType, double& pitch) {
    std::vector<double> numbers;
    std::string token;
    // The numbers arrive last first. The closing bracket is popped as well and passed over, being
    // neither a number nor the opening bracket.
    while (numbers.size() < static_cast<size_t>(MaxDashNumbers) && PopOperand(token)) {
        if (token == "[") {
            break;
        }
        if (IsNumberToken(token)) {
            numbers.push_back(ReadNumber(token));
        }
    }
    std::reverse(numbers.begin(), numbers.end());
    double total = 0.0;
    for (double value : numbers) {
        total += value;
    }
    // A single number stands for dash and gap alike: 3 becomes 3 and 3 with a total of 6, so the
    // fractions are 0.5 and 0.5. The sum was taken before the second number was added, hence the
    // doubling.
    if (numbers.size() == 1) {
        numbers.push_back(numbers.front());
        total *= 2.0;
    }
    lineType = 0;
    pitch = 0.0;
    // A pattern of nothing but zero-length dashes draws as a solid line.
    if (!(total > 0.0) || !std::isfinite(total)) {
        return;
    }
    std::vector<double> fractions = numbers;
    for (double& value : fractions) {
        value /= total;
    }
    lineType = LineTypeOfFractions(fractions, m_settings);
    // A pattern that maps to no line type keeps pitch 0. Otherwise the pitch is the length of one
    // whole repeat, rounded to four decimals.
    if (lineType != 0) {
        pitch = exchange::ExchangeTextConverter::RoundDecimals(total * PdfPointToMillimetre, 4);
    }
}

model::ElementRecord PdfContentInterpreter::PdfImportHead(model::ElementType type, uint8_t lineType,
                                                          uint8_t pen) const {
    model::ElementRecord record;
    record.state = 0;
    record.type = type;
    record.lineType = lineType;
    record.pen = pen;
    record.reserved = 0;
    record.layer = PdfImportLayer;
    record.cutOrder = 0;
    record.cutSequence = 0;
    return record;
}

// Values beyond the double range (a page scaled without measure) never reach the drawing.
void PdfContentInterpreter::Emit(model::ElementRecord& record, int64_t cost) {
    // The cost is charged before the counting test, so both kinds of walk spend the same. A record
    // that overdraws the allowance is not delivered.
    m_costLeft -= cost;
    if (m_costLeft < 0 || m_countOnly) {
        return;
    }
    Deliver(record);
}

void PdfContentInterpreter::PaintPath() {
    // Deliver turns the records in place, so each may pass through it only once; clearing the path
    // afterwards sees to that. The cost of painted pieces stays spent.
    for (model::ElementRecord& record : m_path) {
        Deliver(record);
    }
    m_path.clear();
    m_pathCount = 0;
}

void PdfContentInterpreter::DropPath() {
    // Each stored piece cost 1. A delivering walk keeps them in m_path and a counting walk only in
    // m_pathCount, so one of the two terms is zero.
    m_costLeft += static_cast<int64_t>(m_path.size()) + m_pathCount;
    m_path.clear();
    m_pathCount = 0;
}

void PdfContentInterpreter::Deliver(model::ElementRecord& record) {
    RotateElementForPage(record, m_page);
    // The test comes after the turn, so the numbers tested are the very ones handed over. A record
    // that fails is left out without an error, and its cost stays spent.
    const bool finite =
        record.type == model::ElementType::Text
            ? std::isfinite(record.text.x) && std::isfinite(record.text.y) &&
                  std::isfinite(record.text.width) && std::isfinite(record.text.height) &&
                  std::isfinite(record.text.spacing) && std::isfinite(record.text.direction)
            : std::isfinite(record.line.x1) && std::isfinite(record.line.y1) &&
                  std::isfinite(record.line.x2) && std::isfinite(record.line.y2);
    if (finite) {
        m_sink.AddElement(record);
    }
}

void PdfContentInterpreter::AddLine(double x1, double y1, double x2, double y2) {
    if (m_countOnly) {
        // Only pieces within the allowance are counted, just as only those are stored below: with
        // 1 left the piece still counts, with 0 left it does not. DropPath relies on this when it
        // gives the cost back.
        m_pathCount += --m_costLeft >= 0 ? 1 : 0;
        return;
    }
    model::ElementRecord record = PdfImportHead(model::ElementType::Line, m_lineType, m_strokePen);
    // The matrix in force now is applied at once, so a cm that comes before the painting operator
    // does not move lines already added.
    m_ctm.TransformPoint(x1, y1);
    m_ctm.TransformPoint(x2, y2);
    record.line.x1 = x1 * PdfPointToMillimetre;
    record.line.y1 = y1 * PdfPointToMillimetre;
    record.line.x2 = x2 * PdfPointToMillimetre;
    record.line.y2 = y2 * PdfPointToMillimetre;
    record.line.pitch = m_dashPitch;
    if (--m_costLeft >= 0) {
        m_path.push_back(record);
    }
}

// The control points after the current point: three for c, two for v and y.
void PdfContentInterpreter::AddCurve(std::span<const double> points) {
    // The curve object is shared by all curves, so the points of the last one must go first.
    m_curve.Clear();
    m_curve.AddFitPoint(m_currentX, m_currentY);
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        m_curve.AddFitPoint(points[i], points[i + 1]);
    }
    const int count = m_curve.Evaluate(model::CurveKindBezier);
    // Evaluate gives points along the curve, and neighbours are joined by lines: n points make n -
    // 1 lines, each charged on its own. Fewer than two points draw nothing.
    for (int i = 1; i < count; ++i) {
        AddLine(m_curve.GetX(i - 1), m_curve.GetY(i - 1), m_curve.GetX(i), m_curve.GetY(i));
    }
    // The end point is taken from the operands and not from the evaluated curve, so no rounding
    // moves the start of the next piece.
    m_currentX = points[points.size() - 2];
    m_currentY = points[points.size() - 1];
}

// Word spacing moves every single-byte space of a simple font's string.
double PdfContentInterpreter::SpaceAdjustment(std::string_view source) const {
    const CPdfFont* font = m_document.FindPdfFontByName(m_fontName);
    if (font == nullptr || font->m_subtype == "/Type0") {
        return 0.0;
    }
    // Two spaces with a word spacing of 2 give 4, in text space units before horizontal scaling.
    return static_cast<double>(std::count(source.begin(), source.end(), ' ')) * m_wordSpacing;
}

int PdfContentInterpreter::ShowString() {
    std::string token;
    if (!PopOperand(token)) {
        return -1;
    }
    TextRun run;
    run.source = StringBytes(token);
    AddText(run, false);
    return 1;
}

// The array's strings join into one text; its numbers move the glyphs after them back by a
// thousandth of the font size each, in text space. Typesetters of Type 1 fonts show a line as one
// array and part its words by offsets instead of blanks: an offset that moves on by a tenth of
// the font size or more, as readers of PDF text take it, is a word gap and gives a blank.
int PdfContentInterpreter::ShowArray() {
    // The operand stack gives the array back to front, so it is moved over to the second stack,
    // which turns it round again. For [(A) -250 (B)] the pops are ], (B), -250, (A); the second
    // loop then reads (A), -250, (B) and stops at the closing bracket.
    ResetSecondStack();
    std::string token;
    if (m_operands.Empty()) {
        return -1;
    }
    while (PopOperand(token) && token != "[") {
        PushSecondStack(std::move(token));
    }
    TextRun run;
    const bool vertical = m_document.IsFontVertical(m_fontName) != 0;
    // Horizontal scaling does not act on offsets along a vertical line.
    const double scale = vertical ? 1.0 : m_horizontalScale * 0.01;
    while (PopSecondStack(token) && token != "]") {
        if (IsNumberToken(token)) {
            const double offset = ReadNumber(token);
            // A negative offset widens the text: -250 at font size 10 and scale 1 adds 2.5.
            run.adjustment -= offset * 0.001 * m_fontSize * scale;
            // An offset before the first string still counts as an adjustment but parts no words.
            if (offset <= -WordGapThousandths && !vertical && !run.source.empty()) {
                run.wordGaps.push_back(run.source.size());
            }
        } else {
            run.source += StringBytes(token);
        }
    }
    ResetSecondStack();
    AddText(run, true);
    return 1;
}

// The words after those that fill the bytes a text keeps are not converted: the blanks of their
// gaps are not counted either.
std::string PdfContentInterpreter::ConvertRun(const TextRun& run, int& blanks, bool& vertical) {
    std::string converted;
    blanks = 0;
    size_t from = 0;
    // One pass more than there are gaps: the last takes the bytes after the final gap, or the
    // whole source when there are none.
    for (size_t i = 0; i <= run.wordGaps.size() && converted.size() < MaxTextBytes; ++i) {
        const size_t to = i < run.wordGaps.size() ? run.wordGaps[i] : run.source.size();
        const std::string word = m_document.ConvertTextWithFont(
            m_fontName, std::string_view(run.source).substr(from, to - from), vertical, m_text);
        // Only a gap between two words without a space of their own gets a blank. Two gaps at the
        // same place, or one at the end, give an empty word and so add none. The source AB with a
        // gap at 1 becomes A B with one blank.
        if (i > 0 && !word.empty() && !converted.empty() && converted.back() != ' ' &&
            word.front() != ' ') {
            converted += ' ';
            ++blanks;
        }
        converted += word;
        from = to;
    }
    return converted;
}

void PdfContentInterpreter::AddText(const TextRun& run, bool fromArray) {
    bool vertical = false;
    int blanks = 0;
    const std::string converted = ConvertRun(run, blanks, vertical);
    // Read after ConvertRun, whose work these units measure.
    const int64_t conversionCost = m_text.TakeUnits() / PdfUnitsPerCost;
    if (converted.empty()) {
        // A string that converts to nothing leaves no element, but the work on it is still paid
        // for.
        m_costLeft -= conversionCost;
        m_textCost += conversionCost;
        return;
    }
    model::ElementRecord record = PdfImportHead(model::ElementType::Text, 0, m_fillPen);
    // The conversion stops only between words, so the joined text can be longer than MaxTextBytes
    // and is cut here.
    record.text.string =
        exchange::ExchangeTextConverter::LeftBytes(converted, static_cast<int>(MaxTextBytes));
    // For an array the font alone decides on vertical writing; for a single string the conversion
    // does. In a text record the line type carries this flag.
    vertical = fromArray ? m_document.IsFontVertical(m_fontName) != 0 : vertical;
    record.lineType = vertical ? 1 : 0;

    double y0 = 0.0;
    if (const CPdfFont* font = m_document.FindPdfFontByName(m_fontName)) {
        double x = 0.0;
        // The lower edge of the font box, taken through the font matrix, sets the height at which
        // the text is placed: -200 with a matrix of 0.001 gives -0.2. Without a known font the
        // text is placed on the baseline.
        y0 = font->m_fontBox[1];
        font->m_fontMatrix.TransformPoint(x, y0);
    }
    // Size, spacing and angle follow the whole text rendering matrix; the horizontal scaling
    // stretches the width alone.
    CPdfMatrix text = m_textMatrix;
    text.Concat(m_ctm);
    const double scaleX = text.GetScaleX();
    const double widthScale = m_horizontalScale * 0.01;
    CPdfMatrix rendering;
    // The rise is a plain shift, not multiplied by the font size: a y0 of -0.2 at size 10 with
    // rise 3 ends at 1 in text space.
    rendering.Set(m_fontSize * widthScale, 0.0, 0.0, m_fontSize, 0.0, m_rise);
    rendering.Concat(text);
    double x = 0.0;
    double y = y0;
    rendering.TransformPoint(x, y);

    record.text.x = x * PdfPointToMillimetre;
    record.text.y = y * PdfPointToMillimetre;
    record.text.width = scaleX * m_fontSize * widthScale * PdfPointToMillimetre;
    record.text.height = text.GetScaleY() * m_fontSize * PdfPointToMillimetre;
    record.text.spacing = scaleX * m_charSpacing * widthScale * PdfPointToMillimetre;
    record.text.direction = text.GetRotation();

    // A blank put in for a word gap takes up a half-width cell of the gap.
    const double adjustment = run.adjustment + SpaceAdjustment(run.source) * widthScale -
                              blanks * 0.5 * m_fontSize * widthScale;
    const int characters =
        vertical ? model::CharacterCount(record) : model::CountTextChars(record.text.string);
    // The adjustment is spread evenly over the characters as extra spacing: 6 over 12 characters
    // adds 0.5 to each, before scaling and conversion to millimetres. The test for characters
    // guards the division.
    if (adjustment != 0.0 && characters > 0) {
        const double along = vertical ? text.GetScaleY() : scaleX;
        record.text.spacing += adjustment * along * PdfPointToMillimetre / characters;
    }
    if (vertical && !fromArray) {
        // Goes half the width back against the text's direction: at direction 0 with width 4, x
        // drops by 2. Texts from arrays are left where they are.
        const double back = Radians(record.text.direction - 180.0);
        record.text.x += std::cos(back) * record.text.width * 0.5;
        record.text.y += std::sin(back) * record.text.width * 0.5;
    }
    // m_textCost keeps the share of the spent cost that went to text; the charge itself is made in
    // Emit.
    m_textCost += PdfTextCost + conversionCost;
    Emit(record, PdfTextCost + conversionCost);
}

} // namespace print
