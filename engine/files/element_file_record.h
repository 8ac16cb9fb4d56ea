#pragma once
// The file form of element records, shared by the drawing file and the stock file: the caller
// form of an element record byte for byte, with the state word 0, lengths in millimetres, and a
// text's string or a bitmap's blob behind the record instead of an id:
//
//   type 0 and 1: 82 bytes     type 2: 108 bytes
//   type 3: 80 bytes, the string length (with its NUL) at +76, then the string and its NUL
//   type 10: 56 bytes, the blob length at +50 (bytes 54-55 carry nothing), then the blob
//   other types (only in foreign files): the 16-byte head, a 32-bit count and that many bytes
//
// A step marker (type 0, pen 0) is written as a boundary of kind 2 with x1 to y2 zero.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/model/element_record.h"

namespace files {

constexpr size_t FileRecordHeadBytes = 16;
constexpr size_t FileLineRecordBytes = 82; // also auxiliary elements and step markers
constexpr size_t FileArcRecordBytes = 108;
constexpr size_t FileTextRecordBytes = 80;
constexpr size_t FileBitmapRecordBytes = 56;
constexpr size_t FileRecordMaxBytes = FileArcRecordBytes;
// Offsets of the trailing lengths.
constexpr size_t FileTextLengthOffset = 76;
constexpr size_t FileBitmapLengthOffset = 50;
// The kind every step marker has in a file.
constexpr uint16_t FileStepMarkerKind = 2;

// The fixed length of a record of the type; 0 for the types that are never written.
size_t FileRecordLength(model::ElementType type);

// Machining values belong to the main layer: a line, auxiliary or arc record on another layer
// gets depth "not set" and zero speeds.
void ApplyMainLayerRule(model::ElementRecord& record);

// Lengths between the drawing and the file: lines, auxiliary elements and bitmaps scale their
// corners, arcs their centre and radii, texts their position, sizes and spacing; the pitch of
// lines and arcs by pitchFactor. Other fields are left alone.
void ScaleRecordLengths(model::ElementRecord& record, double factor, double pitchFactor);

// Writes the fixed part of a record of a written type (0 to 3, 10) with state 0; the trailing
// length of a text or a bitmap is trailerLength. out must hold FileRecordLength (type) bytes.
void EncodeFileRecord(const model::ElementRecord& record, uint32_t trailerLength,
                      std::span<uint8_t> out);
// The fixed part of a step marker as a file holds it.
void EncodeFileStepMarker(const model::ElementRecord& marker, std::span<uint8_t> out);

// Reads the fixed part of a record of a written type from its FileRecordLength (type) bytes (the
// type is at +2); trailerLength receives the length of the string or blob behind it.
void DecodeFileRecord(std::span<const uint8_t> in, model::ElementRecord& record,
                      uint32_t& trailerLength);

} // namespace files
