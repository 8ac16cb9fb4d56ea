#pragma once
// The files external references and images name: where they are, and the loading of referenced
// drawings (convert/xref_loading.cpp).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace model {
struct ElementRecord;
}

namespace dwg {

class CDwgDatabase;

// Chains of drawings that reference drawings stop at this many files, the importing one counted.
inline constexpr size_t MostReferencedFiles = 16;

// A path in a drawing (an external reference, the picture of an image), a text of the drawing
// (code page 932 with its escapes), as the file system writes it: in UTF-8, the name a look-up
// tries first and the name the user is told; the text itself when it is no code page 932.
std::string FileSystemName(const std::string& path);

// The regular file a path in a drawing names, looked for under its FileSystemName (and, failing
// that, under the text's own bytes): split on "\" and "/", relative to the folder of the drawing
// that holds the path, else its last part in that folder whatever its case; "" when none is found
// (a device, a pipe or a folder is never taken).
std::string FindReferencedFile(const std::string& path, const std::string& hostFolder);

// Adds the FileSystemName of a path that could not be loaded to the walk's list of such files,
// unless the list names it already.
void NoteUnloadedFile(std::vector<std::string>& unloaded, const std::string& path);

// The same file whatever way it is named, so that a chain of references can tell a file it holds.
std::string FileIdentity(const std::string& file);

// The drawing in the file, read as DWG when the name ends in ".dwg" in any case, else as DXF;
// null when it cannot be read.
std::unique_ptr<CDwgDatabase> LoadReferencedDrawing(const std::string& file);

// How many referenced drawings have been read since the program started (each read counted,
// whether it loaded or not), so that tests can tell how often a file was read.
uint64_t ReferencedDrawingReads();

// For each element layer of the referenced drawing, the layer of the host drawing of the same
// name (names compared as DWG compares them, whatever their case), else 0: an element on a layer
// the host lacks goes onto layer 0 and so takes the reference's layer.
std::vector<uint16_t> HostLayersOf(const CDwgDatabase& referenced, const CDwgDatabase& host);

// The elements made of the referenced drawing's entities moved onto the host's layers.
void MapOntoHostLayers(std::span<model::ElementRecord> elements,
                       const std::vector<uint16_t>& hostLayers);

} // namespace dwg
