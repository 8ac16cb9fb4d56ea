// Writing a drawing file from the global drawing state.

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "engine/files/byte_stream.h"
#include "engine/files/drawing_file.h"
#include "engine/files/element_file_record.h"
#include "engine/files/header_refresh.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"
#include "platform/byte_order.h"
#include "platform/file_replacement.h"

namespace files {
namespace {

using model::ElementType;
using DateField = model::FixedText<DateFieldBytes>;

// A layer flag every layer carries, so that a save of all data passes every layer.
constexpr uint8_t AllLayersMask = model::LayerThirdFlag;
// Auxiliary elements with this line-type byte are construction marks that are never saved.
constexpr uint8_t UnsavedAuxiliaryMark = 1;
// Boundaries of the editing log; higher kinds reference deleted elements.
constexpr uint16_t MaxBoundaryKind = 10;

// Local time. The format gives 10 + 1 + 8 = 19 characters, which with the NUL fill the 20-byte
// field exactly.
DateField CurrentDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, DateFieldBytes> text{};
    std::strftime(text.data(), text.size(), "%m/%d/%Y %H:%M:%S", &local);
    DateField field;
    field.Set(text.data());
    return field;
}

// The creation date of the file at path, when it can be read.
bool ReadCreationDate(const std::filesystem::path& path, DateField& date) {
    // Date is assigned only after all 20 bytes were read, so on failure the caller's value stands.
    // The bytes are copied as they are, without checking that they form a date.
    FileSource source;
    std::array<uint8_t, DateFieldBytes> bytes{};
    if (path.empty() || !source.Open(path) || !source.Seek(CreationDateOffset) ||
        source.Read(bytes) != bytes.size()) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), date.bytes.begin());
    return true;
}

// Writes all N bytes, not just up to the NUL, because the fields behind it sit at fixed offsets.
template <size_t N> void WriteText(ByteSink& out, const model::FixedText<N>& text) {
    out.Write({reinterpret_cast<const uint8_t*>(text.bytes.data()), N});
}

// The order of the writes is the file layout: nothing seeks, and the sizes add up to 10000 + 40 +
// 662 + 16 + 16 + 10240 + 1200 = 22174, where the records start. The format tag is set in the live
// header, not in a copy.
void WriteFixedPart(ReplacementSink& out, std::span<const uint8_t> previewBlock,
                    model::DrawingState& s, const CamParameterTables& cam) {
    model::DocumentState& d = s.document;
    out.Write(previewBlock);
    WriteText(out, d.titles[0]);
    WriteText(out, d.titles[1]);
    d.header.formatTag.Set(model::DrawingFormatTag);
    std::array<uint8_t, model::DrawingHeaderBytes> header{};
    model::EncodeDrawingHeader(d.header, header);
    out.Write(header);

    std::array<uint8_t, model::DrawRequestBytes> request{};
    model::EncodeDrawRequest(s.pickDrawRequest, request);
    out.Write(request);
    // Works on a copy, so the translation does not change the user's current layer. A layer
    // outside the table is written untranslated, and the reader ignores it.
    model::CurrentAttributes attributes = s.currentAttributes;
    if (attributes.layer < model::LayerCount) {
        attributes.layer = d.layerDisplay.order[attributes.layer];
    }
    std::array<uint8_t, model::CurrentAttributesBytes> head{};
    model::EncodeCurrentAttributes(attributes, head);
    out.Write(head);
    for (const auto& name : d.layerNames) {
        WriteText(out, name);
    }

    std::vector<uint8_t> tables;
    platform::ByteWriter w(tables);
    for (int32_t value : cam.integers) {
        w.I32(value);
    }
    for (double value : cam.reals) {
        w.Double(value);
    }
    out.Write(tables);
}

// Writes the live element records; step boundaries are written once between groups.
class RecordWriter {
public:
    RecordWriter(ReplacementSink& out, const model::DrawingState& s, DrawingSaveFilter filter)
        : m_out(out), m_display(s.document.layerDisplay), m_filter(filter),
          m_unitValue(s.document.unitValue) {}

    // False when a write failed; the walk ends there.
    bool WriteList(const model::ElementList& list) {
        // Stops early once the sink has failed. Each record is read into m_record and converted to
        // millimetres there, so the drawing's own elements keep their units.
        model::CElementIterator it(list);
        for (int32_t n = 0; n < list.recordCount && m_out.Ok(); ++n) {
            model::StoredElementRecord stored = it.GetRecord(n);
            if (IsWritten(stored)) {
                stored.ReadRecord(m_record);
                Write(m_record);
            }
        }
        return m_out.Ok();
    }

private:
    // The order of the tests matters. Pen 0 passes before the layer is looked at, because in a
    // step marker, which has pen 0, the layer field holds the marker's kind and would be checked
    // as a layer.
    bool IsWritten(const model::StoredElementRecord& stored) const {
        if (stored.State() & model::StateDeletedBit) {
            return false;
        }
        uint8_t pen = stored.Pen();
        if (pen == 0) {
            return true;
        }
        if (m_filter.penFilter && !m_display.IsPenShown(pen)) {
            return false;
        }
        uint16_t layer = stored.Layer();
        // A layer outside the table counts as having no flags and matches no mask, so its elements
        // are left out.
        uint8_t flags = layer < model::LayerCount ? m_display.layerFlags[layer] : 0;
        if ((flags & m_filter.layerMask) == 0) {
            return false;
        }
        return !(stored.Type() == ElementType::Auxiliary &&
                 stored.LineType() == UnsavedAuxiliaryMark);
    }

    void Write(model::ElementRecord& r) {
        // Markers leave early: their fields are not lengths to scale, and they must not reach the
        // line that clears m_boundaryWritten.
        if (r.type == ElementType::Auxiliary && r.pen == 0) {
            WriteStepMarker(r);
            return;
        }
        switch (r.type) {
        case ElementType::Auxiliary:
        case ElementType::Line:
        case ElementType::Arc:
            // The reverse of the reader's factor: 2.5 units with k = 10 are written as 25 mm.
            // Pitches take the same factor here.
            ScaleRecordLengths(r, m_unitValue, m_unitValue);
            ApplyMainLayerRule(r);
            WriteFixed(r, 0);
            break;
        case ElementType::Text:
            ScaleRecordLengths(r, m_unitValue, m_unitValue);
            // The stated length counts the NUL that is written with the text: "AB" has length 3.
            WriteFixed(r, static_cast<uint32_t>(r.text.string.size() + 1));
            m_out.Write({reinterpret_cast<const uint8_t*>(r.text.string.c_str()),
                         r.text.string.size() + 1});
            break;
        case ElementType::Bitmap: {
            ScaleRecordLengths(r, m_unitValue, m_unitValue);
            // The length in the record and the bytes behind it come from the same span, so they
            // agree and the reader finds the next record.
            std::span<const uint8_t> blob = model::GlobalBitmapBlocks().Find(r.bitmap.blockId);
            WriteFixed(r, static_cast<uint32_t>(blob.size()));
            WriteLargeBlock(blob, m_out);
            break;
        }
        // Nothing was written, so the boundary flag stays and the boundaries on either side still
        // merge into one.
        default:
            return;
        }
        m_boundaryWritten = false;
    }

    void WriteFixed(const model::ElementRecord& r, uint32_t trailerLength) {
        // The array is not cleared; just the first FileRecordLength bytes go out, and
        // EncodeFileRecord fills those.
        std::array<uint8_t, FileRecordMaxBytes> image;
        EncodeFileRecord(r, trailerLength, image);
        m_out.Write(std::span(image).first(FileRecordLength(r.type)));
    }

    // References to deleted elements are never written, and a run of boundaries is written as
    // one. The file starts as if a boundary had just been written, so none opens the records.
    void WriteStepMarker(const model::ElementRecord& marker) {
        // Kinds 0 to 10 pass and 11 upwards are dropped without setting the flag. From boundary,
        // boundary, line, boundary, boundary the file gets line, boundary.
        if (m_boundaryWritten || marker.layer > MaxBoundaryKind) {
            return;
        }
        std::array<uint8_t, FileLineRecordBytes> image;
        EncodeFileStepMarker(marker, image);
        m_out.Write(image);
        m_boundaryWritten = true;
    }

    ReplacementSink& m_out;
    const model::LayerDisplayTable& m_display;
    DrawingSaveFilter m_filter;
    double m_unitValue;
    bool m_boundaryWritten = true;
    model::ElementRecord m_record;
};

// The error code of a failed write: a full disk and a name the file system refuses have the
// code whose message asks the user to check both. failure, when given, gets the errno.
int16_t WriteErrorOf(const platform::FileReplacement& file, int* failure) {
    // Written on failure only; after a successful save the caller's variable is unchanged.
    if (failure != nullptr) {
        *failure = file.Error();
    }
    return file.DiskFull() || file.NameRefused() ? DrawingDiskFull : DrawingWriteFailed;
}

} // namespace

DrawingSaveFilter SaveFilterFor(bool displayedDataOnly) {
    return displayedDataOnly ? DrawingSaveFilter{model::LayerShown, true}
                             : DrawingSaveFilter{AllLayersMask, false};
}

int16_t WriteDrawingFile(const std::filesystem::path& path,
                         const std::filesystem::path& previousPath,
                         std::span<const uint8_t, PreviewBlockBytes> previewBlock,
                         DrawingSaveFilter filter, bool freshCreationDate,
                         const CamParameterTables& cam, platform::FileAccess access,
                         int* failure) {
    model::DrawingState& s = model::GlobalDrawingState();
    // Taken once, so a new file carries identical creation and update dates.
    DateField now = CurrentDate();
    DateField created = now;
    if (!freshCreationDate) {
        // The result is not needed: when the old date cannot be read, created still holds now.
        // This has to happen before Commit, since previousPath may be the file being replaced.
        ReadCreationDate(previousPath, created);
    }
    platform::FileReplacement file(path, access);
    // Comes before the titles are set, so a file that cannot be opened leaves the global state as
    // it was.
    if (!file.IsOpen()) {
        return WriteErrorOf(file, failure);
    }
    s.document.titles = {created, now};
    const model::ElementList& list = *s.currentElementList;
    // Must stand before WriteFixedPart, which encodes the header refreshed here, and needs a name
    // so that it lasts until the function returns.
    HeaderRefreshScope refresh(s, list);

    ReplacementSink sink(file);
    WriteFixedPart(sink, previewBlock, s, cam);
    // Each step runs only if the one before it succeeded, so Commit is reached just when the fixed
    // part, the records and the last flush went through. Otherwise the target is not replaced.
    bool written = sink.Flush() && RecordWriter(sink, s, filter).WriteList(list) && sink.Flush() &&
                   file.Commit();
    return written ? DrawingWritten : WriteErrorOf(file, failure);
}

bool PathHasWildcard(std::string_view path) {
    return path.find('*') != std::string_view::npos;
}

} // namespace files
