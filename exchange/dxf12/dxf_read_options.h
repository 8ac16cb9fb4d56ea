#pragma once
// The settings that change how a DXF file becomes drawing elements, filled by the reader's caller.

namespace exchange {

constexpr int DefaultSplineDivision = 7;
constexpr int MinSplineDivision = 1;
constexpr int MaxSplineDivision = 100;

struct DxfReadOptions {
    // [SaveOption] "Dxfsave5": the mapping for drawings of the program's older version: colours
    // through the compatibility table, layers numbered in the order entities first use them, line
    // types without dash analysis.
    bool compatMapping = false;
    // [SaveOption] "Dxfsave8": texts keep their single-byte characters instead of being widened.
    bool keepSingleByte = false;
    // [Condition] "DXFInEUCOnly": the file's texts are EUC-JP.
    bool eucText = false;
    // The viewer's reading of short texts (group codes 0 to 9) when they are not EUC-JP: UTF-8 in
    // files of release "AC1021", and Unicode escapes when unicodeEscapes is on.
    bool viewerTextDecoding = false;
    // [SaveOption] "DxfUnicode" is "ON".
    bool unicodeEscapes = false;
    // [SaveOption] "Dxfsavemw": a POLYLINE whose vertices carry flags (group 70) is a set of
    // points, each an auxiliary element of length 0, not a chain.
    bool pointVertices = false;
    // [Vector] "Division": curves are sampled 5 times this often per span (default 7). Values
    // outside MinSplineDivision ... MaxSplineDivision are taken as the nearer bound.
    int splineDivision = DefaultSplineDivision;
};

} // namespace exchange
