// The interpreter of plotter command files. Two-letter commands (optionally with "^"), the
// single-letter "@" commands and the "!" commands of the Z axis; a word the tables do not list
// is ignored. Numbers are collected in a small buffer: a command that moves runs as soon as it has
// its numbers, the others when ";" ends them.

#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "exchange/gerber/gerber_block.h"
#include "exchange/gerber/nkl_import.h"

namespace exchange {
namespace {

constexpr double MmPerUnit = 0.01;
constexpr int32_t DefaultSpeed = 10;
constexpr size_t BufferNumbers = 10;
constexpr uint8_t CuttingPen = 2;
constexpr uint8_t ConnectingPen = 6;

// Positions and heights are kept wider than the file's numbers, so that relative moves add up
// without overflow; they saturate at the ends of the range.
int64_t Add(int64_t a, int64_t b) {
    // Signed overflow needs two operands of the same sign, so the sign of b alone tells which end
    // of the range was passed.
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

double Mm(int64_t units) {
    return static_cast<double>(units) * MmPerUnit;
}

// Apart from ByHeight, every kind also sets m_z, and a later ByHeight move chooses cutting or
// connecting by the sign left there.
enum class MoveKind {
    PenDown,  // cutting line at the pen-down height
    PenUp,    // connecting line at the pen-up height
    ByHeight, // cutting line below 0, else connecting line, at the current height
    ThreeD,   // x, y, z
    ZeroZ,    // no move: Z = 0
};
// ByMode follows m_relative as the latest mode-setting command left it.
enum class TargetKind { Absolute, Relative, ByMode };
// Unchanged lets PD and PU pairs go on in the mode set before them: from the origin,
// "PR;PD100,0,100,0;" makes two cutting lines and ends at x = 2 mm.
enum class ModeAfter { Absolute, Relative, Unchanged };

// The commands that run as soon as the buffer holds their numbers.
struct ImmediateCommand {
    std::string_view word;
    // Numbers needed before the command runs; with 0 it runs at the word itself.
    size_t count;
    MoveKind kind;
    TargetKind target;
    ModeAfter mode;
};

// A word missing here has its effect, if it has one, in Semicolon. PA, PR, PD and PU stand in both
// places: here for their moves, there for the state they set without numbers.
constexpr std::array<ImmediateCommand, 15> ImmediateCommands = {{
    {"D", 2, MoveKind::PenDown, TargetKind::Absolute, ModeAfter::Absolute},
    {"I", 2, MoveKind::PenDown, TargetKind::Relative, ModeAfter::Relative},
    {"M", 2, MoveKind::PenUp, TargetKind::Absolute, ModeAfter::Absolute},
    {"R", 2, MoveKind::PenUp, TargetKind::Relative, ModeAfter::Relative},
    {"PA", 2, MoveKind::ByHeight, TargetKind::Absolute, ModeAfter::Absolute},
    {"^PA", 2, MoveKind::ByHeight, TargetKind::Absolute, ModeAfter::Absolute},
    {"PR", 2, MoveKind::ByHeight, TargetKind::Relative, ModeAfter::Relative},
    {"^PR", 2, MoveKind::ByHeight, TargetKind::Relative, ModeAfter::Relative},
    {"PD", 2, MoveKind::PenDown, TargetKind::ByMode, ModeAfter::Unchanged},
    {"^PD", 2, MoveKind::PenDown, TargetKind::ByMode, ModeAfter::Unchanged},
    {"PU", 2, MoveKind::PenUp, TargetKind::ByMode, ModeAfter::Unchanged},
    {"^PU", 2, MoveKind::PenUp, TargetKind::ByMode, ModeAfter::Unchanged},
    {"Z", 3, MoveKind::ThreeD, TargetKind::ByMode, ModeAfter::Unchanged},
    {"!ZZ", 3, MoveKind::ThreeD, TargetKind::ByMode, ModeAfter::Unchanged},
    {"!ZO", 0, MoveKind::ZeroZ, TargetKind::ByMode, ModeAfter::Unchanged},
}};

const ImmediateCommand* FindImmediate(std::string_view word) {
    for (const ImmediateCommand& command : ImmediateCommands) {
        if (command.word == word) {
            return &command;
        }
    }
    return nullptr;
}

struct Point {
    int64_t x = 0;
    int64_t y = 0;
};

// Turns tokens into lines. Number and Word both try the pending command, and Semicolon applies
// what a word sets without moving. The calls must follow the order of the file, because each line
// starts at the position, height, mode and speeds that earlier calls left behind.
class NklInterpreter {
public:
    explicit NklInterpreter(const NklLineHeads& heads);

    void Number(int32_t value);
    void Word(const std::string& word);
    void Semicolon();
    std::vector<model::ElementRecord>& Lines() { return m_lines; }
    // More lines were made than the budget allows.
    bool OverBudget() const { return static_cast<int64_t>(m_lines.size()) > m_maxLines; }

private:
    void RunImmediate();
    void Move(const ImmediateCommand& command);
    void MoveThreeD(const ImmediateCommand& command);
    Point Target(TargetKind kind, int64_t x, int64_t y) const;
    // Appends the line from the current position to the target unless they are the same point,
    // then makes the target the current position.
    void LineTo(Point target, model::ElementRecord& line);
    void Cut(Point target, int64_t depth, int32_t cutSpeed, int32_t plungeSpeed);
    void Connect(Point target, int64_t escape);
    int32_t FirstOr(int32_t fallback) const { return m_buffer.empty() ? fallback : m_buffer[0]; }

    // Templates rather than finished lines: Cut and Connect rewrite the fields that vary, and
    // LineTo appends a copy.
    model::ElementRecord m_cutting;
    model::ElementRecord m_connecting;
    std::vector<model::ElementRecord> m_lines;
    int64_t m_maxLines;

    Point m_position;
    int64_t m_z = 0;
    int64_t m_penDownZ = 0;
    int64_t m_penUpZ = 0;
    int32_t m_fSpeed = DefaultSpeed;
    int32_t m_vSpeed = DefaultSpeed;
    // The V speed in force at the last 3D move that stayed on its point; it becomes the plunge
    // speed of later 3D cuts.
    int32_t m_plungeSpeed3d = DefaultSpeed;
    bool m_relative = false;
    // A new word does not empty it, so numbers already waiting count toward that word's command.
    std::vector<int32_t> m_buffer;
    // Kept after a move and after ";", so that further numbers repeat the command without its
    // word.
    std::string m_word;
};

model::ElementRecord LineHead(const model::CurrentAttributes& current, uint8_t pen) {
    model::ElementRecord line;
    line.type = model::ElementType::Line;
    line.pen = pen;
    line.reserved = current.reserved;
    // Imported lines go to layer 0; the pen comes from the caller and the other attributes from
    // the current ones.
    line.layer = 0;
    line.cutOrder = current.cutOrder;
    line.cutSequence = current.cutSequence;
    return line;
}

NklInterpreter::NklInterpreter(const NklLineHeads& heads)
    : m_cutting(LineHead(heads.current, CuttingPen)),
      m_connecting(LineHead(heads.current, ConnectingPen)), m_maxLines(heads.maxLines) {
    m_connecting.lineType = heads.connectingLineType;
    m_connecting.line.pitch = heads.connectingLinePitch;
    m_buffer.reserve(BufferNumbers);
}

void NklInterpreter::Number(int32_t value) {
    // Numbers past the tenth are dropped. Only words outside the immediate table can collect that
    // many, since a move empties the buffer after two or three.
    if (m_buffer.size() < BufferNumbers) {
        m_buffer.push_back(value);
    }
    RunImmediate();
}

void NklInterpreter::Word(const std::string& word) {
    m_word = word;
    // The mode changes at the word, before any number or ";", so a bare PR already governs a PD
    // that follows it directly.
    if (word == "PA" || word == "^PA") {
        m_relative = false;
    } else if (word == "PR" || word == "^PR") {
        m_relative = true;
    }
    RunImmediate();
}

void NklInterpreter::RunImmediate() {
    const ImmediateCommand* command = FindImmediate(m_word);
    if (command == nullptr || m_buffer.size() < command->count) {
        return;
    }
    if (command->kind == MoveKind::ThreeD) {
        MoveThreeD(*command);
    } else if (command->kind == MoveKind::ZeroZ) {
        m_z = 0;
    } else {
        Move(*command);
    }
    // Emptying the buffer while m_word stays makes polylines work: from the origin,
    // "D100,0,100,50" gives a line to (1, 0) mm and a second one on to (1, 0.5) mm.
    m_buffer.clear();
}

Point NklInterpreter::Target(TargetKind kind, int64_t x, int64_t y) const {
    bool relative = kind == TargetKind::Relative || (kind == TargetKind::ByMode && m_relative);
    return relative ? Point{Add(m_position.x, x), Add(m_position.y, y)} : Point{x, y};
}

void NklInterpreter::Move(const ImmediateCommand& command) {
    Point target = Target(command.target, m_buffer[0], m_buffer[1]);
    switch (command.kind) {
    case MoveKind::PenDown:
        m_z = m_penDownZ;
        // The depth of a pen-down line is 0 or less whichever sign the file uses: heights of 150
        // and -150 both give -1.5 mm.
        Cut(target, m_penDownZ > 0 ? -m_penDownZ : m_penDownZ, m_fSpeed, m_vSpeed);
        break;
    case MoveKind::PenUp:
        m_z = m_penUpZ;
        // The escape height is turned the other way, to 0 or more: -300 gives 3 mm.
        Connect(target, m_penUpZ < 0 ? -m_penUpZ : m_penUpZ);
        break;
    default:
        // Height 0 counts as up, so PA and PR make connecting lines until something has set a
        // height below 0.
        if (m_z < 0) {
            Cut(target, m_z, m_fSpeed, m_vSpeed);
        } else {
            Connect(target, m_z);
        }
        break;
    }
    if (command.mode != ModeAfter::Unchanged) {
        m_relative = command.mode == ModeAfter::Relative;
    }
}

void NklInterpreter::MoveThreeD(const ImmediateCommand& command) {
    Point target = Target(command.target, m_buffer[0], m_buffer[1]);
    // The height follows the same mode as x and y. In relative mode, a third number of -50 at
    // height -100 gives -150, a depth of -1.5 mm.
    m_z = m_relative ? Add(m_z, m_buffer[2]) : m_buffer[2];
    if (target.x == m_position.x && target.y == m_position.y) {
        // A purely vertical move makes no line but records its speed for the cuts after it. From
        // the origin, "V5;Z0,0,-100;V20;Z1000,0,-100;" cuts to x = 10 mm with cutting speed 20 and
        // plunge speed 5.
        m_plungeSpeed3d = m_vSpeed;
    } else if (m_z < 0) {
        // In 3D the V speed is the cutting speed, where Move passes the F speed.
        Cut(target, m_z, m_vSpeed, m_plungeSpeed3d);
    } else {
        Connect(target, m_z);
    }
}

void NklInterpreter::LineTo(Point target, model::ElementRecord& line) {
    // Compared in file units before the conversion to millimetres, so the test for a zero-length
    // line is exact.
    if (target.x != m_position.x || target.y != m_position.y) {
        line.line.x1 = Mm(m_position.x);
        line.line.y1 = Mm(m_position.y);
        line.line.x2 = Mm(target.x);
        line.line.y2 = Mm(target.y);
        m_lines.push_back(line);
    }
    m_position = target;
}

void NklInterpreter::Cut(Point target, int64_t depth, int32_t cutSpeed, int32_t plungeSpeed) {
    m_cutting.line.depth = Mm(depth);
    m_cutting.line.cutSpeed = cutSpeed;
    m_cutting.line.plungeSpeed = plungeSpeed;
    LineTo(target, m_cutting);
}

void NklInterpreter::Connect(Point target, int64_t escape) {
    m_connecting.line.depth = Mm(escape);
    LineTo(target, m_connecting);
}

// Applies what the current word sets, using the numbers still in the buffer. Complete moves have
// already run, so PD and PU only set the height here: "!PZ-100,300;PD;PA1000,0;" lowers m_z to
// -100 at "PD;", and PA then cuts 10 mm at a depth of -1 mm.
void NklInterpreter::Semicolon() {
    const std::string& w = m_word;
    if (w == "PA" || w == "^PA") {
        m_relative = false;
    } else if (w == "PR" || w == "^PR") {
        m_relative = true;
    } else if (w == "PD" || w == "^PD") {
        m_z = m_penDownZ;
    } else if (w == "PU" || w == "^PU") {
        m_z = m_penUpZ;
    } else if (w == "!ZO" || w == "IN" || w == "^IN") {
        m_z = 0;
    } else if (w == "@" || w == "!PZ") {
        // A missing number keeps the old height, so a single number changes the pen-down height
        // only.
        m_penDownZ = m_buffer.size() > 0 ? m_buffer[0] : m_penDownZ;
        m_penUpZ = m_buffer.size() > 1 ? m_buffer[1] : m_penUpZ;
    } else if (w == "F" || w == "VS" || w == "^VS") {
        // Without a number a speed command goes back to DefaultSpeed instead of keeping the old
        // speed.
        m_fSpeed = FirstOr(DefaultSpeed);
    } else if (w == "V") {
        m_vSpeed = FirstOr(DefaultSpeed);
    } else if (w == "!VZ") {
        // Zero and negative speeds are raised to 1 here, while F and V take their number as it is.
        m_vSpeed = std::max(FirstOr(DefaultSpeed), 1);
    } else if (w == "!ZM" && !m_buffer.empty()) {
        // Changes the height without making a line; the next ByHeight move uses it.
        m_z = m_relative ? Add(m_z, m_buffer[0]) : m_buffer[0];
    } else if (w == "H") {
        // No line is made for this return; the next one starts at the origin.
        m_position = Point{};
    } else if (w == "DF" || w == "^DF") {
        // The position and m_z stay as they are; only speeds, pen heights and mode return to their
        // starting values.
        m_fSpeed = m_vSpeed = m_plungeSpeed3d = DefaultSpeed;
        m_penDownZ = m_penUpZ = 0;
        m_relative = false;
    }
    // An incomplete pair must not reach the next command: after "D100,0,50;" the 50 is dropped, or
    // it would be taken as the next x.
    m_buffer.clear();
}

// The open file as a byte source.
class NklFile : public NklByteSource {
public:
    // Borrows the file, which must outlive this object.
    explicit NklFile(GerberFile& file) : m_file(file) {}
    int Get() override {
        int c = m_file.Get();
        return c == GerberFile::End ? End : c;
    }
    bool Failed() const override { return m_file.Failed(); }

private:
    GerberFile& m_file;
};

} // namespace

int16_t ImportNklStream(NklByteSource& source, std::vector<model::ElementRecord>& lines,
                        const NklLineHeads& heads) {
    try {
        NklTokenReader tokens(source);
        NklInterpreter interpreter(heads);
        // The loop ends in the same way at the end of the data and after a read error;
        // source.Failed() tells them apart afterwards.
        while (tokens.NextNklToken() == 0) {
            const std::string& token = tokens.Token();
            if (tokens.IsNumber()) {
                interpreter.Number(NklNumberValue(token));
            } else if (token == ";") {
                interpreter.Semicolon();
            } else {
                interpreter.Word(token);
            }
            if (interpreter.OverBudget()) {
                // Tested after every token, and a token makes at most one line, so no more than
                // one line beyond the budget is ever held.
                return NklImportTooMuch;
            }
        }
        // Half a path read before a failure would pass for the whole file.
        if (source.Failed()) {
            return NklImportFailed;
        }
        // The caller's vector is first touched here, after the whole stream was read, so the
        // earlier returns leave it as it was.
        lines.insert(lines.end(), interpreter.Lines().begin(), interpreter.Lines().end());
        return NklImportDone;
    } catch (const std::bad_alloc&) {
        return NklImportNoMemory;
    }
}

int16_t ImportNklFile(const std::string& path, std::vector<model::ElementRecord>& lines) {
    std::unique_ptr<GerberFile> file;
    try {
        file = GerberFile::Open(path);
    } catch (const std::bad_alloc&) {
        return NklImportNoMemory;
    }
    if (file == nullptr) {
        return NklImportFailed;
    }
    NklFile source(*file);
    // Without a current element list, maxLines keeps its default, the largest 64-bit value.
    NklLineHeads heads;
    heads.current = model::ActiveElementListContext().Attributes();
    // The lines are held whole before the import places them: the budget is the fixed part of a
    // read's, without the share that grows with the file, so that a huge file is refused before
    // it takes gigabytes.
    if (const model::ElementList* list = model::GlobalDrawingState().currentElementList) {
        heads.maxLines = model::ReadWorkBudget(*list, 0);
    }
    return ImportNklStream(source, lines, heads);
}

} // namespace exchange
