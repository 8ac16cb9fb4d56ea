/*
 * Moves a memory image to and from the system clipboard as encoded bytes under one private MIME
 * type.
 */
#include "shell/ui/clipboard_format.h"

#include <QClipboard>
#include <QMimeData>

#include "shell/clipboard_image.h"

namespace shell {

namespace {

QString MimeType() {
    return QString::fromLatin1(ClipboardMimeType.data(),
                               static_cast<qsizetype>(ClipboardMimeType.size()));
}

} // namespace

bool PutMemoryImage(QClipboard& clipboard, std::span<const uint8_t> image) {
    // Encoding comes first, so an image that cannot be encoded leaves the clipboard's present
    // contents untouched.
    const std::optional<std::vector<uint8_t>> data = EncodeClipboardImage(image);
    if (!data) {
        return false;
    }
    auto* mime = new QMimeData;
    mime->setData(MimeType(), QByteArray(reinterpret_cast<const char*>(data->data()),
                                         static_cast<qsizetype>(data->size())));
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    clipboard.setMimeData(mime);
    return true;
}

std::optional<std::vector<uint8_t>> TakeMemoryImage(const QClipboard& clipboard) {
    const QMimeData* mime = clipboard.mimeData();
    if (mime == nullptr || !mime->hasFormat(MimeType())) {
        return std::nullopt;
    }
    // The byte array is held in a local because the span below only borrows its bytes.
    const QByteArray data = mime->data(MimeType());
    return DecodeClipboardImage(std::span(reinterpret_cast<const uint8_t*>(data.constData()),
                                          static_cast<size_t>(data.size())));
}

} // namespace shell
