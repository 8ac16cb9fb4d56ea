/*
 * Cuts a strip image into square button faces, derives a greyed twin of each, and finds them by
 * bitmap id. Three parallel lists hold ids, faces and greyed faces, so one index serves all three.
 * Loading must succeed before a lookup can find anything.
 */
#include "shell/ui/tool_bar_faces.h"

#include <QImage>
#include <algorithm>

namespace shell {
namespace {

// The bitmap ids of the strip's faces, left to right.
constexpr int FaceIds[] = {
    1001, 1002, 1004, 1006, 1007, 1009,  1020,  1030,  1036,  1050,  1101,  1102, 1110,
    1116, 1117, 1118, 1119, 1589, 1590,  2011,  2012,  2015,  3021,  3045,  4205, 4206,
    4207, 4208, 4209, 5000, 5011, 5041,  5042,  5091,  5092,  5101,  5102,  5556, 5557,
    5631, 7001, 7002, 7051, 7054, 11012, 11025, 11026, 11027, 11028, 11029,
};

// The greyed face: the picture's dark strokes in mid grey over a white copy one pixel lower
// right; its light parts drop out.
QPixmap DisabledFace(const QPixmap& face) {
    // The conversion lets pixels be read and written as colours with alpha, whatever format the
    // pixmap yields.
    const QImage source = face.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage greyed(source.size(), QImage::Format_ARGB32);
    greyed.fill(Qt::transparent);
    auto dark = [&source](int x, int y) {
        const QRgb pixel = source.pixel(x, y);
        return qAlpha(pixel) != 0 && qGray(pixel) < 160;
    };
    // The white copy must be laid down before the grey strokes. If (3, 3) and (4, 4) are both
    // dark, the first pass whitens (4, 4) and the second turns it grey again; in the other order
    // the strokes would be eaten away.
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            if (dark(x, y) && x + 1 < source.width() && y + 1 < source.height()) {
                greyed.setPixel(x + 1, y + 1, qRgb(255, 255, 255));
            }
        }
    }
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            if (dark(x, y)) {
                greyed.setPixel(x, y, qRgb(127, 127, 127));
            }
        }
    }
    return QPixmap::fromImage(greyed);
}

} // namespace

bool ButtonFaces::Load(const std::filesystem::path& file) {
    return Load(file, FaceIds);
}

bool ButtonFaces::Load(const std::filesystem::path& file, std::span<const int> faceIds) {
    m_ids.clear();
    m_faces.clear();
    m_disabled.clear();
    QImage strip;
    const int count = static_cast<int>(faceIds.size());
    // The size must match exactly: the 50 built-in ids need a strip of 1150 by 23 pixels. On
    // failure the lists stay empty, so an earlier strip's faces are gone too.
    if (!strip.load(QString::fromStdString(file.string()), "XPM") ||
        strip.width() != count * ButtonFaceSize || strip.height() != ButtonFaceSize) {
        return false;
    }
    const QPixmap all = QPixmap::fromImage(strip);
    for (int i = 0; i < count; ++i) {
        m_faces.push_back(all.copy(i * ButtonFaceSize, 0, ButtonFaceSize, ButtonFaceSize));
        m_disabled.push_back(DisabledFace(m_faces.back()));
    }
    m_ids.assign(faceIds.begin(), faceIds.end());
    return true;
}

// The binary search needs the ids in ascending order. The pointer returned goes into the lists and
// is invalid after the next Load.
const QPixmap* ButtonFaces::Face(int bitmapId, bool disabled) const {
    const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), bitmapId);
    if (found == m_ids.end() || *found != bitmapId) {
        return nullptr;
    }
    const auto index = static_cast<size_t>(found - m_ids.begin());
    return disabled ? &m_disabled[index] : &m_faces[index];
}

} // namespace shell
