// Throughput of the RunLength encoder on image samples: flat areas (long runs) and noise
// (literals), one byte at a time as the image writer feeds it.

#include "print/run_length_encoder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class DiscardingSink final : public print::ByteSink {
public:
    bool Put(std::span<const uint8_t> bytes) override {
        m_total += bytes.size();
        return true;
    }
    size_t Total() const { return m_total; }

private:
    size_t m_total = 0;
};

std::vector<uint8_t> Samples(bool noisy) {
    std::vector<uint8_t> samples(3 * 1000 * 1000);
    uint32_t state = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        state = state * 1103515245u + 12345u;
        samples[i] = noisy ? static_cast<uint8_t>(state >> 16) : static_cast<uint8_t>(i / 3000);
    }
    return samples;
}

void EncodeSamples(benchmark::State& state) {
    std::vector<uint8_t> samples = Samples(state.range(0) != 0);
    for (auto _ : state) {
        DiscardingSink sink;
        print::RunLengthEncoder encoder(sink);
        encoder.Start();
        for (uint8_t value : samples) {
            encoder.Add(value);
        }
        benchmark::DoNotOptimize(encoder.Finish());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}

} // namespace

BENCHMARK(EncodeSamples)->Arg(0)->Arg(1);
