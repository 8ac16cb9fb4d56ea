#pragma once
// How a file comes into a document, decided once from its path and handed down to the road that
// reads it, so no layer below classifies the path again.

#include <filesystem>

namespace files {

enum class OpenRoute {
    NativeDrawing,   // "VKT" and "VK~": the program's own drawing
    AutoSaveBackup,  // "BPS": a native drawing, moved aside when it cannot be read
    HandOver,        // "$O$U$T$.ZM~" or "$O$U$T$.VK~", left by another program: a native drawing
                     // that opens untitled and goes once it was read whole
    Dxf,             // a new drawing filled by the DXF readers
    Dwg,             // a new drawing filled by the DWG reader
    Pdf,             // a new drawing filled with one page of the PDF file
    Spreadsheet,     // "XLS" and "XLSX": never opened
    NotYetSupported, // every other format
};

struct OpenPlan {
    std::filesystem::path path;
    OpenRoute route = OpenRoute::NotYetSupported;

    // Read by the native drawing reader.
    bool Native() const {
        return route == OpenRoute::NativeDrawing || route == OpenRoute::AutoSaveBackup ||
               route == OpenRoute::HandOver;
    }
};

// The route by the path's base name and extension, in any letter case.
OpenPlan PlanOpen(const std::filesystem::path& path);

} // namespace files
