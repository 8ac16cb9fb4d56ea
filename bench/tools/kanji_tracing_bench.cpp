// Tracing the kanji of the stroke-order font, which every clean build does for all 6,355 kanji
// of JIS X 0208: one glyph from its outline to its judged words, for a plain, a middling and a
// dense kanji; and the steps of the trace on the dense one.

#include <benchmark/benchmark.h>

#include <optional>

#include "tools/qfx_generator/centre_lines.h"
#include "tools/qfx_generator/outline_font.h"
#include "tools/qfx_generator/traced_kanji.h"

namespace {

const qfx_generator::OutlineFont& Font() {
    static const qfx_generator::OutlineFont font =
        *qfx_generator::OutlineFont::Open(CORVEX_STROKE_ORDER_FONT);
    return font;
}

void TraceKanji(benchmark::State& state) {
    const auto character = static_cast<char32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qfx_generator::TraceKanji(Font(), character));
    }
}
BENCHMARK(TraceKanji)->Arg(U'一')->Arg(U'駅')->Arg(U'鬱')->Unit(benchmark::kMillisecond);

void FillOutline(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Font().Render(U'鬱'));
    }
}
BENCHMARK(FillOutline)->Unit(benchmark::kMillisecond);

void RemoveStrokeNumbers(benchmark::State& state) {
    const qfx_generator::InkImage ink = *Font().Render(U'鬱');
    for (auto _ : state) {
        benchmark::DoNotOptimize(qfx_generator::RemoveStrokeNumbers(ink));
    }
}
BENCHMARK(RemoveStrokeNumbers)->Unit(benchmark::kMillisecond);

void TraceCentreLines(benchmark::State& state) {
    const qfx_generator::InkImage strokes =
        qfx_generator::RemoveStrokeNumbers(*Font().Render(U'鬱'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qfx_generator::TraceCentreLines(strokes));
    }
}
BENCHMARK(TraceCentreLines)->Unit(benchmark::kMillisecond);

} // namespace
