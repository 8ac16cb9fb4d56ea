// Decoding speed of the DWG bit reader over a file stream of mixed bit-coded values, the mix an
// object section holds: bits, bit pairs, bit shorts and longs, bit doubles with and without
// default, thicknesses, modular chars, handle references and raw chars, most of them unaligned.

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Writes a million values of ten kinds to a temporary file once, then times how fast a fresh
// reader decodes them in each pass. The stream carries no tags: both sides derive the kind from
// the value's position, so WriteValue and ReadValue must agree case by case and use the same
// version. A mismatch in one case would shift all later bits.
constexpr int ValuesPerStream = 1'000'000;
constexpr int StreamPasses = 100; // 100 million values in all
// Counts the cases of both switches, with default as kind 9.
constexpr int Kinds = 10;

// A fixed pseudo-random sequence, so every run decodes the same stream.
class Sequence {
public:
    uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, the lowest simply alternating, so they
        // are dropped. The result has 24 bits.
        return m_state >> 8;
    }

private:
    uint32_t m_state = 12345;
};

void WriteValue(dwg::CDwgBitWriter& writer, int kind, uint32_t r) {
    // Zero, one, a half-integer, and a number so close to 1.0 that only the low four bytes of the
    // double differ, which exercises the short forms of the default coding.
    const double reals[] = {0.0, 1.0, 0.5 + (r % 1000), 1.0 + (r % 7) * 0x1p-40};
    switch (kind) {
    case 0:
        writer.WriteBit(static_cast<int16_t>(r & 1));
        break;
    case 1:
        writer.WriteBitPair(static_cast<int16_t>(r & 3));
        break;
    case 2:
        // Odd numbers give small values from 0 to 299, such as 301 giving 1; even ones keep their
        // low 16 bits, which may come out negative.
        writer.WriteBitShort(static_cast<int16_t>((r & 1) ? r % 300 : r));
        break;
    case 3:
        writer.WriteBitLong(static_cast<int32_t>((r & 1) ? r % 300 : r));
        break;
    case 4:
        writer.WriteBitDouble(reals[r % 4]);
        break;
    case 5:
        writer.WriteBitDoubleDefault(reals[r % 4], 1.0);
        break;
    case 6:
        writer.WriteBitThickness(reals[r % 2]);
        break;
    case 7:
        // The cast comes before the subtraction, since unsigned arithmetic would wrap: 10 gives
        // -49,990. The range is -50,000 to 49,999.
        writer.WriteSignedModularChar(static_cast<int32_t>(r % 100000) - 50000);
        break;
    case 8: {
        const uint8_t bytes[] = {static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8),
                                 static_cast<uint8_t>(r >> 16)};
        writer.WriteHandle(static_cast<int>(r % 6), std::span(bytes, 1 + r % 3));
        break;
    }
    default:
        writer.WriteRawChar(static_cast<uint8_t>(r));
        break;
    }
}

// Returns every kind as a double so that the caller can add them into one sum, which keeps the
// decoding from being optimized away.
double ReadValue(dwg::CDwgBitReader& reader, int kind) {
    switch (kind) {
    case 0:
        return reader.ReadBit();
    case 1:
        return reader.ReadBitPair();
    case 2:
        return reader.ReadBitShort();
    case 3:
        return reader.ReadBitLong();
    case 4:
        return reader.ReadBitDouble();
    case 5:
        return reader.ReadBitDoubleDefault(1.0);
    case 6:
        return reader.ReadBitThickness();
    case 7:
        return static_cast<double>(reader.ReadModularChar());
    case 8:
        return reader.ReadHandleRef().count;
    default:
        return reader.ReadRawChar();
    }
}

// Owns the file and closes it once; it is handed on by unique_ptr so that no copy closes it again.
struct StreamFile {
    std::FILE* file = nullptr;
    long size = 0;
    ~StreamFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

std::unique_ptr<StreamFile> MakeStream() {
    dwg::CDwgBitWriter writer;
    writer.SetVersion(dwg::DwgVersion::R2000);
    Sequence sequence;
    for (int i = 0; i < ValuesPerStream; ++i) {
        WriteValue(writer, i % Kinds, sequence.Next());
    }
    // Fills up the last byte, since the values end at an arbitrary bit.
    writer.AlignByte();
    auto stream = std::make_unique<StreamFile>();
    stream->file = std::tmpfile();
    const auto bytes = writer.GetBytes();
    std::fwrite(bytes.data(), 1, bytes.size(), stream->file);
    stream->size = static_cast<long>(bytes.size());
    return stream;
}

void DecodeMixedValues(benchmark::State& state) {
    const std::unique_ptr<StreamFile> stream = MakeStream();
    bool failed = false;
    for (auto _ : state) {
        // Rewinds for each pass, and before the first one also makes the switch from writing to
        // reading that C streams require.
        std::fseek(stream->file, 0, SEEK_SET);
        dwg::CDwgBitReader reader;
        reader.Attach(stream->file);
        reader.SetVersion(dwg::DwgVersion::R2000);
        double sum = 0.0;
        for (int i = 0; i < ValuesPerStream; ++i) {
            sum += ReadValue(reader, i % Kinds);
        }
        benchmark::DoNotOptimize(sum);
        // Each pass has a new reader, so an error is carried over here and reported after the
        // loop.
        failed = failed || reader.HasError();
    }
    if (failed) {
        state.SkipWithError("the stream did not decode");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream->size);
    state.counters["values"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * ValuesPerStream, benchmark::Counter::kIsRate);
}

BENCHMARK(DecodeMixedValues)->Iterations(StreamPasses)->Unit(benchmark::kMillisecond);

} // namespace
