/*
 * Turns one machine's section of a profile file into a MachineCommandSet and reads the list that
 * names the machines. A load runs in a fixed order: the list entry is split into key and model,
 * the key gives the section, templates and numbers are read from it, and the templates are then
 * checked against the argument kinds their commands receive. The numbers must be in place before
 * that check, because comtype, penSyousai and atc decide the kinds. Calls share no state: a load
 * fills a local set and hands it to the caller only once the check has passed.
 */
#include "cam/machine_file.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cam/template_format.h"
#include "platform/file_replacement.h"
#include "platform/ini_document.h"
#include "platform/private_profile.h"
#include "platform/text_to_number.h"

namespace cam {
namespace {

using Kinds = std::vector<TemplateArgKind>;
constexpr TemplateArgKind I = TemplateArgKind::Int;
constexpr TemplateArgKind D = TemplateArgKind::Real;

// A byte in these ranges opens a two-byte character whose second byte may equal 0x5C, the
// backslash. The unescaping code asks here so that such a second byte is copied as it is and not
// taken for the start of an escape.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// Gives -1 for a character that is no hex digit; ResolveEscape tests for a negative result to stop
// adding digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

char SimpleEscape(char c) {
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return c; // also the quote, apostrophe, question mark and backslash
    }
}

// Resolves the escape whose backslash stands at i - 1 and appends its byte; i moves past it.
void ResolveEscape(std::string_view source, size_t& i, std::string& out) {
    const char c = source[i];
    if (c == 'x') {
        // Two characters are taken and consumed; the value stops at the first that is no digit.
        int value = 0;
        size_t taken = 0;
        bool digits = true;
        // "x4G" gives 4: the G is consumed but adds nothing. Once digits is false it stays so,
        // which makes "xG4" give 0 and not 4. An x with nothing after it gives 0 as well, and
        // UnescapeTemplate then ends the text at that byte.
        for (++i; taken < 2 && i < source.size(); ++taken, ++i) {
            const int digit = HexValue(source[i]);
            digits = digits && digit >= 0;
            if (digits) {
                value = value * 16 + digit;
            }
        }
        out.push_back(static_cast<char>(value));
        return;
    }
    if (IsOctal(c)) {
        int value = 0;
        // One to three octal digits are taken, so "101" gives 65 and "1019" gives 65 followed by a
        // plain 9. Three digits can reach 777, which is 511; the mask below keeps its low byte,
        // 255.
        for (size_t taken = 0; taken < 3 && i < source.size() && IsOctal(source[i]); ++taken) {
            value = value * 8 + (source[i++] - '0');
        }
        out.push_back(static_cast<char>(value & 0xFF));
        return;
    }
    out.push_back(SimpleEscape(c));
    ++i;
    // A double-byte character after a backslash stands for itself, both bytes of it.
    if (IsLeadByte(static_cast<unsigned char>(c)) && i < source.size()) {
        out.push_back(source[i++]);
    }
}

// Values outside the 16-bit range wrap and are not clamped: 65535 becomes -1 and 70000 becomes
// 4464.
int16_t LowBits16(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// The C run time's atof followed by a cast to a 16-bit integer, kept to the int range first.
int16_t TruncateToInt16(double value) {
    // Converting a double outside the int range is undefined in C++, so NaN and the infinities
    // leave here as 0 and the clamp bounds the rest. 1.9 gives 1, -1.9 gives -1, and 1e10 is
    // clamped to 2147483647, whose low 16 bits read as -1.
    if (!std::isfinite(value)) {
        return 0;
    }
    const double truncated = std::trunc(std::clamp(value, -2147483648.0, 2147483647.0));
    return LowBits16(static_cast<int>(truncated));
}

// Fills the values from left to right until the commas run out or six are set. "0,0,420" sets the
// first three and leaves the others at 0; whatever follows a sixth comma is ignored.
std::array<double, 6> SplitWindow(std::string_view text) {
    std::array<double, 6> window{};
    for (double& value : window) {
        const size_t comma = text.find(',');
        value = platform::TextToReal(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return window;
}

// Reads the values of one machine's section in the order of the machine file's table.
class SectionReader {
public:
    // The profile is held by reference and must outlive the reader; the section name is the
    // reader's own copy.
    SectionReader(const platform::PrivateProfile& file, std::string section)
        : m_file(file), m_section(std::move(section)) {}

    std::string Text(std::string_view key) const {
        return m_file.GetString(m_section, key, "", MachineValueBufferBytes);
    }
    // Escapes are resolved before the text is fitted, so the slot counts resulting bytes and not
    // the characters typed in the file: "\x1B" is four characters there and one byte here.
    std::string Template(std::string_view key, size_t slot = TemplateSlotBytes) const {
        return platform::FitToBuffer(UnescapeTemplate(Text(key)), slot);
    }
    int32_t Int(std::string_view key) const { return platform::TextToInt(Text(key)); }
    int16_t Int16(std::string_view key) const { return LowBits16(Int(key)); }
    double Real(std::string_view key) const { return platform::TextToReal(Text(key)); }

private:
    const platform::PrivateProfile& m_file;
    std::string m_section;
};

void ReadTemplates(const SectionReader& in, MachineCommandSet& set) {
    set.init1Com = in.Template("Init1Com");
    set.init2Com = in.Template("Init2Com");
    set.penUpCom = in.Template("PenUpCom");
    set.penUpComsub = in.Template("PenUpComsub");
    set.penDownCom = in.Template("PenDownCom");
    set.penDownComsub = in.Template("PenDownComsub");
    set.penChange = in.Template("PenChange");
    // Pens count from 1: slot 0 stays empty and the other twelve are read from ToolChange1 to
    // ToolChange12.
    for (size_t pen = 1; pen < set.toolChange.size(); ++pen) {
        set.toolChange[pen] = in.Template("ToolChange" + std::to_string(pen));
    }
    set.endCom = in.Template("EndCom");
    set.endComsub = in.Template("EndComsub");
    set.endComsub2 = in.Template("EndComsub2");
    set.circleCom = in.Template("CircleCom");
    set.circleCom1 = in.Template("CircleCom1");
    set.circleCom2 = in.Template("CircleCom2");
    set.paperCom = in.Template("PaperCom", PaperTemplateSlotBytes);
    // Unlike pens, line types count from 0, so the keys run from Style0 to Style7.
    for (size_t lineType = 0; lineType < set.style.size(); ++lineType) {
        set.style[lineType] = in.Template("Style" + std::to_string(lineType));
    }
}

void ReadNumbers(const SectionReader& in, MachineCommandSet& set) {
    set.penSpeed = in.Template("PenSpeed");
    set.penSpeedMin = in.Int("PenSpeedMin");
    set.penSpeedMax = in.Int("PenSpeedMax");
    set.penSpeedBai = in.Real("PenSpeedBai");
    set.zSpeed = in.Template("ZSpeed");
    set.zSpeedMin = in.Int("ZSpeedMin");
    set.zSpeedMax = in.Int("ZSpeedMax");
    set.zSpeedBai = in.Real("ZSpeedBai");
    set.zhosei = in.Real("zhosei");
    set.comtype = in.Int16("comtype");
    set.window = SplitWindow(in.Text("Window"));
    set.pAng = in.Real("PAng");
    set.rsPrn = in.Int16("RsPrn");
    set.enqAck = in.Int16("EnqAck");
    set.enq = in.Int16("Enq");
    set.ack = in.Int16("Ack");
    set.tani = in.Int16("Tani");
    set.penSyousai = in.Int16("PenSyousai");
    set.anaTutuki = in.Int16("AnaTutuki");
    set.apuroti = in.Int16("Apuroti");
    set.supairaru = in.Int16("Supairaru");
    set.spinRpm = in.Real("SpinRpm");
    // Read as a real and truncated, where the other 16-bit fields are parsed as integers.
    // ToolChangeKinds compares the result with 1, so a value of 1.9 selects that case too.
    set.atc = TruncateToInt16(in.Real("Atc"));
    set.penZPosCom = in.Template("PenZPosCom");
    set.penDownCom3D = in.Template("PenDownCom3D");
    set.penUpComsub2 = in.Template("PenUpComsub2");
    set.penDownComsub2 = in.Template("PenDownComsub2");
}

// A template and the values its command receives; nullopt kinds for a template that the
// machine's dialect never fills or emits.
struct TemplateUse {
    std::string key;
    // Points into the set given to TemplateUses, which has to outlive the list.
    const std::string* text;
    // An empty list is not the same as nullopt: with an empty list the template is still checked,
    // against a command that passes no values, while nullopt makes CheckTemplates skip it.
    std::optional<Kinds> kinds;
};

// The template's own first character selects the values. One that begins with M takes three, with
// the real last when atc is 1 and in the middle otherwise; any other takes an integer and a real.
// Empty text has to be ruled out first because front() needs at least one character.
Kinds ToolChangeKinds(const MachineCommandSet& set, const std::string& text) {
    if (!text.empty() && text.front() == 'M') {
        return set.atc == 1 ? Kinds{I, I, D} : Kinds{I, D, I};
    }
    return {I, D};
}

// Pairs each listed template with the values its command passes, in order. With comtype 3 and
// penSyousai 0, PenUpCom takes three reals, the arcs take four, and CircleCom2 is checked. With
// comtype 0, PenUpCom takes two, the arcs take five, and CircleCom2 is skipped. A change to what a
// command passes has to be made here as well, or the check judges the template by the wrong
// values.
std::vector<TemplateUse> TemplateUses(const MachineCommandSet& set) {
    const bool nc = set.Dialect() != MachineDialect::Plotter;
    const std::optional<Kinds> ncOnly = nc ? std::optional<Kinds>(Kinds{}) : std::nullopt;
    // A plotter takes two values whatever penSyousai holds; an NC machine takes two only when it
    // is 2.
    const Kinds penUp = !nc || set.penSyousai == 2 ? Kinds{D, D} : Kinds{D, D, D};
    const Kinds arc = set.comtype == 0 ? Kinds{D, D, D, D, D} : Kinds{D, D, D, D};
    std::vector<TemplateUse> uses = {
        {"Init1Com", &set.init1Com, Kinds{D}},
        {"Init2Com", &set.init2Com, Kinds{D}},
        {"PenUpCom", &set.penUpCom, penUp},
        {"PenUpComsub", &set.penUpComsub, Kinds{D}},
        {"PenDownCom", &set.penDownCom, Kinds{D, D}},
        {"PenDownComsub", &set.penDownComsub,
         nc ? std::optional<Kinds>(Kinds{D, D}) : std::nullopt},
        {"PenChange", &set.penChange, nc ? Kinds{D} : Kinds{D, D}},
        {"EndCom", &set.endCom, Kinds{}},
        {"EndComsub", &set.endComsub, Kinds{}},
        {"EndComsub2", &set.endComsub2, nc ? Kinds{D} : Kinds{}},
        {"CircleCom1", &set.circleCom1, arc},
        {"CircleCom2", &set.circleCom2,
         set.Dialect() == MachineDialect::Nc1 ? std::optional<Kinds>(arc) : std::nullopt},
        {"PenSpeed", &set.penSpeed, Kinds{I}},
        {"ZSpeed", &set.zSpeed, Kinds{I}},
        {"PenZPosCom", &set.penZPosCom, nc ? std::optional<Kinds>(Kinds{D}) : std::nullopt},
        {"PenUpComsub2", &set.penUpComsub2, ncOnly},
        {"PenDownComsub2", &set.penDownComsub2, ncOnly},
    };
    for (size_t pen = 1; pen < set.toolChange.size(); ++pen) {
        uses.push_back({"ToolChange" + std::to_string(pen), &set.toolChange[pen],
                        ToolChangeKinds(set, set.toolChange[pen])});
    }
    for (size_t lineType = 0; lineType < set.style.size(); ++lineType) {
        uses.push_back({"Style" + std::to_string(lineType), &set.style[lineType], Kinds{}});
    }
    return uses;
}

// Stops at the first refused template, so error names just one even if several are bad; the order
// of TemplateUses decides which. The set's model must already be filled in, as it is copied into
// the error.
bool CheckTemplates(const MachineCommandSet& set, MachineLoadError* error) {
    for (const TemplateUse& use : TemplateUses(set)) {
        if (!use.kinds) {
            continue;
        }
        std::optional<std::string> reason = CheckTemplate(*use.text, *use.kinds);
        if (reason) {
            if (error != nullptr) {
                *error = MachineLoadError{set.model, use.key, *reason};
            }
            return false;
        }
    }
    return true;
}

} // namespace

// Everything outside 0 to 3 counts as Nc2, negative numbers included.
MachineDialect MachineCommandSet::Dialect() const {
    if (comtype >= 0 && comtype <= 2) {
        return MachineDialect::Plotter;
    }
    return comtype == 3 ? MachineDialect::Nc1 : MachineDialect::Nc2;
}

// The reason is placed in the middle of a sentence, so it has to be a clause without a closing
// full stop.
std::string MachineLoadError::Message() const {
    return "Machine \"" + model + "\" cannot be used: its command " + key + " is refused, " +
           reason + ".";
}

// Loads the file again on each call for a listed machine. Code that walks the list should load it
// once and use the other overload, as ListMachineModels does.
bool ReadMachineEntry(const std::filesystem::path& machineFile, std::string_view section, int index,
                      std::string& destination, size_t size) {
    // The preview entry is built in: the file is not read for it.
    const platform::PrivateProfile file = index == PreviewMachineIndex
                                              ? platform::PrivateProfile::FromText("")
                                              : platform::PrivateProfile::Load(machineFile);
    return ReadMachineEntry(file, section, index, destination, size);
}

bool ReadMachineEntry(const platform::PrivateProfile& machineFile, std::string_view section,
                      int index, std::string& destination, size_t size) {
    // Neither the section nor the profile is looked at in this case, so the preview entry exists
    // even without a machine file.
    if (index == PreviewMachineIndex) {
        destination = platform::FitToBuffer(PreviewMachineEntry, size);
    } else {
        destination = machineFile.GetString(section, "Name" + std::to_string(index), "", size);
    }
    return !destination.empty();
}

bool SplitMachineEntry(std::string* key, std::string* model, std::string_view entry) {
    // The cut comes before the search, so a comma beyond the first 255 bytes counts as absent and
    // the entry is refused.
    entry = entry.substr(0, std::min(entry.size(), MachineValueBufferBytes - 1));
    const size_t comma = entry.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == entry.size()) {
        return false;
    }
    // Both targets are written only after the entry has passed, so a failed split leaves them
    // alone. "A,B,C" gives key "A" and model "B,C". The key is written before the model is taken,
    // so entry must not be a view of the key's own string.
    if (key != nullptr) {
        *key = entry.substr(0, comma);
    }
    if (model != nullptr) {
        *model = entry.substr(comma + 1);
    }
    return true;
}

std::string UnescapeTemplate(std::string_view source) {
    std::string out;
    size_t i = 0;
    while (i < source.size() && source[i] != '\0') {
        const char c = source[i++];
        if (IsLeadByte(static_cast<unsigned char>(c))) {
            out.push_back(c);
            // The second byte is copied without being examined, even if it is a backslash. A lead
            // byte at the very end stands alone.
            if (i < source.size()) {
                out.push_back(source[i++]);
            }
        } else if (c != '\\') {
            out.push_back(c);
        } else if (i < source.size()) {
            // ResolveEscape needs a character at i, so a backslash that ends the source never gets
            // here and is dropped.
            ResolveEscape(source, i, out);
        }
    }
    // Cuts at a zero that an escape produced, as in "AB\0CD", which leaves "AB". Without one, find
    // gives npos and substr keeps the whole text.
    return out.substr(0, out.find('\0'));
}

std::string MachineSectionName(std::string_view key) {
    return "CamCommand." + std::string(key);
}

bool LoadMachineCommands(const std::filesystem::path& machineFile, std::string_view entry,
                         MachineCommandSet& destination, MachineLoadError* error) {
    std::string key;
    MachineCommandSet set;
    // The error is not written on this path; only a refused template fills it.
    if (!SplitMachineEntry(&key, &set.model, entry)) {
        return false;
    }
    set.model = platform::FitToBuffer(set.model, TemplateSlotBytes);
    const platform::PrivateProfile file = platform::PrivateProfile::Load(machineFile);
    const SectionReader in(file, MachineSectionName(key));
    ReadTemplates(in, set);
    ReadNumbers(in, set);
    if (!CheckTemplates(set, error)) {
        return false;
    }
    destination = std::move(set);
    return true;
}

std::optional<std::string> CheckMachineFileReadable(const std::filesystem::path& machineFile) {
    // Only the status of this read matters and the contents are dropped; a later load reads the
    // file for itself.
    if (platform::ReadSmallFile(machineFile, platform::MaxIniFileBytes).status ==
        platform::FileReadStatus::Ok) {
        return std::nullopt;
    }
    return "The machine file \"" + machineFile.string() + "\" cannot be read.";
}

std::vector<std::string> ListMachineModels(const std::filesystem::path& machineFile) {
    const platform::PrivateProfile file = platform::PrivateProfile::Load(machineFile);
    std::vector<std::string> models;
    std::string entry;
    // Numbering starts at 1 and a gap ends the list: with Name1, Name2 and Name4 present, two
    // entries are visited. Models that occur twice are listed twice.
    for (int index = 1;
         ReadMachineEntry(file, MachineListSection, index, entry, MachineValueBufferBytes);
         ++index) {
        std::string model;
        if (SplitMachineEntry(nullptr, &model, entry)) {
            models.push_back(model);
        }
    }
    return models;
}

} // namespace cam
