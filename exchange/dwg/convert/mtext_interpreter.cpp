// The MTEXT formatting-code interpreter: the contents become runs of plain text, each with the
// attributes its codes and brace levels gave it and the line it stands on. Codes outside the
// table are no errors: the backslash goes and the rest reads as text. A code whose parameter
// never ends ends the interpretation, keeping what it made so far.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "exchange/dwg/convert/mtext_codes.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"
#include "platform/text_to_number.h"

namespace dwg {
namespace {

using exchange::ExchangeTextConverter;

// Brace levels 0 to 99; braces beyond open no level.
constexpr int MTextLevelCount = 100;
constexpr std::string_view FullWidthQuestionMark = "\x81\x48";
constexpr std::string_view FullWidthSlash = "\x81\x5E";
// The base attributes the font-name collection and the formatting into lines interpret with.
constexpr double FontCollectionHeight = 5.0;
constexpr double LineFormattingHeight = 3.0;

// The attributes that a brace level keeps and hands to the runs made on it.
struct MTextLevel {
    double height = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    std::string fontName;
};

// The levels of one interpretation: they belong to it alone, so two MTEXT objects can never see
// each other's braces.
struct MTextLevelStack {
    std::array<MTextLevel, MTextLevelCount> levels;
    int current = 0;

    MTextLevel& Current() { return levels[static_cast<size_t>(current)]; }
    void Open() {
        if (current + 1 < MTextLevelCount) {
            levels[static_cast<size_t>(current + 1)] = Current();
            ++current;
        }
    }
    void Close() { current = std::max(current - 1, 0); }
};

// A stacked text split into its parts; a slash asks for a bar between them.
struct StackedParts {
    std::string_view upper;
    std::string_view lower;
    bool bar = false;
};

size_t CharLength(std::string_view text, size_t i) {
    return exchange::IsExchangeLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
}

// The position of a double-byte character, stepping over whole characters; npos when absent.
size_t FindDoubleByteChar(std::string_view text, std::string_view character) {
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        if (text.substr(i, 2) == character) {
            return i;
        }
    }
    return std::string_view::npos;
}

StackedParts SplitStackedText(std::string_view text) {
    if (size_t caret = FindParameterEnd(text, '^'); caret != std::string_view::npos) {
        return {text.substr(0, caret), text.substr(caret + 1), false};
    }
    if (size_t slash = FindDoubleByteChar(text, FullWidthSlash); slash != std::string_view::npos) {
        return {text.substr(0, slash), text.substr(slash + FullWidthSlash.size()), true};
    }
    if (size_t slash = FindParameterEnd(text, '/'); slash != std::string_view::npos) {
        return {text.substr(0, slash), text.substr(slash + 1), true};
    }
    return {text, {}, false};
}

// Where a search for a terminator over the rest of the contents first found nothing.
struct SearchMiss {
    char terminator;
    size_t from;
};

// True when the last character of the text is a single-byte "x" or "X".
bool EndsWithTimes(std::string_view text) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        last = i;
    }
    return last != std::string_view::npos && last + 1 == text.size() &&
           (text[last] == 'x' || text[last] == 'X');
}

std::string_view PercentCharacter(char code) {
    switch (code) {
    case 'c':
    case 'C':
        return "\x83\xD3";
    case 'd':
    case 'D':
        return "\x81\x8B";
    case 'p':
    case 'P':
        return "\x81\x7D";
    case '%':
        return "\x81\x93";
    default:
        return FullWidthQuestionMark;
    }
}

class MTextInterpreter {
public:
    MTextInterpreter(const CDwgMText& mtext, std::vector<CDwgMTextRun>& runs)
        : m_text(std::string_view(mtext.contents).substr(0, mtext.contents.find('\0'))),
          m_widen(mtext.GetDatabase() != nullptr && mtext.GetDatabase()->dxfsave8Mode == 0),
          m_runs(runs), m_runningHeight(mtext.baseHeight) {
        MTextLevel& base = m_levels.Current();
        base.height = mtext.baseHeight;
        base.widthFactor = mtext.baseWidthFactor;
        base.oblique = mtext.baseObliqueAngle;
        base.fontName = mtext.baseFontName;
        double length = 0.0;
        ExchangeTextConverter::VectorAngleDegrees(0.0, 0.0, mtext.xAxisDirection.x,
                                                  mtext.xAxisDirection.y, length, m_angle);
        m_run = NewRun(0, 0);
    }

    void Run() {
        while (m_pos < m_text.size() && Step()) {
        }
        if (!m_pending.empty()) {
            m_run.text = StoredText(m_pending);
            m_runs.push_back(std::move(m_run));
        }
    }

private:
    // Takes what starts at the scan position; false when the interpretation ends there.
    bool Step() {
        const char c = m_text[m_pos];
        switch (c) {
        case '{':
            m_levels.Open();
            ClosePending();
            ++m_pos;
            return true;
        case '}':
            m_levels.Close();
            ClosePending();
            ++m_pos;
            return true;
        case '%':
            return Percent();
        case '\\':
            return Code(At(m_pos + 1));
        default:
            break;
        }
        // A double-byte character goes whole, so its second byte never starts a code.
        const size_t length = CharLength(m_text, m_pos);
        m_pending += m_text.substr(m_pos, length);
        m_pos += length;
        return true;
    }

    bool Percent() {
        if (At(m_pos + 1) != '%') {
            m_pending += '%';
            ++m_pos;
            return true;
        }
        const char code = At(m_pos + 2);
        if (code == 0) {
            return false;
        }
        const std::string_view digits = m_text.substr(m_pos + 2, 3);
        if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), IsAsciiDigit)) {
            // A zero byte would end the run's text in every reader after this one.
            if (const auto byte = static_cast<char>(platform::TextToInt(digits) & 0xFF)) {
                m_pending += byte;
            }
            m_pos += 5;
            return true;
        }
        m_pending += PercentCharacter(code);
        m_pos += 2 + CharLength(m_text, m_pos + 2);
        return true;
    }

    bool Code(char code) {
        switch (code) {
        case 0:
            return false;
        case 'P':
            Paragraph();
            return true;
        case 'H':
            return Height();
        case 'W':
        case 'Q':
        case 'C':
            return LevelSetting(code);
        case 'T':
            return Tracking();
        case 'A':
            return Alignment();
        case 'F':
        case 'f':
            return Font();
        case 'L':
        case 'l':
        case 'O':
        case 'o':
            Line(code);
            return true;
        case 'S':
            return Stack();
        case 'U':
            return Unicode();
        case '\\':
        case '{':
        case '}':
            m_pending += code;
            m_pos += 2;
            return true;
        default:
            // The backslash goes; the code character reads as text.
            ++m_pos;
            return true;
        }
    }

    void Paragraph() {
        m_run.text = StoredText(m_pending);
        m_runs.push_back(std::move(m_run));
        ++m_line;
        m_runIndex = 0;
        m_pending.clear();
        m_run = NewRun(m_line, m_runIndex);
        m_pos += 2;
    }

    // With a ";" ahead, the value ends there and an "x" before it makes it relative; without
    // one, the value ends at the first "x" (else "X"), which makes it relative.
    bool Height() {
        ClosePending();
        const size_t from = m_pos + 2;
        const std::string_view rest = m_text.substr(std::min(from, m_text.size()));
        size_t end = FindAhead(from, ';');
        bool relative = true;
        if (end != std::string_view::npos) {
            relative = EndsWithTimes(rest.substr(0, end));
        } else if (end = FindAhead(from, 'x'); end == std::string_view::npos) {
            end = FindAhead(from, 'X');
        }
        if (end == std::string_view::npos) {
            return false;
        }
        const double value = platform::TextToReal(rest.substr(0, end));
        if (relative) {
            m_runningHeight *= value;
            m_run.height = m_runningHeight;
        } else {
            m_run.height = value;
        }
        m_levels.Current().height = m_run.height;
        m_pos = from + end + 1;
        return true;
    }

    // Width factor and oblique angle set the run and its level; a colour only the run.
    bool LevelSetting(char code) {
        ClosePending();
        const std::optional<std::string_view> parameter = TakeParameter(m_pos + 2);
        if (!parameter) {
            return false;
        }
        if (code == 'C') {
            m_run.colour = platform::TextToInt(*parameter);
        } else if (code == 'W') {
            m_run.widthFactor = m_levels.Current().widthFactor = platform::TextToReal(*parameter);
        } else {
            m_run.oblique = m_levels.Current().oblique = platform::TextToReal(*parameter);
        }
        return true;
    }

    // Spacing below three quarters is ignored and leaves the run open.
    bool Tracking() {
        const std::optional<std::string_view> parameter = TakeParameter(m_pos + 2);
        if (!parameter) {
            return false;
        }
        if (const double value = platform::TextToReal(*parameter); value >= 0.75) {
            ClosePending();
            m_run.tracking = value;
        }
        return true;
    }

    bool Alignment() {
        ClosePending();
        const char value = At(m_pos + 2);
        if (value == 0) {
            return false;
        }
        m_run.alignment = value == '1' ? 1 : value == '2' ? 2 : 0;
        return TakeParameter(m_pos + 2).has_value();
    }

    // "\Fname|b1|i0|c128;": the name between the leading bars and the next one.
    bool Font() {
        ClosePending();
        const std::optional<std::string_view> parameter = TakeParameter(m_pos + 2);
        if (!parameter) {
            return false;
        }
        std::string_view name = *parameter;
        while (!name.empty() && name.front() == '|') {
            name.remove_prefix(1);
        }
        name = name.substr(0, FindParameterEnd(name, '|'));
        m_run.fontName = m_levels.Current().fontName = std::string(name);
        return true;
    }

    // Underline and overline start a run that has them; their lower-case forms a run without.
    void Line(char code) {
        ClosePending();
        if (code == 'L') {
            m_run.underline = 1;
        } else if (code == 'O') {
            m_run.overline = 1;
        }
        m_pos += 2;
    }

    // The upper part is raised on the current line, the lower part lowered on the next; the
    // text after the stack goes on the line after that.
    bool Stack() {
        ClosePending();
        const double raise = m_runs.empty() ? m_run.height : m_runs.back().height / 2;
        const std::optional<std::string_view> parameter = TakeParameter(m_pos + 2);
        if (!parameter) {
            return false;
        }
        const StackedParts parts = SplitStackedText(*parameter);
        bool barDrawn = false;
        if (!parts.upper.empty()) {
            SetOffset(m_angle + 90.0, raise);
            if (parts.bar && parts.upper.size() >= parts.lower.size()) {
                m_run.underline = 1;
                barDrawn = true;
            }
            FinishStackedPart(parts.upper);
        }
        if (!parts.lower.empty()) {
            SetOffset(m_angle + 270.0, m_run.height);
            if (parts.bar && !barDrawn) {
                m_run.overline = 1;
            }
            FinishStackedPart(parts.lower);
        }
        return true;
    }

    void SetOffset(double angleDegrees, double distance) {
        const double radians = angleDegrees * platform::RadiansPerDegree;
        m_run.offsetX = std::cos(radians) * distance;
        m_run.offsetY = std::sin(radians) * distance;
    }

    void FinishStackedPart(std::string_view text) {
        m_run.text = StoredText(text);
        m_runs.push_back(std::move(m_run));
        ++m_line;
        m_run = NewRun(m_line, m_runIndex);
    }

    // "\U", one character (normally "+"), four upper-case hexadecimal digits. Characters are
    // taken whole, so a double-byte character among them makes no match and splits nothing.
    bool Unicode() {
        size_t length = 0;
        bool singleBytes = true;
        for (int character = 0; character < 5; ++character) {
            const size_t at = m_pos + 2 + length;
            if (at >= m_text.size()) {
                return false;
            }
            const size_t step = CharLength(m_text, at);
            singleBytes = singleBytes && (character == 0 || step == 1);
            length += step;
        }
        const size_t digitsAt = m_pos + 2 + CharLength(m_text, m_pos + 2);
        m_pending += singleBytes ? MTextUnicodeCharacter(m_text.substr(digitsAt, 4))
                                 : std::string(FullWidthQuestionMark);
        m_pos += 2 + length;
        return true;
    }

    // FindParameterEnd over the rest of the contents from a position. A search that found
    // nothing is remembered, as no later one can succeed, so that a long row of height codes
    // without ";" never scans the rest of the contents once per code.
    size_t FindAhead(size_t from, char terminator) {
        SearchMiss& miss =
            *std::find_if(m_misses.begin(), m_misses.end(),
                          [&](const SearchMiss& m) { return m.terminator == terminator; });
        if (from >= miss.from) {
            return std::string_view::npos;
        }
        const size_t end =
            FindParameterEnd(m_text.substr(std::min(from, m_text.size())), terminator);
        if (end == std::string_view::npos) {
            miss.from = from;
        }
        return end;
    }

    // The text from a position up to the next ";", with the scan moved past the ";"; nullopt,
    // which ends the interpretation, when no ";" follows.
    std::optional<std::string_view> TakeParameter(size_t from) {
        const std::string_view rest = m_text.substr(std::min(from, m_text.size()));
        const size_t end = FindParameterEnd(rest, ';');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        m_pos = from + end + 1;
        return rest.substr(0, end);
    }

    void ClosePending() {
        if (m_pending.empty()) {
            return;
        }
        m_run.text = StoredText(m_pending);
        m_runs.push_back(std::move(m_run));
        ++m_runIndex;
        m_pending.clear();
        m_run = NewRun(m_line, m_runIndex);
    }

    CDwgMTextRun NewRun(int32_t line, int32_t runIndex) {
        const MTextLevel& level = m_levels.Current();
        CDwgMTextRun run;
        run.line = line;
        run.runIndex = runIndex;
        run.height = level.height;
        run.widthFactor = level.widthFactor;
        run.oblique = level.oblique;
        run.fontName = level.fontName;
        return run;
    }

    std::string StoredText(std::string_view text) const {
        return m_widen ? ExchangeTextConverter::Widen(text) : std::string(text);
    }

    char At(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    std::string_view m_text;
    bool m_widen = false;
    std::vector<CDwgMTextRun>& m_runs;
    double m_runningHeight = 0.0;
    double m_angle = 0.0; // degrees
    MTextLevelStack m_levels;
    CDwgMTextRun m_run;
    std::string m_pending;
    size_t m_pos = 0;
    int32_t m_line = 0;
    int32_t m_runIndex = 0;
    std::array<SearchMiss, 3> m_misses = {{{';', std::string_view::npos},
                                           {'x', std::string_view::npos},
                                           {'X', std::string_view::npos}}};
};

// Upright, unstretched text of that height in no font of its own.
void SetPlainBase(CDwgMText& mtext, double height) {
    mtext.baseHeight = height;
    mtext.baseObliqueAngle = 0.0;
    mtext.baseWidthFactor = 1.0;
    mtext.baseFontName.clear();
}

} // namespace

int CDwgMText::InterpretMTextCodes() {
    MTextInterpreter(*this, textRuns).Run();
    return 0;
}

void CDwgMText::ClearTextLines() {
    textRuns.clear();
}

void CDwgMText::CollectFontNames(std::vector<std::string>& names) {
    ClearTextLines();
    SetPlainBase(*this, FontCollectionHeight);
    InterpretMTextCodes();
    for (const CDwgMTextRun& run : textRuns) {
        if (!run.fontName.empty() &&
            std::find(names.begin(), names.end(), run.fontName) == names.end()) {
            names.push_back(run.fontName);
        }
    }
    ClearTextLines();
}

void CDwgMText::FormatToLines(std::string_view text, std::vector<std::string>& lines) {
    ClearTextLines();
    SetPlainBase(*this, LineFormattingHeight);
    contents = text;
    InterpretMTextCodes();
    for (CDwgMTextRun& run : textRuns) {
        lines.push_back(std::move(run.text));
    }
    ClearTextLines();
}

} // namespace dwg
