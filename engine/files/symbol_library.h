#pragma once
// The symbol library file (".sbl"): up to 200 named symbols in one file, each a small drawing in
// the packed record form behind its name, icon, dates and header. Little-endian throughout:
//
//   offset  size  content
//   0       1600  index: 200 slots of {entry offset, entry length} (unsigned 32-bit each);
//                 offset 0 marks an empty slot, and a new library is exactly these zero bytes
//   1600    ...   the entries, each a contiguous run of bytes in any order of slots
//
// Symbol entry:
//
//   0       13    name: at most 12 bytes, padded with blanks to 12, NUL at byte 12
//   13      2200  icon (icon_image.h)
//   2213    20    creation date "%m/%d/%y %H:%M:%S" and a NUL
//   2233    20    update date
//   2253    662   drawing header
//   2915    2     the element draw request packed into an attribute word
//   2917    2     the current attributes packed the same way, the layer as its order entry
//   2919    ...   packed element records (packed_element_record.h); a text's string (with its
//                 NUL) follows its record, whose string field holds the string's byte count
//
// Geometry is stored relative to the symbol's base point, in millimetres. A library is never
// changed in place: a registration writes the whole new library into a temporary sibling and
// renames it over the old one, so a failure leaves the old library as it was. Every index is
// checked before it is used: entries inside the file, not overlapping, each at least its head.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace model {
struct WindowLimits;
}

namespace files {

constexpr int SymbolSlotCount = 200;
constexpr size_t SymbolSlotBytes = 8;
constexpr size_t SymbolIndexBytes = SymbolSlotCount * SymbolSlotBytes;
constexpr size_t SymbolNameChars = 12;
constexpr size_t SymbolNameFieldBytes = 13;
constexpr size_t SymbolDateChars = 17;

// Places inside an entry.
constexpr size_t SymbolIconOffset = 13;
constexpr size_t SymbolCreationDateOffset = 2213;
constexpr size_t SymbolUpdateDateOffset = 2233;
constexpr size_t SymbolHeaderOffset = 2253;
constexpr size_t SymbolDrawRequestWordOffset = 2915;
constexpr size_t SymbolAttributesWordOffset = 2917;
constexpr size_t SymbolEntryHeadBytes = 2919;

// Stored texts are at most this long; a longer one marks a damaged entry.
constexpr size_t SymbolTextMaxBytes = 300;

// Results of RegisterSymbol.
constexpr int16_t SymbolRegistered = 0;
constexpr int16_t SymbolAbandoned = -1; // the user cancelled the new name or the overwrite
constexpr int16_t SymbolNotRegistered = -2;
// Results of LoadSymbol.
constexpr int16_t SymbolLoaded = 0;
constexpr int16_t SymbolStoreFailed = -1;
constexpr int16_t SymbolNotLoaded = -2;

struct SymbolSlot {
    uint32_t offset = 0;
    uint32_t length = 0;

    bool Empty() const { return offset == 0; }
    bool operator==(const SymbolSlot&) const = default;
};
using SymbolIndex = std::array<SymbolSlot, SymbolSlotCount>;

// The texts of one message box, in UTF-8.
struct SymbolMessage {
    std::string text;
    std::string caption;
};

// What a registration asks of the user; the shell shows them, tests answer them.
class SymbolPrompts {
public:
    virtual ~SymbolPrompts() = default;
    // The overwrite dialog: a new name for the symbol that replaces the one in slot. 0 OK, 1
    // Cancel; name (code page 932) comes back changed only on OK.
    virtual int AskSymbolOverwrite(const std::filesystem::path& library, std::string& name,
                                   int16_t slot) = 0;
    // An error box without owner.
    virtual void ShowError(const SymbolMessage& message) = 0;
    // A warning box with OK.
    virtual void ShowWarning(const SymbolMessage& message) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const SymbolMessage& message) = 0;
};

// The window of the current drawing whose elements form the symbol, the base point and the
// setting "Upsavecm" (ask before an occupied slot is overwritten).
struct SymbolSource {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double baseX = 0;
    double baseY = 0;
    bool askBeforeOverwrite = true;
};

// Registers the elements of the current drawing inside the window as the symbol name (code page
// 932, cut to 12 bytes) in slot 0 to 199. SymbolRegistered; SymbolAbandoned when the user
// cancelled; SymbolNotRegistered after a message (a write-protected library, -13 for an
// unreadable library or a damaged index, -12 for a failed write, -15 for a slot outside the
// library). The library keeps its old bytes whenever the result is not SymbolRegistered.
int16_t RegisterSymbol(const std::filesystem::path& libraryPath, std::string_view name, int slot,
                       const SymbolSource& source, SymbolPrompts& prompts);

// Makes the symbol of the slot the drawing of the current document, which the caller has set up
// as a new drawing: header, dates, paper centred on the base point, layer names of the settings,
// and the elements. SymbolLoaded; SymbolStoreFailed after -11; SymbolNotLoaded after -13 (no
// library, an empty slot, a damaged index or entry, a header that gives no usable sheet).
int16_t LoadSymbol(const std::filesystem::path& libraryPath, int slot);

// The first slot whose name is name (padded or, as older writers stored them, not); -1 when none
// is, or the library cannot be read.
int16_t FindSymbol(const std::filesystem::path& libraryPath, std::string_view name);

// 1 and the slot's name without its trailing blanks; 0 for an empty slot or a library that
// cannot be read.
int ReadSymbolName(const std::filesystem::path& libraryPath, int slot, std::string& name);

// The filter of the symbol file dialogs, "ｼﾝﾎﾞﾙﾌｧｲﾙ (*.sbl)", NUL, "*.SBL", NUL, NUL (UTF-8), and
// their default extension "SBL". 1 when built.
int BuildSymbolFileFilter(std::string& filter, std::string& defaultExtension);

// The checked index of a library; nullopt when it cannot be read or is damaged.
std::optional<SymbolIndex> ReadSymbolIndex(const std::filesystem::path& libraryPath);

// What a listing shows of one entry: its name (code page 932, trailing blanks cut) and dates.
struct SymbolSummary {
    std::string name;
    std::string created;
    std::string updated;
    uint32_t length = 0;
};
std::optional<SymbolSummary> ReadSymbolSummary(const std::filesystem::path& libraryPath, int slot);

// The 13-byte name field of a name: cut to 12 bytes at a character boundary, blank-padded, NUL.
std::array<char, SymbolNameFieldBytes> SymbolNameField(std::string_view name);

// The symbol's half extents around the base point widened to the icon's proportion (the longer
// side 1.41421356 times the shorter): the icon shows base +- (halfWidth, halfHeight).
struct SymbolIconWindow {
    double halfWidth = 0;
    double halfHeight = 0;
};
SymbolIconWindow FitIconWindow(double halfWidth, double halfHeight);

// Where the dotted cross of the base point goes in the 84 x 59 icon: its centre when the symbol's
// extent fits the paper, else the base point's place on the paper.
struct IconCross {
    int row = 0;
    int column = 0;
};
IconCross BaseCrossPosition(const SymbolIconWindow& window, const model::WindowLimits& paper,
                            double baseX, double baseY);

} // namespace files
