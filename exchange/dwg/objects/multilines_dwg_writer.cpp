// The DWG encoders of MLINE with its vertices and of MLINESTYLE. Their line counts are single
// bytes: more than 255 lines, or a vertex holding fewer parameter records than the lines of its
// style, would make the counts disagree with what follows them, so such records are refused.

#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/record_writing.h"

namespace dwg {
namespace {

// Largest count one raw byte can hold. A count of 256 would wrap to 0 when cast to uint8_t.
constexpr int MaxLines = 255;

// Writes a list as its length followed by its values. An empty list is just the count 0.
int WriteReals(CDwgBitWriter& writer, const std::vector<double>& values) {
    // The length goes out as a signed 16-bit number; 32768 values would turn into -32768, so 32767
    // is the limit.
    if (values.size() > static_cast<size_t>(INT16_MAX)) {
        return -1;
    }
    writer.WriteBitShort(static_cast<int16_t>(values.size()));
    for (double value : values) {
        writer.WriteBitDouble(value);
    }
    return 0;
}

bool LineCountFits(int count) {
    return count >= 0 && count <= MaxLines;
}

} // namespace

// Takes the line count from the caller because the vertex record does not store it. A list too
// long for WriteReals gives -1 after earlier fields were written, so the writer can then hold part
// of a vertex.
int CDwgMLineVertex::WriteDwg(CDwgBitWriter& writer, int lineCount) const {
    if (!CountFits(lineCount, lines.GetCount())) {
        return -1;
    }
    WriteBd3(writer, point);
    WriteBd3(writer, vertexDirection);
    WriteBd3(writer, miterDirection);
    for (int i = 0; i < lineCount; ++i) {
        const CDwgMLineParams& parameters = *lines.GetAt(i);
        if (WriteReals(writer, parameters.segmentParameters) != 0 ||
            WriteReals(writer, parameters.areaFillParameters) != 0) {
            return -1;
        }
    }
    return 0;
}

int CDwgMLine::WriteDwg(CDwgBitWriter& writer) {
    if (!LineCountFits(linesInStyle) || !CountFits(vertexCountRead, GetVertexCount())) {
        return -1;
    }
    // Checks each vertex before WriteEntityRecord is called, so a mismatch is refused before a bit
    // of the record is written.
    for (int32_t i = 0; i < vertexCountRead; ++i) {
        if (!CountFits(linesInStyle, GetVertex(i)->lines.GetCount())) {
            return -1;
        }
    }
    return WriteEntityRecord(
        writer, *this,
        [&] {
            writer.WriteBitDouble(scale);
            writer.WriteRawChar(static_cast<uint8_t>(justification));
            WriteBd3(writer, basePoint);
            WriteBd3(writer, extrusion);
            writer.WriteBitShort(openClosed);
            // This count precedes the vertices, whose records hold that many parameter pairs
            // without repeating the number.
            writer.WriteRawChar(static_cast<uint8_t>(linesInStyle));
            writer.WriteBitShort(vertexCountRead);
            for (int32_t i = 0; i < vertexCountRead; ++i) {
                if (GetVertex(i)->WriteDwg(writer, linesInStyle) != 0) {
                    return -1;
                }
            }
            return 0;
        },
        [&] { return writer.WriteHandle(styleHandle); });
}

int CDwgMLineStyle::WriteDwg(CDwgBitWriter& writer) {
    // The three lists are parallel: entry i of each belongs to line i. They are checked against
    // lineCount here because the loop below indexes them without bounds checks.
    if (!LineCountFits(lineCount) ||
        !CountFits(lineCount, static_cast<int64_t>(lineOffsets.size())) ||
        !CountFits(lineCount, static_cast<int64_t>(lineColours.size())) ||
        !CountFits(lineCount, static_cast<int64_t>(lineLinetypes.size()))) {
        return -1;
    }
    return WriteObjectRecord(
        writer, *this, parentHandle,
        [&] {
            if (writer.WriteText(name) != 0 || writer.WriteText(description) != 0) {
                return -1;
            }
            writer.WriteBitShort(flags);
            writer.WriteBitShort(fillColour);
            writer.WriteBitDouble(startAngle);
            writer.WriteBitDouble(endAngle);
            writer.WriteRawChar(static_cast<uint8_t>(lineCount));
            // The values are interleaved, offset, colour and linetype for one line before the
            // next, not list after list.
            for (size_t i = 0; i < static_cast<size_t>(lineCount); ++i) {
                writer.WriteBitDouble(lineOffsets[i]);
                writer.WriteBitShort(lineColours[i]);
                writer.WriteBitShort(lineLinetypes[i]);
            }
            return 0;
        },
        [] { return 0; });
}

} // namespace dwg
