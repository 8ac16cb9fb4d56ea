#include "exchange/gerber/gerber_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/ascii_text.h"
#include "platform/text_to_number.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;

constexpr double DefaultApertureSize = 0.5;
constexpr int32_t DefaultApertureDCode = -1;

// Macro primitive codes that make an aperture.
constexpr int32_t PrimitiveCircle = 1;
constexpr int32_t PrimitiveVectorLine = 2;
constexpr int32_t PrimitiveVectorLine20 = 20;
constexpr int32_t PrimitiveCentreLine = 21;
constexpr int32_t PrimitiveLowerLeftLine = 22;
constexpr int32_t PrimitiveOutline = 4;
constexpr int32_t PrimitivePolygon = 5;
constexpr int32_t PrimitiveMoire = 6;
constexpr int32_t PrimitiveThermal = 7;

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without the white space around it.
std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsCSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The tokens between the separators, without the white space around them; empty tokens are
// passed over.
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view token = TrimSpace(text.substr(start, end - start));
        if (!token.empty()) {
            tokens.push_back(token);
        }
        start = end + 1;
    }
    return tokens;
}

// Blanks, a sign and at least one digit (a "%d" scan, saturating); false without a digit.
bool ScanInteger(std::string_view text, size_t& i, int& value) {
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = i;
    while (i < text.size() && platform::IsAsciiDigit(text[i])) {
        ++i;
    }
    if (i == digits) {
        return false;
    }
    value = platform::TextToInt(text.substr(start, i - start));
    return true;
}

int16_t ApertureShapeOf(std::string_view name) {
    if (name == "C") {
        return ApertureCircle;
    }
    if (name == "R") {
        return ApertureRectangle;
    }
    if (name == "O") {
        return ApertureObround;
    }
    if (name == "P") {
        return AperturePolygon;
    }
    return 0;
}

// A relative name without ".." steps, with either kind of separator.
bool IsPlainRelativeName(const fs::path& name) {
    if (name.empty() || name.is_absolute() || name.has_root_name()) {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](const fs::path& part) { return part == ".."; });
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    fs::path target = fs::canonical(path, error);
    if (error) {
        return false;
    }
    fs::path base = fs::canonical(folder, error);
    if (error) {
        return false;
    }
    auto mismatch = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    return mismatch.first == base.end();
}

// The corners of a line of the width between the two ends, or none when the ends coincide.
std::vector<OutlinePoint> VectorLineCorners(double width, OutlinePoint start, OutlinePoint end) {
    const double length = std::hypot(end.x - start.x, end.y - start.y);
    if (!(length > 0) || !(width > 0)) {
        return {};
    }
    const double nx = -(end.y - start.y) / length * width / 2;
    const double ny = (end.x - start.x) / length * width / 2;
    return {{start.x - nx, start.y - ny},
            {end.x - nx, end.y - ny},
            {end.x + nx, end.y + ny},
            {start.x + nx, start.y + ny},
            {start.x - nx, start.y - ny}};
}

} // namespace

CGerberReader::CGerberReader(GerberMessageSink* messages) : m_messages(messages) {
    mode = GerberBlockMode;
    unit = GerberMillimetres;
    factor = GerberMetricFactor;
    SetFormat(4, 3);
    ResetDefaultAperture();
}

CGerberReader::~CGerberReader() = default;

void CGerberReader::SetFormat(int16_t integerDigits, int16_t decimalDigits) {
    xIntegerDigits = integerDigits;
    xDecimalDigits = decimalDigits;
    yIntegerDigits = integerDigits;
    yDecimalDigits = decimalDigits;
}

void CGerberReader::ResetDefaultAperture() {
    m_defaultAperture = CGerberAperture{};
    m_defaultAperture.shape = ApertureCircle;
    m_defaultAperture.values[0] = DefaultApertureSize;
    m_defaultAperture.dCode = DefaultApertureDCode;
}

int16_t CGerberReader::OpenFile(const std::string& path) {
    std::error_code error;
    // Only regular files: a device or a pipe could block the read for good.
    if (m_files.size() >= MaxGerberOpenFiles || !fs::is_regular_file(path, error)) {
        return GerberFileNotOpened;
    }
    if (m_files.empty()) {
        m_folder = fs::path(path).parent_path().string();
        m_includes = 0;
    }
    if (!PushFile(GerberFile::Open(path))) {
        return GerberFileNotOpened;
    }
    return GerberFileOpened;
}

bool CGerberReader::PushFile(std::unique_ptr<GerberFile> file) {
    OpenFileEntry entry;
    if (file == nullptr || !file->IsRegularFile() || !file->Identity(entry.device, entry.inode)) {
        return false;
    }
    file->SkipByteOrderMark();
    entry.file = std::move(file);
    m_files.push_back(std::move(entry));
    return true;
}

void CGerberReader::CloseFileAt(size_t slot) {
    if (slot < m_files.size()) {
        m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(slot));
    }
}

void CGerberReader::CloseAllFiles() {
    m_files.clear();
}

int CGerberReader::ParseGerberParameters() {
    for (;;) {
        if (m_files.empty()) {
            return GerberEndOfFile;
        }
        size_t slot = m_files.size() - 1;
        int result = ReadGerberBlock(*m_files[slot].file);
        if (result < 0) {
            return result;
        }
        bool parameter = !ParameterText().empty();
        if (parameter) {
            ApplyParameterText();
        }
        if (result == GerberEndOfFile) {
            // The file that ended leaves the stack, so that reading goes on in the file that
            // included it, or in a file that its last parameter included.
            CloseFileAt(slot);
            if (m_files.empty()) {
                return GerberEndOfFile;
            }
            continue;
        }
        if (!parameter) {
            return result;
        }
    }
}

// Each statement of a parameter block runs to the next "*", the blanks before it passed over; a
// macro definition takes the statements after it as its primitive.
void CGerberReader::ApplyParameterText() {
    std::string text = ParameterText();
    std::string_view rest = text;
    for (;;) {
        while (!rest.empty() && IsCSpace(rest.front())) {
            rest.remove_prefix(1);
        }
        ApplyParameter(rest);
        size_t star = rest.find('*');
        if (star == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(star + 1);
    }
}

void CGerberReader::ApplyParameter(std::string_view text) {
    std::string_view piece = text.substr(0, text.find('*'));
    std::string_view code = piece.substr(0, 2);
    if (code == "MO") {
        unit = piece.starts_with("MOIN") ? GerberInches : GerberMillimetres;
    } else if (code == "FS") {
        ApplyFormatStatement(piece);
    } else if (code == "OF" || code == "SF") {
        double& xValue = code == "OF" ? offsetX : scaleX;
        double& yValue = code == "OF" ? offsetY : scaleY;
        for (size_t i = 2; i < piece.size(); ++i) {
            if (piece[i] == 'A') {
                xValue = platform::TextToReal(piece.substr(i + 1));
            } else if (piece[i] == 'B') {
                yValue = platform::TextToReal(piece.substr(i + 1));
            }
        }
    } else if (code == "IF") {
        IncludeFile(piece.substr(2));
    } else if (code == "AD") {
        ScanApertureDefinition(piece);
    } else if (code == "AM") {
        DefineMacro(text.substr(2));
    }
}

// "FS", then L or T, A or I, and the digit counts after X and Y; N, G, D and M take a character
// that has no effect. A count that is not a digit leaves the count as it was.
void CGerberReader::ApplyFormatStatement(std::string_view piece) {
    for (size_t i = 2; i < piece.size(); ++i) {
        char c = piece[i];
        if (i == 2 && (c == 'L' || c == 'T')) {
            zeroOmission = c == 'T' ? GerberTrailingZerosOmitted : GerberLeadingZerosOmitted;
        } else if (i == 3 && (c == 'A' || c == 'I')) {
            incremental = c == 'I' ? 1 : 0;
        } else if (c == 'X' || c == 'Y') {
            int16_t& integerDigits = c == 'X' ? xIntegerDigits : yIntegerDigits;
            int16_t& decimalDigits = c == 'X' ? xDecimalDigits : yDecimalDigits;
            if (i + 1 < piece.size() && platform::IsAsciiDigit(piece[i + 1])) {
                integerDigits = static_cast<int16_t>(piece[i + 1] - '0');
            }
            if (i + 2 < piece.size() && platform::IsAsciiDigit(piece[i + 2])) {
                decimalDigits = static_cast<int16_t>(piece[i + 2] - '0');
            }
            i += 2;
        } else if (c == 'N' || c == 'G' || c == 'D' || c == 'M') {
            ++i;
        }
    }
}

// "AD", "D", the D-code and the definition up to the "*" that ends the statement: names of
// macros may hold blanks.
void CGerberReader::ScanApertureDefinition(std::string_view piece) {
    if (piece.size() < 3 || piece[2] != 'D') {
        return;
    }
    size_t i = 3;
    int dCode = 0;
    if (!ScanInteger(piece, i, dCode)) {
        return;
    }
    std::string_view definition = TrimSpace(piece.substr(i));
    if (!definition.empty()) {
        DefineAperture(dCode, definition);
    }
}

// The name of an IF parameter is taken in the main file's folder only, as a regular file that
// is not being read already, and only while the stack has room.
void CGerberReader::IncludeFile(std::string_view name) {
    if (m_files.empty() || m_files.size() >= MaxGerberOpenFiles ||
        m_includes >= MaxGerberIncludes) {
        return;
    }
    if (name.find('\0') != std::string_view::npos) {
        return;
    }
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    fs::path folder = m_folder.empty() ? fs::path(".") : fs::path(m_folder);
    fs::path path = folder / relative;
    std::error_code error;
    if (!IsPlainRelativeName(fs::path(relative)) || !fs::is_regular_file(path, error) ||
        !IsInsideFolder(path, folder)) {
        return;
    }
    std::unique_ptr<GerberFile> file = GerberFile::Open(path.string());
    uint64_t device = 0;
    uint64_t inode = 0;
    if (file == nullptr || !file->Identity(device, inode)) {
        return;
    }
    bool beingRead = std::any_of(m_files.begin(), m_files.end(), [&](const OpenFileEntry& open) {
        return open.device == device && open.inode == inode;
    });
    if (!beingRead && PushFile(std::move(file))) {
        ++m_includes;
    }
}

CGerberAperture& CGerberReader::SelectAperture(int dCode) {
    CGerberAperture* aperture = &m_defaultAperture;
    if (dCode >= FirstSelectableDCode && dCode < GerberApertureSlots &&
        m_apertures[static_cast<size_t>(dCode)] != nullptr) {
        aperture = m_apertures[static_cast<size_t>(dCode)].get();
    }
    aperture->unitScale = unit == GerberInches ? GerberMillimetresPerInch : 1.0;
    return *aperture;
}

void CGerberReader::Reset() {
    ClearWords();
    CloseAllFiles();
    for (auto& aperture : m_apertures) {
        aperture.reset();
    }
    m_macros.clear();
}

void CGerberReader::RestoreDefaults() {
    SetFormat(3, 3);
    zeroOmission = GerberLeadingZerosOmitted;
    incremental = 0;
    scaleX = 1.0;
    scaleY = 1.0;
    offsetX = 0.0;
    offsetY = 0.0;
    unit = GerberMillimetres;
    mode = GerberBlockMode;
    CloseAllFiles();
    for (auto& aperture : m_apertures) {
        aperture.reset();
    }
    ResetDefaultAperture();
}

// The template name runs to the comma that ends it; only the modifiers after that comma are
// split at "X", so that a macro's name may hold a capital X.
void CGerberReader::DefineAperture(int dCode, std::string_view text) {
    size_t comma = text.find(',');
    std::string_view name = TrimSpace(text.substr(0, comma));
    if (name.empty()) {
        return;
    }
    std::vector<std::string_view> modifiers;
    if (comma != std::string_view::npos) {
        modifiers = SplitTokens(text.substr(comma + 1), ",X");
    }
    std::vector<double> values;
    for (std::string_view modifier : modifiers) {
        values.push_back(platform::TextToReal(modifier));
    }
    int16_t shape = ApertureShapeOf(name);
    if (shape == 0) {
        DefineMacroAperture(dCode, name, values);
        return;
    }
    auto aperture = std::make_unique<CGerberAperture>();
    aperture->shape = shape;
    aperture->dCode = dCode;
    for (size_t i = 0; i < values.size() && i < ApertureValueCount; ++i) {
        aperture->values[i] = values[i];
    }
    StoreAperture(dCode, std::move(aperture));
}

// The statements after the name in order: variable assignments, comments (primitive 0, left
// out) and primitives.
void CGerberReader::DefineMacro(std::string_view text) {
    std::vector<std::string_view> statements = SplitTokens(text, "*");
    if (statements.empty()) {
        return;
    }
    std::vector<std::string_view> head = SplitTokens(statements.front(), ",");
    if (head.empty()) {
        return;
    }
    CGerberMacro macro;
    macro.name = head.front();
    // A name followed by its first primitive in the same statement, as some writers leave out
    // the "*".
    head.erase(head.begin());
    AddMacroPrimitive(macro, head);
    for (size_t s = 1; s < statements.size(); ++s) {
        std::string_view statement = statements[s];
        const size_t equals = statement.find('=');
        if (statement.starts_with('$') && equals != std::string_view::npos) {
            size_t i = 1;
            int variable = 0;
            if (ScanInteger(statement, i, variable) && variable > 0) {
                CGerberMacroStatement assignment;
                assignment.variable = static_cast<size_t>(variable);
                assignment.expression = TrimSpace(statement.substr(equals + 1));
                macro.statements.push_back(std::move(assignment));
            }
            continue;
        }
        AddMacroPrimitive(macro, SplitTokens(statement, ","));
    }
    m_macros.insert_or_assign(macro.name, std::move(macro));
}

// The code and fields of a primitive; a comment (code 0) is left out.
void CGerberReader::AddMacroPrimitive(CGerberMacro& macro,
                                      const std::vector<std::string_view>& tokens) {
    if (tokens.empty() || platform::TextToInt(tokens.front()) == 0) {
        return;
    }
    CGerberMacroStatement primitive;
    primitive.primitiveCode = platform::TextToInt(tokens.front());
    for (size_t i = 1; i < tokens.size(); ++i) {
        primitive.fields.emplace_back(tokens[i]);
    }
    macro.statements.push_back(std::move(primitive));
}

// Every exposed primitive of the macro becomes a part of the aperture, with the assignments made
// in their order between them; a macro without any defines nothing.
void CGerberReader::DefineMacroAperture(int dCode, std::string_view name,
                                        std::span<const double> values) {
    auto found = m_macros.find(name);
    if (found == m_macros.end()) {
        return;
    }
    std::vector<double> variables(values.begin(),
                                  values.begin() + std::min(values.size(), MacroVariableCount));
    auto aperture = std::make_unique<CGerberAperture>();
    aperture->shape = ApertureMacro;
    for (const CGerberMacroStatement& statement : found->second.statements) {
        if (statement.variable != 0) {
            bool malformed = false;
            AssignMacroVariable(statement, variables, malformed);
            if (malformed) {
                ReportExpressionError();
            }
            continue;
        }
        std::optional<CGerberMacroPart> part = BuildMacroPart(statement, variables);
        if (part.has_value()) {
            aperture->parts.push_back(std::move(*part));
        }
    }
    if (!aperture->parts.empty()) {
        StoreAperture(dCode, std::move(aperture));
    }
}

// One primitive as a part around the macro's origin; nullopt for a primitive that is not exposed,
// makes no shape or lacks fields. Centres and rotations of primitives that leave them out are 0.
std::optional<CGerberMacroPart> CGerberReader::BuildMacroPart(
    const CGerberMacroStatement& primitive, std::span<const double> values) {
    const size_t n = primitive.fields.size();
    auto v = [&](size_t field) { return field < n ? MacroValue(primitive, field, values) : 0.0; };
    const int32_t code = primitive.primitiveCode;
    const bool exposed = code == PrimitiveMoire || code == PrimitiveThermal || n == 0 || v(0) != 0;
    CGerberMacroPart part;
    auto& p = part.values;
    switch (code) {
    case PrimitiveCircle:
        if (n < 2) {
            return std::nullopt;
        }
        part.shape = ApertureCircle;
        p[0] = v(1);
        part.centreX = v(2);
        part.centreY = v(3);
        part.rotation = v(4);
        break;
    case PrimitiveVectorLine:
    case PrimitiveVectorLine20:
        if (n < 2) {
            return std::nullopt;
        }
        if (n < 6) {
            part.shape = ApertureRectangle;
            p[0] = p[1] = v(1);
            break;
        }
        part.shape = ApertureOutline;
        part.points = VectorLineCorners(v(1), {v(2), v(3)}, {v(4), v(5)});
        part.rotation = v(6);
        break;
    case PrimitiveCentreLine:
    case PrimitiveLowerLeftLine:
        if (n < 2) {
            return std::nullopt;
        }
        part.shape = ApertureRectangle;
        p[0] = v(1);
        p[1] = n >= 3 ? v(2) : p[0];
        part.centreX = v(3) + (code == PrimitiveLowerLeftLine ? p[0] / 2 : 0.0);
        part.centreY = v(4) + (code == PrimitiveLowerLeftLine ? p[1] / 2 : 0.0);
        part.rotation = v(5);
        break;
    case PrimitiveOutline: {
        if (n < 2) {
            return std::nullopt;
        }
        part.shape = ApertureOutline;
        // The start point and then the number of points the second field gives, as far as the
        // fields reach; the rotation follows the last.
        const double given = std::fmax(v(1), 0.0);
        const size_t available = n >= 4 ? (n - 2) / 2 - 1 : 0;
        const size_t count = std::min(available, static_cast<size_t>(std::fmin(given, 1e9)));
        for (size_t i = 0; i <= count && 3 + 2 * i < n; ++i) {
            part.points.push_back({v(2 + 2 * i), v(3 + 2 * i)});
        }
        part.rotation = v(4 + 2 * count);
        break;
    }
    case PrimitivePolygon:
        if (n < 5) {
            return std::nullopt;
        }
        part.shape = AperturePolygon;
        p[0] = v(4);
        p[1] = v(1);
        part.centreX = v(2);
        part.centreY = v(3);
        part.rotation = v(5);
        break;
    case PrimitiveMoire:
    case PrimitiveThermal: {
        if (n < 3) {
            return std::nullopt;
        }
        part.shape = code == PrimitiveMoire ? ApertureMoire : ApertureThermal;
        // The last value is the rotation, which turns the whole part.
        size_t count = code == PrimitiveMoire ? 6 : 3;
        for (size_t i = 0; i < count && i + 2 < n; ++i) {
            p[i] = v(i + 2);
        }
        part.centreX = v(0);
        part.centreY = v(1);
        part.rotation = v(count + 2);
        break;
    }
    default:
        return std::nullopt;
    }
    if (!exposed) {
        return std::nullopt;
    }
    return part;
}

double CGerberReader::MacroValue(const CGerberMacroStatement& primitive, size_t field,
                                 std::span<const double> values) {
    MacroFieldValue result = EvaluateMacroExpression(primitive.fields[field], values);
    if (result.malformed) {
        ReportExpressionError();
    }
    return result.value;
}

void CGerberReader::ReportExpressionError() {
    if (!m_expressionErrorShown) {
        m_expressionErrorShown = true;
        if (m_messages != nullptr) {
            m_messages->ShowExpressionError();
        }
    }
}

void CGerberReader::StoreAperture(int dCode, std::unique_ptr<CGerberAperture> aperture) {
    if (dCode > 0 && dCode < GerberApertureSlots) {
        m_apertures[static_cast<size_t>(dCode)] = std::move(aperture);
    }
}

const CGerberAperture* CGerberReader::ApertureAt(int dCode) const {
    if (dCode <= 0 || dCode >= GerberApertureSlots) {
        return nullptr;
    }
    return m_apertures[static_cast<size_t>(dCode)].get();
}

} // namespace exchange
