#pragma once
// The machine file: a read-only private profile file listing every machine the CAM output can
// drive (section "Cams", keys "Name1", "Name2" ... holding "KEY,Model") and, per machine, its
// command templates and numbers (section "CamCommand.KEY"). Loading a machine yields its
// MachineCommandSet; each template is checked there against the values its command receives, so
// a template that could not be filled safely refuses the machine instead of reaching a machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class PrivateProfile;
}

namespace cam {

inline constexpr std::string_view MachineFileName = "CORVEX.PCT";
inline constexpr std::string_view MachineListSection = "Cams";
// The entry of index -1, which the preview output uses; the key keeps its three blanks.
inline constexpr std::string_view PreviewMachineEntry = "PREVIEW   ,PNZ-630";
inline constexpr int PreviewMachineIndex = -1;

// Slot sizes of the templates, terminator included.
constexpr size_t TemplateSlotBytes = 128;
constexpr size_t PaperTemplateSlotBytes = 10;
// Values are read through buffers of this size, entries are cut to one byte less.
constexpr size_t MachineValueBufferBytes = 256;

// Which command family a machine speaks, from its `comtype`.
enum class MachineDialect { Plotter = 0, Nc1 = 1, Nc2 = 2 };

// One machine's command templates (unescaped, printf-style conversions kept) and the numbers
// that steer the command generator. A plain value: the CAM job copies it whole.
struct MachineCommandSet {
    std::string model; // the part after the comma of the "Cams" entry
    std::string init1Com;
    std::string init2Com;
    std::string penUpCom;
    std::string penUpComsub;
    std::string penDownCom;
    std::string penDownComsub;
    std::string penChange;
    std::array<std::string, 13> toolChange; // by pen; index 0 is never loaded
    std::string endCom;
    std::string endComsub;
    std::string paperCom;
    std::string circleCom;
    std::string circleCom1;
    std::string circleCom2;
    std::array<std::string, 8> style; // by line type
    std::string penSpeed;
    int32_t penSpeedMin = 0;
    int32_t penSpeedMax = 0;
    double penSpeedBai = 0;
    std::string zSpeed;
    int32_t zSpeedMin = 0;
    int32_t zSpeedMax = 0;
    double zSpeedBai = 0;
    double zhosei = 0;
    int16_t comtype = 0;
    std::array<double, 6> window{}; // x0, y0, x1, y1, w, h
    double pAng = 0;
    int16_t rsPrn = 0;
    int16_t enqAck = 0;
    int16_t enq = 0;
    int16_t ack = 0;
    int16_t atc = 0;
    int16_t tani = 0;
    int16_t penSyousai = 0;
    int16_t anaTutuki = 0;
    int16_t apuroti = 0;
    int16_t supairaru = 0;
    double spinRpm = 0;
    std::string penZPosCom;
    std::string penDownCom3D;
    std::string endComsub2;
    std::string penUpComsub2;
    std::string penDownComsub2;

    MachineDialect Dialect() const;
};

// Why a machine was refused: its model, the key of the template and what is wrong with it.
struct MachineLoadError {
    std::string model;
    std::string key;
    std::string reason;

    // One line for the user ("Machine ... refused: template ... ").
    std::string Message() const;
};

// Entry index of the list section ("Name%d"); index -1 gives the built-in preview entry without
// reading the file. The entry is cut to size - 1 bytes; true when it is not empty.
bool ReadMachineEntry(const std::filesystem::path& machineFile, std::string_view section, int index,
                      std::string& destination, size_t size);
// The same look-up in a machine file already read.
bool ReadMachineEntry(const platform::PrivateProfile& machineFile, std::string_view section,
                      int index, std::string& destination, size_t size);

// Splits an entry at its first comma into key and model (the whole rest); either destination may
// be null. False for an empty entry and one with nothing before or after the comma.
bool SplitMachineEntry(std::string* key, std::string* model, std::string_view entry);

// The template text with its C escapes resolved. The text ends at its first zero byte, whether
// it stood there or an escape gave it.
std::string UnescapeTemplate(std::string_view source);

// The section name of a machine key: "CamCommand." and the key, blanks included.
std::string MachineSectionName(std::string_view key);

// Loads the machine of a "Cams" entry. False, with destination unchanged, when the entry does not
// split or a template cannot take the values its command receives (error then says which); a
// missing file or section gives empty templates and zero numbers.
bool LoadMachineCommands(const std::filesystem::path& machineFile, std::string_view entry,
                         MachineCommandSet& destination, MachineLoadError* error = nullptr);

// Why the machine file cannot serve, for the user: it is missing, no regular file, unreadable or
// too large. nullopt when it can be read. An unreadable file would otherwise look like a list
// without the machine asked for.
std::optional<std::string> CheckMachineFileReadable(const std::filesystem::path& machineFile);

// Every model that the list names, in order, up to the first missing or empty entry; entries
// that do not split are passed over.
std::vector<std::string> ListMachineModels(const std::filesystem::path& machineFile);

} // namespace cam
