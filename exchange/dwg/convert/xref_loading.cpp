// External references name their files as the program that wrote them saw them, often with a
// Windows folder that does not exist here: the file is then looked for beside the drawing that
// references it. Only regular files are read, so that a name cannot make the open wait on a
// device or a pipe.

#include "exchange/dwg/convert/xref_loading.h"

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/text/character_escapes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace dwg {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

bool IsRegularFile(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error);
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path as given: absolute when it starts at the root, else under the host's folder.
fs::path AsGiven(const std::vector<std::string>& parts, const fs::path& folder) {
    fs::path joined = parts.front().empty() && parts.size() > 1 ? fs::path("/") : folder;
    for (const std::string& part : parts) {
        if (!part.empty()) {
            joined /= part;
        }
    }
    return joined;
}

std::atomic<uint64_t> g_referencedDrawingReads{0};

// The drawing's layer names, lowered, in the order of its layer table, which numbers the layers
// of its elements.
std::vector<std::string> LayerTableNames(const CDwgDatabase& database) {
    std::vector<std::string> names;
    const CDwgObject* control = database.GetLayerControl();
    const CDwgHandleList* entries = control != nullptr ? control->GetHandleList() : nullptr;
    const int count =
        entries != nullptr ? std::min(entries->GetCount(), CDwgDatabase::DrawingLayerCount) : 0;
    for (int i = 0; i < count; ++i) {
        const CDwgHandle* entry = entries->GetAt(i);
        names.push_back(entry != nullptr ? Lowered(database.GetLayerName(*entry)) : std::string());
    }
    return names;
}

fs::path InFolderAnyCase(const fs::path& folder, const std::string& name) {
    const std::string wanted = Lowered(name);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (Lowered(it->path().filename().string()) == wanted && IsRegularFile(it->path())) {
            return it->path();
        }
    }
    return {};
}

// The file as the path names it, else its last part in the folder.
std::string FindNamedFile(const std::string& path, const fs::path& folder) {
    const std::vector<std::string> parts = PathParts(path);
    const fs::path given = AsGiven(parts, folder);
    if (IsRegularFile(given)) {
        return given.string();
    }
    if (parts.back().empty()) {
        return {};
    }
    return InFolderAnyCase(folder, parts.back()).string();
}

} // namespace

std::string FileSystemName(const std::string& path) {
    return exchange::DrawingTextToUtf8(path).value_or(path);
}

// The drawing names the file in its texts' code page, the file system in UTF-8. A drawing that
// did not say its code page may hold the file system's bytes themselves: they are tried too.
std::string FindReferencedFile(const std::string& path, const std::string& hostFolder) {
    const fs::path folder = hostFolder.empty() ? fs::path(".") : fs::path(hostFolder);
    const std::string name = FileSystemName(path);
    std::string found = FindNamedFile(name, folder);
    if (found.empty() && name != path) {
        found = FindNamedFile(path, folder);
    }
    return found;
}

// The user is told the name the look-up tried first, which the file system writes as the user
// types it; the drawing's bytes would show as other characters, or as escapes.
void NoteUnloadedFile(std::vector<std::string>& unloaded, const std::string& path) {
    std::string name = FileSystemName(path);
    if (std::find(unloaded.begin(), unloaded.end(), name) == unloaded.end()) {
        unloaded.push_back(std::move(name));
    }
}

std::string FileIdentity(const std::string& file) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(file, error);
    return error ? file : canonical.string();
}

std::unique_ptr<CDwgDatabase> LoadReferencedDrawing(const std::string& file) {
    ++g_referencedDrawingReads;
    auto database = std::make_unique<CDwgDatabase>();
    const bool isDwg = Lowered(fs::path(file).extension().string()) == ".dwg";
    const int result = isDwg ? database->LoadDwg(file) : database->LoadDxf(file);
    if (result != 0) {
        return nullptr;
    }
    return database;
}

uint64_t ReferencedDrawingReads() {
    return g_referencedDrawingReads;
}

std::vector<uint16_t> HostLayersOf(const CDwgDatabase& referenced, const CDwgDatabase& host) {
    const std::vector<std::string> hostNames = LayerTableNames(host);
    std::vector<uint16_t> layers;
    for (const std::string& name : LayerTableNames(referenced)) {
        const auto found = std::find(hostNames.begin(), hostNames.end(), name);
        layers.push_back(found != hostNames.end() && !name.empty()
                             ? static_cast<uint16_t>(found - hostNames.begin())
                             : uint16_t{0});
    }
    return layers;
}

void MapOntoHostLayers(std::span<model::ElementRecord> elements,
                       const std::vector<uint16_t>& hostLayers) {
    for (model::ElementRecord& element : elements) {
        element.layer = element.layer < hostLayers.size() ? hostLayers[element.layer] : uint16_t{0};
    }
}

} // namespace dwg
