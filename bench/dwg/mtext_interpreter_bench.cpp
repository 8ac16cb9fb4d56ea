// Speed of the MTEXT formatting-code interpreter on long contents: formatted paragraphs as
// drawings carry them, and a long row of height codes without any ";", which must not make the
// interpreter scan the rest of the contents once per code.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/text_entities.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string Repeated(const std::string& piece, int64_t count) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

void Interpret(benchmark::State& state, const std::string& piece) {
    dwg::CDwgDatabase database;
    auto* mtext =
        static_cast<dwg::CDwgMText*>(database.AddObject(std::make_unique<dwg::CDwgMText>()));
    mtext->baseHeight = 2.5;
    mtext->contents = Repeated(piece, state.range(0));
    for (auto _ : state) {
        mtext->ClearTextLines();
        mtext->InterpretMTextCodes();
        benchmark::DoNotOptimize(mtext->textRuns.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mtext->contents.size()));
}

void BM_FormattedParagraphs(benchmark::State& state) {
    Interpret(state, "{\\Farial|b1;\\H1.5x;Title} %%c10 \\S1/2; \\U+00B0\\P\\C1;\x83\x5C text\\P");
}
BENCHMARK(BM_FormattedParagraphs)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_HeightCodesWithoutSemicolon(benchmark::State& state) {
    Interpret(state, "\\H1Xa");
}
BENCHMARK(BM_HeightCodesWithoutSemicolon)->Arg(1'000)->Arg(10'000)->Arg(100'000);

} // namespace
