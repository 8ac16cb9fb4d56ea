// The symbol library's index, names and the registration of a symbol. A registration builds the
// new entry in memory first (symbol_library_entry.h), then writes the whole new library into a
// temporary sibling: the old entry of the slot cut out, the entries behind it moved down, the new
// entry at the end.

#include "engine/files/symbol_library.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "engine/files/byte_stream.h"
#include "engine/files/drawing_file.h"
#include "engine/files/symbol_library_entry.h"
#include "engine/input/dialog_numbers.h"
#include "engine/model/drawing_host.h"
#include "engine/model/fixed_text.h"
#include "engine/model/view_update_sink.h"
#include "engine/settings/shell_texts.h"
#include "platform/byte_order.h"
#include "platform/cp932.h"
#include "platform/file_replacement.h"

namespace files {
namespace {

// "これ以上のデータは扱えません。": a slot outside the library.
constexpr int NoMoreDataError = -15;
// Copying goes through a buffer of at most 1 MiB (1 << 20 = 1,048,576 bytes), so the memory a copy
// needs does not grow with the library.
constexpr size_t CopyBlockBytes = 1 << 20;

constexpr std::string_view WriteProtectedCaption = "KESTREL CAD:ファイル書き込みエラー";
constexpr std::string_view WriteProtectedFormat =
    "%s は、書き込み禁止属性のファイルです。\n上書きできません。";
constexpr std::string_view NameTakenText = "同名のシンボルが存在します。\n名前を変更してください。";
constexpr std::string_view OverwriteCaption = "シンボルの上書き";
constexpr std::string_view OverwriteFormat = "%sの%sへ上書きします。\nよろしいですか？";
constexpr std::string_view FilterText = "ｼﾝﾎﾞﾙﾌｧｲﾙ (*.sbl)";
constexpr std::string_view ExtensionText = "SBL";

// Slots count from zero, so 0 and 199 pass while -1 and 200 fail. Callers test this before they
// use a slot to index the array.
bool InRange(int slot) {
    return slot >= 0 && slot < SymbolSlotCount;
}

// Accepts an index only when no two entries share bytes and none runs past the file.
// WriteNewLibrary relies on both when it cuts one entry out and moves the later ones down. Gaps
// between entries are accepted.
bool IndexIsSound(const SymbolIndex& index, uint64_t fileSize) {
    std::vector<SymbolSlot> used;
    for (const SymbolSlot& slot : index) {
        if (slot.Empty()) {
            // An empty slot must be zero throughout; offset 0 with a length left over counts as
            // damage.
            if (slot.length != 0) {
                return false;
            }
            continue;
        }
        // The sum is taken in 64 bits because both fields are 32-bit: 4294967295 + 2919 would
        // otherwise wrap to 2918 and pass. An entry that ends exactly at the file size is
        // accepted.
        if (slot.offset < SymbolIndexBytes || slot.length < SymbolEntryHeadBytes ||
            uint64_t{slot.offset} + slot.length > fileSize) {
            return false;
        }
        used.push_back(slot);
    }
    // Slots may list their entries in any order. Sorted by offset, an overlap always shows up
    // between two neighbours, so one pass is enough.
    std::sort(used.begin(), used.end(),
              [](const SymbolSlot& a, const SymbolSlot& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < used.size(); ++i) {
        // Entries may touch: one at 1600 with length 3000 ends at 4600, so a next offset of 4600
        // passes and 4599 fails.
        if (uint64_t{used[i - 1].offset} + used[i - 1].length > used[i].offset) {
            return false;
        }
    }
    return true;
}

// The slots are filled before they are checked, so index holds unverified values when the result
// is false.
bool ReadIndex(FileSource& source, SymbolIndex& index) {
    std::array<uint8_t, SymbolIndexBytes> bytes{};
    if (!source.Seek(0) || source.Read(bytes) != bytes.size()) {
        return false;
    }
    platform::ByteReader r(bytes);
    for (SymbolSlot& slot : index) {
        slot.offset = r.U32();
        slot.length = r.U32();
    }
    return r.Ok() && IndexIsSound(index, source.Size());
}

// The library opened with its checked index.
struct OpenLibrary {
    FileSource source;
    SymbolIndex index{};
};

// The source stays open inside library after success, and later reads of names, dates and whole
// entries go through it.
bool OpenSymbolLibrary(const std::filesystem::path& path, OpenLibrary& library) {
    return library.source.Open(path) && ReadIndex(library.source, library.index);
}

// Succeeds only when out is filled completely; a request reaching past the end is refused before
// the read.
bool ReadAt(FileSource& source, uint64_t offset, std::span<uint8_t> out) {
    return source.Seek(offset) && source.Remaining() >= out.size() &&
           source.Read(out) == out.size();
}

// The stored name up to its NUL (all 13 bytes when it has none).
std::optional<std::string> StoredName(OpenLibrary& library, int slot) {
    std::array<uint8_t, SymbolNameFieldBytes> field{};
    if (!ReadAt(library.source, library.index[slot].offset, field)) {
        return std::nullopt;
    }
    std::string name(field.begin(), field.end());
    return name.substr(0, name.find('\0'));
}

// Brings a name stored without padding to the form of the search key: "ABC" gains nine blanks.
// Names of 12 bytes or more stay as they are.
std::string PadName(std::string name) {
    if (name.size() < SymbolNameChars) {
        name.append(SymbolNameChars - name.size(), ' ');
    }
    return name;
}

std::string TrimmedName(std::string name) {
    input::TrimTrailingBlanks(name);
    return name;
}

// place is the date's offset inside the entry. Checked entries hold at least the full head, so
// both date fields lie within the slot's own bytes.
std::optional<std::string> ReadDate(OpenLibrary& library, int slot, size_t place) {
    std::array<uint8_t, DateFieldBytes> field{};
    if (!ReadAt(library.source, uint64_t{library.index[slot].offset} + place, field)) {
        return std::nullopt;
    }
    std::string date(field.begin(), field.end());
    return date.substr(0, date.find('\0'));
}

void ShowLibraryError(int code) {
    model::ActiveDrawingHost().ShowErrorCode(code);
}

// The new name of the symbol that overwrites slot: asked again while another slot holds it.
bool AskNewName(const std::filesystem::path& path, std::string& name, int slot,
                SymbolPrompts& prompts) {
    while (true) {
        // name is both the suggestion and the answer, so after a refusal the dialog starts from
        // the name that was just refused.
        if (prompts.AskSymbolOverwrite(path, name, static_cast<int16_t>(slot)) != 0) {
            return false;
        }
        int16_t holder = FindSymbol(path, name);
        // Keeping the slot's own name is allowed, because the entry holding it is the one about to
        // be replaced.
        if (holder < 0 || holder == slot) {
            return true;
        }
        prompts.ShowWarning({std::string(NameTakenText), path.string()});
    }
}

// Copies the bytes [from, to) of the old library.
bool CopyRange(FileSource& source, uint64_t from, uint64_t to, platform::FileReplacement& file) {
    // Needs from <= to, as the difference is unsigned. An empty range gives an empty buffer, skips
    // the loop and succeeds.
    std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(CopyBlockBytes, to - from)));
    if (!source.Seek(from)) {
        return false;
    }
    for (uint64_t left = to - from; left > 0;) {
        // The last piece may be shorter than the buffer: 2.5 MiB goes over as 1, 1 and 0.5 MiB.
        size_t piece = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        if (source.Read(std::span(block).first(piece)) != piece ||
            !file.Write({reinterpret_cast<const char*>(block.data()), piece})) {
            return false;
        }
        left -= piece;
    }
    return true;
}

// Writes the slots in the order and width ReadIndex expects, 200 times 8 bytes, so the first entry
// can start at 1600.
std::string EncodeIndex(const SymbolIndex& index) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter w(bytes);
    for (const SymbolSlot& slot : index) {
        w.U32(slot.offset);
        w.U32(slot.length);
    }
    return {bytes.begin(), bytes.end()};
}

// The old library (none: an empty one) with the slot's entry replaced by entry, written through a
// temporary sibling.
bool WriteNewLibrary(const std::filesystem::path& path, OpenLibrary* old, int slot,
                     std::span<const uint8_t> entry) {
    SymbolIndex index = old != nullptr ? old->index : SymbolIndex{};
    // Without an old library the size starts at 1600, which puts the first entry directly behind
    // the index.
    uint64_t oldSize = old != nullptr ? old->source.Size() : SymbolIndexBytes;
    // A copy, because index[slot] is overwritten below while the copy ranges still need the old
    // position.
    SymbolSlot cut = index[slot];
    uint64_t cutEnd = cut.Empty() ? oldSize : uint64_t{cut.offset} + cut.length;
    for (SymbolSlot& other : index) {
        // Entries before the cut keep their place, and so do empty slots with offset 0. Example: A
        // at 1600 (3000 bytes), B at 4600 (4000), C at 8600 (3500), file size 12100. Replacing B
        // moves C to 4600 and puts the new entry at 12100 - 4000 = 8100, right behind C.
        if (!cut.Empty() && other.offset > cut.offset) {
            other.offset -= cut.length;
        }
    }
    uint64_t entryOffset = oldSize - (cut.Empty() ? 0 : cut.length);
    // The end of the new entry is tested, not just its start, so both casts below keep their
    // values and the next reader can still address every byte.
    if (entryOffset + entry.size() > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    index[slot] = {static_cast<uint32_t>(entryOffset), static_cast<uint32_t>(entry.size())};

    platform::FileReplacement file(path, platform::FileAccess::Shared);
    if (!file.IsOpen() || !file.Write(EncodeIndex(index))) {
        return false;
    }
    if (old != nullptr) {
        uint64_t keepEnd = cut.Empty() ? oldSize : cut.offset;
        // The write order must match the offsets computed above: index, bytes before the cut,
        // bytes behind it, new entry. For an empty slot the first range is the whole old content
        // and the second is empty.
        if (!CopyRange(old->source, SymbolIndexBytes, keepEnd, file) ||
            !CopyRange(old->source, cutEnd, oldSize, file)) {
            return false;
        }
    }
    // Commit is reached only after each write has succeeded, so a failed copy leaves the old
    // library in place.
    return file.Write({reinterpret_cast<const char*>(entry.data()), entry.size()}) && file.Commit();
}

// A missing file is not write-protected, which lets a new library through. errno is read right
// after the second access call; failures for other reasons are left to the later steps.
bool IsWriteProtected(const std::filesystem::path& path) {
    return access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

} // namespace

// The cut respects two-byte characters: eleven single-byte characters followed by a two-byte one
// are cut to 11 bytes and padded with one blank.
std::array<char, SymbolNameFieldBytes> SymbolNameField(std::string_view name) {
    std::array<char, SymbolNameFieldBytes> field{};
    field.fill(' ');
    size_t length = model::ShiftJisCutLength(name, SymbolNameChars);
    std::copy_n(name.begin(), length, field.begin());
    field[SymbolNameChars] = '\0';
    return field;
}

std::optional<SymbolIndex> ReadSymbolIndex(const std::filesystem::path& libraryPath) {
    OpenLibrary library;
    if (!OpenSymbolLibrary(libraryPath, library)) {
        return std::nullopt;
    }
    return library.index;
}

std::optional<SymbolSummary> ReadSymbolSummary(const std::filesystem::path& libraryPath, int slot) {
    OpenLibrary library;
    if (!InRange(slot) || !OpenSymbolLibrary(libraryPath, library) || library.index[slot].Empty()) {
        return std::nullopt;
    }
    std::optional<std::string> name = StoredName(library, slot);
    std::optional<std::string> created = ReadDate(library, slot, SymbolCreationDateOffset);
    std::optional<std::string> updated = ReadDate(library, slot, SymbolUpdateDateOffset);
    if (!name || !created || !updated) {
        return std::nullopt;
    }
    return SymbolSummary{TrimmedName(*name), *created, *updated, library.index[slot].length};
}

// The key is cut and padded like a stored name, so a longer name finds the symbol registered under
// its first 12 bytes.
int16_t FindSymbol(const std::filesystem::path& libraryPath, std::string_view name) {
    OpenLibrary library;
    if (!OpenSymbolLibrary(libraryPath, library)) {
        return -1;
    }
    const std::array<char, SymbolNameFieldBytes> field = SymbolNameField(name);
    const std::string key(field.data(), SymbolNameChars);
    for (int slot = 0; slot < SymbolSlotCount; ++slot) {
        if (library.index[slot].Empty()) {
            continue;
        }
        std::optional<std::string> stored = StoredName(library, slot);
        // An entry whose name cannot be read is passed over. A stored name without a NUL has 13
        // bytes and can match neither form.
        if (stored &&
            (*stored == key || (stored->size() < SymbolNameChars && PadName(*stored) == key))) {
            return static_cast<int16_t>(slot);
        }
    }
    return -1;
}

int ReadSymbolName(const std::filesystem::path& libraryPath, int slot, std::string& name) {
    OpenLibrary library;
    if (!InRange(slot) || !OpenSymbolLibrary(libraryPath, library) || library.index[slot].Empty()) {
        return 0;
    }
    std::optional<std::string> stored = StoredName(library, slot);
    if (!stored) {
        return 0;
    }
    name = TrimmedName(*stored);
    return 1;
}

int BuildSymbolFileFilter(std::string& filter, std::string& defaultExtension) {
    defaultExtension = ExtensionText;
    filter = std::string(FilterText);
    // The NULs are appended one character at a time, since a plain C string literal would end at
    // the first of them.
    filter += '\0';
    filter += "*.";
    filter += defaultExtension;
    filter += '\0';
    filter += '\0';
    return 1;
}

int16_t RegisterSymbol(const std::filesystem::path& libraryPath, std::string_view name, int slot,
                       const SymbolSource& source, SymbolPrompts& prompts) {
    if (!InRange(slot)) {
        ShowLibraryError(NoMoreDataError);
        return SymbolNotRegistered;
    }
    if (IsWriteProtected(libraryPath)) {
        prompts.ShowError({settings::FillIn(WriteProtectedFormat, {libraryPath.string()}),
                           std::string(WriteProtectedCaption)});
        return SymbolNotRegistered;
    }
    // Both dates start as the present time. For an occupied slot the creation date is then
    // replaced by the stored one, so only the update date moves on.
    const SymbolDates dates = SymbolDatesNow();
    SymbolEntryParts parts{std::string(name), dates.created, dates.updated};
    OpenLibrary library;
    const bool exists = std::filesystem::exists(libraryPath);
    // A library that does not exist yet is no error; WriteNewLibrary then gets a null pointer and
    // starts from an empty index.
    if (exists && !OpenSymbolLibrary(libraryPath, library)) {
        ShowLibraryError(ReadFailedError);
        return SymbolNotRegistered;
    }
    if (exists && !library.index[slot].Empty()) {
        std::optional<std::string> created = ReadDate(library, slot, SymbolCreationDateOffset);
        if (!created) {
            ShowLibraryError(ReadFailedError);
            return SymbolNotRegistered;
        }
        parts.created = *created;
        if (!AskNewName(libraryPath, parts.name, slot, prompts)) {
            return SymbolAbandoned;
        }
        if (source.askBeforeOverwrite &&
            !prompts.AskYesNo(
                {settings::FillIn(OverwriteFormat,
                                  {libraryPath.string(), platform::Cp932ToUtf8Lossy(name)}),
                 std::string(OverwriteCaption)})) {
            return SymbolAbandoned;
        }
    }
    bool written = false;
    {
        // The scope ends before the error box below, so the wait cursor covers only building and
        // writing.
        const model::WaitCursorScope wait;
        const std::optional<std::vector<uint8_t>> entry = BuildSymbolEntry(parts, source);
        // The entry is complete in memory before the file is touched. A failed build and a failed
        // write are reported with the same code.
        written = entry && WriteNewLibrary(libraryPath, exists ? &library : nullptr, slot, *entry);
    }
    if (!written) {
        ShowLibraryError(WriteFailedError);
        return SymbolNotRegistered;
    }
    return SymbolRegistered;
}

} // namespace files
