#pragma once
// The pictures of the tool-bar buttons: one strip of square faces in the share folder
// (TOOLBAR.XPM, or a program's own strip with its own bitmap ids), a face a bitmap id, and the
// greyed faces derived from them.

#include <QPixmap>
#include <filesystem>
#include <span>
#include <vector>

namespace shell {

inline constexpr const char* ButtonFacesFile = "TOOLBAR.XPM";
inline constexpr int ButtonFaceSize = 23;

class ButtonFaces {
public:
    // False when the strip cannot be read or does not hold a face for every bitmap id.
    bool Load(const std::filesystem::path& file);
    // A strip whose faces are the bitmap ids given, left to right in ascending order.
    bool Load(const std::filesystem::path& file, std::span<const int> faceIds);
    // Null for a bitmap id without a face (the button stays blank).
    const QPixmap* Face(int bitmapId, bool disabled) const;

private:
    std::vector<int> m_ids;
    std::vector<QPixmap> m_faces;
    std::vector<QPixmap> m_disabled;
};

} // namespace shell
