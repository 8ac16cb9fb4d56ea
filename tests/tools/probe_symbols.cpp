/*
 * Lists a symbol library, dumps one of its symbols or registers the session's drawing in it.
 * Loading and registering work on the global drawing state and need the standard layer order set
 * first. Their failures come back through the code the session's host kept, while a listing
 * without a readable index returns a fixed code.
 */
#include "tests/tools/probe_symbols.h"

#include <iostream>

#include "engine/files/drawing_file.h"
#include "engine/files/symbol_library.h"
#include "engine/model/drawing_state.h"
#include "platform/cp932.h"
#include "tests/tools/probe_dump.h"
#include "tests/tools/probe_session.h"

namespace probe {
namespace {

// The probe keeps the name it was given and overwrites without asking.
class ProbePrompts final : public files::SymbolPrompts {
public:
    int AskSymbolOverwrite(const std::filesystem::path&, std::string&, int16_t) override {
        return 0;
    }
    // Messages go to stderr, apart from the dump. They do not set the host's error code, so a
    // failure told only here leaves FailureCode as it was.
    void ShowError(const files::SymbolMessage& message) override { Print(message); }
    void ShowWarning(const files::SymbolMessage& message) override { Print(message); }
    bool AskYesNo(const files::SymbolMessage&) override { return true; }

private:
    static void Print(const files::SymbolMessage& message) {
        std::cerr << message.caption << ": " << message.text << "\n";
    }
};

// Converts before escaping, because the second byte of a CP932 character can equal a backslash; in
// UTF-8 such a byte is only ever the character itself. The name a"b comes out as "a\"b".
std::string Quoted(const std::string& cp932) {
    std::string out = "\"";
    for (char c : platform::Cp932ToUtf8Lossy(cp932)) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// A library that does not exist yet gives slot 0, one that exists but has no readable index gives
// -1, and a full one gives SymbolSlotCount, one past the last slot.
int FirstEmptySlot(const std::filesystem::path& path) {
    std::optional<files::SymbolIndex> index = files::ReadSymbolIndex(path);
    if (!index) {
        return std::filesystem::exists(path) ? -1 : 0;
    }
    for (int slot = 0; slot < files::SymbolSlotCount; ++slot) {
        if ((*index)[slot].Empty()) {
            return slot;
        }
    }
    return files::SymbolSlotCount;
}

// The layer lists' order, which the program sets up with its stroke font at start and which
// turns layers into the codes a library stores.
void UseStandardLayerOrder() {
    model::GlobalDrawingState().document.layerDisplay.SetStandardOrder();
}

} // namespace

int DumpSymbolLibrary(ProbeSession& session, std::ostream& out, const std::filesystem::path& path,
                      std::optional<int> slot) {
    if (slot) {
        UseStandardLayerOrder();
        if (files::LoadSymbol(path, *slot) != files::SymbolLoaded) {
            return session.FailureCode();
        }
        DumpDrawing(out, session.Cam(), {});
        return 0;
    }
    // Read only to tell an unreadable library from an empty one: the loop skips slots without a
    // summary and ends with 0 either way.
    std::optional<files::SymbolIndex> index = files::ReadSymbolIndex(path);
    if (!index) {
        return files::ReadFailedError;
    }
    for (int n = 0; n < files::SymbolSlotCount; ++n) {
        std::optional<files::SymbolSummary> summary = files::ReadSymbolSummary(path, n);
        if (summary) {
            out << "symbol slot=" << n << " name=" << Quoted(summary->name)
                << " created=" << Quoted(summary->created)
                << " updated=" << Quoted(summary->updated) << " length=" << summary->length << "\n";
        }
    }
    return 0;
}

int WriteSymbolLibrary(ProbeSession& session, const std::filesystem::path& out,
                       const std::filesystem::path&, const ProbeOptions& options) {
    const auto name = options.find("--symbol");
    if (name == options.end()) {
        return ExitUsage;
    }
    // Converted once, so that the search and the registration use the same CP932 bytes.
    const std::string cp932 = platform::Utf8ToCp932Lossy(name->second, files::SymbolNameChars);
    const int16_t found = files::FindSymbol(out, cp932);
    // Slot 0 is a valid find; only a negative result means the name is new.
    const int slot = found >= 0 ? found : FirstEmptySlot(out);
    const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
    ProbePrompts prompts;
    UseStandardLayerOrder();
    const int16_t result = files::RegisterSymbol(
        out, cp932, slot, {paper.x0, paper.y0, paper.x1, paper.y1, 0, 0}, prompts);
    return result == files::SymbolRegistered ? 0 : session.FailureCode();
}

} // namespace probe
